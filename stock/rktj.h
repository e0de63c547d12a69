#pragma once

// "车辆入库统计": the vehicles the dealer received in a period, counted by month (with the
// manufacturer and transfer receipts), by series and by outlet, each with a total row, and one by
// one on the detail tab; charts the counts and exports every tab. Opened by "RKTJ".

#include "platform/ui/workforms.h"

class QLineEdit;
class QTabWidget;

namespace tarvik {

class ClientDataSet;
class DataGrid;
class DBDateEdit;
class FormAction;

class Trktj_u : public WorkForm {
    Q_OBJECT
  public:
    explicit Trktj_u(QWidget* parent = nullptr);

    enum Tab { Month, Series, Outlet, Detail, TabCount };
    ClientDataSet *cds_rktj, *cds_rktj_cx, *cds_rktj_wd, *cds_rkml;
    DBDateEdit *ksrq, *jsrq;
    QLineEdit *fgsh_edit, *dph_edit;
    QTabWidget* PageControl1;
    DataGrid* grids[TabCount];
    FormAction *StatAction, *ChartAction, *ExportAction, *HelpAction, *CloseAction;

    void statistics(); // 统计: the active tab's query
    void chart();      // 图表
    void exportTab();  // 导出

  private:
    ClientDataSet* dataSetOf(int tab) const;
};

} // namespace tarvik
