#pragma once

// The documents waiting for the operator's position, "待审单据": the opener fills cds_pub with the
// waiting contracts and sets DocumentKind ("xsht" for order confirmation, anything else for the
// payment steps). A double-click makes the contract the current row of cds_xsht and opens it in
// the contract editor, or in payment processing for the payment steps.

#include "platform/ui/listdialog.h"

namespace tarvik {

class Tdsdj_f : public ListDialog {
    Q_OBJECT
    Q_PROPERTY(QString DocumentKind MEMBER DocumentKind)
  public:
    explicit Tdsdj_f(QWidget* parent = nullptr);

    QString DocumentKind;

    void openDocument();
};

} // namespace tarvik
