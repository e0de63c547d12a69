/*
 * Completes an approved stock move by giving the vehicle its new outlet, warehouse and place. The
 * move record is checked first, then the vehicle's state; after that the record is closed and its
 * target fields are copied to the stock row, and the outlet also to the vehicle record.
 */
#include "appserver/procedures/stockmoveconfirm.h"

#include "appserver/backend/database.h"
#include "appserver/procedures/registry.h"
#include "platform/data/errors.h"

namespace tarvik {

namespace {

std::optional<DataPacket> confirmStockMove(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString zyh = procArgText(args, 0).trimmed(), jxsh = procArgText(args, 1).trimmed();
    const QString czy = procArgText(args, 2), sj = procArgText(args, 3);
    const QString record = QStringLiteral(" from ykjl where rtrim(zyh) = ? and rtrim(jxsh) = ?");
    const QVariant status = db.scalar(QStringLiteral("select zt") + record, {zyh, jxsh});
    // A missing record reads as empty text and is refused too. Success sets the state to "3", so a
    // second confirmation fails here.
    if (status.toString().trimmed() != QLatin1String("2"))
        throw ServerError(QStringLiteral("移库纪录不存在或未审核：%1").arg(zyh));
    const QString dph = db.scalar(QStringLiteral("select dph") + record, {zyh, jxsh}).toString().trimmed();
    // Only a vehicle for sale moves; one reserved since the move was submitted stays where it is.
    const QVariant stock = db.scalar(
        QStringLiteral("select zt from jxs_clkc where rtrim(dph) = ? and rtrim(jxsh) = ?"), {dph, jxsh});
    // A move without a vehicle number, or a vehicle without a stock row or state, passes this
    // check.
    if (!dph.isEmpty() && stock.isValid() && !stock.isNull() &&
        stock.toString().trimmed() != QLatin1String("0"))
        throw ServerError(QStringLiteral("待售状态的车辆才能移库。"));
    db.exec(QStringLiteral(
                "update ykjl set zt = '3', czy2 = ?, rksj = ? where rtrim(zyh) = ? and rtrim(jxsh) = ?"),
            {czy, sj, zyh, jxsh});
    if (dph.isEmpty()) return std::nullopt;
    // Each use of this subselect brings two placeholders, zyh and jxsh. The stock update uses it
    // three times and so binds six values before its own two.
    const QString target = QStringLiteral("(select %1 from ykjl where rtrim(zyh) = ? and rtrim(jxsh) = ?)");
    db.exec(QStringLiteral("update jxs_clkc set fgsh = coalesce(%1, ''), ck = %2, kw = %3 "
                           "where rtrim(dph) = ? and rtrim(jxsh) = ?")
                .arg(target.arg(QStringLiteral("xfdbh")), target.arg(QStringLiteral("xck")),
                     target.arg(QStringLiteral("xkw"))),
            {zyh, jxsh, zyh, jxsh, zyh, jxsh, dph, jxsh});
    db.exec(
        QStringLiteral("update clmxzk set fgsh = coalesce(%1, '') where rtrim(dph) = ? and rtrim(jxsh) = ?")
            .arg(target.arg(QStringLiteral("xfdbh"))),
        {zyh, jxsh, dph, jxsh});
    return std::nullopt;
}

} // namespace

void registerStockMoveConfirmProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("wx_ykqr"), confirmStockMove);
}

} // namespace tarvik
