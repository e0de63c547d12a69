#pragma once

// "绩效进度管控": the dealer's daily performance control rows (b_jxjdgk) of a date range.

#include "reports/controltable.h"

namespace tarvik {

class Tjxjdgkf : public ControlTableForm {
    Q_OBJECT
  public:
    Tjxjdgkf();
    DBDateEdit *DateTimePicker1, *DateTimePicker2;
  protected:
    bool search() override;
    void presetFilters() override;
};

} // namespace tarvik
