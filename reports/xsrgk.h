#pragma once

// "销售日管控": the dealer's month of sales-funnel KPIs with a value per day, the month's actual, a
// target and the progress; rebuilt from the prospect, traffic and contract data by the server,
// computed here, targets imported from a sheet made from the template.

#include "reports/funnelparts.h"

namespace tarvik {

class ClientDataSet;
class DataGrid;
class FormAction;
class MonthEdit;

// One rate row of the computation: the row, its numerator row and its denominator row.
struct KpiRate {
    const char* code;
    const char* numerator;
    const char* denominator;
};
const QVector<KpiRate>& KpiRates();
// numerator × 100 / denominator of two values read as whole numbers, two decimals; 0 without a base.
double KpiRateValue(double numerator, double denominator);

class Txsrgkf : public StatsWorkForm {
    Q_OBJECT
  public:
    Txsrgkf();

    MonthEdit* MaskEdit1;
    DataGrid* cxGrid1;
    ClientDataSet* cds_xsrgk;
    FormAction *search_btn, *rebuild_btn, *compute_btn, *export_btn, *template_btn, *import_btn, *close_btn;

    void searchClick();   // 检索
    void rebuildClick();  // 刷新数据
    void computeClick();  // 计算
    void exportClick();   // 导出
    void templateClick(); // 模板
    void importClick();   // 导入目标值

  protected:
    void firstShown() override;

  private:
    void deriveMonth();
    QString month_, previous_;
};

} // namespace tarvik
