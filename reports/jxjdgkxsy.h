#pragma once

// "经销商每日管控表": the daily performance control per salesperson (b_jxjdgk_xyy_1); the salesperson filter matches names containing the text.

#include "reports/controltable.h"

namespace tarvik {

class Tjxjdgk_xsy : public ControlTableForm {
    Q_OBJECT
  public:
    Tjxjdgk_xsy();
    QLineEdit* Edit1;
    DBDateEdit *DateTimePicker1, *DateTimePicker2;
  protected:
    bool search() override;
    void presetFilters() override;
};

} // namespace tarvik
