#pragma once

// "客户档案统计": the dealer's archives counted five ways, one per tab: the free statistics with the
// conditions and grouping mode of "统计条件", the cross tables by outlet and by outlet and salesperson
// (the server's sp_khda_fgs / sp_khda_fgs_xsy), and the counts by referrer and by special mark;
// export and, for the count lists, a chart.

#include "platform/ui/workforms.h"

#include <memory>

class QLabel;
class QLineEdit;
class QTabWidget;

namespace tarvik {

class DataGrid;
class DBDateEdit;
class FormAction;
class Tkhdacxtjf2;

class Tkhdatjf : public WorkForm {
    Q_OBJECT
  public:
    enum Tab { Free = 0, ByOutlet = 1, BySalesperson = 2, ByReferrer = 3, ByMark = 4 };
    Tkhdatjf();
    ~Tkhdatjf() override;

    DBDateEdit *jdrq1, *jdrq2;
    QLineEdit* fgsh_edit;
    QLabel *result_label, *wait_label;
    QTabWidget* Tabs;
    DataGrid* Grids[5] = {};
    FormAction *stat_btn, *chart_btn, *export_btn, *help_btn, *close_btn;
    Tkhdacxtjf2* Conditions() const { return conditions_.get(); }

    void statClick();
    void chartClick();
    void exportClick();
    // The free statistics of the condition form's choice; false keeps the condition form open.
    bool runFree();

  protected:
    void firstShown() override;

  private:
    void tabChanged();
    void runCross(Tab tab);
    void runCounts(Tab tab);
    std::unique_ptr<Tkhdacxtjf2> conditions_;
};

} // namespace tarvik
