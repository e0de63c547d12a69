#pragma once

// "销售部KPI达成状况": the dealer's row of its latest recorded day in b_jxjdgk, when that day falls in the chosen month.

#include "reports/controltable.h"

namespace tarvik {

class Txskpif : public ControlTableForm {
    Q_OBJECT
  public:
    Txskpif();
    MonthEdit* MaskEdit1;
  protected:
    bool search() override;
    void presetFilters() override;
};

} // namespace tarvik
