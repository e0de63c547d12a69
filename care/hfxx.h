#pragma once

// "交车回访": the register of visits after the handover (`cds_sjhf`, table sjhf): the archives not
// visited yet, the visits of a period (those due today), and the statistics by day, month and
// visitor with their charts; a visit is recorded in "交车回访" (`Tkhhff`), numbered per dealer and
// vehicle inside its save.

#include "platform/ui/workforms.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace tarvik {

class ClientDataSet;
class DataGrid;
class DBDateEdit;
class FormAction;

class Thfxxf : public WorkForm {
    Q_OBJECT
  public:
    enum Tab { Due = 0, Visited, ByDay, ByMonth, ByVisitor };
    Thfxxf();
    ~Thfxxf() override;

    ClientDataSet* cds_sjhf;
    DBDateEdit *rq1, *rq2;
    QLineEdit *dph_edit, *yhmc_edit, *Edit3, *fgsh_edit;
    QCheckBox* today_check;
    QLabel* count_label;
    QTabWidget* Tabs;
    DataGrid *DBGrid1, *DBGrid3, *StatGrids[3];
    FormAction *search_btn, *close_btn, *open_btn, *chart_btn, *stat_btn, *export_btn, *columns_btn;

    Tab tab() const;
    void searchClick();
    void openClick();
    void statClick();
    void chartClick();
    void exportClick();

  protected:
    void firstShown() override;
};

} // namespace tarvik
