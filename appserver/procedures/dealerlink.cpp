/*
 * Keeps one t_copy_wt row for each station, branch and order through two procedures: the start
 * writes the row anew in state "0", and the confirmation moves that row to state "1". Both build
 * their key from the first three arguments in the same way, so the confirmation finds the row only
 * when it is called with the key of the start.
 */
#include "appserver/procedures/dealerlink.h"

#include "appserver/backend/database.h"
#include "appserver/clock.h"
#include "appserver/procedures/registry.h"
#include "platform/data/errors.h"

namespace tarvik {

namespace {

struct OrderKey {
    QString station, branch, order;
};

// Both procedures trim here, so stray blanks in one call cannot make the keys differ. The branch
// may be empty; station and order may not.
OrderKey orderKey(const QVariantList& args) {
    OrderKey k{procArgText(args, 0).trimmed(), procArgText(args, 1).trimmed(),
               procArgText(args, 2).trimmed()};
    if (k.station.isEmpty() || k.order.isEmpty())
        throw ServerError(QStringLiteral("委托书的服务站和委托书号不能为空。"));
    return k;
}

QString now() {
    return Clock::now().toString(QStringLiteral("yyyyMMddHHmmss"));
}

std::optional<DataPacket> copyBegins(ProcedureContext& ctx, const QVariantList& args) {
    const OrderKey k = orderKey(args);
    const QString customer = procArgText(args, 3).trimmed(), vin = procArgText(args, 4).trimmed();
    // Deleting first lets a repeated start replace the earlier row: an order already in state "1"
    // returns to "0" and loses its completion time.
    ctx.db.exec(QStringLiteral("delete from t_copy_wt where fwzh = ? and fc = ? and wtsh = ?"),
                {k.station, k.branch, k.order});
    ctx.db.exec(QStringLiteral("insert into t_copy_wt (fwzh, fc, wtsh, khh, dph, zt, kssj, wcsj) "
                               "values (?, ?, ?, ?, ?, '0', ?, null)"),
                {k.station, k.branch, k.order, customer, vin, now()});
    return std::nullopt;
}

std::optional<DataPacket> copyDone(ProcedureContext& ctx, const QVariantList& args) {
    const OrderKey k = orderKey(args);
    const QString vin = procArgText(args, 4).trimmed();
    // An update count of 0 means that the key has no row, which is how a confirmation without a
    // start is detected. The vehicle number given here overwrites the one stored at the start.
    if (ctx.db.exec(QStringLiteral("update t_copy_wt set zt = '1', wcsj = ?, dph = ? "
                                   "where fwzh = ? and fc = ? and wtsh = ?"),
                    {now(), vin, k.station, k.branch, k.order}) == 0)
        throw ServerError(QStringLiteral("委托书%1还没有开始复制。").arg(k.order));
    return std::nullopt;
}

} // namespace

void registerDealerLinkProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("DataCopy2"), copyBegins);
    registry.add(QStringLiteral("DataCopy1"), copyDone);
}

} // namespace tarvik
