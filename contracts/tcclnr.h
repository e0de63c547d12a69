#pragma once

// One vehicle return "退车处理" on the current row of `cds_tccl`: the vehicle chosen from the
// customer archive (Tkhclf) or the stock (Tkcf), the reason, the application report (a RAR
// archive) and a picture, each of at most 504800 bytes and checked by the server before it is
// sent; "保存" draws a new return number at every save, "审核" reviews and "审批" approves (the
// database then removes the archive row, marks the contract returned and the prospect lost; where
// the dealer syncs, the vehicle leaves the after-sales store).

#include "platform/ui/documentform.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tarvik {

// The largest attachment of a vehicle return, in bytes (the server checks the same).
inline constexpr qint64 kReturnAttachmentLimit = 504800;

class Ttcclnrf : public DocumentForm {
    Q_OBJECT
    Q_PROPERTY(QString ReturnFormMode MEMBER ReturnFormMode)
  public:
    explicit Ttcclnrf(QWidget* parent = nullptr);

    QString ReturnFormMode; // "new" for 新建
    QLineEdit *Edit2, *url_edt;              // the chosen report and picture
    QPushButton *SpeedButton4, *url_spt, *cxButton1; // 选择附件 (twice), 选择
    QLabel* ST;
    FormAction *Close_btn, *save_spbtn, *sh, *sp;

    void save_spbtnClick();
    void shClick();
    void spClick();
    void cxButton1Click();

  protected:
    void firstShown() override;

    bool checkRules() override; // a chosen vehicle the vehicle records know
    void beforeApply() override;
    void afterSave() override;

  private:
    QString text(const char* field) const;
    bool uploadAttachment(const QString& path, bool report, QString& remoteName);
    void removeFromAfterSales(const QString& dph);
    QString warehouse_, salesCompany_; // of the vehicle the checks found
};

} // namespace tarvik
