#include "appserver/procedures/contractfollowups.h"

#include "appserver/backend/database.h"
#include "appserver/procedures/procsupport.h"
#include "appserver/procedures/registry.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"

namespace tarvik {

namespace {

std::optional<DataPacket> createAccessorySale(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString jxsh = argCode(args, 0), fgsh = argCode(args, 1), htbh = argCode(args, 2);
    if (db.scalar(QStringLiteral("select count(*) from xsht where rtrim(jxsh) = ? and rtrim(htbh) = ?"),
                  {jxsh, htbh})
            .toInt() == 0)
        throw ServerError(S("销售合同不存在！"));
    if (db.scalar(QStringLiteral("select count(*) from t_xs where rtrim(fwzh) = ? and coalesce(rtrim(fc), '') = ? "
                                 "and rtrim(xshtbh) = ?"),
                  {jxsh, fgsh, htbh})
            .toInt() > 0)
        return std::nullopt;
    db.exec(QStringLiteral("insert into t_xs (fwzh, pjshbz, fc, xshtbh, xsdh) values (?, '0', ?, ?, ?)"),
            {jxsh, fgsh, htbh, QStringLiteral("XS") + htbh});
    return std::nullopt;
}

} // namespace

void registerContractFollowUpProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("psCreateXSD_SH2WX"), createAccessorySale);
}

} // namespace tarvik
