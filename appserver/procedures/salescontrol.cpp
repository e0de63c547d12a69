/*
 * Makes a dealer's monthly control sheet from the catalogue and counts the indicators that can be
 * read straight from visits, prospects and contracts. The counting is driven by a table of SQL
 * fragments: one loop turns each entry into a grouped query and appends its rows to a common
 * packet. To add an indicator, add an entry whose parameter letters match its placeholders.
 */
#include "appserver/procedures/salescontrol.h"

#include "appserver/backend/database.h"
#include "appserver/procedures/procsupport.h"
#include "appserver/procedures/registry.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"

namespace tarvik {

namespace {


std::optional<DataPacket> makeSheet(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString jxsh = argCode(args, 0), yf = argCode(args, 1);
    // The old rows go first, so a repeated call replaces the sheet instead of doubling it. Figures
    // already entered for that dealer and month are lost with them.
    db.exec(QStringLiteral("delete from xsrgk where jxsh = ? and yf = ?"), {jxsh, yf});
    db.exec(QStringLiteral("insert into xsrgk (jxsh, yf, kpi_code, kpi, kpi_desc) select ?, ?, kpi_code, kpi, "
                           "kpi_desc from xsrgk_bzk"),
            {jxsh, yf});
    return selectPacket(db, QStringLiteral("select * from xsrgk where jxsh = ? and yf = ? order by kpi_code"),
                        {jxsh, yf});
}

// One counted indicator: the rows of `from` that meet `where` (with the values named by `params`:
// "m" the month, "p" the month before), per day of `day`.
struct Count {
    // The letters in params stand in the order of the question marks in where, one letter for
    // each. The dealer's placeholder precedes them and is not listed.
    const char* code;
    const char* from;
    const char* day;
    const char* where;
    const char* params;
};

// A date lies in a month when its first six characters are the month.
#define IN(col, p) "substr(" col ", 1, 6) = " p
// The alias g in from is needed where a condition looks up jxs_gkjdnr, as the subquery ties its
// rows to the outer visit by g.jxsh and g.zyh. The day column may differ from the column tested:
// C02 groups by kprq but also requires qyrq to lie before the month.
const Count kCounts[] = {
    {"A01", "klb", "rq", "lb = '首次到店' and " IN("rq", "?"), "m"},
    {"A02", "jxs_gkjd g", "jqrq", IN("jqrq", "?"), "m"},
    {"A04", "jxs_gkjd g", "jqrq",
     IN("jqrq", "?") " and exists (select 1 from jxs_gkjdnr n where n.jxsh = g.jxsh and n.zyh = g.zyh)", "m"},
    {"A06", "klb", "rq", "lb = '再次到店' and " IN("rq", "?"), "m"},
    {"A08", "jxs_gkjd g", "jqrq", "sj = '是' and " IN("jqrq", "?"), "m"},
    {"A10", "jxs_gkjd g", "qyrq", "zhjg = '已成交' and " IN("qyrq", "?"), "m"},
    {"A12", "xsht", "kprq", IN("qyrq", "?") " and " IN("kprq", "?"), "mm"},
    {"B01", "jxs_gkjd g", "jqrq", "zhjg = '待定' and " IN("jqrq", "?"), "p"},
    {"B02", "jxs_gkjd g", "jqrq",
     IN("jqrq", "?") " and exists (select 1 from jxs_gkjdnr n where n.jxsh = g.jxsh and n.zyh = g.zyh)", "p"},
    {"B06", "jxs_gkjd g", "jqrq", "sj = '是' and " IN("jqrq", "?"), "p"},
    {"B08", "jxs_gkjd g", "qyrq", IN("qyrq", "?"), "p"},
    {"C01", "xsht", "qyrq", "zt < '2' and " IN("qyrq", "?"), "p"},
    {"C02", "xsht", "kprq", "substr(qyrq, 1, 6) < ? and " IN("kprq", "?"), "mm"},
    {"C04", "jxs_gkjd g", "qyrq", IN("qyrq", "?") " and (" IN("jqrq", "?") " or " IN("jqrq", "?") ")", "mpm"},
    {"C06", "jxs_gkjd g", "qyrq", "zhjg = '已成交' and " IN("qyrq", "?"), "m"},
    {"D01", "jxs_gkjd g", "jqrq", "zhjg = '已战败' and " IN("jqrq", "?"), "m"},
    {"D02", "jxs_gkjd g", "jqrq",
     "coalesce(zhjg, '') <> '已战败' and coalesce(zhjg, '') <> '已成交' and (" IN("jqrq", "?") " or " IN(
         "jqrq", "?") ")",
     "pm"},
};
#undef IN

std::optional<DataPacket> countDays(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString jxsh = argCode(args, 0), month = argCode(args, 1), previous = argCode(args, 2);
    DataPacket out;
    out.fields = {resultField(QStringLiteral("kpi_code"), FieldType::String, 50),
                  resultField(QStringLiteral("rq"), FieldType::String, 10),
                  resultField(QStringLiteral("num"), FieldType::Float)};
    for (const Count& c : kCounts) {
        // For C04, "mpm" makes the values dealer, month, previous, month: qyrq must lie in the
        // month, and jqrq in the previous month or in the month itself.
        QVariantList values{jxsh};
        for (const char* p = c.params; *p; ++p)
            values << (*p == 'm' ? month : previous);
        // where holds Chinese literals, so it must not pass through QLatin1String as the plain
        // ASCII fragments do. Grouping makes a day without matching rows absent from the result,
        // not a row of 0.
        auto st = db.prepare(QStringLiteral("select rtrim(%1), count(*) from %2 where rtrim(jxsh) = ? and %3 "
                                            "group by rtrim(%1) order by 1")
                                 .arg(QLatin1String(c.day), QLatin1String(c.from), S(c.where)));
        for (qsizetype i = 0; i < values.size(); ++i)
            st->bind(int(i) + 1, values[i]);
        while (st->step())
            out.rows.push_back(Row{QVariant(QString::fromLatin1(c.code)), QVariant(st->textValue(0)),
                                   QVariant(double(st->intValue(1)))});
    }
    return out;
}

} // namespace

void registerSalesControlProcedures(ProcedureRegistry& registry) {
    // Both are added as ordinary procedures, which gives SP_xsrgk the write transaction its delete
    // and insert need.
    registry.add(QStringLiteral("SP_xsrgk"), makeSheet);
    registry.add(QStringLiteral("SP_xsrgk_insert"), countDays);
}

} // namespace tarvik
