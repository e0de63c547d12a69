/*
 * Fills the day's rows of three snapshot tables and answers no data packet. The dealer and the
 * salesperson run share one path: make the day's rows if there are none, then for each row read
 * its cells, load its contracts and targets, compute the figures in memory and write the cells
 * back. A cell that a run does not set keeps what the row held, and an empty figure passes through
 * the arithmetic as empty and is stored as null. The prospect run stands apart: it deletes and
 * remakes its rows and lets the database do the counting.
 */
#include "appserver/procedures/dailykpi.h"

#include "appserver/backend/database.h"
#include "appserver/clock.h"
#include "appserver/procedures/procsupport.h"
#include "appserver/procedures/registry.h"

#include <QDate>
#include <QMap>
#include <cmath>
#include <optional>

namespace tarvik {

namespace {

// A figure of the snapshot; empty where the row holds nothing (or a ratio has no divisor).
using Figure = std::optional<double>;

// Keeps empty as empty, so an unknown figure does not turn into 0.
Figure round2(Figure v) {
    if (!v) return v;
    return std::round(*v * 100.0) / 100.0;
}

// Empty as soon as one side is empty, the way null behaves in SQL arithmetic.
Figure minus(Figure a, Figure b) {
    if (!a || !b) return std::nullopt;
    return *a - *b;
}

// a × scale / b; empty without a divisor.
Figure ratio(Figure a, Figure b, double scale) {
    // The zero test comes before the division: 3 of 4 at scale 100 gives 75, while 3 of 0 gives
    // empty and not infinity.
    if (!a || !b || *b == 0) return std::nullopt;
    return *a * scale / *b;
}

// a × scale / b; `whenZero` when b is 0.
Figure ratioOr(Figure a, Figure b, double scale, Figure whenZero) {
    // Only a divisor that is present and 0 picks `whenZero`; an empty one goes on to ratio() and
    // gives empty.
    if (b && *b == 0) return whenZero;
    return ratio(a, b, scale);
}

// One contract as fillFigures() needs it. The dates are texts compared by prefix, and the Figure
// members keep null apart from 0, because some figures count only the contracts that hold a value.
struct KpiContract {
    QString qyrq, kprq, zt, yjjcrq, sprq, fkfs;
    Figure ysck, sjbxf, dksxf, sjzsf, spfwf;
    double purchase = 0, subsidy = 0; // from the vehicle's stock row
};

// Loads every contract of the dealer, whatever its date, since the figures filter by different
// dates (signing, invoice, delivery, licensing). No salesperson means the whole dealer, not
// contracts without one.
QVector<KpiContract> contractsOf(Database& db, const QString& dealer,
                              const std::optional<QString>& salesperson) {
    QVector<KpiContract> out;
    // The left join keeps contracts without a stock row; their purchase price and subsidy become
    // 0. The subsidy is a percentage of the purchase price: 100000 with a cxbt of 3 gives 3000.
    auto st = db.prepare(QStringLiteral("select x.qyrq, x.kprq, x.zt, x.yjjcrq, x.sprq, x.fkfs, x.ysck, "
                                        "x.sjbxf, x.dksxf, x.sjzsf, x.spfwf, "
                                        "coalesce(c.jj, 0), coalesce(c.jj, 0) * coalesce((select b.cxbt from "
                                        "b_clbt b where b.xh = c.xh limit 1), "
                                        "0) / 100.0 from xsht x left join jxs_clkc c on rtrim(c.dph) = "
                                        "rtrim(x.dph) where rtrim(x.jxsh) = ?1%1")
                             .arg(salesperson ? QStringLiteral(" and rtrim(x.xsy) = ?2") : QString()));
    st->bind(1, dealer);
    // ?2 stands in the statement only when a salesperson was given, so the bind follows the same
    // test.
    if (salesperson) st->bind(2, *salesperson);
    // Asks for the kind first so that a null stays empty.
    auto fig = [&](int i) { return st->kind(i) == ValueKind::Null ? Figure() : Figure(st->realValue(i)); };
    while (st->step()) {
        auto t = [&](int i) { return st->textValue(i).trimmed(); };
        // Filled by position: the order of the selected columns and of the struct's members must
        // stay the same, texts at 0 to 5, figures at 6 to 10, plain numbers at 11 and 12.
        out << KpiContract{t(0),
                        t(1),
                        t(2),
                        t(3),
                        t(4),
                        t(5),
                        fig(6),
                        fig(7),
                        fig(8),
                        fig(9),
                        fig(10),
                        st->realValue(11),
                        st->realValue(12)};
    }
    return out;
}

// Month targets of one row. The last two are read only for salespersons and stay empty for a
// dealer.
struct Targets {
    Figure xszb, zjcjzb, bfzb, zhzb, cjzb, dkzb, spzb;
};

// The figures of one row, starting from what it holds (kept where nothing matches).
using Cells = QMap<QString, Figure>;

// Computes the figures from top to bottom, and later ones read cells set earlier, so the order of
// the steps matters. `today` is "yyyyMMdd", `month` and `comparison` are "yyyyMM". Without targets
// the target cells keep the row's values, and the ratios use those.
void fillFigures(Cells& c, const QVector<KpiContract>& contracts, const std::optional<Targets>& t,
                 const QString& today, const QString& month, const QString& comparison) {
    auto count = [&](auto pass) {
        double n = 0;
        for (const KpiContract& k : contracts)
            n += pass(k) ? 1 : 0;
        return n;
    };
    // Empty when no passing contract holds a value, which lets a caller tell "nothing there" from
    // a sum of 0.
    auto sum = [&](auto pass, auto value) {
        Figure s;
        for (const KpiContract& k : contracts)
            if (pass(k) && value(k)) s = s.value_or(0) + *value(k);
        return s;
    };
    auto invoicedToday = [&](const KpiContract& k) { return k.kprq == today; };
    auto invoicedMonth = [&](const KpiContract& k) { return k.kprq.left(6) == month; };
    auto signedMonth = [&](const KpiContract& k) { return k.qyrq.left(6) == month; };
    auto open = [](const KpiContract& k) { return k.zt == QLatin1String("1") || k.zt == QLatin1String("0"); };
    // A count that keeps the row's value when nothing matches.
    auto keepCount = [&](const QString& column, double n) {
        if (n > 0) c[column] = n;
    };

    if (t) c[QStringLiteral("xlzb")] = t->xszb;
    keepCount(QStringLiteral("drdd"), count([&](const KpiContract& k) { return k.qyrq == today; }));
    keepCount(QStringLiteral("ljdd"), count(signedMonth));
    // Orders signed in the comparison month that are still open count as carried into this month.
    const double carried = count([&](const KpiContract& k) { return k.qyrq.left(6) == comparison && open(k); });
    // Subtracting the negative count adds it: 12 signed and 3 carried give 12 - (-3) = 15.
    if (carried > 0) c[QStringLiteral("ljdd")] = minus(c.value(QStringLiteral("ljdd")), -carried);
    // Set even when the count is 0, unlike the order counts above.
    c[QStringLiteral("drxl")] = count(invoicedToday);
    c[QStringLiteral("ljxl")] = count(invoicedMonth);
    // Has just been set, so the divisor of the ratios below is a number, possibly 0, and not
    // empty.
    const Figure ljxl = c.value(QStringLiteral("ljxl"));
    // Orders less invoices: 15 - 6 = 9. Contracts signed this month with status "5" come off next,
    // so 2 of them leave 7.
    c[QStringLiteral("sydd")] = minus(c.value(QStringLiteral("ljdd")), ljxl);
    const double withdrawn =
        count([&](const KpiContract& k) { return signedMonth(k) && k.zt == QLatin1String("5"); });
    if (withdrawn > 0) c[QStringLiteral("sydd")] = minus(c.value(QStringLiteral("sydd")), withdrawn);
    c[QStringLiteral("ydqjfdd")] =
        count([&](const KpiContract& k) { return k.yjjcrq.left(6) == month && open(k); });
    // What the target still lacks after the month's invoices and the open orders due this month:
    // 20 - 6 - 4 = 10. Empty if the row has no target.
    c[QStringLiteral("cbcj")] =
        minus(minus(c.value(QStringLiteral("xlzb")), ljxl), c.value(QStringLiteral("ydqjfdd")));
    if (t) c[QStringLiteral("zjcjzb")] = t->zjcjzb;
    // Gross profit before tax: price less purchase price plus the maker's subsidy.
    auto profit = [&](auto pass) {
        double s = 0;
        for (const KpiContract& k : contracts)
            if (pass(k)) s += k.ysck.value_or(0) - k.purchase + k.subsidy;
        // A price of 120000, a purchase price of 105000 and a subsidy of 2550 give 17550 / 1.17 =
        // 15000.
        return s / 1.17;
    };
    c[QStringLiteral("drcj")] = round2(profit(invoicedToday));
    // Rounded here, so the figures derived from it start from the stored value and not from the
    // exact sum.
    const Figure ljcj = round2(profit(invoicedMonth));
    c[QStringLiteral("ljcj")] = ljcj;
    c[QStringLiteral("dccj")] = round2(ratioOr(ljcj, ljxl, 100, ljcj));
    // Percentage of the target reached; empty when the target is missing or 0.
    c[QStringLiteral("zjcjdcl")] = round2(ratio(ljcj, c.value(QStringLiteral("zjcjzb")), 100));
    if (t) c[QStringLiteral("bfzb")] = t->bfzb;
    // value_or(0) stores 0 when no contract holds a value, and it also guarantees the value that
    // the total below dereferences.
    const Figure dyljbf = sum(invoicedMonth, [](const KpiContract& k) { return k.sjbxf; }).value_or(0);
    c[QStringLiteral("dyljbf")] = dyljbf;
    c[QStringLiteral("bfdcl")] = round2(ratio(dyljbf, c.value(QStringLiteral("bfzb")), 100));
    c[QStringLiteral("dtbfys")] = round2(ratioOr(dyljbf, ljxl, 100, dyljbf));
    // Counts a contract whose sjbxf is 0 too; only null leaves it out.
    const Figure sjtbts = count([&](const KpiContract& k) { return invoicedMonth(k) && k.sjbxf.has_value(); });
    c[QStringLiteral("sjtbts")] = sjtbts;
    c[QStringLiteral("tbl")] = round2(ratioOr(sjtbts, ljxl, 100, 0.0));
    // A contract without a payment method is not counted, nor is one marked "现款"; any other text
    // is.
    const Figure lzdkjs = count([&](const KpiContract& k) {
        return invoicedMonth(k) && !k.fkfs.isEmpty() && k.fkfs != QStringLiteral("现款");
    });
    c[QStringLiteral("lzdkjs")] = lzdkjs;
    const Figure lzsxf = sum(invoicedMonth, [](const KpiContract& k) { return k.dksxf; });
    // Left alone when no contract holds a fee, so the row keeps its earlier value.
    if (lzsxf) c[QStringLiteral("lzsxf")] = lzsxf;
    c[QStringLiteral("lzdkl")] = round2(ratioOr(lzdkjs, ljxl, 100, 0.0));
    if (t) c[QStringLiteral("zhzb")] = t->zhzb;
    const Figure dyljzh = sum(invoicedMonth, [](const KpiContract& k) { return k.sjzsf; }).value_or(0);
    c[QStringLiteral("dyljzh")] = dyljzh;
    c[QStringLiteral("zhdcl")] = round2(ratio(dyljzh, c.value(QStringLiteral("zhzb")), 100));
    c[QStringLiteral("dtzhys")] = round2(ratioOr(dyljzh, ljxl, 1, dyljzh));
    // Goes by the licensing date while the ratios below divide by the month's invoices, so 5
    // licensed against 4 invoiced give 125.
    auto licensed = [&](const KpiContract& k) { return k.sprq.left(6) == month; };
    const Figure spts = count(licensed);
    c[QStringLiteral("spts")] = spts;
    const Figure spfwf = sum(licensed, [](const KpiContract& k) { return k.spfwf; }).value_or(0);
    c[QStringLiteral("spfwf")] = spfwf;
    c[QStringLiteral("zhcj")] = 0.0;
    c[QStringLiteral("dcl")] = 0.0;
    c[QStringLiteral("dtfwf")] = round2(ratioOr(spfwf, ljxl, 1, 0.0));
    c[QStringLiteral("fwfsql")] = round2(ratioOr(spts, ljxl, 100, 0.0));
    if (t) c[QStringLiteral("cjzb")] = t->cjzb;
    // Each operand has been given a value above, so the dereferences hold. With ljcj 15000, dyljbf
    // 10000, lzdkjs 2, dyljzh 5000 and spfwf 1170 the parts are 15000 + 1500 + 1709.40 + 2000 +
    // 1000 = 21209.40.
    const Figure ljzcj =
        round2(*ljcj + *dyljbf * 0.15 + *lzdkjs * 1000 / 1.17 + *dyljzh * 0.4 + *spfwf / 1.17);
    c[QStringLiteral("ljzcj")] = ljzcj;
    c[QStringLiteral("dtzcj")] = round2(ratioOr(ljzcj, ljxl, 1, 0.0));
    // Replaces the 0 set earlier; without a target, or with a target of 0, the cell ends up empty.
    c[QStringLiteral("dcl")] = round2(ratio(ljzcj, c.value(QStringLiteral("cjzb")), 100));
}

// Steps back one day and then one month, so the first of a month still counts with the month
// before: 2024-03-02 gives "202402", but 2024-03-01 goes over 02-29 to 01-29 and gives "202401".
QString comparisonMonth(const QDate& today) {
    return today.addDays(-1).addMonths(-1).toString(QStringLiteral("yyyyMM"));
}

Figure figureOf(const QVariant& v) {
    return v.isNull() ? Figure() : Figure(v.toDouble());
}

// Empty when there is no target row, and then the caller leaves the old targets in place. A row
// that exists but holds nulls gives empty targets, and those do overwrite. Only the first matching
// row is used.
std::optional<Targets> targetsOf(Database& db, const QString& table, const QString& dealer,
                                 const QString& month, const std::optional<QString>& salesperson) {
    const bool perPerson = salesperson.has_value();
    // The two nulls stand in for dkzb and spzb in the dealer form, so both forms have seven
    // columns and are read alike.
    auto st =
        db.prepare(QStringLiteral("select xszb, zjcjzb, bfzb, zhzb, cjzb, %1 from %2 where rtrim(jxsh) = ?1 "
                                  "and yd = ?2%3")
                       .arg(perPerson ? QStringLiteral("dkzb, spzb") : QStringLiteral("null, null"), table,
                            perPerson ? QStringLiteral(" and rtrim(xsy) = ?3") : QString()));
    st->bind(1, dealer);
    st->bind(2, month);
    if (perPerson) st->bind(3, *salesperson);
    if (!st->step()) return std::nullopt;
    auto f = [&](int i) { return figureOf(st->value(i)); };
    return Targets{f(0), f(1), f(2), f(3), f(4), f(5), f(6)};
}

// Writes the cells back to the row chosen by `where` (values from ?1 on).
void writeCells(Database& db, const QString& table, const Cells& cells, const QString& where,
                const QVariantList& key) {
    QStringList sets;
    // The key values come first so that `where` can count from ?1; with two of them the first cell
    // is ?3. Column and table names go into the text as they are, so they must come from
    // constants, and `cells` must hold at least one entry or the set list is blank.
    QVariantList values = key;
    for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
        // An empty figure is written as null, which clears the column.
        values << (it->has_value() ? QVariant(**it) : QVariant());
        sets << QStringLiteral("%1 = ?%2").arg(it.key()).arg(values.size());
    }
    db.exec(QStringLiteral("update %1 set %2 where %3").arg(table, sets.join(QStringLiteral(", ")), where),
            values);
}

// Loads the named columns of the first matching row, with nulls as empty figures; without a row
// the result has no cells at all.
Cells readCells(Database& db, const QString& table, const QStringList& columns, const QString& where,
                const QVariantList& key) {
    Cells c;
    auto st = db.prepare(
        QStringLiteral("select %1 from %2 where %3").arg(columns.join(QStringLiteral(", ")), table, where));
    for (qsizetype i = 0; i < key.size(); ++i)
        st->bind(int(i) + 1, key[i]);
    if (st->step())
        for (int i = 0; i < columns.size(); ++i)
            c[columns[i]] = figureOf(st->value(i));
    return c;
}

// The columns fillFigures() sets or builds on. One that is missing here would lose its earlier
// value, since the figure could not be kept from the row.
const QStringList& kpiColumns() {
    static const QStringList c = {"xlzb",   "drdd",   "ljdd",   "drxl",   "ljxl",   "sydd",    "ydqjfdd",
                                  "cbcj",   "zjcjzb", "drcj",   "ljcj",   "dccj",   "zjcjdcl", "bfzb",
                                  "dyljbf", "bfdcl",  "dtbfys", "sjtbts", "tbl",    "lzdkjs",  "lzsxf",
                                  "lzdkl",  "zhzb",   "dyljzh", "zhdcl",  "dtzhys", "spts",    "spfwf",
                                  "dtfwf",  "fwfsql", "cjzb",   "ljzcj",  "dtzcj",  "dcl",     "zhcj"};
    return c;
}

std::optional<DataPacket> dealerKpi(ProcedureContext& ctx, const QVariantList&) {
    Database& db = ctx.db;
    // Read once, so the day, the month and the comparison month agree even if the run passes
    // midnight.
    const QDate date = Clock::now().date();
    const QString today = date.toString(QStringLiteral("yyyyMMdd")), month = today.left(6);
    // Any row of today suppresses the insert, so a dealer added to jxsk after the first run gets a
    // row only on the next day.
    if (db.scalar(QStringLiteral("select count(*) from b_jxjdgk where rq = ?1"), {today}).toInt() == 0)
        db.exec(QStringLiteral("insert into b_jxjdgk (rq, jxsh, gsmc) select ?1, jxsh, jxsjc from jxsk"),
                {today});
    // Collected in full first, in a block of its own, so the reading statement is gone before the
    // loop updates the same table.
    QStringList dealers;
    {
        auto st = db.prepare(QStringLiteral("select rtrim(jxsh) from b_jxjdgk where rq = ?1"));
        st->bind(1, today);
        while (st->step())
            dealers << st->textValue(0);
    }
    const QString where = QStringLiteral("rq = ?1 and rtrim(jxsh) = ?2");
    for (const QString& dealer : dealers) {
        const QVariantList key{today, dealer};
        Cells c = readCells(db, QStringLiteral("b_jxjdgk"), kpiColumns(), where, key);
        fillFigures(c, contractsOf(db, dealer, std::nullopt),
                    targetsOf(db, QStringLiteral("jxszb"), dealer, month, std::nullopt), today, month,
                    comparisonMonth(date));
        writeCells(db, QStringLiteral("b_jxjdgk"), c, where, key);
    }
    return std::nullopt;
}

// Works like dealerKpi() with one row per salesperson, and adds the year figures and the target
// percentages that only this table has.
std::optional<DataPacket> salespersonKpi(ProcedureContext& ctx, const QVariantList&) {
    Database& db = ctx.db;
    const QDate date = Clock::now().date();
    const QString today = date.toString(QStringLiteral("yyyyMMdd")), month = today.left(6),
                  year = today.left(4);
    if (db.scalar(QStringLiteral("select count(*) from b_jxjdgk_xyy_1 where rq = ?1"), {today}).toInt() ==
        0) {
        // One row for each staff member in the position with zt "1", carrying the name and the
        // superior from zyxx.
        db.exec(QStringLiteral(
                    "insert into b_jxjdgk_xyy_1 (rq, jxsh, gsmc, xsy, xsjl) select ?1, k.jxsh, k.jxsjc, "
                    "z.zymc, z.ssld from jxsk k inner join zyxx z on rtrim(z.fwzh) = rtrim(k.jxsh) and "
                    "z.zw = ?2 and z.zt = '1'"),
                {today, QStringLiteral("销售客户经理")});
        // Must follow the first insert: it gives a row without salesperson to the dealers that got
        // none there.
        db.exec(QStringLiteral(
                    "insert into b_jxjdgk_xyy_1 (rq, jxsh, gsmc) select ?1, k.jxsh, k.jxsjc from jxsk k "
                    "where not exists (select 1 from b_jxjdgk_xyy_1 b where b.rq = ?1 and b.jxsh = "
                    "k.jxsh)"),
                {today});
    }
    // The salesperson stays a QVariant so that null remains distinct from an empty name.
    QVector<QPair<QString, QVariant>> rows;
    {
        auto st =
            db.prepare(QStringLiteral("select rtrim(jxsh), rtrim(xsy) from b_jxjdgk_xyy_1 where rq = ?1"));
        st->bind(1, today);
        while (st->step())
            rows << qMakePair(st->textValue(0), st->value(1));
    }
    QStringList columns = kpiColumns();
    columns << QStringLiteral("ndmb") << QStringLiteral("nddc") << QStringLiteral("nddcl")
            << QStringLiteral("xldcl") << QStringLiteral("dkzb") << QStringLiteral("lzdcl")
            << QStringLiteral("spzb") << QStringLiteral("spdcl");
    for (const auto& [dealer, person] : rows) {
        // A row without salesperson matches no contract and no target.
        const QString who = person.isNull() ? QString() : person.toString();
        // "= ?3" does not match null in SQL, so such a row needs its own condition, and its key
        // then has two values and not three.
        const QString where = person.isNull()
                                  ? QStringLiteral("rq = ?1 and rtrim(jxsh) = ?2 and xsy is null")
                                  : QStringLiteral("rq = ?1 and rtrim(jxsh) = ?2 and rtrim(xsy) = ?3");
        QVariantList key{today, dealer};
        if (!person.isNull()) key << who;
        Cells c = readCells(db, QStringLiteral("b_jxjdgk_xyy_1"), columns, where, key);
        // Passing no salesperson to contractsOf() would load the whole dealer, so a row without
        // one gets an empty list instead.
        const QVector<KpiContract> contracts =
            person.isNull() ? QVector<KpiContract>() : contractsOf(db, dealer, who);
        const std::optional<Targets> t =
            person.isNull() ? std::nullopt : targetsOf(db, QStringLiteral("jxszb_xsy"), dealer, month, who);

        const QVariant yearTarget = db.scalar(
            QStringLiteral("select xszb from xsyndzb where rtrim(jxsh) = ?1 and rtrim(xsy) = ?2 and nd = ?3"),
            {dealer, who, year});
        // Without a year target the row keeps its ndmb; the same goes for nddc below when nothing
        // was invoiced this year.
        if (!yearTarget.isNull()) c[QStringLiteral("ndmb")] = yearTarget.toDouble();
        double invoicedThisYear = 0;
        for (const KpiContract& k : contracts)
            invoicedThisYear += k.kprq.left(4) == year ? 1 : 0;
        if (invoicedThisYear > 0) c[QStringLiteral("nddc")] = invoicedThisYear;
        c[QStringLiteral("nddcl")] =
            round2(ratio(c.value(QStringLiteral("nddc")), c.value(QStringLiteral("ndmb")), 100));
        // Has to run before the percentages below, which read the ljxl, xlzb, lzdkjs and spfwf it
        // sets.
        fillFigures(c, contracts, t, today, month, comparisonMonth(date));
        // 6 invoiced against a target of 20 give 30.
        c[QStringLiteral("xldcl")] =
            round2(ratio(c.value(QStringLiteral("ljxl")), c.value(QStringLiteral("xlzb")), 100));
        // Set before the ratio that divides by it; the same holds for spzb.
        if (t) c[QStringLiteral("dkzb")] = t->dkzb;
        c[QStringLiteral("lzdcl")] =
            round2(ratio(c.value(QStringLiteral("lzdkjs")), c.value(QStringLiteral("dkzb")), 100));
        if (t) c[QStringLiteral("spzb")] = t->spzb;
        c[QStringLiteral("spdcl")] =
            round2(ratio(c.value(QStringLiteral("spfwf")), c.value(QStringLiteral("spzb")), 100));
        writeCells(db, QStringLiteral("b_jxjdgk_xyy_1"), c, where, key);
    }
    return std::nullopt;
}

std::optional<DataPacket> prospectIndicators(ProcedureContext& ctx, const QVariantList&) {
    Database& db = ctx.db;
    const QString today = serverToday();
    // A second run of the day replaces the day's rows instead of adding a second set.
    db.exec(QStringLiteral("delete from jxstjzb where rq = ?1"), {today});
    // A dealer with several rows in jxssqk gets as many rows here, one for each.
    db.exec(
        QStringLiteral("insert into jxstjzb (rq, xsgsdm, fxc, swdb, jxsh, jxsjc) select ?1, q.xsgsdm, q.fxc, "
                       "q.swdb, q.jxsh, k.jxsjc from jxssqk q inner join jxsk k on k.jxsh = q.jxsh"),
        {today});
    // Distinct, because the update at the end of the loop writes the same figures to all rows of
    // the dealer.
    QStringList dealers;
    {
        auto st = db.prepare(QStringLiteral("select distinct rtrim(jxsh) from jxstjzb where rq = ?1"));
        st->bind(1, today);
        while (st->step())
            dealers << st->textValue(0);
    }
    for (const QString& dealer : dealers) {
        const QVariantList key{today, dealer};
        const qint64 kls =
            db.scalar(QStringLiteral("select count(*) from view_klb where rq = ?1 and rtrim(jxsh) = "
                                     "?2 and lb = ?3"),
                      key + QVariantList{QStringLiteral("客户")})
                .toLongLong();
        // One pass over the day's prospects. An aggregate without "group by" gives a row even when
        // nothing matches, so the step below has one to read; the coalesce turns the null sums of
        // that case into 0.
        auto st = db.prepare(QStringLiteral("select count(*), coalesce(sum(case when zhjg = ?3 then 1 else 0 "
                                            "end), 0), coalesce(sum(case when sj = "
                                            "?4 then 1 else 0 end), 0), coalesce(sum(gjcs), 0), "
                                            "coalesce(sum(case when xxly = ?5 then 1 else 0 end), "
                                            "0), coalesce(sum(case when zhjg = ?6 then 1 else 0 end), 0), "
                                            "coalesce(sum(case when gcxz = ?7 then 1 "
                                            "else 0 end), 0), coalesce(sum(case when gcxz = ?8 then 1 else 0 "
                                            "end), 0), count(distinct czy) from "
                                            "v_gkjd where jqrq = ?1 and rtrim(jxsh) = ?2"));
        // In the order of the placeholders: ?1 and ?2 are the key, ?3 to ?8 the texts compared in
        // the query.
        const QVariantList values =
            key + QVariantList{QStringLiteral("已成交"),   QStringLiteral("是"),
                               QStringLiteral("朋友推荐"), QStringLiteral("已战败"),
                               QStringLiteral("首次购车"), QStringLiteral("更换新车")};
        for (qsizetype i = 0; i < values.size(); ++i)
            st->bind(int(i) + 1, values[i]);
        st->step();
        qint64 n[9];
        // Follows the select list: n[0] is the number of prospects, n[3] a sum of gjcs and not a
        // count of rows, n[8] the number of different czy.
        for (int i = 0; i < 9; ++i)
            n[i] = st->intValue(i);
        // Gives up the reading statement before the update runs.
        st.reset();
        const qint64 jks = n[0];
        // Percentage with two decimals: 1 of 3 gives round(3333.33) / 100 = 33.33. Without
        // prospects it is 0.
        auto rate = [&](qint64 count) {
            return jks == 0 ? 0.0 : std::round(count * 10000.0 / double(jks)) / 100.0;
        };
        // ?3 to ?19 take the 17 values in the order of the columns. The last is a whole-number
        // division, so 7 prospects over 2 different czy give 3, and no czy gives 0.
        db.exec(QStringLiteral(
                    "update jxstjzb set kls = ?3, jks = ?4, cjs = ?5, scsjs = ?6, hfrs = ?7, zjrs = ?8, "
                    "zbrs = ?9, sgrs = ?10, hgrs = ?11, cjl = ?12, scsjl = ?13, hfl = ?14, zjl = ?15, "
                    "zbl = ?16, sgl = ?17, hgl = ?18, rjrjds = ?19 where rq = ?1 and rtrim(jxsh) = ?2"),
                key + QVariantList{kls, jks, n[1], n[2], n[3], n[4], n[5], n[6], n[7], rate(n[1]), rate(n[2]),
                                   rate(n[3]), rate(n[4]), rate(n[5]), rate(n[6]), rate(n[7]),
                                   n[8] == 0 ? 0 : jks / n[8]});
    }
    return std::nullopt;
}

} // namespace

void registerDailyKpiProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("sp_jxjdgk"), dealerKpi);
    registry.add(QStringLiteral("sp_jxjdgk_xsy"), salespersonKpi);
    registry.add(QStringLiteral("SP_jxstjzb"), prospectIndicators);
}

} // namespace tarvik
