/*
 * Counts rows of khda and jxs_gkjd whose date text starts with a given day or month, and derives a
 * rate from the two counts. One table, kFunctions, drives both the SQL functions and the
 * procedures of the same names, so a new entry appears in both. A call's arguments become a
 * Period, countedValue picks what to count, and countRows runs the query.
 */
#include "appserver/procedures/trafficfunctions.h"

#include "appserver/backend/database.h"
#include "appserver/procedures/dailytraffic.h"
#include "appserver/procedures/procsupport.h"
#include "appserver/procedures/registry.h"
#include "platform/data/errors.h"

namespace tarvik {

namespace {

enum class Counted { Archives, Prospects, ClosingRate };

const struct {
    const char* name;
    Counted what;
    bool daily;
} kFunctions[] = {{"f_klhz_xl", Counted::Archives, true},     {"f_klhz_xl_hj", Counted::Archives, false},
                  {"f_klhz_lcs", Counted::Prospects, true},   {"f_klhz_lcs_hj", Counted::Prospects, false},
                  {"f_klhz_cjl", Counted::ClosingRate, true}, {"f_klhz_cjl_hj", Counted::ClosingRate, false}};

// The dealer and the date prefix ("yyyymm" or "yyyymmdd") a function counts over.
struct Period {
    QString dealer;
    QString prefix;
};

// Builds the prefix that dates are compared with: "2024", "03" and day "5" give "20240305", while
// a monthly function leaves the day empty and gives "202403".
Period period(const QVariantList& args, bool daily) {
    Period p;
    p.dealer = argCode(args, 0);
    const QString year = argCode(args, 1), month = argCode(args, 2);
    QString day;
    if (daily) {
        day = argCode(args, 3);
        bool ok = false;
        const int d = day.toInt(&ok);
        // The range keeps the padded day at two characters, so a daily prefix is eight long; an
        // empty or non-numeric day fails toInt and is refused too.
        if (!ok || d < 0 || d > 99) throw ServerError(QStringLiteral("统计年月或天数无效"));
        day = QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0'));
    }
    if (year.size() != 4 || month.size() != 2) throw ServerError(QStringLiteral("统计年月或天数无效"));
    p.prefix = year + month + day;
    return p;
}

// Compares as many leading characters of the date column as the prefix has, 8 for a day or 6 for a
// month. Table and column names are spliced in, so they must stay constants from this code.
int countRows(Database& db, const char* table, const char* dateColumn, const Period& p) {
    QString sql = QStringLiteral("select count(*) from %1 where substr(%2, 1, %3) = ?")
                      .arg(QString::fromLatin1(table), QString::fromLatin1(dateColumn))
                      .arg(p.prefix.size());
    QVariantList values{p.prefix};
    // Without a dealer the condition is left out, and the count covers all dealers.
    if (!p.dealer.isEmpty()) {
        sql += QStringLiteral(" and rtrim(jxsh) = ?");
        values << p.dealer;
    }
    return db.scalar(sql, values).toInt();
}

int countedValue(Database& db, Counted what, const Period& p) {
    switch (what) {
    case Counted::Archives:
        return countRows(db, "khda", "jdrq", p);
    case Counted::Prospects:
        return countRows(db, "jxs_gkjd", "jqrq", p);
    case Counted::ClosingRate:
        // Both counts use the same period and dealer, archives first.
        return closingRate(countRows(db, "khda", "jdrq", p), countRows(db, "jxs_gkjd", "jqrq", p));
    }
    return 0;
}

} // namespace

QVector<SqlFunction> trafficSqlFunctions() {
    QVector<SqlFunction> out;
    for (const auto& f : kFunctions) {
        // The lambda outlives this loop step, so it captures copies of the two values.
        const Counted what = f.what;
        const bool daily = f.daily;
        out << SqlFunction{QString::fromLatin1(f.name), daily ? 4 : 3,
                           [what, daily](Database& db, const QVariantList& args) -> QVariant {
                               return countedValue(db, what, period(args, daily));
                           }};
    }
    return out;
}

void registerTrafficFunctions(ProcedureRegistry& registry) {
    for (const auto& f : kFunctions) {
        const QString name = QString::fromLatin1(f.name);
        registry.add(name, functionAsProcedure(name, f.daily ? 4 : 3, resultField(name, FieldType::Integer)));
    }
}

} // namespace tarvik
