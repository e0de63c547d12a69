#include "appserver/procedures/usedcardeals.h"

#include "appserver/backend/database.h"
#include "appserver/procedures/docno.h"
#include "appserver/procedures/procsupport.h"
#include "appserver/procedures/registry.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"

namespace tarvik {

namespace {

bool allowedStep(const QString& from, const QString& to) {
    static const char* const steps[][2] = {{"1", "2"}, {"2", "4"}, {"2", "1"}, {"1", "0"}, {"3", "2"},
                                           {"4", "2"}, {"6", "2"}, {"5", "6"}};
    for (const auto& s : steps)
        if (from == QLatin1String(s[0]) && to == QLatin1String(s[1])) return true;
    return false;
}

std::optional<DataPacket> dealStep(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString jxsh = argCode(args, 0), zyh = argCode(args, 1), from = argCode(args, 2), to = argCode(args, 3);
    if (from == QLatin1String("5") && to == QLatin1String("2")) throw ServerError(S("车辆已入库，请先撤销入库！"));
    if (!allowedStep(from, to)) throw ServerError(S("收购单状态不能从“%1”改为“%2”！").arg(from, to));
    const QVariantList deal{jxsh, zyh};
    QString extra;
    if (from == QLatin1String("5")) extra = QStringLiteral(" and sglx = '") + S("寄售") + QLatin1Char('\'');
    const qint64 changed =
        db.exec(QStringLiteral("update esc_jy set zt = ?3 where rtrim(jxsh) = ?1 and rtrim(zyh) = ?2 and zt = ?4") +
                    extra,
                deal + QVariantList{to, from});
    if (changed != 1) throw ServerError(S("该收购单的状态已经改变，请重新检索！"));
    if (to == QLatin1String("2") && from != QLatin1String("1")) {
        // The approval's stock row of this deal, while the car waits for stock-in.
        db.exec(QStringLiteral("delete from esc_clkc where rtrim(jxsh) = ?1 and rtrim(dd_zyh) = ?2 and zt = '0'"),
                deal);
    } else if (to == QLatin1String("6")) {
        db.exec(QStringLiteral("delete from esc_clkc where rtrim(jxsh) = ?1 and rtrim(dd_zyh) = ?2 and zt = '1'"),
                deal);
        db.exec(QStringLiteral("delete from esc_clmxzk where rtrim(jxsh) = ?1 and rtrim(sg_zyh) = ?2 and zt = '1'"),
                deal);
    }
    return std::nullopt;
}

std::optional<DataPacket> listingNumber(ProcedureContext& ctx, const QVariantList&) {
    Database& db = ctx.db;
    qint64 highest = 0;
    auto st = db.prepare(QStringLiteral("select rtrim(nbh) from escxx"));
    while (st->step()) {
        const QString n = st->textValue(0).trimmed();
        bool digits = !n.isEmpty() && n.size() <= 10;
        for (QChar c : n)
            digits = digits && c >= u'0' && c <= u'9';
        if (digits) highest = std::max(highest, n.toLongLong());
    }
    st.reset();
    const qint64 next = reserveNextSerial(db, QStringLiteral("sp_escxx_nbh"), QStringLiteral("escxx"), QString(),
                                          QString(), highest, 9999999999LL);
    DataPacket p;
    p.fields << resultField(QStringLiteral("nbh"), FieldType::String, 10);
    p.rows << Row{QStringLiteral("%1").arg(next, 5, 10, QLatin1Char('0'))};
    return p;
}

} // namespace

void registerUsedCarDealProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("wx_esc_cg_zt"), dealStep);
    registry.add(QStringLiteral("sp_escxx_nbh"), listingNumber);
}

} // namespace tarvik
