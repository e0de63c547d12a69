#pragma once

// The discount approval list "优惠审批" (function YHSH): the dealer's discount requests in
// `cds_yhsh` (Tdm2) by contract number, state and request date; "打开" (or a double-click) shows a
// request with its contract in the approval form, "删除" removes one not yet approved.

#include "platform/ui/listform.h"
#include "prospects/prospectcolumns.h"

class QLineEdit;

namespace tarvik {

class DBComboBox;

class Tyhshf : public ListForm {
    Q_OBJECT
  public:
    Tyhshf();

    QLineEdit* Edit4;      // 合同编号
    DBComboBox* ComboBox1; // 状态
    DateRangeControls Dates;
    FormAction *searchAction, *helpAction, *closeAction, *openAction, *deleteAction, *exportAction;

    void openRequest();
    void deleteRequest();

  protected:
    QueryBuilder buildQuery() override;
};

} // namespace tarvik
