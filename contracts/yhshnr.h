#pragma once

// The discount approval "优惠审批" of one request (the current row of `cds_yhsh`, put into edit by
// the list) with its contract (the current row of `cds_xsht`): the approved amount and opinion,
// passed or refused. "审批" stores the decision and the contract's discount (yhr, yhje) in one
// server transaction; a request is decided once.

#include "platform/ui/documentform.h"

class QLineEdit;
class QRadioButton;

namespace tarvik {

class Tyhshnrf : public DocumentForm {
    Q_OBJECT
  public:
    explicit Tyhshnrf(QWidget* parent = nullptr);

    QRadioButton *passRadio, *refuseRadio; // 审批通过, 审批不通过
    FormAction *sh, *Close_btn;
    void shClick();

  protected:
    void firstShown() override;

  private:
    QList<QPair<QString, QLineEdit*>> contractBoxes_;
};

} // namespace tarvik
