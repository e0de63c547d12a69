#pragma once

// The 客户支持费申请报告 list (KHZCF): the twin of the other fee kind (feeapps.h).

#include "orders/feeapps.h"

namespace tarvik {

class Tkhzcf : public FeeApplicationList {
    Q_OBJECT
  public:
    Tkhzcf() : FeeApplicationList(FeeKind::Support) {}
};

} // namespace tarvik
