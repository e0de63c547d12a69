#pragma once

// "计划报表": the dealer's vehicle order plans summed by configuration over today, this month, this
// year or a chosen range: ordered, accepted, supplied and dispatched. Opened by "JHTJ".

#include "platform/ui/workforms.h"

class QRadioButton;

namespace tarvik {

class DataGrid;
class DBDateEdit;
class FormAction;

class Tjhbbf : public WorkForm {
    Q_OBJECT
  public:
    explicit Tjhbbf(QWidget* parent = nullptr);

    QRadioButton *today_rb, *month_rb, *year_rb, *custom_rb; // 计划日期
    DBDateEdit *start_dtp, *end_dtp;
    DataGrid* cxGrid1;
    FormAction *sum_spbtn, *bsSkinSpeedButton1, *map_spbtn, *help_btn, *close_btn;

    void statistics(); // 统计
    void exportGrid(); // 导出

  protected:
    void firstShown() override;
};

} // namespace tarvik
