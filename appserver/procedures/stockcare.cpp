#include "appserver/procedures/stockcare.h"

#include "appserver/backend/database.h"
#include "appserver/procedures/procsupport.h"
#include "appserver/procedures/registry.h"
#include "platform/data/errors.h"

namespace tarvik {

namespace {

// The dealer condition of a logged-in session on a table's jxsh, with its value; nothing without
// a login.
QString sessionDealerTerm(const ProcedureContext& ctx, QVariantList& values, int position) {
    if (ctx.dealer.isEmpty()) return QString();
    values << ctx.dealer.trimmed();
    return QStringLiteral(" and rtrim(jxsh) = ?%1").arg(position);
}

std::optional<DataPacket> sendToRepair(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString dph = argCode(args, 0);
    QVariantList key{dph};
    const QString dealer = sessionDealerTerm(ctx, key, 2);
    if (db.scalar(QStringLiteral("select count(*) from jxs_clkc where rtrim(dph) = ?1 and "
                                 "coalesce(rtrim(zt), '') <> ''") + dealer,
                  key)
            .toInt() == 0)
        throw ServerError(QStringLiteral("此车已经被送修！"));
    db.exec(QStringLiteral("update jxs_clkc set zt = '' where rtrim(dph) = ?1") + dealer, key);
    db.exec(QStringLiteral("update clmxzk set zt = '3' where rtrim(dph) = ?1") + dealer, key);
    return std::nullopt;
}

} // namespace

void registerStockCareProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("wx_clsx"), sendToRepair);
}

} // namespace tarvik
