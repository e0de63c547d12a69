#pragma once

// The current accounts "往来帐查询" of the dealer with the manufacturer's sales companies: the
// entries of one account (the vehicle payments or one of six fee accounts) in a date range, and the
// balance of every account at one sales company.

#include "platform/ui/listform.h"

class QButtonGroup;
class QStackedWidget;
class QTabBar;

namespace tarvik {

class DataGrid;
class DBComboBox;
class DBDateEdit;

class Twlzcxf : public ListForm {
    Q_OBJECT
  public:
    Twlzcxf();
    ~Twlzcxf() override;

    enum Page { Results = 0, Balances = 1 };
    // The categories of the radio group, in their order, with their tables.
    static const QList<QPair<QString, QString>>& Categories();

    DBDateEdit* DateFrom;
    DBDateEdit* DateTo;
    QButtonGroup* CategoryGroup;
    DBComboBox* CompanyBox;
    QTabBar* Tabs;
    DataGrid* BalanceGrid;
    FormAction *SearchAction, *SumAction, *ExportAction, *CloseAction;

  protected:
    QueryBuilder buildQuery() override;
    void firstShown() override;

  private:
    void showPage(Page page);
    void runSearch();
    void balances();
    void exportEntries();
    QStackedWidget* stack_;
};

} // namespace tarvik
