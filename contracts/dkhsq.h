#pragma once

// The fleet-customer applications "大客户申请报告" (function DKHSQ): the dealer's applications
// in `cds_dkhsq` (Tdm2) with their purchase lines nested (dkhsqnr), by date and state; the tab
// "统计" counts vehicles and amounts per application, series, model and price. New and open show
// Tdkhsqnrf; delete runs wx_deldkhsq (the server keeps to the dealer's own applications not yet
// reviewed); print fills the bulk purchase contract from its template.

#include "platform/ui/listform.h"
#include "prospects/prospectcolumns.h"

class QTabBar;

namespace tarvik {

class DataGrid;
class DBComboBox;

// The bulk purchase contract of the current application, written beside `targetDir`; answers the
// file written (empty after telling the operator why nothing was).
QString PrintFleetContract(const QString& templateFile, const QString& targetDir);

class Tdkhsqf : public ListForm {
    Q_OBJECT
  public:
    Tdkhsqf();

    DateRangeControls Dates; // 申请日期
    DBComboBox* ComboBox1;   // 状态
    QTabBar* Tabs;           // 全部, 统计
    DataGrid* StatGrid;      // 统计 on cds_tmp
    FormAction *searchAction, *closeAction, *newAction, *openAction, *deleteAction, *printAction, *exportAction;

    void newApplication();
    void openApplication();
    void deleteApplication();
    void printContract();
    void searchShownTab();

  protected:
    QueryBuilder buildQuery() override;
    void afterSearch() override;
    void firstShown() override;
};

} // namespace tarvik
