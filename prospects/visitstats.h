#pragma once

// The statistics pages of the showroom, call and test-drive lists: counts by arrival hour band, by
// day, by month with the change against the month before, by week of the year and by weekday,
// each page a grid over its own dataset, with the chart dialog and the quick export. What is
// counted is a unit per row (a visitor batch number, a record number): a unit counts once per
// period, however many rows it has there.

#include "platform/data/params.h"

#include <QObject>
#include <QString>
#include <QVector>
#include <functional>

class QTabWidget;

namespace tarvik {

class ClientDataSet;
class DataGrid;

enum class StatsPage { Hours, Date, Month, Week, Weekday };

// One counted row: its day "yyyymmdd", its time "hhmmss" (may be empty) and its unit.
struct StatsRow {
    QString day, time, unit;
};

// Reads the rows of the dealer from `from` to `to` ("yyyymmdd", both included).
using StatsReader = std::function<QVector<StatsRow>(const QString& from, const QString& to)>;
// Rows of a statement that selects rq, hms and unit (values :ksrq / :jsrq added to params).
QVector<StatsRow> ReadStatsRows(const QString& sql, Params params, const QString& from, const QString& to);

// --- the counts themselves
struct Count {
    QString key;
    int num = 0;
};
// Units per band: [00,08), [08,09) … [17,18), [18,24); then the whole day.
QVector<int> CountHourBands(const QVector<StatsRow>& rows);
QVector<Count> CountByDay(const QVector<StatsRow>& rows);   // "yyyy-mm-dd", ordered by day
QVector<Count> CountByMonth(const QVector<StatsRow>& rows); // "yyyy-mm", ordered by month
QVector<Count> CountByWeek(const QVector<StatsRow>& rows);  // week number text, first seen first
// The week of the year with week 1 holding 1 January and weeks starting on Sunday.
int WeekOfYear(const QDate& day);
// "星期一" … "星期日".
QString WeekdayName(const QDate& day);
// The month-on-month change in percent against this month's own count: (num − prev) × 100 / num.
double MonthOnMonth(int num, int previous);
QString TrendWord(double change); // "上升", "持平", "下降"

struct StatsPageSpec {
    StatsPage page;
    QString countCaption;  // the count column: "到店人数", "电话记录数", "试乘试驾数"
    QString chartTitle;    // "来店记录时段统计图", …
    bool trend = true;     // the month page shows 环比 and 标志
    bool wholeDay = false; // the hour page has the whole-day column 合计
};

class StatsPages : public QObject {
    Q_OBJECT
  public:
    // Adds one tab per page to tabs, after the tabs it holds.
    StatsPages(QTabWidget* tabs, const QVector<StatsPageSpec>& pages, QObject* parent);

    // The page of a tab index; false when the tab is no statistics page.
    bool pageAt(int tabIndex, StatsPage* page) const;
    bool isStatsTab(int tabIndex) const;
    ClientDataSet* dataSet(StatsPage page) const;      // the page's grid dataset
    ClientDataSet* chartDataSet(StatsPage page) const; // the hour page charts its twelve-row set
    DataGrid* grid(StatsPage page) const;

    // Fills the page from the reader over [from, to] (months also read the month before).
    void fill(StatsPage page, const StatsReader& read, const QString& from, const QString& to);
    // The chart dialog over the page, with the count choice captioned; nothing without rows.
    void chart(StatsPage page, const QString& countChoice);
    // The quick export of the page's grid.
    void exportPage(StatsPage page);
    // The sum of the counts of the page; false when it has no rows.
    bool total(StatsPage page, int* rows, qint64* sum) const;

  private:
    struct Page {
        StatsPageSpec def;
        int tab = -1;
        ClientDataSet* ds = nullptr;
        ClientDataSet* chartDs = nullptr;
        DataGrid* grid = nullptr;
    };
    const Page* find(StatsPage page) const;
    QTabWidget* tabs_;
    QVector<Page> pages_;
};

} // namespace tarvik
