#include "appserver/procedures/usedsales.h"

#include "appserver/backend/database.h"
#include "appserver/procedures/jsondocument.h"
#include "appserver/procedures/procsupport.h"
#include "appserver/procedures/registry.h"
#include "platform/data/errors.h"

#include <QJsonObject>

namespace tarvik {

namespace {

// The columns a released deal loses (its sale), besides zyh1, which goes back to "000000".
const char* const kSaleColumns[] = {"kh_zyh1", "xjsj1",   "kh_mc1",      "kh_dh1",   "kh_xb1", "kh_lxdh1",
                                    "kh_lxr1", "kh_sfzh1", "kh_address1", "kh_memo1", "xjczy1", "xsy1",
                                    "qdkh",    "sglx",     "memo1",       "zt1",      "xs",     "khlx"};

QString jsonText(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toVariant().toString().trimmed();
}

// The trimmed sale state of the deal, or null when there is no such deal.
std::optional<QString> saleState(Database& db, const QString& jxsh, const QString& zyh) {
    auto st = db.prepare(QStringLiteral("select coalesce(zt1, '') from esc_jy where rtrim(jxsh) = ?1 and "
                                        "rtrim(zyh) = ?2"));
    st->bind(1, jxsh);
    st->bind(2, zyh);
    if (!st->step()) return std::nullopt;
    return st->textValue(0).trimmed();
}

// The next deal number of the dealer for the server's month, as sp_getzyh_esc reserves it.
QString newDealNumber(ProcedureContext& ctx, const QString& jxsh) {
    static const ProcedureRegistry registry = ProcedureRegistry::withBuiltins();
    const Procedure* number = registry.find(QStringLiteral("sp_getzyh_esc"));
    const std::optional<DataPacket> p =
        (*number)(ctx, {QStringLiteral("esc_cg_ddml"), serverToday(), jxsh, QStringLiteral("0")});
    const QString zyh = p && !p->rows.isEmpty() ? p->rows.first().value(0).toString().trimmed() : QString();
    if (zyh.isEmpty()) throw ServerError(QStringLiteral("无法取得二手车流水号。"));
    return zyh;
}

std::optional<DataPacket> saveUsedCarSale(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QJsonObject d = parseDocument(procArgText(args, 0), QStringLiteral("二手车销售单数据格式错误"));
    const QString jxsh = jsonText(d, "jxsh"), dph = jsonText(d, "dph"), release = jsonText(d, "release");
    const bool confirm = jsonText(d, "action") == QLatin1String("confirm");
    QString zyh = jsonText(d, "zyh");
    if (jxsh.isEmpty()) throw ServerError(QStringLiteral("经销商号不能为空。"));
    if (dph.isEmpty()) throw ServerError(QStringLiteral("请输入底盘号！"));
    const QString changed = QStringLiteral("该销售单的状态已经改变，请重新检索。");

    if (!zyh.isEmpty()) {
        const std::optional<QString> state = saleState(db, jxsh, zyh);
        if (!state) throw ServerError(QStringLiteral("找不到二手车销售单%1。").arg(zyh));
        const bool startsHere = confirm ? *state == QLatin1String("1")
                                        : state->isEmpty() || *state == QLatin1String("1");
        // The state the client read, when it says: another workstation's sale in between is refused.
        const bool unchanged = !d.contains(QLatin1String("from")) || jsonText(d, "from") == *state;
        if (!startsHere || !unchanged) throw ServerError(changed);
    }
    // One sale per car: no other deal's sale holds it (the deal being left by a change of car aside).
    if (db.scalar(QStringLiteral("select count(*) from esc_jy where rtrim(dph) = ?1 and "
                                 "coalesce(rtrim(xs), '') <> '' and not (rtrim(jxsh) = ?2 and "
                                 "(rtrim(zyh) = ?3 or rtrim(zyh) = ?4))"),
                  {dph, jxsh, zyh, release})
            .toInt() > 0)
        throw ServerError(QStringLiteral("此车辆已有销售合同，不能重复销售！"));

    if (!release.isEmpty() && release != zyh) {
        const std::optional<QString> state = saleState(db, jxsh, release);
        if (!state || !(state->isEmpty() || *state == QLatin1String("1"))) throw ServerError(changed);
        QStringList sets{QStringLiteral("zyh1 = '000000'")};
        for (const char* c : kSaleColumns)
            sets << QStringLiteral("%1 = null").arg(QLatin1String(c));
        db.exec(QStringLiteral("update esc_jy set %1 where rtrim(jxsh) = ?1 and rtrim(zyh) = ?2")
                    .arg(sets.join(QStringLiteral(", "))),
                {jxsh, release});
    }

    QJsonObject row = d.value(QLatin1String("row")).toObject();
    row.insert(QStringLiteral("dph"), dph);
    row.insert(QStringLiteral("xs"), QStringLiteral("1"));
    row.insert(QStringLiteral("zt1"), confirm ? QStringLiteral("2") : QStringLiteral("1"));
    const DocumentColumns cols = documentColumns(db, QStringLiteral("esc_jy"));
    if (zyh.isEmpty()) {
        zyh = newDealNumber(ctx, jxsh);
        row.insert(QStringLiteral("jxsh"), jxsh);
        row.insert(QStringLiteral("zyh"), zyh);
        if (jsonText(row, "zyh1").isEmpty()) row.insert(QStringLiteral("zyh1"), QStringLiteral("000000"));
        insertDocumentRow(db, QStringLiteral("esc_jy"), cols, row);
    } else {
        updateDocumentRow(db, QStringLiteral("esc_jy"), cols, row, {QStringLiteral("jxsh"), QStringLiteral("zyh")},
                          QStringLiteral("rtrim(jxsh) = ? and rtrim(zyh) = ?"), {jxsh, zyh});
    }
    return singleTextRow(QStringLiteral("zyh"), zyh, 10);
}

} // namespace

void registerUsedSaleProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("sp_esc_xs_bc"), saveUsedCarSale);
}

} // namespace tarvik
