/*
 * Produces two reports from dealer data: a cross table of lost prospects by reason, returned as a
 * packet, and a set of monthly assessment rates, stored in jxskhzb with nothing returned. Both
 * narrow the dealers by four code prefixes, where an empty argument becomes "%" and matches all.
 * The first counts row by row into maps while reading. The second first collects the matching
 * dealers, then fills their figures from several grouped queries, and only then computes the rates
 * and writes them.
 */
#include "appserver/procedures/funnelreports.h"

#include "appserver/backend/database.h"
#include "appserver/procedures/procsupport.h"
#include "appserver/procedures/registry.h"
#include "platform/data/errors.h"

#include <QDate>
#include <QMap>
#include <QStringList>
#include <cmath>
#include <functional>

namespace tarvik {

namespace {

// The summary conditions: a class of b_zbfxfl, the column of v_zbfx it groups by and its caption.
struct LostGrouping {
    // Compared with the requested class as UTF-8 text. Two classes may share a column, as "销售顾问"
    // and "销售员" do with czy.
    const char* lx;
    const char* column;
    const char* caption;
};
constexpr LostGrouping kGroupings[] = {
    {"车系", "cx", "车系"},         {"车型", "xh", "车型"},           {"颜色", "ys", "颜色"},
    {"销售顾问", "czy", "销售顾问"}, {"销售员", "czy", "销售顾问"},     {"客户级别", "khlb", "客户级别"},
    {"信息来源", "xxly", "信息来源"}, {"销售网点", "fgsjc", "销售网点"},
};

std::optional<DataPacket> lostByReason(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    QVariantList values;
    // Arguments 1 to 4 are prefixes and argument 5 is an exact yyyymm, so only the first four get
    // the wildcard. The list order is the order of ?1 to ?5 in the query below.
    for (int i = 1; i <= 4; ++i)
        values << argCode(args, i) + QLatin1Char('%');
    values << argCode(args, 5);
    const QString lx = argCode(args, 6);
    // Grouping by dealer short name is the fallback for a class that the table does not list. The
    // column name is put into the SQL text, as it cannot be bound, and it comes only from this
    // default or the table, never from the argument.
    QString column = QStringLiteral("jxsjc"), caption = QStringLiteral("经销商简称");
    for (const LostGrouping& g : kGroupings)
        if (lx == QString::fromUtf8(g.lx)) {
            column = QLatin1String(g.column);
            caption = QString::fromUtf8(g.caption);
        }
    QStringList reasons;
    {
        // The reasons become the columns of the result. They are made distinct and sorted so that
        // the column order does not depend on the order in which the view returns them.
        auto st = db.prepare(QStringLiteral("select zbyy from v_zbyy"));
        while (st->step())
            if (!reasons.contains(st->textValue(0))) reasons << st->textValue(0);
        reasons.sort();
    }
    struct Group {
        qint64 lost = 0;
        QMap<QString, qint64> byReason;
    };
    QMap<QString, Group> groups;
    Group total;
    auto st = db.prepare(
        QStringLiteral("select trim(coalesce(%1, '')), case when coalesce(zbyy, '') = '' then '未知' else zbyy end, "
                       "coalesce(zhjg, '') from v_zbfx where coalesce(xsgsdm, '') like ?1 and coalesce(fxc, '') like ?2 "
                       "and coalesce(swdb, '') like ?3 and jxsh like ?4 and substr(jqrq, 1, 6) = ?5")
            .arg(column));
    // Bind positions start at 1, list positions at 0.
    for (int i = 0; i < values.size(); ++i)
        st->bind(i + 1, values[i]);
    while (st->step()) {
        // The group is created before the status is checked, so a group whose prospects are not
        // lost still gets a row, with zeros.
        Group& g = groups[st->textValue(0)];
        if (st->textValue(2) != QStringLiteral("已战败")) continue;
        // Each lost prospect is added to its own group and to the total in one pass, which keeps
        // the last row equal to the sum of the rows above it.
        for (Group* x : {&g, &total}) {
            ++x->lost;
            ++x->byReason[st->textValue(1)];
        }
    }
    DataPacket p;
    p.fields << resultField(caption, FieldType::String, 100) << resultField(QStringLiteral("合计"), FieldType::Integer);
    for (const QString& r : reasons)
        p.fields << resultField(r, FieldType::Integer);
    // Cells must follow the order of the fields: name, total, then the reasons in the same list
    // order. A reason that a group never had reads as 0 from the map.
    auto addRow = [&](const QString& name, const Group& g) {
        Row r{name, g.lost};
        for (const QString& reason : reasons)
            r << g.byReason.value(reason);
        p.rows << r;
    };
    // QMap iterates in key order, so rows come out sorted by group name; the total is added
    // afterwards to stay last.
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        addRow(it.key(), *it);
    addRow(QStringLiteral("合计"), total);
    return p;
}

// Gives a percentage with two decimals by rounding in hundredths of a percent: 1 of 3 is 3333.33,
// rounded to 3333, then 33.33. The count may be negative, as in a decline from 8 to 6, where -2 of
// 8 gives -25. A base of 0 or less gives 0 instead of a division.
double rate(double count, double of) {
    return of > 0 ? std::round(count * 10000.0 / of) / 100.0 : 0.0;
}

// The month's assessment indicators of every dealer whose codes match (prefixes), written anew:
//   yzdwcl  the month's retail (new-car contracts signed, status below "5") against the month's unit
//           target (jxszb.xszb); nzdwcl  the year's retail up to the month against the year's targets;
//   ytcwcl, ntcwcl  the vehicles received into stock (receiving notes dated) against the same targets;
//   kcdbl   the vehicles in stock now against the month's target;
//   xszzl, tczzl  the month's retail and receivings against the month before;
//   htwcl   the month's signed contracts already handed over (status "4") against all signed.
// A rate without a base (no target, nothing the month before) is 0; rates have two decimals.
std::optional<DataPacket> assessmentIndicators(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString month = argCode(args, 4);
    if (month.size() != 6) throw ServerError(QStringLiteral("月份 %1 不是 yyyymm").arg(month));
    // Parsing with day 01 rejects months such as 202413, which have the right length but do not
    // exist.
    const QDate first = QDate::fromString(month + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
    if (!first.isValid()) throw ServerError(QStringLiteral("月份 %1 不是 yyyymm").arg(month));
    // Date arithmetic carries over the year: the month before 202401 is 202312.
    const QString previous = first.addMonths(-1).toString(QStringLiteral("yyyyMM"));
    const QString year = month.left(4);
    struct Dealer {
        QString name, fxc, swdb;
        double retail = 0, retailBefore = 0, retailYear = 0, delivered = 0;
        double received = 0, receivedBefore = 0, receivedYear = 0;
        double target = 0, targetYear = 0, stock = 0;
    };
    // Keyed by the dealer code without trailing blanks. Every later lookup trims its code to
    // match.
    QMap<QString, Dealer> dealers;
    {
        // The left join keeps dealers without a jxssqk row; their missing codes count as empty, so
        // they match only where those prefixes are empty.
        auto st = db.prepare(QStringLiteral(
            "select rtrim(k.jxsh), coalesce(k.jxsjc, ''), coalesce(q.fxc, ''), coalesce(q.swdb, '') from jxsk k "
            "left join jxssqk q on q.jxsh = k.jxsh where coalesce(q.xsgsdm, '') like ?1 and coalesce(q.fxc, '') like ?2 "
            "and coalesce(q.swdb, '') like ?3 and k.jxsh like ?4"));
        for (int i = 0; i < 4; ++i)
            st->bind(i + 1, argCode(args, i) + QLatin1Char('%'));
        while (st->step()) {
            Dealer& d = dealers[st->textValue(0)];
            d.name = st->textValue(1);
            d.fxc = st->textValue(2);
            d.swdb = st->textValue(3);
        }
    }
    // Runs a query whose first column is the dealer code and hands each row to the callback of its
    // dealer. The queries cover all dealers, so it uses find, not operator[], which would add
    // dealers outside the selection.
    auto read = [&](const QString& sql, const QVariantList& values, const std::function<void(Dealer&, Statement&)>& take) {
        auto st = db.prepare(sql);
        for (int i = 0; i < values.size(); ++i)
            st->bind(i + 1, values[i]);
        while (st->step()) {
            auto it = dealers.find(st->textValue(0).trimmed());
            if (it != dealers.end()) take(*it, *st);
        }
    };
    // One scan fills three periods. For 202403, a contract signed on 20240115 counts for the year
    // only, one on 20240210 for the month before and the year, and one on 20240401 for none. A
    // null status passes as below "5". Contracts handed over are a subset of the month's, so that
    // rate cannot exceed 100.
    read(QStringLiteral("select jxsh, sum(case when substr(qyrq, 1, 6) = ?1 then 1 else 0 end), "
                        "sum(case when substr(qyrq, 1, 6) = ?2 then 1 else 0 end), "
                        "sum(case when substr(qyrq, 1, 4) = ?3 and substr(qyrq, 1, 6) <= ?1 then 1 else 0 end), "
                        "sum(case when substr(qyrq, 1, 6) = ?1 and zt = '4' then 1 else 0 end) "
                        "from xsht where coalesce(zt, '') < '5' and ywlx = '新车销售' group by jxsh"),
         {month, previous, year},
         [](Dealer& d, Statement& st) {
             d.retail = st.value(1).toDouble();
             d.retailBefore = st.value(2).toDouble();
             d.retailYear = st.value(3).toDouble();
             d.delivered = st.value(4).toDouble();
         });
    // The join yields one row for each receiving line, so the sums count lines, not notes.
    read(QStringLiteral("select m.jxsh, sum(case when substr(m.rkrq, 1, 6) = ?1 then 1 else 0 end), "
                        "sum(case when substr(m.rkrq, 1, 6) = ?2 then 1 else 0 end), "
                        "sum(case when substr(m.rkrq, 1, 4) = ?3 and substr(m.rkrq, 1, 6) <= ?1 then 1 else 0 end) "
                        "from jxsrkml m inner join jxsrknr n on n.zyh = m.zyh and n.jxsh = m.jxsh group by m.jxsh"),
         {month, previous, year},
         [](Dealer& d, Statement& st) {
             d.received = st.value(1).toDouble();
             d.receivedBefore = st.value(2).toDouble();
             d.receivedYear = st.value(3).toDouble();
         });
    // The year's target adds up all months of the year, including those after the requested one.
    read(QStringLiteral("select jxsh, sum(case when yd = ?1 then coalesce(xszb, 0) else 0 end), "
                        "sum(case when substr(yd, 1, 4) = ?2 then coalesce(xszb, 0) else 0 end) from jxszb group by jxsh"),
         {month, year},
         [](Dealer& d, Statement& st) {
             d.target = st.value(1).toDouble();
             d.targetYear = st.value(2).toDouble();
         });
    {
        // This count has no date condition, so a run for a past month sets today's stock against
        // that month's target.
        auto st = db.prepare(QStringLiteral("select jxsh, count(*) from jxs_clkc group by jxsh"));
        while (st->step()) {
            auto it = dealers.find(st->textValue(0).trimmed());
            if (it != dealers.end()) it->stock = st->value(1).toDouble();
        }
    }
    for (auto it = dealers.cbegin(); it != dealers.cend(); ++it) {
        const Dealer& d = *it;
        // Deleting the dealer's row for the month first makes a repeated run replace its figures.
        // Rows of other months and of dealers outside the selection stay as they are.
        db.exec(QStringLiteral("delete from jxskhzb where jxsh = ?1 and yd = ?2"), {it.key(), month});
        // Every selected dealer gets a row, even without any contracts, receivings or targets,
        // because the figures start at 0. Growth passes the difference as the count: 12 after 10
        // gives 2 of 10, so 20.
        db.exec(QStringLiteral("insert into jxskhzb (jxsh, yd, jxsjc, fxc, swdb, yzdwcl, nzdwcl, ytcwcl, ntcwcl, kcdbl, "
                               "xszzl, tczzl, htwcl) values (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)"),
                {it.key(), month, d.name, d.fxc, d.swdb, rate(d.retail, d.target), rate(d.retailYear, d.targetYear),
                 rate(d.received, d.target), rate(d.receivedYear, d.targetYear), rate(d.stock, d.target),
                 rate(d.retail - d.retailBefore, d.retailBefore), rate(d.received - d.receivedBefore, d.receivedBefore),
                 rate(d.delivered, d.retail)});
    }
    return std::nullopt;
}

} // namespace

void registerFunnelReportProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("SP_jxszbfx1"), lostByReason);
    registry.add(QStringLiteral("SP_jxskhzb"), assessmentIndicators);
}

} // namespace tarvik
