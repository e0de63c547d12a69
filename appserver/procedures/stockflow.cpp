/*
 * Builds the stock-flow report in memory and writes it to a work table, and takes the daily
 * snapshot that the report uses for past days. stockFlow fills one Report from its arguments; the
 * source functions then add their figures to its shared rows map, meeting in the same row through
 * Report::key. Their order matters, because returns change rows that already exist while
 * receivings and stock may create new ones. Amounts stay unrounded until the rows are inserted,
 * and the result is selected back from the table.
 */
#include "appserver/procedures/stockflow.h"

#include "appserver/backend/database.h"
#include "appserver/procedures/procsupport.h"
#include "appserver/procedures/registry.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <cmath>

namespace tarvik {

namespace {


// Dividing by this takes the tax out of an amount: 117 becomes 100.
constexpr double kTax = 1.17;

// The running sums of one report row. The amounts are added without tax, except soldAmount, which
// keeps the contract price as it stands.
struct Figures {
    qint64 received = 0, sold = 0, stock = 0, oldStock = 0, transit = 0;
    double receivedAmount = 0, soldAmount = 0, soldCost = 0, stockAmount = 0, oldStockAmount = 0,
           transitAmount = 0;
    QMap<QString, qint64> extra; // per channel, sales type and usage column
};

// A row of the report: the day (empty over the whole window), the dealer and the group values.
using Key = QStringList;

// The filters, the grouping and the rows gathered so far. It is passed by reference through all
// the sources, so each adds to what the earlier ones left.
struct Report {
    QString rq1, rq2, jxsh, fgs, cx, xh, ys, bz;
    bool perDay = false;
    // The number of group values in a key: 1 is model, 2 adds the version, 3 adds the colour.
    int groupWidth = 1;
    QMap<Key, Figures> rows;

