#pragma once

// Reissuing a service card "补办充值服务卡": the new card's number proposed and checked again at the
// save (CardNumberFree), the old card's balance and points written onto a new blank card, then the new row, the old row cancelled and pointing at the new card, and the fee in
// one server transaction; the new card put back when that fails. A discount card gets its password
// typed again, as it lives only on the card.

#include "devices/cardsave.h"

class QLabel;

namespace tarvik {

class TIcgl_bk_f : public CardRowDialog {
    Q_OBJECT
  public:
    explicit TIcgl_bk_f(QWidget* parent = nullptr);

    QLineEdit *ICBH, *KYYE, *ICLB, *KHMC, *CPH, *KYJF, *BKFY, *XKBH, *dzkmm_edt, *yzmm_edt;

    bool reissue(); // 确定
    bool confirm() override { return reissue(); }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QLabel *passwordLabel_ = nullptr, *repeatLabel_ = nullptr;
    QString proposal_; // the new card's number the dialog proposed
};

} // namespace tarvik
