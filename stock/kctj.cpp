/*
 * Fills a caller's dataset with one stock statistic, or with the vehicles behind one of its
 * figures. Counts and shares by column are grouped by the database, with the panel's filter placed
 * ahead of the grouping. Age figures are instead read row by row, turned into days by
 * StockAgeDays, collected in a sorted map and written to a dataset rebuilt in memory.
 * LoadStockDrill expresses the same ages as receiving-date ranges, and both sides take the day
 * from StockToday.
 */
#include "stock/kctj.h"

#include "core/dispatch.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/data/querybuilder.h"
#include "platform/ui/dialogs.h"
#include "stock/kcsql.h"

#include <QMap>

namespace tarvik {

namespace {

Params dealer() {
    return {{QStringLiteral("jxsh"), DealerCode}};
}

// A grouping statement with the filter's terms before its grouping.
void openGrouped(const char* statement, const Params& params, const StockFilter& filter, ClientDataSet& out) {
    // For kctj_kw the text is split into "... where jxsh = :jxsh" and " group by kw". The filter
    // terms go between the two, so they choose the rows that are counted and not the finished
    // groups.
    const QString sql = StockSql(statement);
    const qsizetype cut = sql.indexOf(QStringLiteral(" group by "));
    QueryBuilder q(sql.left(cut), params);
    AddStockFilter(q, filter);
    q.append(sql.mid(cut));
    q.applyTo(out);
    out.Open();
}

// A count and a share of the whole stock per value of one column.
void countShare(const char* statement, const StockFilter& filter, ClientDataSet& out) {
    // The total ignores the filter: with 200 vehicles in stock, a group of 40 filtered ones shows
    // 20.00, and the shares of a filtered list need not add up to 100.
    openGrouped(statement,
                {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("total"), double(DealerStockCount())}},
                filter, out);
}

// Rebuilds a dataset in memory with the given fields.
void inMemory(ClientDataSet& out, const QVector<QPair<QString, FieldType>>& fields) {
    // The old rows, statement and field definitions must go first, because the same dataset may
    // have held another statistic with other columns.
    out.Close();
    out.SetCommandText(QString());
    out.FieldDefs().clear();
    for (const auto& [name, type] : fields)
        out.AddFieldDef(name, type, type == FieldType::String ? 100 : 0);
    out.CreateDataSet();
}

// Values go in by position, so their order must match the field list given to inMemory.
void addRow(ClientDataSet& out, const QVariantList& values) {
    out.Append();
    for (int i = 0; i < values.size(); ++i)
        out.Fields(i).SetValue(values[i]);
    out.Post();
}

// The receiving dates of the filtered stock with the columns asked for.
void openAges(PrivateQuery& rows, const char* statement, const StockFilter& filter) {
    QueryBuilder q(StockSql(statement), dealer());
    AddStockFilter(q, filter);
    q.applyTo(rows.ds());
    rows->Open();
}

void byAge(const StockFilter& filter, ClientDataSet& out) {
    PrivateQuery rows;
    openAges(rows, "kctj_ages", filter);
    const QDate today = StockToday();
    QMap<int, int> counts;
    // Vehicles without a valid receiving date are left out, so the counts can add up to less than
    // the stock. The map orders the rows by rising age, with negative ages for future dates first.
    for (rows->First(); !rows->Eof(); rows->Next())
        if (auto age = StockAgeDays(rows.text(QStringLiteral("ysrksj")), today)) ++counts[*age];
    inMemory(out, {{QStringLiteral("kl"), FieldType::Integer}, {QStringLiteral("cs"), FieldType::Integer}});
    out.FieldByName(QStringLiteral("kl")).SetDisplayLabel(QString::fromUtf8("库龄(天)"));
    out.FieldByName(QStringLiteral("cs")).SetDisplayLabel(QString::fromUtf8("车数"));
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        addRow(out, {it.key(), it.value()});
    out.First();
}

void averageAge(const StockFilter& filter, ClientDataSet& out) {
    PrivateQuery rows;
    openAges(rows, "kctj_ages", filter);
    const QDate today = StockToday();
    QMap<QPair<QString, QString>, QPair<qint64, int>> groups;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        // The group is created before the date is looked at, so a model with only undated vehicles
        // still gets its row, with an empty average.
        auto& g = groups[{rows.text(QStringLiteral("cx")), rows.text(QStringLiteral("xh"))}];
        if (auto age = StockAgeDays(rows.text(QStringLiteral("ysrksj")), today)) {
            // Ages 10 and 15 make a sum of 25 over 2 vehicles and show as 12; an undated third
            // vehicle would change neither number.
            g.first += *age;
            ++g.second;
        }
    }
    inMemory(out, {{QStringLiteral("cx"), FieldType::String},
                   {QStringLiteral("xh"), FieldType::String},
                   {QStringLiteral("pjkl"), FieldType::Integer}});
    out.FieldByName(QStringLiteral("cx")).SetDisplayLabel(QString::fromUtf8("车系"));
    out.FieldByName(QStringLiteral("xh")).SetDisplayLabel(QString::fromUtf8("型号"));
    out.FieldByName(QStringLiteral("pjkl")).SetDisplayLabel(QString::fromUtf8("库龄(天)"));
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        // A group without any dated vehicle has no average; integer division as the database does.
        addRow(out, {it.key().first, it.key().second,
                     it.value().second ? QVariant(it.value().first / it.value().second) : QVariant()});
    out.First();
}

