#pragma once

// "车单报表": per contract, every amount the customer owes, the value-added tax inside the price, the
// receipts by payment way and what was collected more or is still owed. Opened by "CDBB".

#include "reports/contractmoneyform.h"

namespace tarvik {

class Tcdbb_f : public ContractMoneyForm {
    Q_OBJECT
  public:
    explicit Tcdbb_f(QWidget* parent = nullptr);

  protected:
    QString statement() const override;
    QString alias() const override { return QStringLiteral("h."); }
};

} // namespace tarvik
