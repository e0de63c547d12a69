#pragma once

// "销售分析指标": one row of the prospect funnel's indicators for a contact-date range.

#include "reports/funnelparts.h"

class QLineEdit;
class QTabWidget;

namespace tarvik {

class ClientDataSet;
class DataGrid;
class DBDateEdit;
class FormAction;

class Tgkzbtjf : public StatsWorkForm {
    Q_OBJECT
  public:
    Tgkzbtjf();

    DBDateEdit *DateTimePicker1, *DateTimePicker2;
    QLineEdit* Edit4;
    QTabWidget* PageControl1;
    DataGrid* DBGrid1;
    ClientDataSet* cds_gkzbtj;
    FormAction *sum_btn, *detail_btn, *close_btn, *help_btn;

    void sumClick(); // 统计

  protected:
    void firstShown() override;
};

} // namespace tarvik
