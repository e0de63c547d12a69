#pragma once

// The vehicle returns "退车处理" (function TCCL): the dealer's return requests in `cds_tccl` by
// application date, state and chassis number; new, open (Ttcclnrf), delete an unreviewed one,
// export.

#include "platform/ui/listform.h"
#include "prospects/prospectcolumns.h"

class QLineEdit;

namespace tarvik {

class DBComboBox;

class Ttcclf : public ListForm {
    Q_OBJECT
  public:
    Ttcclf();

    DateRangeControls Dates; // 申请日期
    DBComboBox* ComboBox1;    // 状态
    QLineEdit* Edit4;         // 底盘号
    FormAction *searchAction, *helpAction, *closeAction, *newAction, *openAction, *deleteAction, *exportAction;

    void newReturn();
    void openReturn();
    void deleteReturn();

  protected:
    QueryBuilder buildQuery() override;
    void firstShown() override;
};

} // namespace tarvik
