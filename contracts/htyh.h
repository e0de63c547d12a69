#pragma once

// The loan confirmation "贷款确认": the bank's confirmation of a mortgage customer and the loan
// fees actually charged, on the current contract of `cds_xsht`, which the editor's "贷款" has
// marked as confirmed (yhqr, yhqrsj, yhqrr). The eight actual fees add up to `sjdksxf`; "确认"
// stores the row. The opener may hand over the actual loan fees, actual total and amount to settle
// of the moment (kept, not used).

#include "contracts/htactual.h"

namespace tarvik {

class Thtyhf : public ActualFeesDialog {
    Q_OBJECT
    Q_PROPERTY(double ActualLoanFees MEMBER ActualLoanFees)
    Q_PROPERTY(double ActualTotal MEMBER ActualTotal)
    Q_PROPERTY(double SettledAmount MEMBER SettledAmount)
  public:
    explicit Thtyhf(QWidget* parent = nullptr);
    double ActualLoanFees = 0, ActualTotal = 0, SettledAmount = 0;
};

} // namespace tarvik
