#pragma once

// The 客户支持费申请 dialog: the twin of the other fee kind (feeapps.h).

#include "orders/feeapps.h"

namespace tarvik {

class Tkhzcnrf : public FeeApplicationDialog {
    Q_OBJECT
  public:
    explicit Tkhzcnrf(QWidget* parent = nullptr) : FeeApplicationDialog(FeeKind::Support, parent) {}
};

} // namespace tarvik
