#pragma once

// The single payment entry "款项处理": one receipt or payment of any contract entered by hand, or
// one that exists edited, on the current row of the shared receipt dataset `cds_htsk` that the
// caller has positioned. EntryMode "new" (a row just appended) draws an "H" number, the dealer, the
// server's time and the operator when it saves; any other mode edits the existing receipt. The
// payment form opens it with everything but 摘要 and 备注 locked (LockForPaymentForm).

#include "platform/ui/documentform.h"

#include <QColor>

class QLineEdit;
class QRadioButton;

namespace tarvik {

class DBComboBox;
class DigitEdit;

class Tkxclnrf : public DocumentForm {
    Q_OBJECT
    Q_PROPERTY(QString EntryMode MEMBER EntryMode)
  public:
    explicit Tkxclnrf(QWidget* parent = nullptr);

    QString EntryMode;

    QLineEdit* htbh_edt;                      // 合同编号
    DBComboBox* fklb_cmb;                     // 款项类别
    DBComboBox* fkfs_cmb;                     // 付款方式
    QRadioButton *incomeRadio, *expenseRadio; // 收入 / 支出
    DigitEdit* Edit1;                         // 金额
    FormAction *close_btn, *save_btn;

    // Read-only (and coloured) every edit and list of the dialog, or editable again.
    void SetEditsReadOnly(bool readOnly, const QColor& colour);
    // As the payment form opens it: only 摘要 and 备注 editable, 收入/支出 disabled.
    void LockForPaymentForm();

    void saveReceipt();    // 保存
    void chooseContract(); // 提取, double-click on 合同编号
    void directionChanged();

  protected:
    void firstShown() override;
    bool checkRules() override; // the amount: given, a number
    void beforeApply() override;
    void afterSave() override;
};

} // namespace tarvik