void ageAlert(const StockFilter& filter, ClientDataSet& out) {
    PrivateQuery rows;
    openAges(rows, "kctj_alert_rows", filter);
    const QDate today = StockToday();
    QMap<QPair<int, QString>, int> counts;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const auto age = StockAgeDays(rows.text(QStringLiteral("ysrksj")), today);
        const int limit = rows.text(QStringLiteral("bjts")).toInt();
        // The limit itself already alerts: at 60 days a vehicle aged 60 counts and one aged 59
        // does not. With the limit first in the key, the rows come out by limit and then by
        // series.
        if (age && *age >= limit) ++counts[{limit, rows.text(QStringLiteral("cx"))}];
    }
    inMemory(out, {{QStringLiteral("cx"), FieldType::String},
                   {QStringLiteral("bjts"), FieldType::Integer},
                   {QStringLiteral("cxkcs"), FieldType::Integer}});
    out.FieldByName(QStringLiteral("cx")).SetDisplayLabel(QString::fromUtf8("车系"));
    out.FieldByName(QStringLiteral("bjts")).SetDisplayLabel(QString::fromUtf8("警戒天数"));
    out.FieldByName(QStringLiteral("cxkcs")).SetDisplayLabel(QString::fromUtf8("报警库存数"));
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        addRow(out, {it.key().second, it.key().first, it.value()});
    out.First();
}

} // namespace

int DealerStockCount() {
    // Starts at 0, so that is the answer if the query sets no value.
    int n = 0;
    QueryInteger(StockSql("kc_dealer_count"), QStringLiteral("zkcs"), n, dealer());
    return n;
}

void RunStockStatistic(StockStat stat, const StockFilter& filter, ClientDataSet& out) {
    switch (stat) {
    case StockStat::ByLocation:
        return countShare("kctj_kw", filter, out);
    case StockStat::BySeries:
        return countShare("kctj_cx", filter, out);
    case StockStat::ByModel:
        return countShare("kctj_xh", filter, out);
    case StockStat::ByMaterial:
        return countShare("kctj_wlh", filter, out);
    case StockStat::ByAge:
        return byAge(filter, out);
    case StockStat::AverageAge:
        return averageAge(filter, out);
    case StockStat::AgeAlert:
        return ageAlert(filter, out);
    case StockStat::SeriesColour: {
        openGrouped("kctj_acx", dealer(), filter, out);
        return;
    }
    case StockStat::SalesRatio:
    case StockStat::AgeStructure:
        // Their server procedures are not there yet.
        ShowInfo(QString::fromUtf8(kNotProvided));
        return;
    case StockStat::Outlets:
        // The procedure takes its filter as arguments, so only outlet, series and model have an
        // effect here; blank ones are passed as empty text and not left out.
        OpenWith(out, StockSql("kctj_outlets"),
                 {{QStringLiteral("jxsh"), DealerCode},
                  {QStringLiteral("fgsh"), filter.outlet.trimmed()},
                  {QStringLiteral("cx"), filter.series.trimmed()},
                  {QStringLiteral("xh"), filter.model.trimmed()}});
        return;
    }
}

void LoadStockDrill(StockDrill kind, const QString& cx, const QString& ys, int age, ClientDataSet& out) {
    const QDate today = StockToday();
    QueryBuilder q(StockSql("kc_search"), dealer());
    switch (kind) {
    case StockDrill::SeriesColour:
        q.where(QStringLiteral("cx = :d_cx and ys = :d_ys"),
                {{QStringLiteral("d_cx"), cx}, {QStringLiteral("d_ys"), ys}});
        break;
    case StockDrill::Age:
        // Equal bounds select a single receiving day: age 5 on 2024-03-15 finds the stamps of
        // 20240310.
        AddStockAgeRange(q, today, age, age);
        break;
    case StockDrill::AgeAlert: {
        // With no alert days found for the series the limit stays 0, and vehicles received today
        // already match.
        int limit = 0;
        QueryInteger(StockSql("kc_series_alert_days"), QStringLiteral("bjts"), limit,
                     {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("cx"), cx}});
        q.where(QStringLiteral("cx = :d_cx"), {{QStringLiteral("d_cx"), cx}});
        // The lower bound is included, as in ageAlert, so the list opens with the same threshold
        // as the count.
        AddStockAgeRange(q, today, limit, 1000000);
        break;
    }
    }
    // Sorting by receiving stamp puts the longest-standing vehicles first.
    q.orderBy(QStringLiteral("ysrksj"));
    q.applyTo(out);
    out.Open();
}

} // namespace tarvik
