#pragma once

// The waybill list "运单处理": the dealer's waybills by the date of their transport hand-over, the
// acceptance of a waybill's arrived vehicles into stock, its transit log, and the counts of
// waybills, loads and vehicles per month and per car series.

#include "platform/ui/listform.h"

class QComboBox;
class QLineEdit;
class QStackedWidget;
class QTabBar;

namespace tarvik {

class DataGrid;
class DBDateEdit;

class Tydxxf : public ListForm {
    Q_OBJECT
  public:
    Tydxxf();
    ~Tydxxf() override;

    enum Page { Results = 0, ByMonth = 1, BySeries = 2 };

    // The search, as 检索 runs it (the acceptance dialog calls it after a successful acceptance).
    void RunSearch();

    QLineEdit* WaybillEdit;
    DBDateEdit* DateFrom;
    DBDateEdit* DateTo;
    QLineEdit* OrderEdit;
    QComboBox* StatusBox;
    QTabBar* Tabs;
    DataGrid* MonthGrid;
    DataGrid* SeriesGrid;
    FormAction *SearchAction, *OpenAction, *LogAction, *StatsAction, *ExportAction, *CloseAction;

  protected:
    QueryBuilder buildQuery() override;
    void firstShown() override;

  private:
    Page page() const;
    void showPage(Page page);
    void openAcceptance();
    void openLog();
    void statistics();
    void exportResult();
    QStackedWidget* stack_;
};

} // namespace tarvik
