/*
 * Counts distinct units among dated rows by hour band, day, month and week, and shows each count
 * on its own tab. The rows come from a reader the caller passes to StatsPages::fill; free
 * functions reduce them to counts, and fill writes these into the page's in-memory dataset, which
 * its grid displays. The totals, the chart and the export read what the last fill left there, so
 * fill has to run first. A unit counts once within a group but again in the next group, so the
 * groups can add up to more than the number of different units.
 */
#include "prospects/visitstats.h"

#include "core/chat.h"
#include "core/queries.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/gridexport.h"

#include <QDate>
#include <QMap>
#include <QRadioButton>
#include <QSet>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

namespace tarvik {

namespace {

// The three band arrays run in parallel: the number bandOf answers is the index into each, so a
// change to one must be made in all of them and in kBands.
const char* const kBandFields[] = {"sj0",  "sj8",  "sj9",  "sj10", "sj11", "sj12",
                                   "sj13", "sj14", "sj15", "sj16", "sj17", "sj18"};
const char* const kBandCaptions[] = {"0～8",  "8~9",   "9~10",  "10~11", "11~12", "12~13",
                                     "13~14", "14~15", "15~16", "16~17", "17~18", "18~24"};
const char* const kBandLabels[] = {"00-08", "08-09", "09-10", "10-11", "11-12", "12-13",
                                   "13-14", "14-15", "15-16", "16-17", "17-18", "18-24"};
constexpr int kBands = 12;

// The band of an "hhmmss" time: 0 for [00,08), 1..10 for the hours 08..17, 11 for [18,24).
int bandOf(const QString& time) {
    // Without two hour digits there is no band; -1 tells the caller to leave the row out of the
    // bands.
    if (time.size() < 2) return -1;
    const QString hh = time.left(2);
    // Two-digit hours compare as text in the same order as numbers, so the conversion waits until
    // the value is known to lie between 08 and 17.
    if (hh < QLatin1String("08")) return 0;
    if (hh >= QLatin1String("18")) return hh < QLatin1String("24") ? 11 : -1;
    // "08" gives 1 and "17" gives 10, directly between the two wide bands 0 and 11.
    return hh.toInt() - 7;
}

// Only the first eight characters count, so a time behind the date does no harm. Text that is no
// date gives an invalid QDate, which callers have to test.
QDate dayOf(const QString& yyyymmdd) {
    return QDate::fromString(yyyymmdd.trimmed().left(8), QStringLiteral("yyyyMMdd"));
}

// Cuts by position without a check, "20240315" to "2024-03-15"; CountByDay makes sure of the eight
// characters first.
QString dashed(const QString& yyyymmdd) {
    return yyyymmdd.left(4) + QLatin1Char('-') + yyyymmdd.mid(4, 2) + QLatin1Char('-') + yyyymmdd.mid(6, 2);
}

// Groups rows by the key keyOf gives and counts the different units in each group: units A, A and
// B on one day make 2. An empty key drops the row. QMap returns the keys in text order, which is
// also date order because the keys are zero-padded with the year first.
template <class KeyOf> QVector<Count> countBy(const QVector<StatsRow>& rows, KeyOf keyOf) {
    QMap<QString, QSet<QString>> units;
    for (const StatsRow& r : rows) {
        const QString key = keyOf(r);
        if (!key.isEmpty()) units[key].insert(r.unit);
    }
    QVector<Count> out;
    for (auto it = units.begin(); it != units.end(); ++it)
        out.push_back({it.key(), int(it.value().size())});
    return out;
}

// Builds a dataset from field definitions alone, with no provider behind it. Text fields hold 20
// characters; the other types take size 0.
ClientDataSet* memoryDataSet(QObject* owner, const QString& name,
                             const QVector<QPair<QString, FieldType>>& fields) {
    auto* ds = new ClientDataSet(name, owner);
    for (const auto& f : fields)
        ds->AddFieldDef(f.first, f.second, f.second == FieldType::String ? 20 : 0);
    ds->CreateDataSet();
    return ds;
}

} // namespace

// The statement must use the parameters ksrq and jsrq for the date range and return the columns
// rq, hms and unit. params is a copy, so adding the two dates leaves the caller's set alone.
// Trimming keeps a padded unit from counting as a different one.
QVector<StatsRow> ReadStatsRows(const QString& sql, Params params, const QString& from, const QString& to) {
    params += {{QStringLiteral("ksrq"), from}, {QStringLiteral("jsrq"), to}};
    PrivateQuery q;
    q.open(sql, params);
    QVector<StatsRow> rows;
    for (q->First(); !q->Eof(); q->Next())
        rows.push_back({q->FieldByName(QStringLiteral("rq")).AsString().trimmed(),
                        q->FieldByName(QStringLiteral("hms")).AsString().trimmed(),
                        q->FieldByName(QStringLiteral("unit")).AsString().trimmed()});
    return rows;
}

// Answers kBands + 1 numbers: the twelve bands, then the whole day. A unit seen at 09 and at 14
// counts 1 in band 2 and 1 in band 7 but only 1 for the day, so the last number is not the sum of
// the others.
QVector<int> CountHourBands(const QVector<StatsRow>& rows) {
    QVector<QSet<QString>> units(kBands + 1);
    for (const StatsRow& r : rows) {
        const int band = bandOf(r.time);
        if (band >= 0) units[band].insert(r.unit);
        // Outside the band test on purpose: a row without a usable time still counts for the whole
        // day.
        units[kBands].insert(r.unit);
    }
    QVector<int> counts;
    for (const auto& s : units)
        counts << int(s.size());
    return counts;
}

QVector<Count> CountByDay(const QVector<StatsRow>& rows) {
    return countBy(rows, [](const StatsRow& r) { return r.day.size() >= 8 ? dashed(r.day) : QString(); });
}

// Six characters are enough here, so a row holding only year and month is counted although
// CountByDay leaves it out.
QVector<Count> CountByMonth(const QVector<StatsRow>& rows) {
    return countBy(rows, [](const StatsRow& r) {
        return r.day.size() >= 6 ? r.day.left(4) + QLatin1Char('-') + r.day.mid(4, 2) : QString();
    });
}

// Weeks begin on Sunday and week 1 is the one holding January 1, however short, unlike ISO weeks.
// In 2024 January 1 is a Monday, column 1: January 6 gives (5 + 1) / 7 + 1 = 1, and Sunday the 7th
// gives (6 + 1) / 7 + 1 = 2.
int WeekOfYear(const QDate& day) {
    const QDate jan1(day.year(), 1, 1);
    const int jan1Column = jan1.dayOfWeek() % 7; // Sunday 0 … Saturday 6
    return (day.dayOfYear() - 1 + jan1Column) / 7 + 1;
}

// Qt numbers Monday 1 to Sunday 7, hence the minus one; an invalid date gives an empty name.
QString WeekdayName(const QDate& day) {
    static const char* const names[] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
    return day.isValid() ? QString::fromUtf8(names[day.dayOfWeek() - 1]) : QString();
}

// Doesn't use countBy because its text order would put week "10" before week "2". The rows are
// sorted by day instead, and each week takes its place in the result when its first row appears.
QVector<Count> CountByWeek(const QVector<StatsRow>& rows) {
    QVector<StatsRow> sorted = rows;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const StatsRow& a, const StatsRow& b) { return a.day < b.day; });
    QVector<Count> out;
    QHash<QString, QSet<QString>> units;
    for (const StatsRow& r : sorted) {
        const QDate d = dayOf(r.day);
        if (!d.isValid()) continue;
        const QString week = QString::number(WeekOfYear(d));
        // Has to come before the insert below, which creates the entry and would make every week
        // look already listed. The count stays 0 until all units are gathered.
        if (!units.contains(week)) out.push_back({week, 0});
        units[week].insert(r.unit);
    }
    for (Count& c : out)
        c.num = int(units.value(c.key).size());
    return out;
}

