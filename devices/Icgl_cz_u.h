#pragma once

// Recharging a service card "服务卡充值" (and reversing a recharge): the card in the reader checked
// against the list's current row, the card written with the new amounts, then the row and the money
// records in one server transaction (a reversal booked negative); the card put back when that fails.

#include "devices/cardsave.h"

class QCheckBox;

namespace tarvik {

class TIcgl_cz_f : public CardRowDialog {
    Q_OBJECT
  public:
    explicit TIcgl_cz_f(QWidget* parent = nullptr);

    QLineEdit *ICBH, *KYYE, *ICLB, *KHMC, *KHJB, *CPH, *CZJE, *ZSJE;
    QCheckBox* Reverse_chk; // 反充值

    bool recharge(); // 确定
    bool confirm() override { return recharge(); }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
};

} // namespace tarvik
