#pragma once

// "收支一条龙明细表": per contract, the purchase tax, insurance and inspection money collected from the
// customer, what was paid out for them and the remainders. Opened by "YTLMX".

#include "reports/contractmoneyform.h"

namespace tarvik {

class Tytlbb_f : public ContractMoneyForm {
    Q_OBJECT
  public:
    explicit Tytlbb_f(QWidget* parent = nullptr);

  protected:
    QString statement() const override;
};

} // namespace tarvik
