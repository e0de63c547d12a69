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

double followUpAmount(const QVariantList& args, int i) {
    return i < args.size() && !args[i].isNull() ? args[i].toDouble() : 0.0;
}

QVariant followUpText(const QVariantList& args, int i) {
    return i < args.size() && !args[i].isNull() ? QVariant(args[i].toString()) : QVariant(QString());
}

std::optional<DataPacket> fileDiscountRequest(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString jxsh = argCode(args, 0), htbh = argCode(args, 1);
    if (db.scalar(QStringLiteral("select count(*) from xsht where rtrim(jxsh) = ? and rtrim(htbh) = ?"),
                  {jxsh, htbh})
            .toInt() == 0)
        throw ServerError(S("销售合同不存在！"));
    // The contract's next number, drawn inside the write transaction so that two requests at once
    // get two numbers.
    const int bh =
        db.scalar(QStringLiteral("select coalesce(max(bh), 0) from yhsh where rtrim(jxsh) = ? and rtrim(htbh) = ?"),
                  {jxsh, htbh})
            .toInt() +
        1;
    db.exec(QStringLiteral("insert into yhsh (htbh, bh, jxsh, lb, je, sqr, sqrq, sqnr, zt, shzw, shjb) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, '0', ?, ?)"),
            {htbh, bh, jxsh, followUpText(args, 2), followUpAmount(args, 3), followUpText(args, 4), argCode(args, 5), followUpText(args, 6),
             followUpText(args, 7), args.size() > 8 && !args[8].isNull() ? QVariant(args[8].toInt()) : QVariant()});
    DataPacket p;
    p.fields = {resultField(QStringLiteral("bh"), FieldType::Integer)};
    p.rows.append(Row{QVariant(bh)});
    return p;
}

std::optional<DataPacket> approveDiscount(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString jxsh = argCode(args, 0), htbh = argCode(args, 1);
    const int bh = args.size() > 2 ? args[2].toInt() : 0;
    auto st = db.prepare(
        QStringLiteral("select coalesce(zt, '') from yhsh where rtrim(jxsh) = ? and rtrim(htbh) = ? and bh = ?"));
    st->bind(1, jxsh);
    st->bind(2, htbh);
    st->bind(3, bh);
    if (!st->step()) throw ServerError(S("找不到该优惠申请信息，请核对信息。"));
    if (st->textValue(0).trimmed() == QLatin1String("1")) throw ServerError(S("该优惠申请信息已经审批。"));
    st.reset();
    const double spje = followUpAmount(args, 3);
    const QString shr = procArgText(args, 6);
    db.exec(QStringLiteral("update yhsh set spje = ?, shyj = ?, shjg = ?, shr = ?, shsj = ?, zt = '1' "
                           "where rtrim(jxsh) = ? and rtrim(htbh) = ? and bh = ?"),
            {spje, followUpText(args, 4), argCode(args, 5), shr, argCode(args, 7), jxsh, htbh, bh});
    // The approved amount is the contract's discount, whatever the decision.
    db.exec(QStringLiteral("update xsht set yhr = ?, yhje = ? where rtrim(jxsh) = ? and rtrim(htbh) = ?"),
            {shr, spje, jxsh, htbh});
    return std::nullopt;
}

} // namespace

void registerContractFollowUpProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("psCreateXSD_SH2WX"), createAccessorySale);
    registry.add(QStringLiteral("wx_yhsh_sq"), fileDiscountRequest);
    registry.add(QStringLiteral("wx_yhsh_sp"), approveDiscount);
}

} // namespace tarvik
