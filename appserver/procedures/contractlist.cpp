/*
 * Deletes one contract of a dealer together with its dependent rows and frees the vehicle it held.
 * The chassis number is read first, because it is gone once the xsht row is deleted.
 */
#include "appserver/procedures/contractlist.h"

#include "appserver/backend/database.h"
#include "appserver/procedures/registry.h"
#include "platform/data/errors.h"

namespace tarvik {

namespace {

std::optional<DataPacket> deleteContract(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    // Codes arrive padded to their declared width.
    const QString jxsh = procArgText(args, 0).trimmed(), htbh = procArgText(args, 1).trimmed();
    auto st = db.prepare(QStringLiteral(
        "select coalesce(rtrim(dph), '') from xsht where rtrim(jxsh) = ? and rtrim(htbh) = ?"));
    st->bind(1, jxsh);
    st->bind(2, htbh);
    if (!st->step()) throw ServerError(QStringLiteral("销售合同不存在！"));
    const QString dph = st->textValue(0).trimmed();
    st.reset();
    // The names are fixed literals, so putting them into the SQL text is harmless; dealer and
    // contract number are bound. The contract's own row goes last, after the rows that refer to
    // it.
    for (const char* table : {"htsk", "xszs", "shxm", "htxscl", "xsht"})
        db.exec(QStringLiteral("delete from %1 where rtrim(jxsh) = ? and rtrim(htbh) = ?")
                    .arg(QLatin1String(table)),
                {jxsh, htbh});
    // Without this test, a contract that has no vehicle would reset the dealer's stock rows with a
    // blank chassis number.
    if (!dph.isEmpty())
        db.exec(QStringLiteral("update jxs_clkc set zt = '0', xsy = '', yhmc = '', qyrq = '' "
                               "where rtrim(dph) = ? and rtrim(jxsh) = ?"),
                {dph, jxsh});
    return std::nullopt;
}

} // namespace

void registerContractListProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("wx_xshtdel"), deleteContract);
}

} // namespace tarvik
