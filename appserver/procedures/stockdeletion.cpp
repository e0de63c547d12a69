/*
 * Removes one vehicle from a dealer's stock and logs the removal. The dealer and the receipt
 * number are read first, because the later deletes take away the rows they come from. Then the
 * receipt head is reduced, the receipt line or the stock rows go, and the log entry is written
 * with the values read at the start.
 */
#include "appserver/procedures/stockdeletion.h"

#include "appserver/backend/database.h"
#include "appserver/procedures/registry.h"

namespace tarvik {

namespace {

std::optional<DataPacket> deleteStockVehicle(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString dph = procArgText(args, 0).trimmed();
    const QString czy = procArgText(args, 1), sj = procArgText(args, 2), memo = procArgText(args, 3);
    // Receipts keep their codes padded as the client wrote them.
    const QVariant dealer = db.scalar(QStringLiteral("select jxsh from jxs_clkc where dph = ?"), {dph});
    const QVariant receipt = db.scalar(QStringLiteral("select zyh from jxsrknr where dph = ?"), {dph});
    const QVariant count = db.scalar(
        QStringLiteral("select rks from jxsrkml where rtrim(zyh) = rtrim(?) and rtrim(jxsh) = rtrim(?)"),
        {receipt, dealer});
    // The last vehicle takes the head with it; otherwise a count of 5 becomes 4. When no head
    // matches, as for a vehicle without a receipt, the update changes nothing.
    if (!count.isNull() && count.toInt() == 1)
        db.exec(QStringLiteral("delete from jxsrkml where rtrim(zyh) = rtrim(?) and rtrim(jxsh) = rtrim(?)"),
                {receipt, dealer});
    else
        db.exec(
            QStringLiteral(
                "update jxsrkml set rks = rks - 1 where rtrim(zyh) = rtrim(?) and rtrim(jxsh) = rtrim(?)"),
            {receipt, dealer});
    if (db.scalar(QStringLiteral("select count(*) from jxsrknr where dph = ?"), {dph}).toInt() > 0) {
        // The line's delete trigger takes the stock row and the vehicle record with it.
        db.exec(QStringLiteral("delete from jxsrknr where dph = ?"), {dph});
    } else {
        // Without a receipt line its trigger cannot fire, so both rows are removed here.
        db.exec(QStringLiteral("delete from jxs_clkc where dph = ?"), {dph});
        db.exec(QStringLiteral("delete from clmxzk where dph = ?"), {dph});
    }
    db.exec(
        QStringLiteral("insert into ycclb (sj, czy, jxsh, cznr, memo, lb) values (?, ?, ?, ?, ?, ?)"),
        {sj, czy, dealer, QStringLiteral("删除了底盘号为%1的车辆").arg(dph), memo, QStringLiteral("删除")});
    return std::nullopt;
}

} // namespace

void registerStockDeletionProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("deljxskc_jxsd_sp"), deleteStockVehicle);
}

} // namespace tarvik
