#pragma once

// The list form of the showroom, call and test-drive records: the result grid and the statistics
// pages as tabs, a date range in the query panel, "统计" for the statistics tab shown, "图表" for its
// chart, and the tab change that searches (result tab) or counts (statistics tabs).

#include "platform/ui/listform.h"
#include "prospects/visitstats.h"

class QTabWidget;

namespace tarvik {

class DBDateEdit;
class MaskEdit;

class VisitListForm : public ListForm {
    Q_OBJECT
  public:
    VisitListForm(const ListFormSetup& decl, const QString& resultCaption, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return tabs_; }
    StatsPages* stats() const { return stats_; }
    DBDateEdit* fromDate() const { return from_; }
    DBDateEdit* toDate() const { return to_; }
    bool resultTabShown() const;
    // The statistics page shown; false on the result tab (and other tabs).
    bool statsPageShown(StatsPage* page) const;

    // "检索": shows the result tab (whose showing searches) or searches on it.
    void searchOnResultTab();
    // "统计": fills the statistics page shown; nothing on other tabs.
    void runStatistics();
    // The second "导出": the statistics page shown through the quick export, or the result grid
    // with its rows into a spreadsheet file the operator names.
    void exportShownPage();
    // "图表": the chart of the statistics page shown.
    void runChart(const QString& countChoice);

    // The page of prospects still waiting for this list's work (before the results), if any.
    bool pendingPageShown() const;
    DataGrid* pendingGrid() const { return pendingGrid_; }

    FormAction* searchAction = nullptr;
    FormAction* statsAction = nullptr;

  protected:
    // The date range filter ("日期" … "至"), first day of the month to today.
    void addDateRange(const QString& label);
    // A masked "hh:mm:ss" time filter.
    MaskEdit* addTimeFilter(const QString& label);
    void addStatsPages(const QVector<StatsPageSpec>& pages);
    // Puts more under the result grid (a second grid on the same dataset).
    void addUnderResultGrid(QWidget* widget);
    // Adds a page of another grid before the statistics pages (answers its tab index).
    int addGridTab(QWidget* page, const QString& caption);

    // The page of the prospects waiting for this list's work, on the shared prospect dataset; shown,
    // and shown first, when the pending-work tabs are switched on.
    void addPendingProspectsPage(const QString& caption);
    // Searches that page with the statement; the salesperson limit holds unless exempt.
    void searchPendingProspects(QueryBuilder q, bool exempt = false);
    // The page the list starts on (after every page is added).
    void showFirstPage();
    void closeEvent(QCloseEvent* event) override;

    virtual QVector<StatsRow> readStatsRows(const QString& from, const QString& to) = 0;
    // The count line after a page was filled (rows and the sum of the counts); empty: none.
    virtual QString statsCountText(StatsPage page, int rows, qint64 sum) const;
    // Shown when a page other than the hour bands has no rows.
    virtual bool statsEmptyMessage(StatsPage page) const { return page != StatsPage::Hours; }
    // Runs when the operator changes the tab.
    virtual void tabChanged(int index);

  private:
    QTabWidget* tabs_;
    QWidget* resultPage_;
    QWidget* pendingPage_ = nullptr;
    DataGrid* pendingGrid_ = nullptr;
    StatsPages* stats_ = nullptr;
    DBDateEdit* from_ = nullptr;
    DBDateEdit* to_ = nullptr;
};

} // namespace tarvik
