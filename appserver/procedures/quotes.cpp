/*
 * Deletes a negotiation quote together with its lines, after checking that its state still allows
 * it.
 */
#include "appserver/procedures/quotes.h"

#include "appserver/backend/database.h"
#include "appserver/procedures/registry.h"

namespace tarvik {

namespace {

std::optional<DataPacket> deleteQuote(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString zyh = procArgText(args, 0).trimmed();
    // A missing quote reads as an empty state, passes the check and leaves the deletes with
    // nothing to remove.
    const QString state =
        db.scalar(QStringLiteral("select zt from gkbjml where zyh = ?"), {zyh}).toString().trimmed();
    if (state > QLatin1String("1")) throw ServerError(QStringLiteral("该计划已经审核，不能删除。"));
    // The header table gkbjml comes last, after its line tables.
    for (const char* table : {"gkbjcl", "gkbjbx", "gkbjjp", "gkbjsp", "gkbjsf", "gkbjml"})
        db.exec(QStringLiteral("delete from %1 where zyh = ?").arg(QString::fromLatin1(table)), {zyh});
    return std::nullopt;
}

} // namespace

void registerQuoteProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("wx_gkbjml_del"), deleteQuote);
}

} // namespace tarvik
