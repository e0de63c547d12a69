#pragma once

// "潜在顾客级别月度管控表": the month's prospect level control table the server fills (jxsjbgk),
// read only, exported through the template export dialog.

#include "reports/funnelparts.h"

class QLineEdit;
class QTabWidget;

namespace tarvik {

class ClientDataSet;
class DataGrid;
class FormAction;
class MonthEdit;

class Tjxsjbgkf : public StatsWorkForm {
    Q_OBJECT
  public:
    Tjxsjbgkf();

    MonthEdit* MaskEdit1;
    QLineEdit* Edit4;
    QTabWidget* PageControl1;
    DataGrid* DBGrid1;
    ClientDataSet* cds_jxsjbgk;
    FormAction *search_btn, *export_btn, *close_btn, *help_btn;

    void searchClick();
    void exportClick();

  protected:
    void firstShown() override;
};

} // namespace tarvik
