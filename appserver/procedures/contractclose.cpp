#include "appserver/procedures/contractclose.h"

#include "appserver/backend/database.h"
#include "appserver/procedures/procsupport.h"
#include "appserver/procedures/registry.h"
#include "platform/data/errors.h"

namespace tarvik {

namespace {

QString S(const char* utf8) {
    return QString::fromUtf8(utf8);
}

struct Contract {
    QString jxsh, dph, gkjdh, cwzt;
    int dsjb = 0;
};

Contract readContract(Database& db, const QString& htbh, const QString& jxsh = QString()) {
    auto st = db.prepare(
        QStringLiteral("select coalesce(rtrim(jxsh), ''), coalesce(rtrim(dph), ''), coalesce(rtrim(gkjdh), ''), "
                       "coalesce(rtrim(cwzt), ''), coalesce(dsjb, 0) from xsht where rtrim(htbh) = ?") +
        (jxsh.isEmpty() ? QString() : QStringLiteral(" and rtrim(jxsh) = ?")));
    st->bind(1, htbh);
    if (!jxsh.isEmpty()) st->bind(2, jxsh);
    if (!st->step()) throw ServerError(S("销售合同不存在！"));
    Contract c;
    c.jxsh = st->textValue(0).trimmed();
    c.dph = st->textValue(1).trimmed();
    c.gkjdh = st->textValue(2).trimmed();
    c.cwzt = st->textValue(3).trimmed();
    c.dsjb = int(st->intValue(4));
    return c;
}

std::optional<DataPacket> invoice(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString htbh = argCode(args, 0);
    const Contract c = readContract(db, htbh);
    bool amountOk = false;
    const double kpje = procArgText(args, 5).trimmed().toDouble(&amountOk);
    if (!amountOk && !procArgText(args, 5).trimmed().isEmpty()) throw ServerError(S("开票金额无效！"));
    const QString where = QStringLiteral(" where rtrim(htbh) = ?");
    db.exec(QStringLiteral("update xsht set fph = ?, fplx = ?, kpr = ?, kprq = ?, kpje = ?, tskp = ?, url = ?, "
                           "kpmc = ?, zt = '2', UpdateRQ = ?") + where,
            {procArgText(args, 1).trimmed(), procArgText(args, 2).trimmed(), argCode(args, 3), argCode(args, 4),
             amountOk ? QVariant(kpje) : QVariant(), procArgText(args, 8).trimmed(), procArgText(args, 6).trimmed(),
             procArgText(args, 7).trimmed(), changeStamp(), htbh});
    if (c.cwzt == QLatin1String("2")) db.exec(QStringLiteral("update xsht set kpsx = '1'") + where, {htbh});
    const bool approved =
        db.scalar(QStringLiteral("select count(*) from shszb where lb = ? and nr = ?"), {S("销售"), S("开票处理")})
                .toInt() > 0 &&
        db.scalar(QStringLiteral("select count(*) from jxs_cssz where rtrim(jxsh) = ? and bh = 'SHLC'"), {c.jxsh})
                .toInt() > 0;
    if (!approved) return std::nullopt;
    const int level = c.dsjb == 0 ? 1 : c.dsjb;
    auto st = db.prepare(QStringLiteral(
        "select shjs, shjb, shzw from shszb where lb = ? and nr = ? and shjb = ? order by bh limit 1"));
    st->bind(1, S("销售"));
    st->bind(2, S("开票处理"));
    st->bind(3, level);
    if (!st->step()) return std::nullopt;
    const QVariant shjs = st->value(0), shjb = st->value(1), shzw = st->value(2);
    st.reset();
    db.exec(QStringLiteral("update xsht set dsr = ?, dsjb = ?, dszw = ?, dszt = '1', dshj = ?") + where,
            {shjs, shjb, shzw, S("开票处理"), htbh});
    return std::nullopt;
}

std::optional<DataPacket> voidContract(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString htbh = argCode(args, 0), jxsh = argCode(args, 1);
    const Contract c = readContract(db, htbh, jxsh);
    db.exec(QStringLiteral("update xsht set zt = '9', UpdateRQ = ? where rtrim(htbh) = ? and rtrim(jxsh) = ?"),
            {changeStamp(), htbh, jxsh});
    if (!c.gkjdh.isEmpty())
        db.exec(QStringLiteral("update jxs_gkjd set zhjg = ?, UpdateRQ = ? where rtrim(zyh) = ? and rtrim(jxsh) = ?"),
                {S("已取消"), changeStamp(), c.gkjdh, jxsh});
    if (!c.dph.isEmpty())
        db.exec(QStringLiteral("update jxs_clkc set zt = '0' where rtrim(dph) = ? and rtrim(jxsh) = ?"), {c.dph, jxsh});
    return std::nullopt;
}

// A damaged vehicle's record closed with the state `state`.
Procedure closeDamage(const char* state) {
    const QString zt = QString::fromLatin1(state);
    return [zt](ProcedureContext& ctx, const QVariantList& args) -> std::optional<DataPacket> {
        Database& db = ctx.db;
        const QString dph = argCode(args, 0);
        if (db.scalar(QStringLiteral("select count(*) from jxs_clkc where rtrim(dph) = ?"), {dph}).toInt() == 0)
            throw ServerError(S("库存中没有该车辆！"));
        db.exec(QStringLiteral("update jxs_clkc set zt = '0' where rtrim(dph) = ?"), {dph});
        db.exec(QStringLiteral("update jxs_qxk set zt = ?, shrdm = ?, shrmc = ?, shrq = ? where rtrim(dph) = ?"),
                {zt, argCode(args, 1), argCode(args, 2), argCode(args, 3), dph});
        return std::nullopt;
    };
}

} // namespace

void registerContractCloseProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("wx_htkp"), invoice);
    registry.add(QStringLiteral("wx_xshtzf"), voidContract);
    registry.add(QStringLiteral("wx_zscl"), closeDamage("3"));
    registry.add(QStringLiteral("p_xxcl_jxs"), closeDamage("2"));
}

} // namespace tarvik
