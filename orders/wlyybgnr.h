#pragma once

// The 网络运营评估奖励费用申请 dialog: the twin of the other fee kind (feeapps.h).

#include "orders/feeapps.h"

namespace tarvik {

class Twlyybgnrf : public FeeApplicationDialog {
    Q_OBJECT
  public:
    explicit Twlyybgnrf(QWidget* parent = nullptr) : FeeApplicationDialog(FeeKind::Network, parent) {}
};

} // namespace tarvik
