/*
 * Builds the monthly purchase statistics, approves purchase deals into stock, completes the
 * vehicle records and keeps the follow-ups of prospects. Approval copies a deal's vehicle columns
 * into a stock row, and a separate procedure copies stock rows on into the vehicle records; both
 * use one column list, so deal, stock and record tables must all have those columns. The
 * statistics stand apart: they recreate a result table whose columns depend on the dealer's
 * channels. Follow-ups touch only the prospect tables, whose outcome field approval also sets.
 */
#include "appserver/procedures/usedcarstats.h"

#include "appserver/backend/database.h"
#include "appserver/clock.h"
#include "appserver/procedures/procsupport.h"
#include "appserver/procedures/registry.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"

#include <algorithm>
#include <limits>

namespace tarvik {

namespace {


// The lower bound belongs to the band and the upper one doesn't, as the >= and < of the statistics
// query show.
struct Band {
    const char* name;
    int from, to; // below 0: no limit
};

// Neighbouring bands share their bound, so a price of exactly 150000 counts only in the second
// band and 250000 only in the third.
const Band kBands[] = {{"小于15万", -1, 150000}, {"大于等于15万小于25万", 150000, 250000}, {"大于等于25万", 250000, -1}};

// Table definition, column list, figures and bound values are built separately but must follow one
// order: type, day, the fixed counts, purchase total, channels, sales figures. A new column has to
// be added at the same place in each.
std::optional<DataPacket> purchaseStatistics(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString jxsh = argCode(args, 0), month = argCode(args, 1).left(6);
    if (month.size() != 6) throw ServerError(S("统计月份无效！"));
    QStringList channels;
    {
        // Channels with a blank dealer are common to the dealers and join the dealer's own. The
        // fixed sort keeps the channel columns in a steady order.
        auto st = db.prepare(QStringLiteral("select distinct rtrim(mc) from b_escqd where rtrim(jxsh) = ? or "
                                            "coalesce(rtrim(jxsh), '') = '' order by 1"));
        st->bind(1, jxsh);
        while (st->step())
            if (!st->textValue(0).trimmed().isEmpty()) channels << st->textValue(0).trimmed();
    }
    const QStringList before = {S("直接收购"), S("置换")};
    const QStringList after = {S("销车金额"), S("销售车辆购进价"), S("销售费用"), S("固定资产处置")};
    // Channel names become column names, which must be unique in a table. The query's distinct
    // isn't enough, because trimming here can make two different stored names equal.
    if (channels.size() != QSet<QString>(channels.begin(), channels.end()).size())
        throw ServerError(S("收购渠道名称重复！"));
    // A channel named like a fixed column would clash with it in the create statement, so it is
    // refused before the old table is dropped.
    for (const QString& c : channels)
        if (before.contains(c) || after.contains(c) || c == S("统计类型") || c == S("统计时间") || c == S("收购金额"))
            throw ServerError(S("收购渠道名称不能作为统计列：%1").arg(c));

    QStringList defs = {db.quoteIdentifier(S("统计类型")) + QStringLiteral(" varchar(50)"),
                        db.quoteIdentifier(S("统计时间")) + QStringLiteral(" varchar(8)")};
    const QString whole = QStringLiteral(" numeric(18,0) default 0"), amount = QStringLiteral(" float default 0");
    for (const QString& c : before)
        defs << db.quoteIdentifier(c) + whole;
    defs << db.quoteIdentifier(S("收购金额")) + amount;
    for (const QString& c : channels)
        defs << db.quoteIdentifier(c) + whole;
    for (const QString& c : after)
        defs << db.quoteIdentifier(c) + amount;
    // The channel columns can differ from call to call, so the table is dropped and not merely
    // emptied. A later call replaces the result of an earlier one, whichever dealer it was for.
    db.exec(QStringLiteral("drop table if exists esc_tj_sgc"));
    db.exec(QStringLiteral("create table esc_tj_sgc (%1)").arg(defs.join(QStringLiteral(", "))));

    QStringList columns, figures;
    for (const QString& c : QStringList{S("统计类型"), S("统计时间")} + before + QStringList{S("收购金额")} + channels + after)
        columns << db.quoteIdentifier(c);
    // The question marks are filled by position. Both counts take the trade-in name: a sold deal
    // with an empty sglx counts as a direct purchase, since it differs from that name.
    figures << QStringLiteral("?") << QStringLiteral("?")
            << QStringLiteral("coalesce(sum(case when coalesce(sglx, '') <> ? then 1 else 0 end), 0)")
            << QStringLiteral("coalesce(sum(case when sglx = ? then 1 else 0 end), 0)")
            << QStringLiteral("coalesce(sum(bj), 0)");
    for (qsizetype i = 0; i < channels.size(); ++i)
        figures << QStringLiteral("coalesce(sum(case when rtrim(qdkh) = ? then 1 else 0 end), 0)");
    // The purchase price repeats the sum of bj shown as purchase total, and the last column,
    // 固定资产处置, is written as a constant 0.
    figures << QStringLiteral("coalesce(sum(cjj), 0)") << QStringLiteral("coalesce(sum(bj), 0)")
            << QStringLiteral("coalesce(sum(fy), 0)") << QStringLiteral("0");
    // Sums without a group by give one row even when no deal matches, so a day without sales still
    // gets its row, with zeros from the coalesce. A deal without a price fits no band, because a
    // comparison with null isn't true.
    const QString insert = QStringLiteral("insert into esc_tj_sgc (%1) select %2 from esc_jy where xs = '1' and "
                                          "substr(xjsj, 1, 8) = ? and cjj >= ? and cjj < ?")
                               .arg(columns.join(QStringLiteral(", ")), figures.join(QStringLiteral(", ")));
    for (const Band& b : kBands)
        for (int d = 1; d <= 31; ++d) {
            const QString day = month + QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0'));
            // The order follows the question marks: band, day, trade-in name twice, one value per
            // channel, then day and limits for the condition. Two channels make nine values.
            QVariantList values{S(b.name), day, S("置换"), S("置换")};
            for (const QString& c : channels)
                values << c;
            // An open side becomes the smallest or largest int, so one statement serves all three
            // bands.
            values << day << (b.from < 0 ? std::numeric_limits<int>::min() : b.from)
                   << (b.to < 0 ? std::numeric_limits<int>::max() : b.to);
            db.exec(insert, values);
        }
    return std::nullopt;
}

// The columns a used car carries from its deal into stock and from stock into its master rows.
const char* const kCarColumns =
    "bj, bslx, byqx, cd, cjqk, ck, cllb, cp, cph, cx, dj, dph, fdjlx, fqfk, gcrq, jxsh, ks, ll, pgj, qtzz, scj, "
    "sfdy, tcdd, xslc, xsz, ygj, ylqx, ys, yyt, zscs, ifjqx, ifsyx, sglx, cm, pl, cx1, sdrq, zzs, scrq, nsys, syxz, "
    "sg, ssdq, cqzl, fdjh, scpgrq, mcpgrq, jhgcrq, jhscrq";

// Approves in three steps: the state change guards the rest, then the prospect is closed, then the
// car goes into stock. The operator's name comes from the third argument.
std::optional<DataPacket> confirmPurchase(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString jxsh = argCode(args, 0), zyh = argCode(args, 1);
    QString dph, customer;
    {
        // Reading the deal first gives an unknown number its own message, and fetches the VIN and
        // customer name that find the prospect below.
        auto st = db.prepare(QStringLiteral("select coalesce(rtrim(dph), ''), coalesce(rtrim(kh_mc), '') from esc_jy "
                                            "where rtrim(jxsh) = ? and rtrim(zyh) = ?"));
        st->bind(1, jxsh);
        st->bind(2, zyh);
        if (!st->step()) throw ServerError(S("二手车收购单不存在！"));
        dph = st->textValue(0).trimmed();
        customer = st->textValue(1).trimmed();
    }
    // Only a confirmed deal is approved: of two workstations approving one deal, the second is refused.
    if (db.exec(QStringLiteral("update esc_jy set zt = '3', qrr = ?, qrsj = ? where rtrim(jxsh) = ? and rtrim(zyh) = ? "
                               "and zt = '2'"),
                {procArgText(args, 2).trimmed(), Clock::stamp(), jxsh, zyh}) != 1)
        throw ServerError(S("该收购单不是已确认状态，不能审核！"));
    // The prospect is found by VIN and customer name, not by a number; if none matches, the
    // approval goes on.
    db.exec(QStringLiteral("update esc_jxs_gkjd_sg set zhjg = ? where rtrim(jxsh) = ? and rtrim(dph) = ? and "
                           "rtrim(khmc) = ?"),
            {S("已成交"), jxsh, dph, customer});
    // The VIN is looked up without the dealer, so a stock row under another dealer also prevents a
    // new one. The deal stays approved in that case.
    if (db.scalar(QStringLiteral("select count(*) from esc_clkc where rtrim(dph) = ?"), {dph}).toInt() > 0)
        return std::nullopt;
    const QString cols = QString::fromLatin1(kCarColumns);
    // The marker %1 stands twice and one arg call fills both, so target and source columns can't
    // drift apart. The deal's zyh becomes dd_zyh and its kcrq becomes rksj.
    db.exec(QStringLiteral("insert into esc_clkc (dd_zyh, rksj, zt, pic, %1) select zyh, kcrq, '0', pic, %1 from "
                           "esc_jy where rtrim(jxsh) = ? and rtrim(zyh) = ?")
                .arg(cols),
            {jxsh, zyh});
    return std::nullopt;
}

// Covers the stock of all dealers at once and can be repeated: a car that has its record is
// skipped, and an existing record isn't refreshed from stock. The prefixing turns "bj, bslx" into
// "k.bj, k.bslx" and relies on the exact comma and space between the names in kCarColumns.
std::optional<DataPacket> masterRowsFromStock(ProcedureContext& ctx, const QVariantList&) {
    const QString cols = QString::fromLatin1(kCarColumns);
    ctx.db.exec(QStringLiteral("insert into esc_clmxzk (sg_zyh, rksj, zt, %1) select k.dd_zyh, k.rksj, k.zt, %2 from "
                               "esc_clkc k where not exists (select 1 from esc_clmxzk m where m.dph = k.dph and "
                               "m.jxsh = k.jxsh)")
                    .arg(cols, QStringLiteral("k.") + cols.split(QStringLiteral(", ")).join(QStringLiteral(", k."))));
    return std::nullopt;
}

// A follow-up of a used-car prospect: "XS" a sales prospect, "SG" a purchase prospect. A follow-up
// in the dealer's lost class ("战败" in its description) marks the prospect lost.
std::optional<DataPacket> followUp(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString jxsh = argCode(args, 0), zyh = argCode(args, 1), ss = argCode(args, 3).toUpper();
    bool ok = false;
    int bh = argCode(args, 2).toInt(&ok);
    if (!ok) throw ServerError(S("跟进序号无效！"));
    if (ss != QLatin1String("XS") && ss != QLatin1String("SG")) throw ServerError(S("客户类型无效！"));
    const QString flag = argCode(args, 10), khlb = argCode(args, 8), gjsj = argCode(args, 7),
                  zbyy = procArgText(args, 15).trimmed();
    // Eleven values in the order of the insert's columns from fs to zbyy. The edit branch reuses
    // them by position, so a change here must be carried into both statements.
    const QVariantList detail{argCode(args, 4),
                              procArgText(args, 5),
                              argCode(args, 6),
                              gjsj,
                              khlb,
                              procArgText(args, 9),
                              procArgText(args, 11).trimmed(),
                              procArgText(args, 12).trimmed(),
                              procArgText(args, 13),
                              procArgText(args, 14).trimmed(),
                              zbyy};
    // The condition ends with two question marks, so statements that append it must bind jxsh and
    // zyh last.
    const QString prospects = ss == QLatin1String("XS") ? QStringLiteral("esc_jxs_gkjd") : QStringLiteral("esc_jxs_gkjd_sg");
    const QString prospect = QStringLiteral(" where rtrim(jxsh) = ? and rtrim(zyh) = ?");
    // With a highest stored serial of 4, a given 3 becomes 5, while a given 7 stays 7 and leaves a
    // gap. Sales and purchase follow-ups are numbered apart because SS is part of the search.
    if (flag == QLatin1String("1")) {
        // The serial given, or the next free one of the prospect's side when another workstation took
        // it meanwhile: drawn here, inside the saving transaction.
        bh = int(std::max<qint64>(
            bh, db.scalar(QStringLiteral("select coalesce(max(bh), 0) + 1 from esc_jxs_gkjdnr where "
                                         "rtrim(jxsh) = ?1 and rtrim(zyh) = ?2 and rtrim(SS) = ?3"),
                          {jxsh, zyh, ss})
                    .toLongLong()));
        db.exec(QStringLiteral("insert into esc_jxs_gkjdnr (jxsh, zyh, bh, SS, fs, gjnr, gjr, gjsj, khlb, memo, gjmd, "
                               "mddc, jhap, zbdx, zbyy) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                QVariantList{jxsh, zyh, bh, ss} + detail);
        // Only a sales prospect takes over class, time and reason; a purchase prospect just has
        // its contact count raised, from null to 1 the first time.
        if (ss == QLatin1String("XS"))
            db.exec(QStringLiteral("update esc_jxs_gkjd set khlb = ?, zhgjsj = ?, zbyy = ?, gjcs = coalesce(gjcs, 0) "
                                   "+ 1") + prospect,
                    {khlb, gjsj, zbyy, jxsh, zyh});
        else
            db.exec(QStringLiteral("update esc_jxs_gkjd_sg set gjcs = coalesce(gjcs, 0) + 1") + prospect, {jxsh, zyh});
    } else if (flag == QLatin1String("2")) {
        // An edited follow-up keeps the time it was made.
        QVariantList edited = detail;
        // Index 3 is gjsj in the list above; the ten values left match the ten columns set below.
        edited.removeAt(3);
        const qint64 n = db.exec(QStringLiteral("update esc_jxs_gkjdnr set fs = ?, gjnr = ?, gjr = ?, khlb = ?, "
                                                "memo = ?, gjmd = ?, mddc = ?, jhap = ?, zbdx = ?, zbyy = ? where "
                                                "rtrim(jxsh) = ? and rtrim(zyh) = ? and bh = ? and rtrim(SS) = ?"),
                                 edited + QVariantList{jxsh, zyh, bh, ss});
        // A missing follow-up is refused before its prospect is touched.
        if (n == 0) throw ServerError(S("跟进记录不存在！"));
        // An edit doesn't raise gjcs, since no new contact took place, yet the prospect's zhgjsj
        // does take the time passed in.
        if (ss == QLatin1String("XS"))
            db.exec(QStringLiteral("update esc_jxs_gkjd set khlb = ?, zhgjsj = ?, zbyy = ?") + prospect,
                    {khlb, gjsj, zbyy, jxsh, zyh});
    } else {
        throw ServerError(S("操作标志无效！"));
    }
    // If several classes of the dealer carry the word in their description, only the lowest code
    // counts as lost; a follow-up in another of them leaves the prospect as it is.
    const QString lost = db.scalar(QStringLiteral("select min(rtrim(lb)) from b_khlb where rtrim(jxsh) = ? and ms like ?"),
                                   {jxsh, S("%战败%")})
                             .toString();
    // Without the empty test, a dealer with no lost class would have prospects marked lost by a
    // follow-up with a blank class. This step runs for new and edited follow-ups, on the table
    // chosen by ss.
    if (!lost.isEmpty() && lost == khlb)
        db.exec(QStringLiteral("update %1 set zhjg = ?").arg(prospects) + prospect, {S("已战败"), jxsh, zyh});
    return std::nullopt;
}

} // namespace

void registerUsedCarStatisticsProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("esc_sgc"), purchaseStatistics);
    registry.add(QStringLiteral("escqr"), confirmPurchase);
    registry.add(QStringLiteral("wx_esc_gkjdgj"), followUp);
    registry.add(QStringLiteral("esc_clmxzk_cr"), masterRowsFromStock);
}

} // namespace tarvik
