#include "appserver/procedures/strategyrebates.h"

#include "appserver/backend/database.h"
#include "appserver/procedures/registry.h"
#include "platform/text/utf8.h"

#include <QRegularExpression>
#include <QVariantMap>

namespace tarvik {

namespace {


// Runs one statement with values bound by name (":jxsh" and so on). Every value is text; the casts
// let one name stand beside columns of different character types.
void run(Database& db, QString sql, const QVariantMap& values) {
    static const QRegularExpression name(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
    sql.replace(name, QStringLiteral("cast(:\\1 as varchar)"));
    auto st = db.prepare(sql);
    if (!st) return;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        st->bind(it.key(), it.value());
    while (st->step()) {
    }
}

struct Strategy {
    QString zcbh, clmc, cx, xh, ys, sfjb, cllb, clyt, bxgs;
};

// What one call works on.
struct Run {
    bool stock = false; // "STD": received vehicles instead of contracts
    QVariantMap values; // rqlx, dph, htbh, jxsh, rq1, rq2
    QString brand;

    QString arg(const char* name) const { return values.value(QString::fromLatin1(name)).toString(); }
    bool one() const { return !arg(stock ? "dph" : "htbh").isEmpty(); }
};

const char* const kSpecial = "特殊";

// The vehicles of a stock run: the one named, or those that arrived in the window.
QString stockVehiclesOfRun(const Run& r) {
    return r.one() ? QStringLiteral("(:dph)")
                   : QStringLiteral("(select rtrim(r0.dph) from jxsrknr r0 where rtrim(r0.jxsh) = :jxsh "
                                    "and r0.ddrq between :rq1 and :rq2)");
}

// The contracts of a contract run: the one named, or those invoiced in the window.
QString contractsOfRun(const Run& r) {
    return r.one() ? QStringLiteral("(:htbh)")
                   : QStringLiteral("(select rtrim(x0.htbh) from xsht x0 where rtrim(x0.jxsh) = :jxsh "
                                    "and x0.kprq between :rq1 and :rq2)");
}

// The lines that the run rebuilds (every category but the hand-made one).
QString linesOfRun(const Run& r) {
    const QString own = QStringLiteral("jxsh = :jxsh and coalesce(cllb, '') <> :special and ");
    return r.stock ? own + QStringLiteral("rqlx = 'STD' and dph in ") + stockVehiclesOfRun(r)
                   : own + QStringLiteral("htbh <> '' and htbh in ") + contractsOfRun(r);
}

QList<Strategy> activeStrategies(Database& db, const Run& r) {
    // Within one number and name the most specific row comes first, so that a model-only row pays
    // only what the exact rows left.
    auto st = db.prepare(
        QStringLiteral(
            "select zcbh, clmc, cx, xh, ys, coalesce(sfjb, ''), coalesce(cllb, ''), coalesce(clyt, ''), "
            "coalesce(bxgs, '') from xscl where rtrim(jxsh) = :jxsh and zt = '1' and coalesce(cllb, '') <> "
            ":special "
            "and coalesce(rqlx, '') %1 'STD' order by zcbh, cllb, clmc, case when coalesce(ys, '') = '' then "
            "1 else 0 end, "
            "case when coalesce(xh, '') = '' then 1 else 0 end")
            .arg(r.stock ? QStringLiteral("=") : QStringLiteral("<>")));
    st->bind(QStringLiteral("jxsh"), r.arg("jxsh"));
    st->bind(QStringLiteral("special"), S(kSpecial));
    QList<Strategy> list;
    while (st->step()) {
        auto text = [&](int i) { return st->kind(i) == ValueKind::Null ? QString() : st->textValue(i); };
        Strategy s{text(0), text(1), text(2), text(3), text(4), text(5), text(6), text(7), text(8)};
        // A strategy is found again by its key as read; a null key column finds nothing.
        if (st->kind(2) == ValueKind::Null || st->kind(3) == ValueKind::Null ||
            st->kind(4) == ValueKind::Null)
            continue;
        list << s;
    }
    return list;
}

// One insert of lines for a strategy row over the contracts or vehicles that `where` admits.
void insertLines(Database& db, const Run& r, const Strategy& s, const QString& where) {
    // The base of a percentage: the purchase price, the loan, the commercial premium or the price.
    const QString base = r.stock ? QStringLiteral("case when s.jglx = '进价' then v.jj else v.xsj end")
                                 : QStringLiteral("case s.jglx when '进价' then v.jj when '贷款' then v.dkje "
                                                  "when '保险' then v.sjsyx else v.ck end");
    QStringList rates, amounts, rateCols, amountCols;
    for (int n = 1; n <= 6; ++n) {
        const QString zc = QStringLiteral("coalesce(s.zc%1, 0)").arg(n);
        rateCols << QStringLiteral("zc%1").arg(n);
        amountCols << QStringLiteral("zcje%1").arg(n);
        rates << zc;
        amounts << QStringLiteral("case when s.lb = '返点' then round(cast(%1 * coalesce(%2, 0) / 100 as "
                                  "numeric), 2) else %1 end")
                       .arg(zc, base);
    }
    const QString source = r.stock ? QStringLiteral("jxsrknr") : QStringLiteral("xsht");
    const QString htbh = r.stock ? QStringLiteral("''") : QStringLiteral("rtrim(v.htbh)");
    const QString price = r.stock ? QStringLiteral("v.xsj") : QStringLiteral("v.ck");
    // A line already made for this number and name is kept (the key would refuse a second one).
    const QString exists = r.stock ? QStringLiteral("h.htbh = '' and h.dph = rtrim(v.dph)")
                                   : QStringLiteral("h.htbh = rtrim(v.htbh)");
    QString sql =
        QStringLiteral(
            "insert into htxscl (htbh, jxsh, zcbh, clmc, dph, cllb, lb, rqlx, xsj, jj, %1, %2) "
            "select %3, :jxsh, s.zcbh, s.clmc, coalesce(rtrim(v.dph), ''), s.cllb, s.lb, :rqlx, %4, v.jj, "
            "%5, %6 "
            "from xscl s, %7 v where rtrim(s.jxsh) = :jxsh and s.zcbh = :zcbh and s.clmc = :clmc and s.cx = "
            ":cx "
            "and s.xh = :xh and s.ys = :ys and rtrim(v.jxsh) = :jxsh and coalesce(v.yjxsh, '') = '' and (%8) "
            "and not exists (select 1 from htxscl h where h.jxsh = :jxsh and h.zcbh = s.zcbh and "
            "h.clmc = s.clmc and %9)")
            .arg(rateCols.join(QStringLiteral(", ")), amountCols.join(QStringLiteral(", ")), htbh, price,
                 rates.join(QStringLiteral(", ")), amounts.join(QStringLiteral(", ")), source, where, exists);
    if (r.stock) {
        sql += r.one()
                   ? QStringLiteral(" and rtrim(v.dph) = :dph and s.ksrq <= :rq1 and s.jsrq >= :rq1")
                   : QStringLiteral(" and v.ddrq between :rq1 and :rq2 and v.ddrq between s.ksrq and s.jsrq");
    } else {
        sql += QStringLiteral(" and v.ywlx = '新车销售' and v.zt < '5'");
        sql += r.one()
                   ? QStringLiteral(" and rtrim(v.htbh) = :htbh and s.ksrq <= :rq1 and s.jsrq >= :rq1")
                   : QStringLiteral(" and v.kprq between :rq1 and :rq2 and v.kprq between s.ksrq and s.jsrq");
    }
    if (!s.clyt.isEmpty()) sql += QStringLiteral(" and rtrim(v.gcyt) = :clyt");
    if (!s.bxgs.isEmpty())
        sql += QStringLiteral(
            " and coalesce(rtrim(v.cbgs), '') <> '' and :bxgs like '%' || rtrim(v.cbgs) || '%'");
    QVariantMap values = r.values;
    values.insert(QStringLiteral("zcbh"), s.zcbh);
    values.insert(QStringLiteral("clmc"), s.clmc);
    values.insert(QStringLiteral("cx"), s.cx);
    values.insert(QStringLiteral("xh"), s.xh);
    values.insert(QStringLiteral("ys"), s.ys);
    values.insert(QStringLiteral("clyt"), s.clyt);
    values.insert(QStringLiteral("bxgs"), s.bxgs);
    run(db, sql, values);
}

// The three passes from the most to the least specific match of model, version and colour.
void insertByModel(Database& db, const Run& r, const Strategy& s, const QString& condition) {
    const QString passes[] = {
        QStringLiteral("s.cx = rtrim(v.cx) and s.xh = rtrim(v.xh) and s.ys = rtrim(v.clys)"),
        QStringLiteral("s.cx = rtrim(v.cx) and s.xh = rtrim(v.xh) and s.ys = ''"),
        QStringLiteral("s.cx = rtrim(v.cx) and s.xh = '' and s.ys = ''"),
    };
    for (const QString& pass : passes)
        insertLines(db, r, s, condition.isEmpty() ? pass : condition + QStringLiteral(" and ") + pass);
}

const char* const kLoans = "rtrim(v.fkfs) in ('银行按揭', '公司按揭')";
const char* const kListedGuarantor = "(select g.mc from b_dbgs g where rtrim(g.jxsh) = :jxsh and "
                                     "coalesce(g.cp, '') <> '' and g.mc is not null)";

// The condition that a contract strategy's category adds; null when the category pays nothing.
std::optional<QString> categoryCondition(const Run& r, const Strategy& s) {
    if (s.cllb == S("大客户")) return QStringLiteral("s.clmc = coalesce(v.dkhlx, '')");
    if (s.cllb == S("置换")) return QStringLiteral("s.clmc = coalesce(v.zhlx, '')");
    if (s.cllb == S("金融")) {
        if (r.brand != S("奥迪")) return S(kLoans);
        if (s.clmc == S("分期专案")) return S(kLoans) + S(" and v.ajdw in ") + S(kListedGuarantor);
        if (s.clmc == S("分期非专案"))
            return S(kLoans) + S(" and coalesce(v.ajdw, '') not in ") + S(kListedGuarantor);
        if (s.clmc == S("现款")) return S("coalesce(rtrim(v.fkfs), '') not in ('银行按揭', '公司按揭')");
        return std::nullopt;
    }
    if (s.cllb == S("销售") || s.cllb == S("基础")) return QString();
    if (s.cllb == S("保险")) return QStringLiteral("coalesce(rtrim(v.cbgs), '') <> ''");
    return std::nullopt;
}

void payStrategy(Database& db, const Run& r, const Strategy& s) {
    if (s.clmc == S("续保支持")) return;
    if (s.sfjb == S("是")) {
        insertLines(db, r, s, QStringLiteral("1 = 1"));
        return;
    }
    if (r.stock) {
        insertByModel(db, r, s, QString());
        return;
    }
    const auto condition = categoryCondition(r, s);
    if (condition) insertByModel(db, r, s, *condition);
}

// The first rebate stage never pays more than the strategy's ceiling (0: none).
void capFirstStage(Database& db, const Run& r) {
    const QString ceiling = QStringLiteral("(select max(s.zdzc1) from xscl s where s.zcbh = htxscl.zcbh and "
                                           "s.clmc = htxscl.clmc and rtrim(s.jxsh) = htxscl.jxsh)");
    run(db,
        QStringLiteral("update htxscl set zcje1 = %1 where rqlx = :rqlx and %2 and %1 <> 0 and %1 < zcje1")
            .arg(ceiling, linesOfRun(r)),
        r.values);
}

// The contracts' rebate totals per category, from every line of the category (a contract without
// lines of a category gets 0). Stock lines of the base category follow the vehicle into its contract.
void writeTotals(Database& db, const Run& r) {
    const struct {
        const char* category;
        const char* rate;
        const char* amount;
    } stems[] = {{"基础", "jbfl", "jbflje"}, {"销售", "xsfl", "xsflje"},     {"金融", "jrfl", "jrflje"},
                 {"保险", "bxfl", "bxflje"}, {"大客户", "dkhfl", "dkhflje"}, {"置换", "zhfl", "zhflje"}};
    QStringList sets;
    QVariantMap values = r.values;
    int i = 0;
    for (const auto& stem : stems) {
        const QString key = QStringLiteral("cat%1").arg(++i);
        values.insert(key, S(stem.category));
        const QString match =
            QString::fromUtf8(stem.category) == S("基础")
                ? QStringLiteral("(h.htbh = rtrim(xsht.htbh) or (h.htbh = '' and h.dph <> '' and "
                                 "h.dph = rtrim(xsht.dph)))")
                : QStringLiteral("h.htbh = rtrim(xsht.htbh)");
        for (int n = 1; n <= 3; ++n) {
            for (const auto& [column, source] :
                 {std::pair{QString::fromLatin1(stem.rate), QStringLiteral("zc")},
                  std::pair{QString::fromLatin1(stem.amount), QStringLiteral("zcje")}})
                sets << column + QString::number(n) + QStringLiteral(" = (select coalesce(sum(h.") + source +
                            QString::number(n) +
                            QStringLiteral("), 0) from htxscl h where h.jxsh = :jxsh and h.cllb = :") + key +
                            QStringLiteral(" and ") + match + QLatin1Char(')');
        }
    }
    const QString scope = r.stock ? QStringLiteral("rtrim(dph) in ") + stockVehiclesOfRun(r)
                                  : QStringLiteral("rtrim(htbh) in ") + contractsOfRun(r);
    run(db,
        QStringLiteral("update xsht set %1 where rtrim(jxsh) = :jxsh and zt < '5' and %2")
            .arg(sets.join(QStringLiteral(", ")), scope),
        values);
}

std::optional<DataPacket> recomputeStrategyRebates(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    Run r;
    const char* names[] = {"rqlx", "dph", "htbh", "jxsh", "rq1", "rq2"};
    for (int i = 0; i < 6; ++i)
        r.values.insert(QString::fromLatin1(names[i]), procArgText(args, i).trimmed());
    r.values.insert(QStringLiteral("special"), S(kSpecial));
    r.stock = r.arg("rqlx") == QLatin1String("STD");
    r.brand = db.scalar(QStringLiteral("select rtrim(cp) from jxsk where rtrim(jxsh) = ?"), {r.arg("jxsh")})
                  .toString();

    run(db, QStringLiteral("delete from htxscl where ") + linesOfRun(r), r.values);
    for (const Strategy& s : activeStrategies(db, r))
        payStrategy(db, r, s);
    capFirstStage(db, r);
    writeTotals(db, r);
    return std::nullopt;
}

} // namespace

void registerStrategyRebateProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("sp_xscltz"), recomputeStrategyRebates);
}

} // namespace tarvik
