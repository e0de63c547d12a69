/*
 * Carries a sales contract through its last steps: invoicing, voiding, and the handover that turns
 * it into a customer archive, with a separate path for closing damaged vehicles. The contract
 * procedures load a few fields of the xsht row first, which also refuses an unknown contract, and
 * then write to the related tables by contract number, vehicle or prospect. Handover accepts only
 * state "3" and moves it to "4"; its later statements read what the earlier ones stored, so their
 * order matters. They share no state beyond the database, and refusals are thrown as ServerError.
 */
#include "appserver/procedures/contractclose.h"

#include "appserver/backend/database.h"
#include "appserver/clock.h"
#include "appserver/procedures/procsupport.h"
#include "appserver/procedures/registry.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"

namespace tarvik {

namespace {


// The fields of a contract row that the closing steps decide on. Nulls have become empty strings
// and blanks are trimmed, so isEmpty() covers a null, an empty and a blank column alike; dsjb is 0
// when the contract has no approval level.
struct ClosingContract {
    QString jxsh, dph, gkjdh, cwzt;
    int dsjb = 0;
};

// Loads the contract or throws, so callers never work on a missing row. With an empty jxsh the
// dealer condition is left out and the number alone decides; the second placeholder exists only
// when jxsh is given, which is why its bind has the same condition.
ClosingContract readContract(Database& db, const QString& htbh, const QString& jxsh = QString()) {
    auto st = db.prepare(
        QStringLiteral("select coalesce(rtrim(jxsh), ''), coalesce(rtrim(dph), ''), coalesce(rtrim(gkjdh), ''), "
                       "coalesce(rtrim(cwzt), ''), coalesce(dsjb, 0) from xsht where rtrim(htbh) = ?") +
        (jxsh.isEmpty() ? QString() : QStringLiteral(" and rtrim(jxsh) = ?")));
    st->bind(1, htbh);
    if (!jxsh.isEmpty()) st->bind(2, jxsh);
    if (!st->step()) throw ServerError(S("销售合同不存在！"));
    ClosingContract c;
    c.jxsh = st->textValue(0).trimmed();
    c.dph = st->textValue(1).trimmed();
    c.gkjdh = st->textValue(2).trimmed();
    c.cwzt = st->textValue(3).trimmed();
    c.dsjb = int(st->intValue(4));
    return c;
}

// Writes the invoice first and then, where the approval stage is in force, puts the contract
// before the approver of its level. Leaving early at either approval check still keeps the
// invoice.
std::optional<DataPacket> invoice(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString htbh = argCode(args, 0);
    const ClosingContract c = readContract(db, htbh);
    bool amountOk = false;
    // An empty amount is stored as null, while text that is not a number is refused before
    // anything is written: "" gives null, "125000.5" gives the number, "12a" throws.
    const double kpje = procArgText(args, 5).trimmed().toDouble(&amountOk);
    if (!amountOk && !procArgText(args, 5).trimmed().isEmpty()) throw ServerError(S("开票金额无效！"));
    const QString where = QStringLiteral(" where rtrim(htbh) = ?");
    // The values follow the order of the SQL columns, not that of the arguments: tskp is argument
    // 8 but stands before url (6) and kpmc (7). Move a column and its value together.
    db.exec(QStringLiteral("update xsht set fph = ?, fplx = ?, kpr = ?, kprq = ?, kpje = ?, tskp = ?, url = ?, "
                           "kpmc = ?, zt = '2', UpdateRQ = ?") + where,
            {procArgText(args, 1).trimmed(), procArgText(args, 2).trimmed(), argCode(args, 3), argCode(args, 4),
             amountOk ? QVariant(kpje) : QVariant(), procArgText(args, 8).trimmed(), procArgText(args, 6).trimmed(),
             procArgText(args, 7).trimmed(), changeStamp(), htbh});
    if (c.cwzt == QLatin1String("2")) db.exec(QStringLiteral("update xsht set kpsx = '1'") + where, {htbh});
    // Both conditions must hold: the stage "开票处理" has at least one row in shszb, and the
    // contract's own dealer has the parameter SHLC. The dealer comes from the contract row, not
    // from the client.
    const bool approved =
        db.scalar(QStringLiteral("select count(*) from shszb where lb = ? and nr = ?"), {S("销售"), S("开票处理")})
                .toInt() > 0 &&
        db.scalar(QStringLiteral("select count(*) from jxs_cssz where rtrim(jxsh) = ? and bh = 'SHLC'"), {c.jxsh})
                .toInt() > 0;
    if (!approved) return std::nullopt;
    // A null or zero level counts as the first: dsjb 0 looks for shjb 1, dsjb 2 looks for shjb 2.
    const int level = c.dsjb == 0 ? 1 : c.dsjb;
    auto st = db.prepare(QStringLiteral(
        "select shjs, shjb, shzw from shszb where lb = ? and nr = ? and shjb = ? order by bh limit 1"));
    st->bind(1, S("销售"));
    st->bind(2, S("开票处理"));
    st->bind(3, level);
    if (!st->step()) return std::nullopt;
    // The approver's fields are copied out before the statement is released, because they are
    // needed by the update that follows.
    const QVariant shjs = st->value(0), shjb = st->value(1), shzw = st->value(2);
    st.reset();
    db.exec(QStringLiteral("update xsht set dsr = ?, dsjb = ?, dszw = ?, dszt = '1', dshj = ?") + where,
            {shjs, shjb, shzw, S("开票处理"), htbh});
    return std::nullopt;
}

// Voids the contract of the given dealer, then undoes its effect on the prospect and the stock
// row. Both are found through the fields read from the contract, and both updates are limited to
// the same dealer.
std::optional<DataPacket> voidContract(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString htbh = argCode(args, 0), jxsh = argCode(args, 1);
    const ClosingContract c = readContract(db, htbh, jxsh);
    db.exec(QStringLiteral("update xsht set zt = '9', UpdateRQ = ? where rtrim(htbh) = ? and rtrim(jxsh) = ?"),
            {changeStamp(), htbh, jxsh});
    // Without this test an empty number would match the dealer's prospects whose zyh is blank and
    // cancel them. The vehicle update below is guarded for the same reason.
    if (!c.gkjdh.isEmpty())
        db.exec(QStringLiteral("update jxs_gkjd set zhjg = ?, UpdateRQ = ? where rtrim(zyh) = ? and rtrim(jxsh) = ?"),
                {S("已取消"), changeStamp(), c.gkjdh, jxsh});
    if (!c.dph.isEmpty())
        db.exec(QStringLiteral("update jxs_clkc set zt = '0' where rtrim(dph) = ? and rtrim(jxsh) = ?"), {c.dph, jxsh});
    return std::nullopt;
}

// A damaged vehicle's record closed with the state `state`.
Procedure closeDamage(const char* state) {
    // The state is turned into a QString that the lambda captures by value, so the returned
    // procedure does not depend on the pointer after this function ends.
    const QString zt = QString::fromLatin1(state);
    return [zt](ProcedureContext& ctx, const QVariantList& args) -> std::optional<DataPacket> {
        Database& db = ctx.db;
        const QString dph = argCode(args, 0);
        // A vehicle without a stock row is refused before either table changes. The check looks at
        // the vehicle number only, in whichever state the row is.
        if (db.scalar(QStringLiteral("select count(*) from jxs_clkc where rtrim(dph) = ?"), {dph}).toInt() == 0)
            throw ServerError(S("库存中没有该车辆！"));
        db.exec(QStringLiteral("update jxs_clkc set zt = '0' where rtrim(dph) = ?"), {dph});
        db.exec(QStringLiteral("update jxs_qxk set zt = ?, shrdm = ?, shrmc = ?, shrq = ? where rtrim(dph) = ?"),
                {zt, argCode(args, 1), argCode(args, 2), argCode(args, 3), dph});
        return std::nullopt;
    };
}

// The handover of a contract's vehicle to its customer: the contract is delivered, the customer's
// archive is made from the contract, its vehicle record and its prospect, the insurance-agency row
// follows where the dealer wants it, and the vehicle record is sold with its invoice.
std::optional<DataPacket> handOver(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString dph = argCode(args, 0), htbh = argCode(args, 1);
    QString kprq, fph;
    {
        // The inner block ends the life of the statement before the updates begin; only the
        // invoice date and number are carried out of it, for the vehicle record at the end.
        auto st = db.prepare(QStringLiteral("select coalesce(rtrim(kprq), ''), coalesce(rtrim(fph), ''), "
                                            "coalesce(rtrim(zt), '') from xsht where rtrim(htbh) = ?"));
        st->bind(1, htbh);
        if (!st->step()) throw ServerError(S("销售合同不存在！"));
        kprq = st->textValue(0).trimmed();
        fph = st->textValue(1).trimmed();
        // Only a checked vehicle is handed over, and only once.
        if (st->textValue(2) != QLatin1String("3")) throw ServerError(S("该车还未进行PDI检查或已经交车，不能出库。"));
    }
    const ClosingContract c = readContract(db, htbh);
    // After 23:59:00 the archive is dated the next day.
    QDateTime now = Clock::now();
    // The comparison is strict: exactly 23:59:00 keeps the day, while 23:59:30 on 31 December
    // gives 1 January of the next year.
    const QString jdrq = (now.time() > QTime(23, 59, 0) ? now.addDays(1) : now).toString(QStringLiteral("yyyyMMdd"));
    // One stamp is taken for the whole handover, so the contract, the archive, the agency row and
    // the vehicle record carry the same UpdateRQ.
    const QString stamp = changeStamp(), where = QStringLiteral(" where rtrim(htbh) = ?");
    // This must run before the archive and the agency row are made, because both are selected from
    // xsht and take jcrq from it, the archive also jcsj.
    db.exec(QStringLiteral("update xsht set zt = '4', khjcr = ?, jcr = ?, jcrq = ?, jcsj = ?, khjcrzjh = ?, "
                           "UpdateRQ = ?") + where,
            {argCode(args, 2), argCode(args, 3), argCode(args, 4), argCode(args, 5), procArgText(args, 6).trimmed(),
             stamp, htbh});
    // The exists condition keeps the contract's own price when the vehicle has no stock row;
    // without it the empty subselect would overwrite jj with null. The price-list update below is
    // guarded in the same way.
    db.exec(QStringLiteral("update xsht set jj = (select max(k.jj) from jxs_clkc k where k.dph = xsht.dph)") + where +
                QStringLiteral(" and exists (select 1 from jxs_clkc k where k.dph = xsht.dph)"),
            {htbh});
    db.exec(QStringLiteral("update xsht set wddbj = (select max(p.wddbj) from pzjg p where p.wlh = xsht.wlh), "
                           "xsjlj = (select max(p.xsjlj) from pzjg p where p.wlh = xsht.wlh)") + where +
                QStringLiteral(" and exists (select 1 from pzjg p where p.wlh = xsht.wlh)"),
            {htbh});

    // Must stand before the insert, which would otherwise be counted itself. The contract updates
    // above have already run by now, so the refusal counts on the transaction being rolled back.
    if (db.scalar(QStringLiteral("select count(*) from khda where rtrim(dph) = ?"), {dph}).toInt() > 0)
        throw ServerError(S("该车辆已有客户档案！"));
    db.exec(QStringLiteral(
                "insert into khda (jdrq, xsrq, lzrq, kprq, xsjg, qtfy, tcrq, dwdh, czdh, lxdh, tbrq, clyt, kpdj, url2, "
                "pf, sheng, city, dph, jxsh, yhmc, dz, yb, lxr, xh, clys, fdjh, bsxh, cph, hgzh, xsy, sfzh, jcr, wlh, "
                "cx, cpms, fgsh, fgsjc, email, xq, szqy, cbgs, ghdw, memo, ywlx, xslx, htbh, pp, xsgsdm, zt, UpdateRQ) "
                "select ?, kprq, kprq, kprq, ck, yfk, coalesce(rtrim(jcrq), '') || coalesce(rtrim(jcsj), ''), dh, cz, "
                "lxrdh, bxrq, gcyt, fph, url, ?, sf, cs, ?, jxsh, yhmc, dz, yb, lxr, xh, clys, fdjh, bsxh, cph, hgzh, "
                "xsy, sfzh, jcr, wlh, cx, cpms, fgsh, fgsjc, email, xq, szqy, cbgs, ghdw, memo, ywlx, xslx, htbh, pp, "
                "'X01', '0', ? from xsht") + where,
            {jdrq, procArgText(args, 7).trimmed(), dph, stamp, htbh});
    // The column is qualified because the updates that use this text join a subselect with a dph
    // of its own, which would make the bare name ambiguous.
    const QString archive = QStringLiteral(" where rtrim(khda.dph) = ?");
    // Replaces cx, wlh and clys, just copied from the contract, with those of the vehicle record.
    // Without such a record the join yields no row and the contract's values stand.
    db.exec(QStringLiteral("update khda set jxsjc = m.jxsjc, yjxsh = m.yjxsh, cx = m.cx, wlh = m.wlh, pzlx = m.pzlx, "
                           "ns = m.ns, clys = m.ys, scrq = m.scrq from (select * from clmxzk where rtrim(dph) = ? "
                           "limit 1) m") + archive,
            {dph, dph});
    db.exec(QStringLiteral("update khda set dhqh = g.qh, xxly = g.xxly, xb = g.xb, clspd = g.clspd, gcxz = g.gcxz, "
                           "grah = g.grah, ghyy = g.ghyy, gmxg = g.gmxg, nld = g.nld, dzcx = g.dzcx, nl = g.nl, "
                           "hyqk = g.hyqk from (select * from jxs_gkjd where rtrim(zyh) = ? and rtrim(htbh) = ? "
                           "limit 1) g") + archive,
            {c.gkjdh, htbh, dph});

    const bool agency =
        db.scalar(QStringLiteral("select count(*) from jxs_cssz where rtrim(jxsh) = ? and bh = 'HTTOBX' and "
                                 "rtrim(mc) = '1'"),
                  {c.jxsh})
            .toInt() > 0;
    const bool insured =
        db.scalar(QStringLiteral("select count(*) from xsht where rtrim(htbh) = ? and coalesce(rtrim(cbgs), '') <> ''"),
                  {htbh})
            .toInt() > 0;
    // A row is made only if the contract has none yet. Its total hj adds the discount column back,
    // while ss takes bxfhj alone: bxfhj 3000 and bxyhje 200 give hj 3200 and ss 3000.
    if (agency && insured &&
        db.scalar(QStringLiteral("select count(*) from bxdl where rtrim(jxsh) = ? and rtrim(htbh) = ?"), {c.jxsh, htbh})
                .toInt() == 0)
        db.exec(QStringLiteral(
                    "insert into bxdl (htbh, jxsh, tbr, sbr, cbgs, tbrq, jdrq, jcrq, qyrq, jbrq, lxr, lxdh, dz, sfzh, "
                    "jbr, dph, cph, xh, fdjh, clys, csx, dqx, cshhx, zrssx, csryzrx, blpsx, dszzrx, bjmpx, hj, ss, zt, "
                    "fgsh, jqx, ccs, xsy, bxcb, bxyhr, bxyhje, bxf, qtx, jqxfl, syxfl, qtxfl, khlx, csryxfl, ybfl, ssx, "
                    "sjx, hsjx, bxfh, bxbzj, ybsr, UpdateRQ, fph, kprq) "
                    "select htbh, jxsh, yhmc, yhmc, cbgs, jcrq, jcrq, jcrq, qyrq, '', lxr, lxrdh, dz, sfzh, xsy, dph, "
                    "cph, xh, fdjh, clys, csx, dqx, cshhx, zrssx, csryzrx, blpsx, dszzrx, bjmpx, "
                    "coalesce(bxfhj, 0) + coalesce(bxyhje, 0), bxfhj, '0', fgsh, ylf, ccs, xsy, bxcb, bxyhr, bxyhje, "
                    "bxf, qtx, jqxfl, syxfl, qtxfl, ?, csryxfl, ybfl, ssx, sjx, hsjx, 0, bxbzj, ybsr, ?, fph, kprq "
                    "from xsht") + where,
                {S("新保客户"), stamp, htbh});
    // Runs after the insert so that a new agency row is found too; the archive's tbrq, first taken
    // from bxrq, then becomes that row's. Without an agency row nothing changes.
    db.exec(QStringLiteral("update khda set tbrq = b.tbrq, jbrq = b.jbrq from (select * from bxdl where rtrim(jxsh) = "
                           "? and rtrim(htbh) = ? limit 1) b") + archive,
            {c.jxsh, htbh, dph});
    db.exec(QStringLiteral("update clmxzk set zt = '8', zzxsrq = ?, fprq = ?, fph = ?, UpdateRQ = ? where rtrim(dph) = ?"),
            {kprq, kprq, fph, stamp, dph});
    return std::nullopt;
}

} // namespace

// Ties the names clients call to the handlers above. closeDamage is called here twice, and each
// call yields a separate procedure with its own closing state.
void registerContractCloseProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("wx_htjc"), handOver);
    registry.add(QStringLiteral("wx_htkp"), invoice);
    registry.add(QStringLiteral("wx_xshtzf"), voidContract);
    registry.add(QStringLiteral("wx_zscl"), closeDamage("3"));
    registry.add(QStringLiteral("p_xxcl_jxs"), closeDamage("2"));
}

} // namespace tarvik
