#pragma once

// "潜在客户信息收集汇总表": per outlet and salesperson, the prospects of each visit way contacted on the day (当日) and in its month up to the day (合计).

#include "reports/controltable.h"

namespace tarvik {

class Tqzkhhzf : public ControlTableForm {
    Q_OBJECT
  public:
    Tqzkhhzf();
    DBDateEdit* DateTimePicker1;
    QLineEdit* Edit4;
  protected:
    bool search() override;
    void presetFilters() override;
};

} // namespace tarvik
