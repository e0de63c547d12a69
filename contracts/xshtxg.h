#pragma once

// The contract correction "销售合同修改" opened from the contract list's "修改" and the editor's
// payment-method "改": the remark and the customer's own added premium of the current contract of
// `cds_xsht`, also after it was confirmed; with PaymentEditable (the editor's "改") the payment
// method too, chosen from its list only. "保存" stamps UpdateRQ and applies the row; "关闭" leaves
// the edits unsaved in the row.

#include "platform/ui/documentform.h"

namespace tarvik {

// What both correction forms share: the caption "销售合同修改" over the current row of `cds_xsht`,
// "保存" and "关闭" (closing keeps the edits in the row, unsaved).
class ContractCorrectionForm : public DocumentForm {
    Q_OBJECT
  public:
    FormAction *save_btn, *Close_btn;
    virtual void save_btnClick() = 0;

  protected:
    ContractCorrectionForm(const char* objectName, QWidget* parent);
};

class Txshtxgf : public ContractCorrectionForm {
    Q_OBJECT
    Q_PROPERTY(bool PaymentEditable READ paymentEditable WRITE SetPaymentEditable)
  public:
    explicit Txshtxgf(QWidget* parent = nullptr);

    void save_btnClick() override;
    void SetPaymentEditable(bool on);
    bool paymentEditable() const { return paymentEditable_; }

  protected:
    void beforeApply() override;

  private:
    bool paymentEditable_ = false;
};

// The save the finance correction starts with: UpdateRQ from the server, post and apply the row of
// `cds_xsht`; false (after "信息保存失败。") when the server refused it.
bool StoreCorrectedContract();

} // namespace tarvik
