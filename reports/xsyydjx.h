#pragma once

// "销售员月度绩效": the salespeople's rows of the latest recorded day in b_jxjdgk_xyy_1, when it falls in the month; the salesperson filter matches names beginning with the text.

#include "reports/controltable.h"

namespace tarvik {

class Txsyydjx_f : public ControlTableForm {
    Q_OBJECT
  public:
    Txsyydjx_f();
    QLineEdit* Edit1;
    MonthEdit* MaskEdit1;
  protected:
    bool search() override;
    void presetFilters() override;
};

} // namespace tarvik
