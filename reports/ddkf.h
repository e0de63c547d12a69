#pragma once

// "订单客户汇总表": the contracts with a deposit signed in a date range, with their stock receipt date and whether a vehicle is assigned.

#include "reports/controltable.h"

namespace tarvik {

class Tddkf_f : public ControlTableForm {
    Q_OBJECT
  public:
    Tddkf_f();
    QLineEdit* Edit1;
    DBDateEdit *DateTimePicker1, *DateTimePicker2;
  protected:
    bool search() override;
    void presetFilters() override;
};

} // namespace tarvik
