#include "appserver/procedures/orgexchange.h"

#include "appserver/backend/database.h"
#include "appserver/procedures/docno.h"
#include "appserver/procedures/registry.h"
#include "platform/data/errors.h"

#include <limits>

namespace tarvik {

namespace {

std::optional<DataPacket> nextTrainingApplication(ProcedureContext& ctx, const QVariantList& args) {
    const QString dealer =
        ctx.dealer.trimmed().isEmpty() ? procArgText(args, 0).trimmed() : ctx.dealer.trimmed();
    if (dealer.isEmpty()) throw ServerError(QStringLiteral("培训申请的经销商不能为空。"));
    const QVariant largest =
        ctx.db.scalar(QStringLiteral("select max(bh) from pxsqd where fwzh = ?1"), QVariantList{dealer});
    const qint64 next =
        reserveNextSerial(ctx.db, QStringLiteral("sp_getpxsqbh"), QStringLiteral("pxsqd"), QString(), dealer,
                          largest.isNull() ? 0 : largest.toLongLong(), std::numeric_limits<int>::max());
    return singleTextRow(QStringLiteral("bh"), QString::number(next), 10);
}

} // namespace

void registerOrganisationExchangeProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("sp_getpxsqbh"), nextTrainingApplication);
}

} // namespace tarvik
