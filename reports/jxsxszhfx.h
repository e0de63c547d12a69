#pragma once

// "经销商销售分析": prospect-handling figures of a date range for the dealer against its region (by
// day figures of jxstjzb), per salesperson and per outlet.

#include "reports/funnelparts.h"

class QLabel;
class QTabWidget;

namespace tarvik {

class ClientDataSet;
class DataGrid;
class DBDateEdit;
class FormAction;

class Tjxsxszhfxf : public StatsWorkForm {
    Q_OBJECT
  public:
    enum Tab { ByDay = 0, BySalesperson = 1, ByOutlet = 2 };
    Tjxsxszhfxf();

    DBDateEdit *DateTimePicker1, *DateTimePicker2;
    QLabel* Label_result;
    QTabWidget* PageControl1;
    DataGrid* Grids[3] = {};
    ClientDataSet* cds_tjajxs;
    FormAction *search_btn, *chart_btn, *export_btn, *close_btn;

    void SpeedButton4Click(); // 检索
    void SpeedButton5Click(); // 图表

  protected:
    void firstShown() override;
};

} // namespace tarvik
