#pragma once

// The used-car sales contract "二手车销售合同": the sale side of the current deal of dm2->cds_esc_jy
// (the buyer, the salesperson, the sale's kind and prices) with the car as the deal describes it.
// Saved, confirmed, approved (while the dealer approves its own sales) and revoked; 换车 moves the
// sale to another stock car, 提取 takes an approved buyer, 更多照片 and 打印 open the photos and the
// sale's documents.
//
// Opening contract: the caller positions or creates the deal row, creates the editor (by class
// name "Tesc_xs1_xj_f"), sets EditMode ("xj" for a new sale, "xg" to open one) and HeadOfficeApproval
// (the list's), and shows it modally. The editor refreshes the sale list after each change.

#include "platform/ui/documentform.h"

class QDateEdit;
class QGroupBox;
class QLabel;

namespace tarvik {

class DBComboBox;

class Tesc_xs1_xj_f : public DocumentForm {
    Q_OBJECT
    Q_PROPERTY(QString EditMode MEMBER EditMode)
    Q_PROPERTY(QString HeadOfficeApproval MEMBER HeadOfficeApproval)
    Q_PROPERTY(QString ReleasedDeal MEMBER ReleasedDeal)
  public:
    explicit Tesc_xs1_xj_f(QWidget* parent = nullptr);

    QString EditMode;           // "xj" new sale, "xg" an existing one
    QString HeadOfficeApproval; // the sale list's: "1" when the head office approves
    QString ReleasedDeal;       // after 换车: the deal the sale leaves when it is saved

    QGroupBox *CustomerGroup, *VehicleGroup;
    QDateEdit *jhscrqPicker, *sdrqPicker;
    QLabel* Photo; // stays empty: photos through 更多照片
    FormAction *edit_btn, *save_btn, *confirm_btn, *approve_btn, *revoke_btn, *change_btn, *take_btn,
        *photos_btn, *print_btn, *close_btn;

    void SetControlsEditable(bool editable, const QColor& colour);

  public slots:
    void editClick();
    void saveClick();
    void confirmClick();
    void approveClick();
    void revokeClick();
    void takeClick();
    void changeCarClick();
    void photosClick();
    void printClick();

  protected:
    void firstShown() override;

  private:
    void buildFields();
    void formShow();
    void dateChosen(const char* field, const QDate& date);
    void customerKindChosen(const QString& kind);
    void afterChange(); // the list searched again, the form closed
    QString text(const char* field) const;
};

} // namespace tarvik
