/*
 * Reports on dealer stock by age, and keeps the tables derived from it up to date. The reporting
 * procedures read rows, group them in ordered maps or lists and return a DataPacket. The others
 * write their results to the database and return nothing. They share no state but the database,
 * and stored dates are text that starts with yyyyMMdd, so they can be cut to a month or year,
 * compared as strings, or parsed by dateOf. rebuildStockFlow also depends on its own earlier
 * output, because this month's rows take their opening stock from last month's.
 */
#include "appserver/procedures/stockstats.h"

#include "appserver/backend/database.h"
#include "appserver/clock.h"
#include "appserver/procedures/procsupport.h"
#include "appserver/procedures/registry.h"
#include "platform/data/errors.h"

#include <QDate>
#include <QMap>
#include <QSet>
#include <cmath>
#include <functional>
#include <tuple>

namespace tarvik {

namespace {

// Only the first eight characters count, so "20240315 10:20" gives 15 March 2024. Empty or
// malformed text gives an invalid QDate, which callers must test before doing arithmetic with it.
QDate dateOf(const QString& text) {
    return QDate::fromString(text.trimmed().left(8), QStringLiteral("yyyyMMdd"));
}

// A span of days in stock with both ends included. Its name becomes a column heading of the
// result.
struct AgeBand {
    QString name;
    qint64 from = 0, to = 0;
};

// Figures of one model, one subtotal or the grand total. bands runs parallel to the dealer's
// AgeBand list, index for index, and is empty until something is counted or added.
struct ModelCounts {
    QVector<qint64> bands;
    qint64 inTransit = 0, total = 0;
    double capital = 0;
    // Adds another set of figures to this one. Both must come from the same band list, since bands
    // are added by index.
    void add(const ModelCounts& o) {
        // A fresh subtotal takes its width from the first operand. With an empty operand it stays
        // empty, and the row builder prints zeros for it.
        if (bands.isEmpty()) bands.resize(o.bands.size());
        for (qsizetype i = 0; i < o.bands.size(); ++i)
            bands[i] += o.bands[i];
        inTransit += o.inTransit;
        total += o.total;
        capital += o.capital;
    }
};

// Counts one dealer's stock per model line and model in the age bands set up for that dealer, with
// a subtotal after each model line and a grand total at the end. The band list is read first
// because it fixes both the width of every count vector and the result's columns.
std::optional<DataPacket> dealerStockAge(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString dealer = argCode(args, 0), model = argCode(args, 1);
    QVector<AgeBand> bands;
    {
        auto st = db.prepare(QStringLiteral(
            "select fa, coalesce(ts2, 0), coalesce(ts, 0) from KLTS_JXS where rtrim(jxsh) = ?1 order by fa"));
        st->bind(1, dealer);
        while (st->step())
            bands << AgeBand{st->textValue(0), st->intValue(1), st->intValue(2)};
    }
    const QDate today = Clock::now().date();
    // Ordered maps keep the models of a line together and sorted, which the subtotal rows rely on.
    QMap<QString, QMap<QString, ModelCounts>> lines; // model line → model
    {
        auto st = db.prepare(QStringLiteral("select rtrim(coalesce(cx, '')), rtrim(coalesce(xh, '')), zt, "
                                            "ysrksj, coalesce(jj, 0) from JXS_CLKC where rtrim(jxsh) = ?1"));
        st->bind(1, dealer);
        while (st->step()) {
            const QString cx = st->textValue(0);
            // An empty model argument lets every row through. The test uses the full text, before
            // it is cut to 20 characters, so a match beyond that point still counts.
            if (!model.isEmpty() && !cx.contains(model)) continue;
            // Model lines and models show cut to 20 characters.
            ModelCounts& m = lines[cx.left(20)][st->textValue(1).left(20)];
            if (m.bands.isEmpty()) m.bands.resize(bands.size());
            // The total and the capital are taken before the exits below. A vehicle with no state,
            // in transit, without a valid date or outside every band therefore still counts in
            // both, and the bands need not add up to the total.
            ++m.total;
            m.capital += st->realValue(4);
            if (st->kind(2) == ValueKind::Null) continue;
            if (st->textValue(2).trimmed() == QLatin1String("3")) {
                ++m.inTransit;
                continue;
            }
            const QDate received = dateOf(st->textValue(3));
            if (!received.isValid()) continue;
            const qint64 age = received.daysTo(today);
            // There is no break after a match, so a vehicle counts in each band that covers its
            // age. With bands 0-30 and 0-90, an age of 20 days counts in both.
            for (qsizetype i = 0; i < bands.size(); ++i)
                if (age >= bands[i].from && age <= bands[i].to) ++m.bands[i];
        }
    }

    DataPacket p;
    p.fields << resultField(QStringLiteral("车系"), FieldType::String, 100)
             << resultField(QStringLiteral("型号"), FieldType::String, 100);
    for (const AgeBand& b : bands)
        p.fields << resultField(b.name, FieldType::Integer);
    p.fields << resultField(QStringLiteral("在途库存"), FieldType::Integer)
             << resultField(QStringLiteral("库存总数"), FieldType::Integer)
             << resultField(QStringLiteral("资金占有"), FieldType::Bcd);
    // Appends one result row. Its cells must follow the order of the fields above: two names, the
    // bands, then in transit, total and capital rounded to two decimals (1234.567 becomes
    // 1234.57).
    auto row = [&](const QString& cx, const QString& xh, const ModelCounts& m) {
        Row r{cx, xh};
        for (qsizetype i = 0; i < bands.size(); ++i)
            r << (m.bands.isEmpty() ? 0 : m.bands[i]);
        r << m.inTransit << m.total << std::round(m.capital * 100.0) / 100.0;
        p.rows << r;
    };
    // The grand total is built from the subtotals. When the dealer has no stock it is still
    // written, as the only row, with zeros.
    ModelCounts all;
    for (auto line = lines.cbegin(); line != lines.cend(); ++line) {
        ModelCounts sub;
        for (auto m = line->cbegin(); m != line->cend(); ++m) {
            row(line.key(), m.key(), *m);
            sub.add(*m);
        }
        row(line.key(), QStringLiteral("小计"), sub);
        all.add(sub);
    }
    row(QStringLiteral("合计"), QStringLiteral("小计"), all);
    return p;
}

// Stock by months since receiving: the number of month boundaries between the receiving date and
// today, in the bands yi (up to 1) to shier (up to 12) and yinian (more than 12).
const char* const kMonthBands[] = {"yi", "er",  "san", "si",    "wu",    "liu",   "qi",
                                   "ba", "jiu", "shi", "shiyi", "shier", "yinian"};
// Taken from the name list, so the number of result columns and the clamp in monthBand stay in
// step with it.
constexpr int kMonthBandCount = int(std::size(kMonthBands));

// Returns an index into kMonthBands, by calendar month and not by days. Received on 31 January and
// seen on 1 February is 1 month, index 0; the same month gives 0, raised to 1, also index 0.
// Exactly 12 months gives index 11, and 14 months is cut to 13, index 12. A future date lands in
// index 0.
int monthBand(const QDate& received, const QDate& today) {
    const int months = (today.year() - received.year()) * 12 + today.month() - received.month();
    return std::clamp(months, 1, kMonthBandCount) - 1;
}

// Shared body of the two month reports. With perDealer it groups by dealer, model line and model
// over all rows and ignores pattern; otherwise it groups by model line and model only, merging the
// dealers whose number matches pattern.
DataPacket stockByMonths(Database& db, bool perDealer, const QString& pattern) {
    // These names become the key fields of the result, so they must list the same columns in the
    // same order as the select below.
    const QString keys = perDealer ? QStringLiteral("jxsh, jxsjc, cx, xh") : QStringLiteral("cx, xh");
    auto st = db.prepare(
        QStringLiteral("select %1, ysrksj from v_jxskl%2")
            .arg(perDealer
                     ? QStringLiteral("rtrim(jxsh), rtrim(coalesce(jxsjc, '')), rtrim(coalesce(cx, '')), "
                                      "rtrim(coalesce(xh, ''))")
                     : QStringLiteral("rtrim(coalesce(cx, '')), rtrim(coalesce(xh, ''))"),
                 perDealer ? QString() : QStringLiteral(" where jxsh like ?1")));
    // Only the statement without perDealer contains ?1.
    if (!perDealer) st->bind(1, pattern);
    // Number of leading key columns, which is also the index of the receiving date in the select.
    const int keyCount = perDealer ? 4 : 2;
    const QDate today = Clock::now().date();
    QMap<QStringList, QVector<qint64>> groups;
    while (st->step()) {
        QStringList key;
        for (int i = 0; i < keyCount; ++i)
            key << st->textValue(i);
        QVector<qint64>& counts = groups[key];
        // Sized before the date is tested, so a group whose vehicles all lack a valid date still
        // gives a row, filled with zeros.
        if (counts.isEmpty()) counts.resize(kMonthBandCount);
        const QDate received = dateOf(st->textValue(keyCount));
        if (received.isValid()) ++counts[monthBand(received, today)];
    }
    DataPacket p;
    for (const QString& k : keys.split(QStringLiteral(", ")))
        p.fields << resultField(k, FieldType::String, 100);
    for (const char* b : kMonthBands)
        p.fields << resultField(QLatin1String(b), FieldType::Integer);
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        Row r;
        for (const QString& k : it.key())
            r << k;
        for (qint64 n : *it)
            r << n;
        p.rows << r;
    }
    return p;
}

// Takes no arguments; the result covers the dealers found in the view, each on rows of its own.
std::optional<DataPacket> stockByMonthsPerDealer(ProcedureContext& ctx, const QVariantList&) {
    return stockByMonths(ctx.db, true, QString());
}

// The argument goes into the LIKE unchanged, so wildcards are up to the caller: "12%" takes the
// numbers that start with 12, while text without wildcards has to match the whole number.
std::optional<DataPacket> stockByMonthsOfDealers(ProcedureContext& ctx, const QVariantList& args) {
    return stockByMonths(ctx.db, false, procArgText(args, 0));
}

// One vehicle with the dates of its last checks. checked follows the order 1, 3, 6 and 12 months
// used by months and kinds in duePdiChecks.
struct PdiVehicle {
    QString cpms, dph, kw;
    QString received; // "20000101" when the stock row holds no date
    QString checked[4];
};

// Lists the periodic checks due for a dealer's vehicles on a given day. A vehicle appears once per
// kind of check that is due, so up to four times, and the rows are grouped by kind and then
// ordered by vehicle number.
std::optional<DataPacket> duePdiChecks(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString dealer = argCode(args, 0), day = argCode(args, 1);
    const QDate date = QDate::fromString(day, QStringLiteral("yyyyMMdd"));
    // Exactly eight digits forming a real date are required, since every limit below is worked out
    // from this day.
    if (day.size() != 8 || !date.isValid()) throw ServerError(QStringLiteral("检查日期无效：%1").arg(day));
    const QString placeholder = QStringLiteral("20000101");
    QVector<PdiVehicle> vehicles;
    {
        auto st =
            db.prepare(QStringLiteral("select cpms, dph, kw, rksj, rq1, rq3, rq6, rq12 from v_clxx_pdijc "
                                      "where rtrim(jxsh) = ?1 order by dph"));
        st->bind(1, dealer);
        while (st->step()) {
            PdiVehicle v{
                st->textValue(0).trimmed(), st->textValue(1).trimmed(), st->textValue(2).trimmed(), {}};
            const QString rk = st->textValue(3).left(8);
            v.received = dateOf(rk).isValid() ? rk : placeholder;
            for (int i = 0; i < 4; ++i)
                v.checked[i] = st->textValue(4 + i).trimmed();
            vehicles << v;
        }
    }
    static const int months[] = {1, 3, 6, 12};
    static const char* const kinds[] = {"一月PDI检查", "三月PDI检查", "六月PDI检查", "十二月PDI检查"};
    DataPacket p;
    for (const char* f : {"jclb", "cpms", "dph", "rkrq", "jcrq", "kw"})
        p.fields << resultField(QLatin1String(f), FieldType::String, 200);
    for (int i = 0; i < 4; ++i) {
        // A check is due when the last one, or failing that the receiving date, is on or before
        // this day. For 20240531 and three months, addMonths shortens the day to fit and gives
        // 20240229, so a vehicle last checked on 20240229 is due and one checked on 20240301 is
        // not.
        const QString limit = date.addMonths(-months[i]).toString(QStringLiteral("yyyyMMdd"));
        for (const PdiVehicle& v : vehicles) {
            const QString& last = v.checked[i];
            // Comparing as text works because both sides put year, month and day first.
            const bool due = last.isEmpty() ? v.received <= limit : last <= limit;
            if (!due) continue;
            p.rows << Row{QString::fromUtf8(kinds[i]),
                          v.cpms,
                          v.dph,
                          v.received == placeholder ? QString() : v.received,
                          last,
                          v.kw};
        }
    }
    return p;
}

// Records today's vehicle count and summed price for each dealer in zjzyk, which keeps one row per
// dealer and month and a pair of columns per day. On the 7th the values go to rq07 and zj07.
// Running it again on the same day overwrites that pair and leaves the other days alone.
std::optional<DataPacket> capitalTiedUp(ProcedureContext& ctx, const QVariantList&) {
    Database& db = ctx.db;
    // The cuts need serverToday to give yyyyMMdd: six characters for the month's key, the last two
    // for the column names.
    const QString today = serverToday(), month = today.left(6), dd = today.right(2);
    QVector<QString> dealers;
    {
        auto st = db.prepare(QStringLiteral("select distinct rtrim(jxsh) from jxsk"));
        while (st->step())
            dealers << st->textValue(0);
    }
    for (const QString& dealer : dealers) {
        // Takes the rows whose two dates enclose today, both ends included; a null in either date
        // leaves the row out. A dealer without such rows still gets 0 and 0.
        auto st =
            db.prepare(QStringLiteral("select count(*), coalesce(sum(jj), 0) from clmxzk where rtrim(jxsh) = "
                                      "?1 and jxsysrq <= ?2 and zzxsrq >= ?2"));
        st->bind(1, dealer);
        st->bind(2, today);
        st->step();
        const qint64 count = st->intValue(0);
        const double sum = std::round(st->realValue(1) * 100.0) / 100.0;
        // The reading statement is released before this dealer's row is written.
        st.reset();
        // Bound as ?1 and ?2 in all three statements below; count and sum follow as ?3 and ?4.
        const QVariantList key{dealer, month};
        const bool known =
            db.scalar(QStringLiteral("select count(*) from zjzyk where rtrim(jxsh) = ?1 and yf = ?2"), key)
                .toInt() > 0;
        // The day's two columns, named from the server's own date.
        if (known)
            db.exec(QStringLiteral("update zjzyk set rq%1 = ?3, zj%1 = ?4 where rtrim(jxsh) = ?1 and yf = ?2")
                        .arg(dd),
                    key + QVariantList{count, sum});
        else
            db.exec(
                QStringLiteral("insert into zjzyk (jxsh, yf, rq%1, zj%1) values (?1, ?2, ?3, ?4)").arg(dd),
                key + QVariantList{count, sum});
    }
    // Refreshes the name on every row of the table, earlier months included. A row whose dealer is
    // not in jxsk gets null.
    db.exec(QStringLiteral("update zjzyk set jxsjc = (select k.jxsjc from jxsk k where rtrim(k.jxsh) = "
                           "rtrim(zjzyk.jxsh) limit 1)"));
    return std::nullopt;
}

// Brings the maintenance plans in line with the stock: first removes open plans of vehicles that
// have left, then adds the missing ones. The additions are collected in memory and written at the
// end, after the stock has been read through.
std::optional<DataPacket> planMaintenance(ProcedureContext& ctx, const QVariantList&) {
    Database& db = ctx.db;
    // Plans not carried out whose vehicle is no longer in stock go. Vehicle numbers compare without
    // their trailing blanks, which no index answers: the stock's numbers are read once, not per plan.
    db.exec(QStringLiteral("delete from kjwh where coalesce(sjwhrq, '') = '' and (dph is null or rtrim(dph) not "
                           "in (select rtrim(c.dph) from jxs_clkc c where c.dph is not null))"));
    // Every stock vehicle received gets a plan of each of its dealer's items that it has none of yet
    // (of any dealer); what is planned already is read once.
    QSet<std::pair<QString, QString>> planned;
    {
        auto st = db.prepare(
            QStringLiteral("select rtrim(dph), xmbh from kjwh where dph is not null and xmbh is not null"));
        while (st->step())
            planned.insert({st->textValue(0), st->textValue(1)});
    }
    struct Plan {
        QString jxsh, dph, xmbh, whxm, due;
    };
    // The items of each dealer in number order, read once: the stock rows are not joined with them
    // in SQL, so that each stock row's values are read once, not once per item.
    struct Item {
        QString xmbh, whxm;
        double interval;
        bool numbered;
    };
    // Keyed by dealer number without trailing blanks, the same form as the stock query gives, so
    // the lookup below matches.
    QHash<QString, QVector<Item>> items;
    {
        auto st = db.prepare(QStringLiteral(
            "select rtrim(jxsh), xmbh, whxm, coalesce(jgsj, 0) from whxm where jxsh is not null order by xmbh"));
        while (st->step())
            items[st->textValue(0)] << Item{st->textValue(1), st->textValue(2), st->realValue(3),
                                           st->kind(1) != ValueKind::Null};
    }
    QVector<Plan> plans;
    const QDate today = Clock::now().date();
    // Stock is received on few days and the items have few intervals: each due day is worked out once.
    QHash<std::pair<QString, double>, QString> dueDays;
    auto st = db.prepare(QStringLiteral("select rtrim(jxsh), rtrim(dph), ysrksj from jxs_clkc where jxsh is not "
                                        "null and coalesce(ysrksj, '') <> '' order by dph"));
    while (st->step()) {
        const auto dealerItems = items.constFind(st->textValue(0));
        // A dealer without maintenance items gets no plans.
        if (dealerItems == items.constEnd()) continue;
        const bool numbered = st->kind(1) != ValueKind::Null;
        const QString jxsh = st->textValue(0), dph = st->textValue(1), received = st->textValue(2);
        for (const Item& item : *dealerItems) {
            // A null vehicle or item number never counts as planned already, just as null equals
            // nothing in SQL. planned holds what the table contained before this run and does not
            // grow with the plans added here.
            if (numbered && item.numbered && planned.contains({dph, item.xmbh})) continue;
            auto due = dueDays.constFind({received, item.interval});
            if (due == dueDays.constEnd()) {
                const QDate day = dateOf(received);
                // The interval is cut to whole days. Received on 20240101 with 90 days gives
                // 20240331; if today is already 20240415, the plan is set to today. An unreadable
                // receiving date also gives today, so no new plan lies in the past.
                QDate plan = day.isValid() ? day.addDays(qint64(item.interval)) : today;
                if (plan < today) plan = today;
                due = dueDays.insert({received, item.interval}, plan.toString(QStringLiteral("yyyyMMdd")));
            }
            plans << Plan{jxsh, dph, item.xmbh, item.whxm, *due};
        }
    }
    // Ends the reading of the stock before the inserts start.
    st.reset();
    // The empty sjwhrq marks the plan as not carried out, which is what the delete at the start of
    // the procedure looks for.
    auto insert = db.prepare(QStringLiteral(
        "insert into kjwh (jxsh, dph, xmbh, whxm, cs, jhwhrq, sjwhrq) values (?1, ?2, ?3, ?4, '1', ?5, '')"));
    for (const Plan& pl : plans) {
        // One prepared statement serves all plans, so it is rewound before new values are bound.
        insert->reset();
        const QVariant values[] = {pl.jxsh, pl.dph, pl.xmbh, pl.whxm, pl.due};
        for (int i = 0; i < 5; ++i)
            insert->bind(i + 1, values[i]);
        while (insert->step()) {
        }
    }
    return std::nullopt;
}

// Receiving lines, sales and stock rows by dealer, model line, model and colour.
struct Movement {
    // One receiving line, sale or stock row reduced to what the summary needs. Fields that a
    // source does not have are empty, because its select supplies '' for them.
    QString wlh, date, zt, xstj, gcyt, xslx;
    double amount = 0;
};
using ComboKey = std::tuple<QString, QString, QString, QString>;
using Movements = QMap<ComboKey, QVector<Movement>>;

// The select gives dealer, model line, model, colour, material, date, amount, state, channel, usage
// and sales type.
Movements movementsOf(Database& db, const QString& sql, const QVariantList& values = {}) {
    Movements out;
    auto st = db.prepare(sql);
    for (qsizetype i = 0; i < values.size(); ++i)
        st->bind(int(i) + 1, values[i]);
    while (st->step()) {
        auto t = [&](int i) { return st->textValue(i).trimmed(); };
        // The amount is column 6 of the select but the last member here, so it is passed last.
        // Changing the order of the select or of the members means changing this line too. The key
        // parts are trimmed so that they match the price rows.
        out[{t(0), t(1), t(2), t(3)}] << Movement{t(4), t(5), t(7), t(8), t(9), t(10), st->realValue(6)};
    }
    return out;
}

// (now - before) / now, 0 when now is 0.
double change(qint64 now, qint64 before) {
    // The change is measured against the current figure: 10 after 8 gives 0.2, and 8 after 10
    // gives -0.25.
    return now == 0 ? 0.0 : double(now - before) / double(now);
}

// One line of pzjg. dealers is the row's whole jxsh text, in which a dealer's number is looked up,
// and active is true when the state is "1".
struct PriceRow {
    QString wlh, fl, cx, xh, ys, dealers;
    bool active = false;
};

// A dealer the summary is made for. company and fxc together decide which dealers count as one
// region.
struct SummaryDealer {
    QString company, jxsh, jxsjc, fxc, swdb;
};

// The distinct values of one column of the price rows that pass.
QStringList distinctOf(const QVector<PriceRow>& rows, const std::function<bool(const PriceRow&)>& pass,
                       QString PriceRow::*column) {
    // column is a pointer to a member, so the same scan serves class, model line, model and
    // colour. The sorted result gives the summary rows a fixed order.
    QStringList out;
    for (const PriceRow& r : rows)
        if (pass(r) && !out.contains(r.*column)) out << r.*column;
    out.sort();
    return out;
}

// Rebuilds this month's rows of jxsjxc, one per dealer, class, model line, model and colour. The
// combinations come from the price rows, not from the movements: one without any movement gets a
// row of zeros, and movements that match no listed combination are left out.
std::optional<DataPacket> rebuildStockFlow(ProcedureContext& ctx, const QVariantList&) {
    Database& db = ctx.db;
    const QDate today = Clock::now().date();
    // addMonths shortens the day when needed, so from 31 March it gives a day in February and
    // lastMonth is always the calendar month before.
    const QString month = today.toString(QStringLiteral("yyyyMM")),
                  lastMonth = today.addMonths(-1).toString(QStringLiteral("yyyyMM")),
                  year = today.toString(QStringLiteral("yyyy"));
    // Only the current month is cleared, so the procedure can be repeated during the month. Last
    // month's rows must stay, as they supply the opening stock below.
    db.exec(QStringLiteral("delete from jxsjxc where yd = ?1"), {month});

    QVector<PriceRow> prices;
    {
        auto st = db.prepare(QStringLiteral("select rtrim(coalesce(wlh, '')), rtrim(coalesce(fl, '')), "
                                            "rtrim(coalesce(cx, '')), rtrim(coalesce(xh, '')), "
                                            "rtrim(coalesce(ys, '')), coalesce(jxsh, ''), zt from pzjg"));
        while (st->step())
            prices << PriceRow{st->textValue(0),
                               st->textValue(1),
                               st->textValue(2),
                               st->textValue(3),
                               st->textValue(4),
                               st->textValue(5),
                               st->textValue(6).trimmed() == QLatin1String("1")};
    }
    // Built from all price rows, inactive ones too, so a vehicle whose material is no longer
    // offered still belongs to its class.
    QHash<QString, QSet<QString>> materials; // class → its material numbers
    for (const PriceRow& r : prices)
        materials[r.fl].insert(r.wlh);

    const Movements lines = movementsOf(
        db,
        QStringLiteral("select jxsh, cx, xh, clys, wlh, kdrq, coalesce(jj, 0), '', '', '', '' from jxsrknr"));
    const Movements sales =
        movementsOf(db,
                    QStringLiteral("select jxsh, cx, xh, clys, wlh, kprq, coalesce(ygck, 0), '', "
                                   "xstj, gcyt, xslx from xsht where ywlx = ?1"),
                    {QStringLiteral("新车销售")});
    const Movements stock = movementsOf(
        db, QStringLiteral(
                "select jxsh, cx, xh, ys, wlh, ysrksj, coalesce(jj, 0), zt, '', '', '' from jxs_clkc"));

    QVector<SummaryDealer> dealers;
    {
        auto st =
            db.prepare(QStringLiteral("select rtrim(q.xsgsdm), rtrim(q.jxsh), k.jxsjc, q.fxc, q.swdb from "
                                      "jxssqk q inner join jxsk k on k.jxsh = q.jxsh order by 1, 2"));
        while (st->step())
            dealers << SummaryDealer{st->textValue(0), st->textValue(1), st->textValue(2), st->textValue(3),
                                     st->textValue(4)};
    }

    static const char* const kChannels[] = {"外销", "报批", "本品牌置换", "非本品牌置换",
                                            "军车", "其他", "他店置换",   "摇号"};
    // Goes with kChannels index by index: true means the sale's text need only contain the name,
    // false that it must equal it.
    static const bool kChannelContains[] = {false, false, true, true, false, false, true, false};
    static const char* const kUsages[] = {"出租", "个人", "公务"};
    static const char* const kSalesTypes[] = {"展厅", "非定点二级网店", "大客户", "电话营销", "内部介绍"};
    // The order here is the order in which v is filled further down: 31 fixed columns, then 8
    // channels, 3 usages and 5 sales types, 47 in all. A column added in one place has to be added
    // at the same position in the other.
    QStringList columns = {"yd",   "xsgsdm", "fxc",     "swdb",   "jxsh",   "jxsjc",  "fl",     "cx",
                           "xh",   "ys",     "byjh",    "syjh",   "bnjh",   "byjhje", "bnjhje", "jhhb",
                           "byxs", "syxs",   "bnxs",    "byxsje", "bnxsje", "xshb",   "ztcl",   "kc",
                           "kcje", "kc90",   "kc90180", "kc180",  "sykc",   "kchb",   "xstjje1"};
    for (int i = 1; i <= 8; ++i)
        columns << QStringLiteral("xstj%1").arg(i);
    for (int i = 1; i <= 3; ++i)
        columns << QStringLiteral("clyt%1").arg(i);
    for (int i = 1; i <= 5; ++i)
        columns << QStringLiteral("xslx%1").arg(i);
    QStringList marks;
    for (qsizetype i = 1; i <= columns.size(); ++i)
        marks << QStringLiteral("?%1").arg(i);
    const QString insert = QStringLiteral("insert into jxsjxc (%1) values (%2)")
                               .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));

    // Days since the movement's date, or nothing when the date cannot be read, so that an undated
    // vehicle is not mistaken for a new one.
    auto ageOf = [&](const Movement& m) -> std::optional<qint64> {
        const QDate d = dateOf(m.date);
        if (!d.isValid()) return std::nullopt;
        return d.daysTo(today);
    };
    for (const SummaryDealer& d : dealers) {
        // Classes, model lines and models are taken from active rows that list the dealer.
        auto offered = [&](const PriceRow& r) { return r.active && r.dealers.contains(d.jxsh); };
        // The dealer itself is always among them.
        QStringList region; // dealers of the same sales company and region
        for (const SummaryDealer& e : dealers)
            if (e.company == d.company && e.fxc == d.fxc) region << e.jxsh;
        for (const QString& fl : distinctOf(prices, offered, &PriceRow::fl)) {
            // fl comes from prices, so its entry exists already; the lookup inserts nothing and
            // the reference stays valid.
            const QSet<QString>& ofClass = materials[fl];
            auto inClass = [&](const Movement& m) { return ofClass.contains(m.wlh); };
            const auto cxs = distinctOf(
                prices, [&](const PriceRow& r) { return offered(r) && r.fl == fl; }, &PriceRow::cx);
            for (const QString& cx : cxs) {
                const auto xhs = distinctOf(
                    prices, [&](const PriceRow& r) { return offered(r) && r.fl == fl && r.cx == cx; },
                    &PriceRow::xh);
                for (const QString& xh : xhs) {
                    // Colours of the class, model line and model, whatever their state.
                    const auto yss = distinctOf(
                        prices,
                        [&](const PriceRow& r) {
                            return r.dealers.contains(d.jxsh) && r.fl == fl && r.cx == cx && r.xh == xh;
                        },
                        &PriceRow::ys);
                    for (const QString& ys : yss) {
                        const ComboKey key{d.jxsh, cx, xh, ys};
                        qint64 byjh = 0, syjh = 0, bnjh = 0, byxs = 0, syxs = 0, bnxs = 0;
                        double byjhje = 0, bnjhje = 0, byxsje = 0, bnxsje = 0, xstjje1 = 0;
                        qint64 channels[8] = {}, usages[3] = {}, types[5] = {};
                        for (const Movement& m : lines.value(key)) {
                            // The key does not include the class, and the same model and colour
                            // can occur in several. The material number decides which class a
                            // movement counts for.
                            if (!inClass(m)) continue;
                            if (m.date.left(6) == month) ++byjh, byjhje += m.amount;
                            if (m.date.left(6) == lastMonth) ++syjh;
                            // The year's figures go by the current calendar year, while the
                            // previous month may lie outside it: in January 2024 a line of
                            // 20231215 counts in syjh but not in bnjh.
                            if (m.date.left(4) == year) ++bnjh, bnjhje += m.amount;
                        }
                        for (const Movement& m : sales.value(key)) {
                            if (!inClass(m)) continue;
                            if (m.date.left(6) == lastMonth) ++syxs;
                            if (m.date.left(4) == year) ++bnxs, bnxsje += m.amount;
                            // From here on only this month's sales count, so the channel, usage
                            // and type columns are figures of the month.
                            if (m.date.left(6) != month) continue;
                            ++byxs;
                            byxsje += m.amount;
                            for (int i = 0; i < 8; ++i) {
                                const QString c = QString::fromUtf8(kChannels[i]);
                                if (kChannelContains[i] ? m.xstj.contains(c) : m.xstj == c) ++channels[i];
                            }
                            // The amount is kept for the first channel only; the others have just
                            // a count.
                            if (m.xstj == QString::fromUtf8(kChannels[0])) xstjje1 += m.amount;
                            for (int i = 0; i < 3; ++i)
                                usages[i] += m.gcyt == QString::fromUtf8(kUsages[i]);
                            for (int i = 0; i < 5; ++i)
                                types[i] += m.xslx == QString::fromUtf8(kSalesTypes[i]);
                        }
                        qint64 ztcl = 0, kc = 0, kc90 = 0, kc90180 = 0, kc180 = 0;
                        double kcje = 0;
                        for (const Movement& m : stock.value(key)) {
                            if (!inClass(m)) continue;
                            // Added before the state is tested, so the stock amount includes
                            // vehicles in transit although kc does not.
                            kcje += m.amount;
                            if (m.zt == QLatin1String("3")) {
                                ++ztcl;
                                continue;
                            }
                            ++kc;
                            // At 90 days a vehicle is in neither of these two bands, at 91 to 180
                            // it is in kc90180, and from 181 in kc180. One without a readable date
                            // counts in kc alone.
                            const auto age = ageOf(m);
                            if (age && *age > 90 && *age <= 180) ++kc90180;
                            if (age && *age > 180) ++kc180;
                        }
                        // This count covers every dealer of the region, whereas kc and the two
                        // older bands cover this dealer only, so the three bands need not add up
                        // to kc.
                        for (const QString& e : region)
                            for (const Movement& m : stock.value({e, cx, xh, ys})) {
                                const auto age = ageOf(m);
                                if (inClass(m) && m.zt != QLatin1String("3") && age && *age <= 90) ++kc90;
                            }
                        // Opening stock is the kc that last month's run stored for the same
                        // combination. fxc is part of the match, so a row stored under another
                        // region is not found.
                        const qint64 sykc =
                            db.scalar(QStringLiteral(
                                          "select coalesce(kc, 0) from jxsjxc where yd = ?1 and jxsh = ?2 "
                                          "and fxc = ?3 and fl = ?4 and cx = ?5 and xh = ?6 and ys = ?7"),
                                      {lastMonth, d.jxsh, d.fxc, fl, cx, xh, ys})
                                .toLongLong();
                        QVariantList v = {month,   d.company,
                                          d.fxc,   d.swdb,
                                          d.jxsh,  d.jxsjc,
                                          fl,      cx,
                                          xh,      ys,
                                          byjh,    syjh,
                                          bnjh,    byjhje,
                                          bnjhje,  change(byjh, syjh),
                                          byxs,    syxs,
                                          bnxs,    byxsje,
                                          bnxsje,  change(byxs, syxs),
                                          ztcl,    kc,
                                          kcje,    kc90,
                                          kc90180, kc180,
                                          sykc,    change(kc, sykc),
                                          xstjje1};
                        for (qint64 n : channels)
                            v << n;
                        for (qint64 n : usages)
                            v << n;
                        for (qint64 n : types)
                            v << n;
                        db.exec(insert, v);
                    }
                }
            }
        }
    }
    return std::nullopt;
}

} // namespace

// Binds the names that callers use to their handlers. The last three write to the database and
// return no packet.
void registerStockStatisticsProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("sp_KLJGTJ"), dealerStockAge);
    registry.add(QStringLiteral("p_kltj_jxs"), stockByMonthsPerDealer);
    registry.add(QStringLiteral("p_kltj_jxs_wlh"), stockByMonthsOfDealers);
    registry.add(QStringLiteral("sp_jxs_pdjjccx"), duePdiChecks);
    registry.add(QStringLiteral("zjzy"), capitalTiedUp);
    registry.add(QStringLiteral("kjwhgc"), planMaintenance);
    registry.add(QStringLiteral("jxsjxc_sp"), rebuildStockFlow);
}

} // namespace tarvik
