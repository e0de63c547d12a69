/*
 * Removes receiving notes, follow-ups and vehicles together with the rows that depend on them, and
 * copies a changed vehicle record into the tables that repeat its data. Each procedure runs
 * several statements on the caller's database in a fixed order, because some read rows that a
 * later statement deletes or that an earlier one has just updated. Codes are compared with rtrim
 * on the column side, so values stored with trailing blanks still match. Refusals are thrown as
 * ServerError before the first change.
 */
#include "appserver/procedures/deletions.h"

#include "appserver/backend/database.h"
#include "appserver/procedures/procsupport.h"
#include "appserver/procedures/registry.h"
#include "platform/data/errors.h"

namespace tarvik {

namespace {

std::optional<DataPacket> deleteReceivingNote(ProcedureContext& ctx, const QVariantList& args) {
    if (argCode(args, 0).compare(QLatin1String("jxsrkml"), Qt::CaseInsensitive) != 0) return std::nullopt;
    Database& db = ctx.db;
    // The order is zyh, then dealer, and the three deletes share it through ?1 and ?2. The stock
    // table holds the note's number in xszyh instead of zyh.
    const QVariantList key{argCode(args, 1), argCode(args, 2)};
    db.exec(QStringLiteral("delete from jxsrknr where rtrim(zyh) = ?1 and rtrim(jxsh) = ?2"), key);
    db.exec(QStringLiteral("delete from jxsrkml where rtrim(zyh) = ?1 and rtrim(jxsh) = ?2"), key);
    db.exec(QStringLiteral("delete from jxs_clkc where rtrim(xszyh) = ?1 and rtrim(jxsh) = ?2"), key);
    return std::nullopt;
}

std::optional<DataPacket> deleteFollowUp(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString jxsh = argCode(args, 0), zyh = argCode(args, 1);
    bool ok = false;
    const int bh = argCode(args, 2).toInt(&ok);
    // A number that does not parse must stop here: toInt yields 0 on failure, and the statements
    // below would then run for follow-up 0.
    if (!ok) throw ServerError(QStringLiteral("跟进记录编号无效：%1").arg(procArgText(args, 2)));
    db.exec(QStringLiteral("delete from jxs_gkjdnr where rtrim(jxsh) = ?1 and rtrim(zyh) = ?2 and bh = ?3"),
            {jxsh, zyh, bh});
    // Without coalesce a null counter would stay null, since null minus 1 is null in SQL.
    db.exec(QStringLiteral("update jxs_gkjd set gjcs = coalesce(gjcs, 0) - 1, UpdateRQ = ?3 "
                           "where rtrim(jxsh) = ?1 and rtrim(zyh) = ?2"),
            {jxsh, zyh, changeStamp()});
    return std::nullopt;
}

// Works in three stages: find the record and its dealer, run the checks that can refuse, then
// delete. The dealer used from there on is the one on the record, not the session's, so a session
// without a dealer can delete any dealer's vehicle while every delete still stays within that one
// dealer.
std::optional<DataPacket> deleteVehicle(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString dph = argCode(args, 0);
    // A logged-in session deletes only its own dealer's vehicle.
    auto st = ctx.dealer.isEmpty()
                  ? db.prepare(QStringLiteral("select zt, rtrim(jxsh) from clmxzk where rtrim(dph) = ?1"))
                  : db.prepare(QStringLiteral(
                        "select zt, rtrim(jxsh) from clmxzk where rtrim(dph) = ?1 and rtrim(jxsh) = ?2"));
    st->bind(1, dph);
    if (!ctx.dealer.isEmpty()) st->bind(2, ctx.dealer.trimmed());
    // No row has two causes for a dealer's session: the vehicle is unknown, or it belongs to
    // someone else. The count without the dealer condition tells them apart; only the second is
    // refused.
    if (!st->step()) {
        // Without a vehicle record there is no dealer to delete for, and nothing is refused; a
        // record of another dealer is not this session's to delete.
        st.reset();
        if (!ctx.dealer.isEmpty() &&
            db.scalar(QStringLiteral("select count(*) from clmxzk where rtrim(dph) = ?1"), {dph}).toInt() > 0)
            throw ServerError(QStringLiteral("该车辆不属于本经销商，禁止删除！"));
        return std::nullopt;
    }
    const QVariant zt = st->value(0);
    const QString jxsh = st->textValue(1);
    // The values are copied out above, so the select can be closed before the statements that
    // change the same table.
    st.reset();
    // A null state passes as deletable, like "1" and "7"; any other value, an empty text included,
    // is refused.
    if (!zt.isNull() && zt.toString() != QLatin1String("1") && zt.toString() != QLatin1String("7"))
        throw ServerError(QStringLiteral("该车辆为非库存正常车，车辆明细总库信息禁止删除！"));

    const QVariantList key{jxsh, dph};
    // Money received on the vehicle's contracts is never deleted with it.
    if (db.scalar(QStringLiteral("select count(*) from htsk where htbh in (select htbh from xsht where "
                                 "rtrim(jxsh) = ?1 and rtrim(dph) = ?2)"),
                  key)
            .toInt() > 0)
        throw ServerError(QStringLiteral("该车辆的销售合同已有收款记录，禁止删除！"));
    // The note can be found only through its receiving line, so its number has to be read before
    // the next statement deletes that line.
    const QVariant note = db.scalar(QStringLiteral("select m.zyh from jxsrkml m inner join jxsrknr n on "
                                                   "n.zyh = m.zyh where rtrim(m.jxsh) = ?1 and "
                                                   "rtrim(coalesce(n.dph, '')) = ?2"),
                                    key);
    db.exec(QStringLiteral("delete from jxsrknr where rtrim(jxsh) = ?1 and rtrim(coalesce(dph, '')) = ?2"),
            key);
    // A vehicle without a receiving line has no note to count down.
    if (!note.isNull())
        db.exec(QStringLiteral("update jxsrkml set rks = rks - 1 where zyh = ?1 and rtrim(jxsh) = ?2"),
                {note, jxsh});
    db.exec(QStringLiteral("delete from jxs_clkc where rtrim(jxsh) = ?1 and rtrim(dph) = ?2"), key);
    // The contracts may go only after the receipts check above, which finds receipts through them.
    db.exec(QStringLiteral("delete from xsht where rtrim(jxsh) = ?1 and rtrim(dph) = ?2"), key);
    db.exec(QStringLiteral("delete from clmxzk where rtrim(jxsh) = ?1 and rtrim(dph) = ?2"), key);
    return std::nullopt;
}

std::optional<DataPacket> refreshVehicleData(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QVariantList key{argCode(args, 0)};
    // Without this check the subselects below would find no record and yield null, wiping the
    // copied columns of rows that still carry the vehicle number.
    if (db.scalar(QStringLiteral("select count(*) from clmxzk where rtrim(dph) = ?1"), key).toInt() == 0)
        return std::nullopt;
    // Each copy reads the record through a correlated select, which both servers run alike.
    const QString from = QStringLiteral("(select m.%1 from clmxzk m where rtrim(m.dph) = ?1 limit 1)");
    // Builds the assignment list of an update from target and source column pairs. The pair
    // {"kdrq", "jxsysrq"} becomes kdrq = (select m.jxsysrq from clmxzk m where ... limit 1). The
    // vehicle number stays the bound ?1, so one value serves every subselect and the outer
    // condition.
    auto set = [&](std::initializer_list<std::pair<const char*, const char*>> pairs) {
        QStringList parts;
        for (const auto& [target, source] : pairs)
            parts << QStringLiteral("%1 = %2").arg(QLatin1String(target), from.arg(QLatin1String(source)));
        return parts.join(QStringLiteral(", "));
    };
    db.exec(QStringLiteral("update jxsrknr set %1 where rtrim(dph) = ?1")
                .arg(set({{"hgzh", "hgzh"},
                          {"fdjh", "fdjh"},
                          {"scrq", "scrq"},
                          {"xsj", "xsj"},
                          {"jj", "jj"},
                          {"kdrq", "jxsysrq"}})),
            key);
    // The stock row keeps a date with time digits, so fixed digits are appended to the record's
    // date: 20240315 becomes 20240315100000. A null date makes the whole text null.
    db.exec(QStringLiteral("update jxs_clkc set ysrksj = %1 || '100000', %2 where rtrim(dph) = ?1")
                .arg(from.arg(QLatin1String("jxsysrq")), set({{"hgzh", "hgzh"},
                                                              {"fdjh", "fdjh"},
                                                              {"scrq", "scrq"},
                                                              {"xsj", "xsj"},
                                                              {"jj", "jj"},
                                                              {"fph", "fph"},
                                                              {"fprq", "fprq"},
                                                              {"sffph", "sffph"},
                                                              {"sffprq", "sffprq"}})),
            key);
    db.exec(QStringLiteral("update xsht set %1 where rtrim(dph) = ?1")
                .arg(set({{"hgzh", "hgzh"}, {"fdjh", "fdjh"}, {"jj", "jj"}})),
            key);
    db.exec(QStringLiteral("update khda set %1 where rtrim(dph) = ?1")
                .arg(set({{"hgzh", "hgzh"}, {"fdjh", "fdjh"}, {"scrq", "scrq"}})),
            key);
    // Must follow the update of jxs_clkc, because it reads the ysrksj written there; the first 8
    // characters give the date back, 20240315100000 becoming 20240315. When the stock row is
    // absent or its value is null, coalesce keeps what the snapshot already holds.
    db.exec(
        QStringLiteral(
            "update jxs_clkc_day set rkrq = coalesce((select substr(c.ysrksj, 1, 8) from jxs_clkc c where "
            "rtrim(c.dph) = ?1 limit 1), rkrq), ddrq = coalesce((select c.ddrq from jxs_clkc c where "
            "rtrim(c.dph) = ?1 limit 1), ddrq) where rtrim(dph) = ?1"),
        key);
    return std::nullopt;
}

} // namespace

void registerDeletionProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("wx_del"), deleteReceivingNote);
    registry.add(QStringLiteral("wx_gkjdgj_del"), deleteFollowUp);
    registry.add(QStringLiteral("sp_clxxdel"), deleteVehicle);
    registry.add(QStringLiteral("sp_clxxgx"), refreshVehicleData);
}

} // namespace tarvik