double MonthOnMonth(int num, int previous) {
    if (num == 0) return 0;
    return std::round((num - previous) * 100.0 / num * 100.0) / 100.0;
}

// The change arrives rounded to two decimals, so a difference under 0.005 percent is exactly 0
// here and reads as steady. The cell painter of the month page compares with these same words.
QString TrendWord(double change) {
    if (change > 0) return QStringLiteral("上升");
    if (change == 0) return QStringLiteral("持平");
    return QStringLiteral("下降");
}

// ---------------------------------------------------------------- pages

StatsPages::StatsPages(QTabWidget* tabs, const QVector<StatsPageSpec>& pages, QObject* parent)
    : QObject(parent), tabs_(tabs) {
    // Tabs appear in the order of the specs. The datasets belong to this object, while the grids
    // belong to their pages in the tab widget.
    for (const StatsPageSpec& def : pages) {
        Page p;
        p.def = def;
        auto* host = new QWidget(tabs);
        auto* layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
        p.grid = new DataGrid(host);
        layout->addWidget(p.grid);
        const FieldType S = FieldType::String, N = FieldType::Integer;
        QString caption;
        switch (def.page) {
        case StatsPage::Hours: {
            caption = QStringLiteral("按时段");
            QVector<QPair<QString, FieldType>> fields;
            for (const char* f : kBandFields)
                fields.push_back({QString::fromLatin1(f), S});
            // The whole-day column exists only when the spec asks for it; fill tests the same flag
            // before writing it.
            if (def.wholeDay) fields.push_back({QStringLiteral("hj"), S});
            p.ds = memoryDataSet(this, QStringLiteral("cds_tjasj"), fields);
            // The grid wants one row with a column per band, the chart one row per band with a
            // label and a number, so this page keeps its counts in two datasets.
            p.chartDs = memoryDataSet(this, QStringLiteral("CDS_sdtjtb"),
                                      {{QStringLiteral("sd"), S}, {QStringLiteral("js"), N}});
            QVector<GridColumn> cols;
            for (int i = 0; i < kBands; ++i)
                cols.push_back({QString::fromLatin1(kBandFields[i]), QString::fromUtf8(kBandCaptions[i])});
            if (def.wholeDay) cols.push_back({QStringLiteral("hj"), QStringLiteral("合计")});
            p.grid->setDataSet(p.ds);
            p.grid->setColumns(cols);
            break;
        }
        case StatsPage::Date:
            caption = QStringLiteral("按日期");
            p.ds = memoryDataSet(this, QStringLiteral("cds_rqtj"),
                                 {{QStringLiteral("yf"), S}, {QStringLiteral("num"), N}});
            p.grid->setDataSet(p.ds);
            p.grid->setColumns(
                {{QStringLiteral("yf"), QStringLiteral("日期")}, {QStringLiteral("num"), def.countCaption}});
            break;
        case StatsPage::Month:
            caption = QStringLiteral("按月份");
            // hb and bz are defined even without the trend; fill then leaves them null and the
            // grid has no column for them.
            p.ds = memoryDataSet(this, QStringLiteral("CDS_yftj"),
                                 {{QStringLiteral("yf"), S},
                                  {QStringLiteral("num"), N},
                                  {QStringLiteral("hb"), FieldType::Float},
                                  {QStringLiteral("bz"), S}});
            p.grid->setDataSet(p.ds);
            if (def.trend) {
                p.grid->setColumns({{QStringLiteral("yf"), QStringLiteral("月份")},
                                    {QStringLiteral("num"), def.countCaption},
                                    {QStringLiteral("hb"), QStringLiteral("环比(%)")},
                                    {QStringLiteral("bz"), QStringLiteral("标志")}});
                // Shows 12.5 as "12.50" and a null as an empty cell; the stored number stays as it
                // is.
                p.ds->FieldByName(QStringLiteral("hb")).SetDisplayDecoder([](const QVariant& v) {
                    return v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 2);
                });
                // Replaces the trend word by a coloured sign in the display only; the dataset
                // keeps the word.
                p.grid->setCellPainter([](const CellContext& c, CellStyle& style) {
                    if (c.field.FieldName().compare(QLatin1String("bz"), Qt::CaseInsensitive) != 0) return;
                    const QString word = c.value.toString();
                    if (word == QStringLiteral("上升")) {
                        style.text = QStringLiteral("↑");
                        style.foreground = Qt::red;
                    } else if (word == QStringLiteral("持平")) {
                        style.text = QStringLiteral("-");
                        style.foreground = Qt::blue;
                    } else if (word == QStringLiteral("下降")) {
                        style.text = QStringLiteral("↓");
                        style.foreground = Qt::green;
                    }
                });
            } else {
                p.grid->setColumns({{QStringLiteral("yf"), QStringLiteral("月份")},
                                    {QStringLiteral("num"), def.countCaption}});
            }
            break;
        case StatsPage::Week:
            caption = QStringLiteral("按周");
            p.ds = memoryDataSet(this, QStringLiteral("cds_zhoutj"),
                                 {{QStringLiteral("yf"), S}, {QStringLiteral("num"), N}});
            p.grid->setDataSet(p.ds);
            p.grid->setColumns(
                {{QStringLiteral("yf"), QStringLiteral("周")}, {QStringLiteral("num"), def.countCaption}});
            break;
        case StatsPage::Weekday:
            caption = QStringLiteral("按星期");
            // Holds one row per day with its weekday beside it, not seven rows summed over the
            // range.
            p.ds = memoryDataSet(
                this, QStringLiteral("CDS_xqtj"),
                {{QStringLiteral("yf"), S}, {QStringLiteral("xq"), S}, {QStringLiteral("num"), N}});
            p.grid->setDataSet(p.ds);
            p.grid->setColumns({{QStringLiteral("yf"), QStringLiteral("日期")},
                                {QStringLiteral("xq"), QStringLiteral("星期")},
                                {QStringLiteral("num"), def.countCaption}});
            p.grid->setCellPainter([](const CellContext& c, CellStyle& style) {
                if (c.field.FieldName().compare(QLatin1String("xq"), Qt::CaseInsensitive) == 0)
                    style.foreground = Qt::blue;
            });
            break;
        }
        p.grid->setObjectName(QStringLiteral("grid_") + p.ds->objectName());
        // The index is fixed at this moment and pageAt compares with it later, so tabs may only be
        // added behind these pages afterwards.
        p.tab = tabs->addTab(host, caption);
        pages_.push_back(p);
    }
}

