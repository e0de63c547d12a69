/*
 * Builds month tables with one column per day, for closing rates and for plain counts. Year and
 * month are joined to a "yyyyMM" prefix that is matched against the start of the date texts, and
 * characters 7 and 8 give the day. The closing rate lists the dealers first and then counts two
 * tables for each; the two plain counts share one grouped query whose rows are folded into one
 * line per division or dealer. The requested number of days sets the columns only, while the total
 * covers the whole month.
 */
#include "appserver/procedures/dailytraffic.h"

#include "appserver/backend/database.h"
#include "appserver/procedures/registry.h"
#include "platform/data/errors.h"
#include "appserver/procedures/procsupport.h"

#include <QHash>

namespace tarvik {

namespace {

// Rows of one dealer in the month, by day of month ("01" to "31"), and their total.
struct DayCounts {
    QHash<QString, int> byDay;
    int total = 0;
};

// Days without rows are absent from the result and read as 0. Table and column names go into the
// statement as text, so callers pass constants; the dealer and the month are bound.
DayCounts countByDay(Database& db, const char* table, const char* dateColumn, const QString& dealer,
                     const QString& month) {
    DayCounts out;
    const QString date = QString::fromLatin1(dateColumn);
    auto st = db.prepare(QStringLiteral("select substr(%1, 7, 2), count(*) from %2 where rtrim(jxsh) = ? and "
                                        "substr(%1, 1, 6) = ? group by substr(%1, 7, 2)")
                             .arg(date, QString::fromLatin1(table)));
    st->bind(1, dealer.trimmed());
    st->bind(2, month);
    while (st->step()) {
        const int n = int(st->intValue(1));
        out.byDay[st->textValue(0)] += n;
        out.total += n;
    }
    return out;
}

std::optional<DataPacket> dailyClosingRate(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString dealer = procArgText(args, 0).trimmed();
    const QString year = procArgText(args, 1).trimmed();
    // Pads "3" to "03", so that year and month give "202403".
    const QString monthOfYear = procArgText(args, 2).trimmed().rightJustified(2, QLatin1Char('0'));
    bool ok = false;
    // Text that is not a number leaves ok false and is refused below.
    const int days = procArgText(args, 3).trimmed().toInt(&ok);
    if (year.size() != 4 || monthOfYear.size() != 2 || !ok || days < 0 || days > 31)
        throw ServerError(QStringLiteral("统计年月或天数无效"));
    const QString month = year + monthOfYear;

    DataPacket p;
    p.fields << resultField(QStringLiteral("事业部"), FieldType::String, 40)
             << resultField(QStringLiteral("经销商号"), FieldType::String, 10)
             << resultField(QStringLiteral("经销商简称"), FieldType::String, 40)
             << resultField(QStringLiteral("合计"), FieldType::Integer);
    for (int d = 1; d <= days; ++d)
        p.fields << resultField(QStringLiteral("%1日").arg(d), FieldType::Integer);

    // Lists only dealers with prospects in the month; one that has archives alone gets no line.
    QString sql = QStringLiteral("select fxc, jxsh, jxsjc from v_gkjd where substr(jqrq, 1, 6) = ?");
    QVariantList values{month};
    if (!dealer.isEmpty()) {
        sql += QStringLiteral(" and rtrim(jxsh) = ?");
        values << dealer;
    }
    sql += QStringLiteral(" group by fxc, jxsh, jxsjc order by fxc, jxsh");
    QVector<Row> heads;
    {
        auto st = db.prepare(sql);
        for (int i = 0; i < values.size(); ++i)
            st->bind(i + 1, values[i]);
        while (st->step())
            heads << Row{st->kind(0) == ValueKind::Null ? QVariant() : QVariant(st->textValue(0)),
                         st->textValue(1).trimmed(),
                         st->kind(2) == ValueKind::Null ? QVariant() : QVariant(st->textValue(2))};
    }
    // Works on a copy of the head and appends in the order of the fields: total first, then the
    // days.
    for (Row r : heads) {
        const QString jxsh = r[1].toString();
        const DayCounts archives = countByDay(db, "khda", "jdrq", jxsh, month);
        const DayCounts prospects = countByDay(db, "jxs_gkjd", "jqrq", jxsh, month);
        // Taken over the month's totals and not averaged from the daily rates.
        r << closingRate(archives.total, prospects.total);
        for (int d = 1; d <= days; ++d) {
            // Padded to two digits because the keys are cut from the date text: day 5 is looked up
            // as "05".
            const QString dd = QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0'));
            r << closingRate(archives.byDay.value(dd), prospects.byDay.value(dd));
        }
        p.rows << r;
    }
    return p;
}

// Rows of a view in the month, per division (and per dealer in dealer mode), in total and per day.
std::optional<DataPacket> dailyCounts(Database& db, const QVariantList& args, const char* view,
                                      const char* dateColumn) {
    const bool perDealer = procArgText(args, 0).trimmed() == QLatin1String("jxs");
    const QString division = procArgText(args, 1).trimmed(), brand = procArgText(args, 2).trimmed();
    const QString dealer = procArgText(args, 3).trimmed(), year = procArgText(args, 4).trimmed();
    const QString monthOfYear = procArgText(args, 5).trimmed().rightJustified(2, QLatin1Char('0'));
    bool ok = false;
    const int days = procArgText(args, 6).trimmed().toInt(&ok);
    if (year.size() != 4 || monthOfYear.size() != 2 || !ok || days < 0 || days > 31)
        throw ServerError(QStringLiteral("统计年月或天数无效"));
    const QString month = year + monthOfYear, date = QString::fromLatin1(dateColumn);

    DataPacket p;
    p.fields << resultField(QStringLiteral("事业部"), FieldType::String, 40);
    if (perDealer)
        p.fields << resultField(QStringLiteral("经销商号"), FieldType::String, 10)
                 << resultField(QStringLiteral("经销商简称"), FieldType::String, 40);
    p.fields << resultField(QStringLiteral("合计"), FieldType::Integer);
    for (int d = 1; d <= days; ++d)
        p.fields << resultField(QStringLiteral("%1日").arg(d), FieldType::Integer);

    // Used in the select list, the grouping and the order alike, so the three stay in step.
    const QString keys = perDealer ? QStringLiteral("fxc, rtrim(jxsh), jxsjc") : QStringLiteral("fxc");
    QString sql = QStringLiteral("select %1, substr(%2, 7, 2), count(*) from %3 where substr(%2, 1, 6) = ?")
                      .arg(keys, date, QString::fromLatin1(view));
    QVariantList values{month};
    // Each term carries one plain "?", so a filter's text and its value must be added together and
    // in the same order. An empty filter is left out and restricts nothing.
    const struct {
        const QString& value;
        const char* term;
    } filters[] = {{division, " and fxc = ?"}, {brand, " and cp = ?"}, {dealer, " and rtrim(jxsh) = ?"}};
    for (const auto& f : filters)
        if (!f.value.isEmpty()) {
            sql += QString::fromLatin1(f.term);
            values << f.value;
        }
    // Ordering by the keys puts all days of one division or dealer next to each other, which the
    // loop below relies on. The order of the days does not matter, as they go into a hash.
    sql += QStringLiteral(" group by %1, substr(%2, 7, 2) order by %1").arg(keys, date);
    // Number of key columns, and so also the index of the day column; the count follows it.
    const int width = perDealer ? 3 : 1;
    QVector<Row> heads;
    QVector<QHash<QString, qint64>> counts;
    auto st = db.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        st->bind(i + 1, values[i]);
    while (st->step()) {
        Row head;
        for (int i = 0; i < width; ++i)
            head << (st->kind(i) == ValueKind::Null ? QVariant() : QVariant(st->textValue(i)));
        // A changed head opens a new line. heads and counts grow together, so the same index
        // belongs to the same line in both.
        if (heads.isEmpty() || heads.last() != head) {
            heads << head;
            counts << QHash<QString, qint64>();
        }
        counts.last()[st->textValue(width)] += st->intValue(width + 1);
    }
    for (qsizetype i = 0; i < heads.size(); ++i) {
        Row r = heads[i];
        // Adds up all days found: with 10 days requested, a row of the 15th is in the total but
        // has no column.
        qint64 total = 0;
        for (qint64 n : counts[i])
            total += n;
        r << total;
        for (int d = 1; d <= days; ++d)
            r << counts[i].value(QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0')));
        p.rows << r;
    }
    return p;
}

std::optional<DataPacket> dailyProspects(ProcedureContext& ctx, const QVariantList& args) {
    return dailyCounts(ctx.db, args, "v_gkjd", "jqrq");
}

std::optional<DataPacket> dailyDeliveries(ProcedureContext& ctx, const QVariantList& args) {
    return dailyCounts(ctx.db, args, "v_khda", "jdrq");
}

} // namespace

// Whole percent, cut off and not rounded: 2 of 3 gives 200 / 3 = 66. No prospects gives 0 whatever
// the archives, and more archives than prospects go above 100.
int closingRate(int archives, int prospects) {
    return prospects == 0 ? 0 : archives * 100 / prospects;
}

void registerDailyTrafficProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("sp_klhz_cjl"), dailyClosingRate);
    registry.add(QStringLiteral("sp_klhz_lcs"), dailyProspects);
    registry.add(QStringLiteral("sp_klhz_xl"), dailyDeliveries);
}

} // namespace tarvik
