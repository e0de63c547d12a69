#pragma once

// The plate registration "上牌": the plates of the current contract of `cds_xsht` were registered,
// with plate number, place and the fees actually paid. The editor's "上牌" has put the row into
// edit with the registration date, the operator and the dealer's plate prefix. The fourteen actual
// fees add up to `sjspf`; leaving the invoice amount sets the actual purchase tax to kpje / 11.7;
// "确认" marks `sp` "1" and stores the row; "申请单" and "报销单" print the advance request and the
// reimbursement form ("spsqd.rmf", "spbxd.rmf"). The opener may hand over the actual plate fees,
// the actual total and the amount to settle of the moment (kept, not used).

#include "contracts/htactual.h"

namespace tarvik {

class Thtspf : public ActualFeesDialog {
    Q_OBJECT
    Q_PROPERTY(double ActualPlateFees MEMBER ActualPlateFees)
    Q_PROPERTY(double ActualTotal MEMBER ActualTotal)
    Q_PROPERTY(double SettledAmount MEMBER SettledAmount)
  public:
    explicit Thtspf(QWidget* parent = nullptr);
    double ActualPlateFees = 0, ActualTotal = 0, SettledAmount = 0;

    FormAction *requestAction, *reimbursementAction; // 申请单, 报销单
    void InvoiceAmountExit();                          // sjclgzs := kpje / 11.7
    void PrintForm(const QString& templateName, const char* variable, const char* amountField);

  protected:
    void markConfirmed() override;
    void firstShown() override;
};

} // namespace tarvik
