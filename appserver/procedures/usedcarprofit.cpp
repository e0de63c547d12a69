/*
 * Fills the gross-profit table of a dealer for one month and reads a year of it back. The first
 * procedure replaces the month's rows with zeroed copies of the item template, computes the items
 * twice from fees and deals (month alone, then January up to the month) and writes both figures by
 * item code. The yearly procedure computes nothing from fees or deals: it pivots the stored rows,
 * so the monthly one must have run for a month before that month shows figures.
 */
#include "appserver/procedures/usedcarprofit.h"

#include "appserver/backend/database.h"
#include "appserver/procedures/procsupport.h"
#include "appserver/procedures/registry.h"
#include "platform/data/errors.h"

#include <QHash>
#include <QRegularExpression>

namespace tarvik {

namespace {

// Fee names of the advance payments (D) and of the selling costs (E); the same fee rows feed both.
const char* const kAdvanceFees[] = {"过户费用", "汽油费用", "停车费", "拓号费",
                                    "登记证费", "号牌费",   "复印费", "其他"};
// The position in the list gives the item code, so 复印费 is D07 above but E06 here. Reordering
// changes what stored codes mean, and the loops in itemsOf use the fixed lengths 8 and 10, which
// must follow a change of either list.
const char* const kSellingFees[] = {"过户费用", "汽油费用", "停车费", "拓号费", "登记证费",
                                    "复印费",   "验车费",   "高速费", "维修费", "其他"};

// A tax on turnover and its surcharges, as a share of the operating income.
constexpr double kTurnoverTax = 0.056;

// Dates and deal numbers are compared with the month as text, which works only for exactly six
// digits. "202413" and "20245" are refused before anything is deleted.
QString checkedMonth(const QString& yf) {
    static const QRegularExpression month(QStringLiteral("^[0-9]{4}(0[1-9]|1[0-2])$"));
    if (!month.match(yf).hasMatch()) throw ServerError(QStringLiteral("月份格式不正确：%1").arg(yf));
    return yf;
}

// The items of one period: fees by name from esc_fy (its date's month from..to), deal prices and
// purchase prices of the deals whose number begins with a month from..to.
QHash<QString, double> itemsOf(Database& db, const QString& jxsh, const QString& from, const QString& to) {
    QHash<QString, double> fee;
    {
        // Fees are summed by name in one query; a name in neither list is read but enters no item.
        auto st = db.prepare(QStringLiteral("select rtrim(fyxm), sum(coalesce(je, 0)) from esc_fy where "
                                            "rtrim(jxsh) = ?1 and substr(rq, 1, 6) >= ?2 and substr(rq, 1, 6) <= "
                                            "?3 group by rtrim(fyxm)"));
        st->bind(1, jxsh);
        st->bind(2, from);
        st->bind(3, to);
        while (st->step())
            fee[st->textValue(0)] += st->realValue(1);
    }
    QHash<QString, double> v;
    double d = 0, e = 0;
    for (int i = 0; i < 8; ++i) {
        const double x = fee.value(QString::fromUtf8(kAdvanceFees[i]));
        v[QStringLiteral("D%1").arg(i + 1, 2, 10, QLatin1Char('0'))] = x;
        d += x;
    }
    for (int i = 0; i < 10; ++i) {
        const double x = fee.value(QString::fromUtf8(kSellingFees[i]));
        v[QStringLiteral("E%1").arg(i + 1, 2, 10, QLatin1Char('0'))] = x;
        e += x;
    }
    double b = 0, c = 0;
    {
        // Deals are dated by the first six characters of their number: "2024050012" belongs to
        // 202405, whatever its other dates say.
        auto st = db.prepare(QStringLiteral("select sum(coalesce(cjj, 0)), sum(coalesce(bj, 0)) from esc_jy where "
                                            "rtrim(jxsh) = ?1 and substr(zyh, 1, 6) >= ?2 and substr(zyh, 1, 6) <= "
                                            "?3"));
        st->bind(1, jxsh);
        st->bind(2, from);
        st->bind(3, to);
        if (st->step()) {
            b = st->realValue(0);
            c = st->realValue(1);
        }
    }
    // With B 100000, C 80000, D 5000 and E 3000, A is 15000, F is 12000, G is 840 (taken from A,
    // not F) and H is 11160.
    const double a = b - c - d, f = a - e, g = a * kTurnoverTax;
    v[QStringLiteral("A")] = a;
    v[QStringLiteral("B")] = b;
    v[QStringLiteral("C")] = c;
    v[QStringLiteral("D")] = d;
    v[QStringLiteral("E")] = e;
    v[QStringLiteral("F")] = f;
    v[QStringLiteral("G")] = g;
    v[QStringLiteral("H")] = f - g;
    return v;
}

std::optional<DataPacket> usedCarGrossProfit(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString jxsh = argCode(args, 0), yf = checkedMonth(argCode(args, 1));
    // Deleting first lets a month be computed again without doubling its rows.
    db.exec(QStringLiteral("delete from escywmlhs where jxsh = ?1 and yf = ?2"), {jxsh, yf});
    db.exec(QStringLiteral("insert into escywmlhs (jxsh, yf, xmbh, xmmc, dyz, ljz) select ?1, ?2, xmbh, xmmc, 0, "
                           "0 from escywmlhs_bzk"),
            {jxsh, yf});
    const QHash<QString, double> month = itemsOf(db, jxsh, yf, yf);
    // For "202405" this covers 202401 to 202405. Both calls fill the same codes, so the loop can
    // look up each month's key in the year's values; a code that the template lacks updates no
    // row.
    const QHash<QString, double> year = itemsOf(db, jxsh, yf.left(4) + QStringLiteral("01"), yf);
    // Items I to O are adjustments that nothing computes: they stay 0.
    for (auto it = month.cbegin(); it != month.cend(); ++it)
        db.exec(QStringLiteral("update escywmlhs set dyz = ?1, ljz = ?2 where jxsh = ?3 and yf = ?4 and xmbh = ?5"),
                {it.value(), year.value(it.key()), jxsh, yf, it.key()});
    return selectPacket(db,
                        QStringLiteral("select jxsh, yf, xmbh, xmmc, dyz, ljz, memo, jxsjc from escywmlhs where "
                                       "jxsh = ?1 and yf = ?2 order by xmbh"),
                        {jxsh, yf});
}

std::optional<DataPacket> usedCarGrossProfitByMonth(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString jxsh = argCode(args, 0), nf = argCode(args, 1);
    static const QRegularExpression year(QStringLiteral("^[0-9]{4}$"));
    if (!year.match(nf).hasMatch()) throw ServerError(QStringLiteral("年份格式不正确：%1").arg(nf));
    QStringList months;
    // Month 3 gives the condition yf = ?2 || '03' and the column yf3. The numbered parameters are
    // shared by all the subqueries, so two bound values are enough.
    for (int m = 1; m <= 12; ++m)
        months << QStringLiteral("(select sum(coalesce(r.dyz, 0)) from escywmlhs r where r.jxsh = ?1 and r.yf = "
                                 "?2 || '%1' and r.xmbh = b.xmbh) as yf%2")
                      .arg(m, 2, 10, QLatin1Char('0'))
                      .arg(m);
    const QString sql =
        QStringLiteral("select b.xmbh, b.xmmc, %1, (select sum(coalesce(r.dyz, 0)) from escywmlhs r where "
                       "r.jxsh = ?1 and substr(r.yf, 1, 4) = ?2 and r.xmbh = b.xmbh) as hj from escywmlhs_bzk b "
                       "order by b.xmbh")
            .arg(months.join(QStringLiteral(", ")));
    return selectPacket(db, sql, {jxsh, nf});
}

} // namespace

void registerUsedCarProfitProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("sp_escywmlhs"), usedCarGrossProfit);
    registry.add(QStringLiteral("SP_escywmlhsfx"), usedCarGrossProfitByMonth);
}

} // namespace tarvik
