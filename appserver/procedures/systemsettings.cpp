/*
 * Writes dealer parameters into jxs_cssz for one call, which names a parameter code and one of
 * three operations. Code and dealer are checked before the operation is chosen, and an unknown
 * operation is refused. The arguments after the branch change meaning with the operation, so each
 * branch below reads its own positions.
 */
#include "appserver/procedures/systemsettings.h"

#include "appserver/backend/database.h"
#include "appserver/procedures/procsupport.h"
#include "platform/data/errors.h"

namespace tarvik {

namespace {

std::optional<DataPacket> spJxsCssz(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString bh = argCode(args, 0).toUpper();
    const QString op = argCode(args, 1).toLower();
    const QString fgsh = argCode(args, 2);
    const QString dealer = ctx.dealerOr(QString());
    if (bh.isEmpty()) throw ServerError(QStringLiteral("参数编号不能为空。"));
    if (dealer.isEmpty()) throw ServerError(QStringLiteral("请先登录"));
    if (op == QLatin1String("put")) {
        const QString column = argCode(args, 3).toLower();
        // The column name is spliced into the SQL text because a name cannot be bound as a value;
        // this check limits it to two known words.
        if (column != QLatin1String("mc") && column != QLatin1String("memo"))
            throw ServerError(QStringLiteral("参数没有这一列：%1").arg(column.left(20)));
        const QVariant value = args.value(4);
        db.exec(QStringLiteral("insert into jxs_cssz (jxsh, fgsh, bh, %1) values (?1, ?2, ?3, ?4)").arg(column),
                {dealer, fgsh, bh, value});
        // Adds one more row per jxs_fgs row of the dealer, besides the row inserted above.
        if (argCode(args, 5) == QLatin1String("1"))
            db.exec(QStringLiteral("insert into jxs_cssz (jxsh, fgsh, bh, %1) select jxsh, fgsh, ?2, ?3 from "
                                   "jxs_fgs where jxsh = ?1")
                        .arg(column),
                    {dealer, bh, value});
    } else if (op == QLatin1String("update")) {
        // The coalesce lets an empty branch also match rows whose fgsh is null.
        db.exec(QStringLiteral("update jxs_cssz set mc = ?4 where jxsh = ?1 and coalesce(fgsh, '') = ?2 and bh = ?3"),
                {dealer, fgsh, bh, args.value(3)});
    } else if (op == QLatin1String("delete")) {
        // The outlets flag is argument 3 here but argument 5 for a put.
        if (argCode(args, 3) == QLatin1String("1"))
            db.exec(QStringLiteral("delete from jxs_cssz where jxsh = ?1 and bh = ?2"), {dealer, bh});
        else
            db.exec(QStringLiteral("delete from jxs_cssz where jxsh = ?1 and coalesce(fgsh, '') = ?2 and bh = ?3"),
                    {dealer, fgsh, bh});
    } else {
        throw ServerError(QStringLiteral("参数没有这种操作：%1").arg(op.left(20)));
    }
    return std::nullopt;
}

} // namespace

void registerSystemSettingsProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("sp_jxs_cssz"), spJxsCssz);
}

} // namespace tarvik
