#pragma once

// The 网络运营评估奖励费用申请报告 list (WLYYF): the twin of the other fee kind (feeapps.h).

#include "orders/feeapps.h"

namespace tarvik {

class Twlyybgf : public FeeApplicationList {
    Q_OBJECT
  public:
    Twlyybgf() : FeeApplicationList(FeeKind::Network) {}
};

} // namespace tarvik
