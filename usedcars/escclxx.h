#pragma once

// The used-car vehicle form "二手车车辆信息" (TForm_esc_clxx): the current stock car of
// dm2->cds_esc_clkc, edited after 编辑 and saved; taken into stock (入库) and revoked (撤销入库), each
// with its deal and the vehicle records in one server transaction (sp_esc_rk); its photo chosen or
// cleared, more photos through 更多照片.
//
// Opening contract: the stock list positions the car, creates the form, disables 保存, makes the
// controls read-only and shows it modally.

#include "platform/ui/documentform.h"

class QDateTimeEdit;
class QLabel;

namespace tarvik {

class Tesc_clkc_f;

class TForm_esc_clxx : public DocumentForm {
    Q_OBJECT
  public:
    // cars: the stock car dataset whose current row the editor saves (the stock list's).
    explicit TForm_esc_clxx(ClientDataSet* cars, QWidget* parent = nullptr);

    QLabel* Photo;
    QDateTimeEdit* rksjPicker;
    FormAction *edit_btn, *save_btn, *in_btn, *out_btn, *photos_btn, *close_btn, *choose_pic, *clear_pic;

    void SetControlsEditable(bool editable, const QColor& colour);

    void editClick();
    void saveClick();
    void stockInClick();
    void stockOutClick();
    void choosePicture();
    void clearPicture();
    void photosClick();

  protected:
    void firstShown() override;
    void beforeApply() override;
    void afterSave() override;

  private:
    void buildFields();
    void showPicture();
    void stockInTimeChosen(const QDateTime& when);
    void afterChange(); // the stock list searched again, the form closed
    QString text(const char* field) const;
};

} // namespace tarvik