const StatsPages::Page* StatsPages::find(StatsPage page) const {
    for (const Page& p : pages_)
        if (p.def.page == page) return &p;
    return nullptr;
}

// page may be null when only the answer matters, as in isStatsTab; it stays untouched when the tab
// is no statistics page.
bool StatsPages::pageAt(int tabIndex, StatsPage* page) const {
    for (const Page& p : pages_)
        if (p.tab == tabIndex) {
            if (page) *page = p.def.page;
            return true;
        }
    return false;
}

bool StatsPages::isStatsTab(int tabIndex) const {
    return pageAt(tabIndex, nullptr);
}

ClientDataSet* StatsPages::dataSet(StatsPage page) const {
    const Page* p = find(page);
    return p ? p->ds : nullptr;
}

// The hour page has a chart dataset of its own; the others chart the dataset their grid shows.
ClientDataSet* StatsPages::chartDataSet(StatsPage page) const {
    const Page* p = find(page);
    return p ? (p->chartDs ? p->chartDs : p->ds) : nullptr;
}

DataGrid* StatsPages::grid(StatsPage page) const {
    const Page* p = find(page);
    return p ? p->grid : nullptr;
}

void StatsPages::fill(StatsPage page, const StatsReader& read, const QString& from, const QString& to) {
    const Page* p = find(page);
    if (!p) return;
    ClientDataSet* ds = p->ds;
    // Emptied before reading, so a second run doesn't add to the first and a range without rows
    // leaves the page empty, which total reports as false.
    ds->EmptyDataSet();
    auto add = [ds](const QVector<QPair<QString, QVariant>>& values) {
        ds->Append();
        for (const auto& v : values)
            ds->FieldByName(v.first).SetValue(v.second);
        ds->Post();
    };
    switch (page) {
    case StatsPage::Hours: {
        // The hour page gets its row even when nothing was read, with "0" in each band.
        const QVector<int> counts = CountHourBands(read(from, to));
        QVector<QPair<QString, QVariant>> row;
        for (int i = 0; i < kBands; ++i)
            row.push_back({QString::fromLatin1(kBandFields[i]), QString::number(counts[i])});
        if (p->def.wholeDay) row.push_back({QStringLiteral("hj"), QString::number(counts[kBands])});
        add(row);
        p->chartDs->EmptyDataSet();
        for (int i = 0; i < kBands; ++i) {
            p->chartDs->Append();
            p->chartDs->FieldByName(QStringLiteral("sd")).SetAsString(QString::fromLatin1(kBandLabels[i]));
            p->chartDs->FieldByName(QStringLiteral("js")).SetAsInteger(counts[i]);
            p->chartDs->Post();
        }
        // Appending leaves the cursor on the last band; this returns it to the first, as the end
        // of fill does for the grid's dataset.
        p->chartDs->First();
        break;
    }
    case StatsPage::Date:
        for (const Count& c : CountByDay(read(from, to)))
            add({{QStringLiteral("yf"), c.key}, {QStringLiteral("num"), c.num}});
        break;
    case StatsPage::Month: {
        const QVector<Count> months = CountByMonth(read(from, to));
        QHash<QString, int> whole;
        // The trend needs a second read, because the range may start or end within a month. For
        // 20240310 to 20240520 it covers 20240201 to 20240430, so February, March and April are
        // counted in full.
        if (p->def.trend && !months.isEmpty()) {
            // Whole previous months, whatever the range: from the month before the first one.
            const QDate first = dayOf(from.left(6) + QStringLiteral("01")).addMonths(-1);
            // The day before the first of the last month, which ends the month before it whatever
            // its length, leap years included.
            const QDate lastPrev = dayOf(to.left(6) + QStringLiteral("01")).addDays(-1);
            if (first.isValid() && lastPrev.isValid())
                for (const Count& c : CountByMonth(read(first.toString(QStringLiteral("yyyyMMdd")),
                                                        lastPrev.toString(QStringLiteral("yyyyMMdd")))))
                    whole.insert(c.key, c.num);
        }
        for (const Count& c : months) {
            QVector<QPair<QString, QVariant>> row{{QStringLiteral("yf"), c.key},
                                                  {QStringLiteral("num"), c.num}};
            if (p->def.trend) {
                // Any day found in every month would do, since only year and month are used
                // afterwards. Going back through QDate also crosses the year: "2024-01" looks up
                // "2023-12".
                const QDate month =
                    QDate::fromString(c.key + QStringLiteral("-05"), QStringLiteral("yyyy-MM-dd"));
                const QString prevKey = month.addMonths(-1).toString(QStringLiteral("yyyy-MM"));
                // A previous month without rows is absent from whole and reads as 0.
                const double hb = MonthOnMonth(c.num, whole.value(prevKey));
                row.push_back({QStringLiteral("hb"), hb});
                row.push_back({QStringLiteral("bz"), TrendWord(hb)});
            }
            add(row);
        }
        break;
    }
    case StatsPage::Week:
        for (const Count& c : CountByWeek(read(from, to)))
            add({{QStringLiteral("yf"), c.key}, {QStringLiteral("num"), c.num}});
        break;
    case StatsPage::Weekday:
        // The day counts are reused and the weekday is worked out from the key: "2024-03-15" gives
        // "星期五".
        for (const Count& c : CountByDay(read(from, to)))
            add({{QStringLiteral("yf"), c.key},
                 {QStringLiteral("xq"), WeekdayName(QDate::fromString(c.key, QStringLiteral("yyyy-MM-dd")))},
                 {QStringLiteral("num"), c.num}});
        break;
    }
    ds->First();
}

