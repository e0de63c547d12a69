#pragma once

// "来访流量统计": the dealer's monthly showroom and telephone traffic table by day and hour slot,
// and the month against the month before (visits, registered prospects, orders, levels) with the
// forecast of next month's sales.

#include "reports/funnelparts.h"

class QLabel;
class QLineEdit;
class QTabWidget;

namespace tarvik {

class ClientDataSet;
class DataGrid;
class FormAction;
class MonthEdit;

// One comparison row of "月度到店总量统计".
struct MonthComparison {
    QString item, now, before, change, mark;
};
// The change of a count against the month before: (now − before) × 100 / before with 1 for a
// before of 0, two decimals, and its mark.
MonthComparison CompareCounts(const QString& item, double now, double before);
// The change of a whole-number rate: (now − before) × 100 / before as a whole number; from a rate
// of 0: "100" when the rate now is not 0, else "0".
MonthComparison CompareRates(const QString& item, qint64 now, qint64 before);

class Tjxslltjf : public StatsWorkForm {
    Q_OBJECT
  public:
    Tjxslltjf();

    MonthEdit* MaskEdit1;
    QLineEdit* Edit4;
    QTabWidget* PageControl1;
    DataGrid *DBGrid1, *DBGrid2;
    ClientDataSet *cds_jxslltj, *CDS_ydzltj;
    QLabel *Label_forecast, *Label_forecastValue;
    FormAction *search_btn, *sum_btn, *chart_btn, *export_btn, *close_btn, *help_btn;

    void searchClick(); // 检索
    void sumClick();    // 统计
    void chartClick();  // 图表
    void exportClick(); // 导出

  protected:
    void firstShown() override;
};

} // namespace tarvik
