/*
 * Computes a dealer's operating report for one month from the contracts and writes it to jyyb.
 * operatingReport makes sure the month has its rows, calls items() once for the month and once for
 * the year so far, and stores both results side by side. items() reads the basic sums in one query
 * and derives rates, averages and totals from them in memory. The item codes in its map tie the
 * steps together: a figure is stored only where a row with the same xmbh exists.
 */
#include "appserver/procedures/operatingreport.h"

#include "appserver/backend/database.h"
#include "appserver/procedures/procsupport.h"
#include "appserver/procedures/registry.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"

#include <QMap>
#include <cmath>

namespace tarvik {

namespace {


// Rounds to two decimals and gives 0 when there is nothing to divide by, so a month without
// contracts yields zeros. ratio(1, 3, 100) gives 33.33.
double ratio(double a, double b, double scale = 1.0) {
    return b == 0 ? 0.0 : std::round(a / b * scale * 100.0) / 100.0;
}

// The items of one period: the contracts of the dealer below return (state under "5") whose sale
// date satisfies `period` (with its values).
QMap<QString, double> items(Database& db, const QString& jxsh, const QString& period, const QVariantList& values) {
    // Every sum and count of the period in one pass over the dealer's contracts (?1 new-car sales,
    // ?2 insurance, ?3 the dealer, the period's values from ?4 on).
    // The contracts of the period with the dealer's value numbered `first` and the period's after it.
    auto contracts = [&](int first) {
        // The period's own marks ?p1, ?p2 are renumbered to follow the dealer: with first = 3 they
        // become ?4 and ?5, with first = 1 they become ?2 and ?3. The plain text replacement would
        // take ?p1 inside ?p10 too, so a period may have at most nine values.
        QString p = period;
        for (int i = 0; i < values.size(); ++i)
            p.replace(QStringLiteral("?p%1").arg(i + 1), QStringLiteral("?%1").arg(first + 1 + i));
        return QStringLiteral(" from xsht x where rtrim(x.jxsh) = ?%1 and x.zt < '5' and ").arg(first) + p;
    };
    const QString from = contracts(3);
    QVariantList v{S("新车销售"), S("保险"), jxsh};
    v += values;
    struct Column {
        const char* item;
        const char* expression;
    };
    // The position in this list links a select column to its item when the row is read. A sum over
    // no contracts is null, which the coalesce around each expression turns into 0. Rates such as
    // flbl or syxfl are percentages: 2000 at 5 gives 100.
    static const Column columns[] = {
        {"A", "sum(case when x.ywlx = ?1 then 1 else 0 end)"},
        {"A01", "sum(case when x.ywlx = ?1 and coalesce(rtrim(x.fgsh), '') = '' then 1 else 0 end)"},
        {"A02", "sum(case when x.ywlx = ?1 and coalesce(rtrim(x.fgsh), '') <> '' then 1 else 0 end)"},
        {"B01", "sum(case when x.ywlx = ?1 then x.ygck end)"},
        {"B03", "sum(case when x.ywlx in (?1, ?2) then x.bxf end)"},
        {"B0301", "sum(case when x.ywlx in (?1, ?2) and x.bxf > 0 then 1 else 0 end)"},
        {"B04", "sum(x.zsfhj)"},
        {"B0402", "sum(case when x.zsfhj > 0 then 1 else 0 end)"},
        {"B05", "sum(x.spfwf)"},
        {"B0501", "sum(case when x.spfwf > 0 then 1 else 0 end)"},
        {"B07", "sum(case when exists (select 1 from b_dbgs d where d.jxsh = x.jxsh and d.mc = x.ajdw) then x.dydbf * "
                "(select max(d.flbl) from b_dbgs d where d.jxsh = x.jxsh and d.mc = x.ajdw) / 100 end)"},
        {"B0701", "sum(case when coalesce(rtrim(x.ajdw), '') <> '' then 1 else 0 end)"},
        {"B08", "sum(x.ckf)"},
        {"B0801", "sum(case when x.ckf > 0 then 1 else 0 end)"},
        {"B09", "sum(x.ybsr)"},
        {"B0901", "sum(case when x.ybsr > 0 then 1 else 0 end)"},
        {"B10", "sum(x.csryzrx)"},
        {"B1001", "sum(case when x.csryzrx > 0 then 1 else 0 end)"},
        {"B11", "sum(x.qtf)"},
        {"C01", "sum(case when x.ywlx = ?1 then x.jj end)"},
        {"C03", "coalesce(sum(x.zsfhjcb), 0) + coalesce(sum(x.gss), 0)"},
        {"D03", "sum(x.bxf * x.syxfl / 100)"},
        {"D09", "sum(x.ybsr * x.ybfl / 100)"},
        {"D10", "sum(x.csryzrx * x.csryxfl / 100)"},
    };
    QStringList select;
    for (const Column& c : columns)
        select << QStringLiteral("coalesce(%1, 0)").arg(QLatin1String(c.expression));
    QMap<QString, double> m;
    {
        auto st = db.prepare(QStringLiteral("select ") + select.join(QStringLiteral(", ")) + from);
        for (int i = 0; i < v.size(); ++i)
            st->bind(i + 1, v[i]);
        if (st->step())
            for (int i = 0; i < int(std::size(columns)); ++i)
                m[QLatin1String(columns[i].item)] = st->value(i).toDouble();
    }
    // The exists test counts a line of xszs once, even if several contracts match it. v.mid(2)
    // drops the two ywlx texts, because contracts(1) numbers the dealer as ?1.
    m["B0401"] = db.scalar(QStringLiteral("select coalesce(sum(z.xsj * z.sl), 0) from xszs z where exists (select 1") +
                               contracts(1) + QStringLiteral(" and x.htbh = z.htbh and x.jxsh = z.jxsh)"),
                           v.mid(2))
                     .toDouble();
    // A01 is the base of B0302, B0403, B0502 and B0702, while B0303, B0503 and B0703 are averages
    // over their own counts. Reading a code that is not in the map adds it with 0, so a misspelt
    // one raises no error.
    const double a01 = m["A01"];
    m["A03"] = ratio(m["A01"], m["A"], 100);
    m["B0302"] = ratio(m["B0301"], a01, 100);
    m["B0303"] = ratio(m["B03"], m["B0301"]);
    m["B0403"] = ratio(m["B04"], a01);
    m["B0502"] = ratio(m["B0501"], a01, 100);
    m["B0503"] = ratio(m["B05"], m["B0501"]);
    m["B0702"] = ratio(m["B0701"], a01, 100);
    m["B0703"] = ratio(m["B07"], m["B0701"]);
    // B adds only the main items; B0401 and the other four-digit codes are details and stay out.
    m["B"] = m["B01"] + m["B03"] + m["B04"] + m["B05"] + m["B07"] + m["B08"] + m["B09"] + m["B10"] + m["B11"];
    m["D01"] = m["B01"] - m["C01"];
    m["D04"] = m["B04"] - m["C03"];
    m["D05"] = m["B05"];
    m["D07"] = m["B07"];
    m["D08"] = m["B08"];
    m["D11"] = m["B11"];
    // D equals B less C, apart from floating-point rounding: each part of B goes either to D whole
    // or is split between C and D. With B03 = 1000 and D03 = 150, C02 is 850. A new part must
    // enter all the sums it concerns to keep this.
    m["D"] = m["D01"] + m["D03"] + m["D04"] + m["D05"] + m["D07"] + m["D08"] + m["D09"] + m["D10"] + m["D11"];
    m["C02"] = m["B03"] - m["D03"];
    m["C05"] = m["B09"] - m["D09"];
    m["C06"] = m["B10"] - m["D10"];
    m["C"] = m["C01"] + m["C02"] + m["C03"] + m["C05"] + m["C06"];
    // A D of 1170 gives an F of 1000; H repeats F.
    m["F"] = std::round(m["D"] / 1.17 * 100.0) / 100.0;
    m["H"] = m["F"];
    return m;
}

std::optional<DataPacket> operatingReport(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString jxsh = argCode(args, 0), yf = argCode(args, 1);
    if (yf.size() != 6) throw ServerError(S("月份无效！"));
    // The catalogue is copied only when the month has no row at all, so items added to it later do
    // not reach months already begun.
    if (db.scalar(QStringLiteral("select count(*) from jyyb where rtrim(jxsh) = ? and yf = ?"), {jxsh, yf}).toInt() == 0)
        db.exec(QStringLiteral("insert into jyyb (jxsh, yf, xmbh, xmmc) select ?, ?, xmbh, xmmc from jyybbzk"),
                {jxsh, yf});
    const QMap<QString, double> month = items(db, jxsh, QStringLiteral("substr(x.kprq, 1, 6) = ?p1"), {yf});
    // For "202403" this takes sale dates from January to March 2024. Rates and averages of the
    // year are worked out anew from the year's sums, not added up from the months.
    const QMap<QString, double> year =
        items(db, jxsh, QStringLiteral("substr(x.kprq, 1, 4) = ?p1 and substr(x.kprq, 1, 6) <= ?p2"), {yf.left(4), yf});
    // Items that nothing computes are written as 0.
    db.exec(QStringLiteral("update jyyb set bysj = 0, bnsj = 0 where rtrim(jxsh) = ? and yf = ?"), {jxsh, yf});
    // Both maps come from items() and so hold the same codes; walking through one covers the
    // other.
    for (auto it = month.constBegin(); it != month.constEnd(); ++it)
        db.exec(QStringLiteral("update jyyb set bysj = ?, bnsj = ? where rtrim(jxsh) = ? and yf = ? and rtrim(xmbh) = ?"),
                {std::round(it.value() * 100.0) / 100.0, std::round(year.value(it.key()) * 100.0) / 100.0, jxsh, yf,
                 it.key()});
    return selectPacket(db, QStringLiteral("select * from jyyb where rtrim(jxsh) = ? and yf = ? order by xmbh"),
                        {jxsh, yf});
}

} // namespace

void registerOperatingReportProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("sp_jyyb"), operatingReport);
}

} // namespace tarvik