    // Values beyond the group width are dropped, which makes their figures add up in one row. With
    // width 2 and no days the key is an empty day, dealer, model and version, so two colours of a
    // version share it.
    Key key(const QString& day, const QString& dealer, const QString& c, const QString& x, const QString& y) const {
        Key k{perDay ? day : QString(), dealer, c};
        if (groupWidth > 1) k << x;
        if (groupWidth > 2) k << y;
        return k;
    }
    // The filter of every source: each given value restricts its column (`colour` names the source's
    // colour column).
    QString filter(QVariantList& values, const QString& colour, const char* alias = "") const {
        // The placeholders are positional, so the result must be appended behind all the
        // placeholders whose values are already in the list. With a dealer and a colour given and
        // alias "x.", it yields two conditions on x and appends two values in that order; empty
        // values add neither.
        const QString a = QString::fromLatin1(alias);
        QString w;
        const struct {
            QString column, value;
        } given[] = {{QStringLiteral("jxsh"), jxsh}, {QStringLiteral("fgsh"), fgs}, {QStringLiteral("cx"), cx},
                     {QStringLiteral("xh"), xh},     {colour, ys}};
        for (const auto& g : given)
            if (!g.value.isEmpty()) {
                w += QStringLiteral(" and rtrim(%1%2) = ?").arg(a, g.column);
                values << g.value;
            }
        return w;
    }
};

// Trimming matters for the keys: a code padded in one table and bare in another has to give the
// same row.
QString text(Statement& st, int i) {
    return st.textValue(i).trimmed();
}

double amount(Statement& st, int i) {
    return st.kind(i) == ValueKind::Null ? 0.0 : st.value(i).toDouble();
}

// The extra columns: channels, sales types and usages, in that order; an empty name is "未知".
QStringList extraColumns(Database& db) {
    QStringList out;
    const struct {
        const char* prefix;
        const char* sql;
    } lists[] = {{"销售途径|", "select distinct coalesce(rtrim(mc), '') from b_xstj order by 1"},
                 {"销售类型|", "select distinct coalesce(rtrim(mc), '') from b_xslx order by 1"},
                 {"车辆用途|", "select distinct coalesce(rtrim(clyt), '') from b_clyt order by 1"}};
    for (const auto& l : lists)
        for (auto st = db.prepare(QString::fromLatin1(l.sql)); st->step();) {
            const QString name = S(l.prefix) + (text(*st, 0).isEmpty() ? S("未知") : text(*st, 0));
            // A blank name and one stored as "未知" give the same column, and the work table cannot
            // hold a column twice.
            if (!out.contains(name)) out << name;
        }
    return out;
}

// Must build names exactly as extraColumns does, since stockFlow looks the sums up by column name.
// A value that is not in the code lists gets a sum but no column.
QString extraName(const char* prefix, const QString& value) {
    return S(prefix) + (value.trimmed().isEmpty() ? S("未知") : value.trimmed());
}

// Binds the values in list order, the first at position 1, and leaves the stepping to the caller.
std::unique_ptr<Statement> run(Database& db, const QString& sql, const QVariantList& values) {
    auto st = db.prepare(sql);
    for (qsizetype i = 0; i < values.size(); ++i)
        st->bind(int(i) + 1, values[i]);
    return st;
}

// Sales and returns of new-car contracts: a return takes back what the sale brought, on its own day.
void contracts(Database& db, Report& r, bool returns) {
    QVariantList v;
    QString sql;
    if (!returns) {
        v << r.rq1 << r.rq2;
        sql = QStringLiteral("select x.kprq, x.jxsh, x.cx, x.xh, x.clys, x.ygck, x.jj, x.xstj, x.xslx, x.gcyt from "
                             "xsht x where x.ywlx = ? and coalesce(x.zt, '') <> '9' and x.kprq >= ? and x.kprq <= ?");
        // The contract type is the first placeholder of this statement, so it goes ahead of the
        // two dates; the filter values then follow behind them.
        v.prepend(S("新车销售"));
    } else {
        v << S("新车销售") << r.rq1 << r.rq2;
        // The day of a return is the first eight characters of its approval time, not the
        // contract's date, so the window selects returns by when they were approved.
        sql = QStringLiteral(
            "select substr(t.zbshsj, 1, 8), x.jxsh, x.cx, x.xh, x.clys, x.ygck, x.jj, x.xstj, x.xslx, x.gcyt from "
            "xsht x inner join jxs_tccl t on t.dph = x.dph and t.jxsh = x.jxsh where x.ywlx = ? and x.zt in ('5', "
            "'6') and t.zt = '3' and substr(t.zbshsj, 1, 8) >= ? and substr(t.zbshsj, 1, 8) <= ?");
    }
    sql += r.filter(v, QStringLiteral("clys"), "x.");
    // One sign drives all the sums. Over a whole window a sale and its return meet in one row and
    // cancel out: 1 - 1 = 0 sold, with the amounts and the extra columns going back likewise.
    const int sign = returns ? -1 : 1;
    for (auto st = run(db, sql, v); st->step();) {
        const Key k = r.key(text(*st, 0), text(*st, 1), text(*st, 2), text(*st, 3), text(*st, 4));
        // A return only changes a row that its sale (or the price list) made.
        if (returns && !r.rows.contains(k)) continue;
        Figures& f = r.rows[k];
        f.sold += sign;
        f.soldAmount += sign * amount(*st, 5);
        f.soldCost += sign * amount(*st, 6) / kTax;
        f.extra[extraName("销售途径|", text(*st, 7))] += sign;
        f.extra[extraName("销售类型|", text(*st, 8))] += sign;
        f.extra[extraName("车辆用途|", text(*st, 9))] += sign;
    }
}

// Every group of the dealers' active price list has its row, for every day or once.
void emptyRows(Database& db, Report& r) {
    // The single empty day lets the loop below run once per group when the report has no days.
    QStringList days{QString()};
    if (r.perDay) {
        days.clear();
        const QDate from = QDate::fromString(r.rq1, QStringLiteral("yyyyMMdd")),
                    to = QDate::fromString(r.rq2, QStringLiteral("yyyyMMdd"));
        // A window of three days gives three rows per group. A start or end that is no valid date
        // gives no days and so no rows from here.
        for (QDate d = from; d.isValid() && to.isValid() && d <= to; d = d.addDays(1))
            days << d.toString(QStringLiteral("yyyyMMdd"));
    }
    QVariantList v;
    const QString sql = QStringLiteral("select distinct jxsh, cx, xh, ys from pzjg where zt = '1'") +
                        r.filter(v, QStringLiteral("ys"));
    // The bare index expression is the whole work: it inserts a row of zeros where the key is
    // missing and leaves the figures of an existing row alone.
    for (auto st = run(db, sql, v); st->step();)
        for (const QString& day : days)
            r.rows[r.key(day, text(*st, 0), text(*st, 1), text(*st, 2), text(*st, 3))];
}

void receivings(Database& db, Report& r) {
    QVariantList v{r.rq1, r.rq2};
    // The dealer is read from the receipt head, so the dealer condition has to move from n to m as
    // well. The replacement matches the exact text that Report::filter produces and must follow
    // any change to it; the order of the values is unaffected.
    const QString sql = QStringLiteral("select n.kdrq, m.jxsh, n.cx, n.xh, n.clys, n.jj from jxsrknr n inner join "
                                       "jxsrkml m on m.zyh = n.zyh where n.kdrq >= ? and n.kdrq <= ?") +
                        r.filter(v, QStringLiteral("clys"), "n.").replace(QStringLiteral("rtrim(n.jxsh)"),
                                                                          QStringLiteral("rtrim(m.jxsh)"));
    for (auto st = run(db, sql, v); st->step();) {
        Figures& f = r.rows[r.key(text(*st, 0), text(*st, 1), text(*st, 2), text(*st, 3), text(*st, 4))];
        f.received += 1;
        f.receivedAmount += amount(*st, 5) / kTax;
    }
}

// jj is the total for the whole count, tax included, and is not multiplied again: a count of 2
// with 234 adds 200. State "3" goes to transit alone and never into stock or old stock.
void addStock(Figures& f, const QString& zt, qint64 count, double jj, bool old) {
    if (zt == QLatin1String("3")) {
        f.transit += count;
        f.transitAmount += jj / kTax;
        return;
    }
    f.stock += count;
    f.stockAmount += jj / kTax;
    if (old) {
        f.oldStock += count;
        f.oldStockAmount += jj / kTax;
    }
}

// The stock: live when the window ends today, otherwise from the daily snapshots.
void stock(Database& db, Report& r) {
    const QDate today = QDate::fromString(serverToday(), QStringLiteral("yyyyMMdd"));
    if (r.rq2 == serverToday()) {
        QVariantList v;
        const QString sql = QStringLiteral("select jxsh, cx, xh, ys, zt, jj, substr(ysrksj, 1, 8) from jxs_clkc "
                                           "where 1 = 1") +
                            r.filter(v, QStringLiteral("ys"));
        for (auto st = run(db, sql, v); st->step();) {
            const QDate in = QDate::fromString(text(*st, 6), QStringLiteral("yyyyMMdd"));
            // A vehicle counts as old from its 91st day in stock; one that came in exactly 90 days
            // ago does not, nor does one without a readable receiving day.
            addStock(r.rows[r.key(r.rq2, text(*st, 0), text(*st, 1), text(*st, 2), text(*st, 3))], text(*st, 4), 1,
                     amount(*st, 5), in.isValid() && in.daysTo(today) > 90);
        }
        return;
    }
    // The snapshots summed per day, group and state in one pass over the window's rows (a GROUP BY
    // sorts every snapshot row of the window first), beside the part that came in more than 90 days
    // before the day: a receiving day of eight characters before the day's own limit (its day less 90
    // days) marks it old.
    QHash<QByteArray, QByteArray> limits;
    const QDate last = QDate::fromString(r.rq2, QStringLiteral("yyyyMMdd"));
    // Without days just the last day's snapshot is read, because a car standing in stock for ten
    // days has ten snapshot rows and would be counted ten times.
    QDate day = r.perDay ? QDate::fromString(r.rq1, QStringLiteral("yyyyMMdd")) : last;
    for (; day.isValid() && last.isValid() && day <= last; day = day.addDays(1))
        limits.insert(day.toString(QStringLiteral("yyyyMMdd")).toLatin1(),
                      day.addDays(-90).toString(QStringLiteral("yyyyMMdd")).toLatin1());
    // Unreadable dates, or a start after the end in a report by day, leave no limits, and the
    // report then gets no stock figures.
    if (limits.isEmpty()) return;
    QVariantList v{r.perDay ? r.rq1 : r.rq2, r.rq2};
    QString sql = QStringLiteral("select s.rq, s.jxsh, s.cx, s.xh, s.ys, s.zt, s.sl, s.jj, s.rkrq from jxs_clkc_day s "
                                 "where s.rq between ? and ? and s.htzt is not null and s.htzt <> '2' "
                                 "and s.htzt <> '3'");
    sql += r.filter(v, QStringLiteral("ys"), "s.");
    // The texts are converted once, when a group first appears; later rows of the group add
    // numbers alone.
    struct Sums {
        QString rq, jxsh, cx, xh, ys, zt;
        qint64 count = 0, oldCount = 0;
        double amount = 0, oldAmount = 0;
    };
    QHash<QByteArray, Sums> groups;
    QByteArray key;
    for (auto st = run(db, sql, v); st->step();) {
        key.clear();
        // The key is made of the raw bytes, so values that differ in padding form separate groups
        // here. They come together again below, where Report::key receives the trimmed texts.
        for (int i = 0; i < 6; ++i)
            key.append(st->textBytes(i)).append('\x1f');
        auto it = groups.find(key);
        if (it == groups.end())
            it = groups.insert(key, Sums{text(*st, 0), text(*st, 1), text(*st, 2), text(*st, 3), text(*st, 4),
                                         text(*st, 5)});
        const qint64 count = st->kind(6) == ValueKind::Null ? 0 : st->intValue(6);
        const double value = amount(*st, 7) * double(count);
        it->count += count;
        it->amount += value;
        const QByteArray in = st->textBytes(8).trimmed().toByteArray();
        const auto limit = limits.constFind(st->textBytes(0).trimmed().toByteArray());
        // Eight-digit days compare as bytes in the order of the calendar. The limit is the day
        // less 90 and the comparison is strict, so 91 days is old and 90 is not, as in the live
        // branch.
        if (in.size() == 8 && limit != limits.constEnd() && in < *limit) {
            it->oldCount += count;
            it->oldAmount += value;
        }
    }
    for (const Sums& g : std::as_const(groups)) {
        Figures& f = r.rows[r.key(g.rq, g.jxsh, g.cx, g.xh, g.ys)];
        // A group can mix old and new cars, so it is added as not old and its old part follows
        // separately: 5 cars with 2 old ones give a stock of 5 and an old stock of 2. Groups in
        // transit have no old part.
        addStock(f, g.zt, g.count, g.amount, false);
        if (g.zt == QLatin1String("3")) continue;
        f.oldStock += g.oldCount;
        f.oldStockAmount += g.oldAmount / kTax;
    }
}

// A column name of the work table, quoted as both servers read it (the names of the code-list columns
// hold a vertical bar).
QString quoted(const QString& name) {
    // Quotation marks inside a name are doubled, so a"b becomes "a""b"; a name that is empty or
    // holds a null character is refused.
    if (name.isEmpty() || name.contains(QChar(0))) throw ServerError(S("无效的名称：%1").arg(name));
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Applied as the rows are written and not while summing, so that rounding differences do not add
// up.
double cents(double x) {
    return std::round(x * 100.0) / 100.0;
}

std::optional<DataPacket> stockFlow(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    Report r;
    r.rq1 = argCode(args, 0);
    r.rq2 = argCode(args, 1);
    r.jxsh = argCode(args, 2);
    r.fgs = argCode(args, 3);
    r.cx = argCode(args, 4);
    r.xh = argCode(args, 5);
    r.ys = argCode(args, 6);
    r.bz = argCode(args, 7).toLower();
    r.perDay = argCode(args, 8) == QLatin1String("1");
    // Values other than "ys" and "xh", an empty one included, group by model alone.
    r.groupWidth = r.bz == QLatin1String("ys") ? 3 : r.bz == QLatin1String("xh") ? 2 : 1;

    // Read once, because the table definition, the column list and the inserted values must all
    // follow this same order.
    const QStringList extras = extraColumns(db);
    QStringList groups{S("车系")};
    if (r.groupWidth > 1) groups << S("型号");
    if (r.groupWidth > 2) groups << S("颜色");
    QStringList defs{quoted(S("日期")) + QStringLiteral(" varchar(8)"),
                     quoted(S("经销商号")) + QStringLiteral(" varchar(10)"),
                     quoted(S("经销商简称")) + QStringLiteral(" varchar(20)")};
    for (const QString& g : groups)
        defs << quoted(g) + QStringLiteral(" varchar(100)");
    const char* const figures[][2] = {{"进车量", "int"},           {"不含税进车金额", "numeric(18,2)"},
                                      {"销车量", "int"},           {"销车金额", "numeric(18,2)"},
                                      {"不含税销售成本", "numeric(18,2)"}, {"库存量", "int"},
                                      {"不含税库存金额", "numeric(18,2)"}, {"三个月以上库存数量", "int"},
                                      {"三个以上不含税库存金额", "numeric(18,2)"}, {"在途量", "int"},
                                      {"不含税在途金额", "numeric(18,2)"}};
    // Has to name the columns in the order in which the values of a row are put together further
    // down.
    QStringList columns{S("日期"), S("经销商号"), S("经销商简称")};
    columns += groups;
    for (const auto& f : figures) {
        defs << quoted(S(f[0])) + QLatin1Char(' ') + QLatin1String(f[1]) + QStringLiteral(" default 0");
        columns << S(f[0]);
    }
    for (const QString& e : extras) {
        defs << quoted(e) + QStringLiteral(" int default 0");
        columns << e;
    }

    // Sales and the price list come first, as a return is dropped when its row does not exist yet.
    // Receivings and stock follow the returns, so a row that they alone create takes no return.
    contracts(db, r, false);
    emptyRows(db, r);
    contracts(db, r, true);
    receivings(db, r);
    stock(db, r);

    // The columns depend on the grouping and on the code lists, so the table is made anew instead
    // of emptied.
    db.exec(QStringLiteral("drop table if exists jxsjxcrb"));
    db.exec(QStringLiteral("create table jxsjxcrb (%1)").arg(defs.join(QStringLiteral(", "))));
    QStringList names, marks;
    for (const QString& c : columns) {
        names << quoted(c);
        marks << QStringLiteral("?");
    }
    const QString insert = QStringLiteral("insert into jxsjxcrb (%1) values (%2)")
                               .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    QMap<QString, QString> shortNames;
    for (auto st = db.prepare(QStringLiteral("select rtrim(jxsh), jxsjc from jxsk")); st->step();)
        shortNames.insert(text(*st, 0), st->textValue(1));
    for (auto it = r.rows.constBegin(); it != r.rows.constEnd(); ++it) {
        const Key& k = it.key();
        const Figures& f = it.value();
        QVariantList v{k[0], k[1], shortNames.value(k[1])};
        // The key holds day and dealer and then exactly as many group values as there are group
        // columns, since both follow groupWidth.
        for (int i = 2; i < k.size(); ++i)
            v << k[i];
        v << f.received << cents(f.receivedAmount) << f.sold << cents(f.soldAmount) << cents(f.soldCost) << f.stock
          << cents(f.stockAmount) << f.oldStock << cents(f.oldStockAmount) << f.transit << cents(f.transitAmount);
        // A name without sales has no entry in the map and is written as 0.
        for (const QString& e : extras)
            v << f.extra.value(e);
        db.exec(insert, v);
    }
    QStringList order{quoted(S("日期")), quoted(S("经销商号"))};
    for (const QString& g : groups)
        order << quoted(g);
    return selectPacket(db, QStringLiteral("select * from jxsjxcrb order by %1").arg(order.join(QStringLiteral(", "))));
}

// Today's stock snapshot: per dealer its count of cars and of sales outlets, and every stock car into
// the daily snapshots with the state of its live new-car contract. A second run on one day meets the
// snapshot key and fails.
std::optional<DataPacket> stockSnapshot(ProcedureContext& ctx, const QVariantList&) {
    Database& db = ctx.db;
    const QString today = serverToday();
    db.exec(QStringLiteral("insert into jxskcjc (jxsh, jcrq, cls, wds) select k.jxsh, ?, count(distinct k.dph), "
                           "(select count(*) from jxs_fgs f where f.jxsh = k.jxsh) from jxs_clkc k group by k.jxsh"),
            {today});
    db.exec(QStringLiteral("insert into jxs_clkc_day (zt, jxsh, fgsh, cx, xh, ys, rq, sl, jj, dph, rkrq, ddrq) select "
                           "coalesce(zt, ''), jxsh, coalesce(fgsh, ''), coalesce(cx, ''), coalesce(xh, ''), "
                           "coalesce(ys, ''), ?, 1, coalesce(jj, 0), dph, coalesce(substr(ysrksj, 1, 8), ''), "
                           "coalesce(ddrq, '') from jxs_clkc"),
            {today});
    // Runs after the insert, as it fills in today's rows. Of several contracts below state "4" the
    // highest counts, "3" over "1"; the exists condition leaves htzt untouched for a car without
    // one.
    db.exec(QStringLiteral("update jxs_clkc_day set htzt = (select max(x.zt) from xsht x where x.dph = jxs_clkc_day.dph "
                           "and x.ywlx = ? and x.zt < '4') where rq = ? and exists (select 1 from xsht x where x.dph "
                           "= jxs_clkc_day.dph and x.ywlx = ? and x.zt < '4')"),
            {S("新车销售"), today, S("新车销售")});
    return std::nullopt;
}

} // namespace

void registerStockFlowProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("sp_jxsjxcrb"), stockFlow);
    // A report whose window ends before today takes its stock from the rows this procedure writes.
    registry.add(QStringLiteral("wx_jxskcjc"), stockSnapshot);
}

} // namespace tarvik
