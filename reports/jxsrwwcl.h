#pragma once

// "经销商关键指标": the dealer's monthly assessment indicators (jxskhzb) beside the average of its
// region; a manager has the server compute a month (SP_jxskhzb).

#include "reports/funnelparts.h"

class QLabel;

namespace tarvik {

class ClientDataSet;
class DataGrid;
class FormAction;
class MonthEdit;

class Tjxsrwwclf : public StatsWorkForm {
    Q_OBJECT
  public:
    Tjxsrwwclf();

    MonthEdit* MaskEdit1;
    QLabel* Label_result;
    DataGrid* DBGrid4;
    ClientDataSet* cds_jxsrwwclfxc;
    FormAction *compute_btn, *search_btn, *chart_btn, *export_btn, *close_btn;

    void jsClick();            // 统计
    void SpeedButton1Click();  // 检索
    void SpeedButton5Click();  // 图表
    void SpeedButton7Click();  // 导出

  protected:
    void firstShown() override;
};

} // namespace tarvik