// Sets rows and sum only when it answers true. The sum adds the groups, so a unit present on two
// days counts twice on the day page.
bool StatsPages::total(StatsPage page, int* rows, qint64* sum) const {
    const Page* p = find(page);
    if (!p || !p->ds->Active() || p->ds->IsEmpty()) return false;
    *rows = p->ds->RecordCount();
    // The band counts are stored as text and this dataset has no num field, so there is nothing to
    // sum.
    if (page == StatsPage::Hours) {
        *sum = 0;
        return true;
    }
    *sum = p->ds->Aggregate(AggregateKind::Sum, QStringLiteral("num")).toLongLong();
    return true;
}

void StatsPages::chart(StatsPage page, const QString& countChoice) {
    const Page* p = find(page);
    ClientDataSet* ds = chartDataSet(page);
    // Without a filled page no chart window opens.
    if (!p || !ds || !ds->Active() || ds->IsEmpty()) return;
    Tchatf chart;
    const bool hours = page == StatsPage::Hours;
    // These fields and the title are variables outside this class that keep their values between
    // charts, so each is set again here. On the weekday page the label is the weekday name, though
    // each row is still a single day.
    ChartLabelField = hours                        ? QStringLiteral("sd")
                      : page == StatsPage::Weekday ? QStringLiteral("xq")
                                                   : QStringLiteral("yf");
    ChartCountField = hours ? QStringLiteral("js") : QStringLiteral("num");
    ChartTitle = p->def.chartTitle;
    chart.setWindowTitle(ChartTitle);
    chart.SetFootText(ChartTitle);
    chart.BindDataSet(ds);
    chart.valuePanel->show();
    chart.rb_amount->hide();
    chart.rb_average->hide();
    chart.rb_count->setText(countChoice);
    ExecModal(chart);
}

// Exports the dataset the grid shows, so the hour page gives its single row of bands and not the
// chart's rows.
void StatsPages::exportPage(StatsPage page) {
    const Page* p = find(page);
    if (p) ExportGridToFile(p->ds, p->grid);
}

} // namespace tarvik
