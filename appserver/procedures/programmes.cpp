#include "appserver/procedures/programmes.h"

#include "appserver/backend/database.h"
#include "appserver/procedures/docno.h"
#include "appserver/procedures/procsupport.h"
#include "appserver/procedures/registry.h"
#include "platform/data/errors.h"

namespace tarvik {

namespace {

struct PlanTables {
    const char* family;
    const char* header;
    const char* items;
    const char* media;
    const char* letters; // of the dealer plan number; empty: the family keeps no running number
};

const PlanTables kPlanTables[] = {
    {"ewcx", "jxs_ewcxml", "jxs_ewcxxmnr", "jxs_ewcxmtnr", "EW"},
    {"xzcx", "jxs_xzcxml", "jxs_xzcxxmnr", "jxs_xzcxmtnr", "EW"},
    {"encx", "jxs_encxml", "jxs_encxxmnr", "jxs_encxmtnr", "CG"},
    {"zxcx", "jxs_zxcxml", "jxs_zxcxxmnr", "jxs_zxcxmtnr", "ZX"},
    {"kycx", "jxs_kycxml", "jxs_kycxxmnr", "jxs_kycxmtnr", "KY"},
    {"yccx", "jxs_yccxml", "jxs_yccxxmnr", "jxs_yccxmtnr", ""},
};

const PlanTables* tablesOf(const QString& headerTable) {
    for (const PlanTables& t : kPlanTables)
        if (headerTable.compare(QLatin1String(t.header), Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

// Deletes a plan with its items and media; the plan must be the session's dealer's and unreviewed.
std::optional<DataPacket> deletePlan(const PlanTables& t, ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString zyh = argCode(args, 0);
    const QString header = QLatin1String(t.header);
    auto st = db.prepare(QStringLiteral("select rtrim(coalesce(zt, '')), rtrim(coalesce(jxsh, '')) from %1 "
                                        "where rtrim(zyh) = ?1")
                             .arg(header));
    st->bind(1, zyh);
    if (!st->step()) return std::nullopt;
    const QString zt = st->textValue(0);
    const QString jxsh = st->textValue(1);
    st.reset();
    if (!ctx.dealer.isEmpty() && jxsh != ctx.dealer.trimmed())
        throw ServerError(QStringLiteral("该计划不属于本经销商，不能删除。"));
    if (zt.toUtf8() > QByteArray("1")) throw ServerError(QStringLiteral("该计划已经审核，不能删除。"));
    for (const char* table : {t.items, t.media})
        db.exec(QStringLiteral("delete from %1 where rtrim(zyh) = ?1").arg(QLatin1String(table)), {zyh});
    db.exec(QStringLiteral("delete from %1 where rtrim(zyh) = ?1").arg(header), {zyh});
    return std::nullopt;
}

std::optional<DataPacket> dealerPlanNumber(ProcedureContext& ctx, const QVariantList& args) {
    const QString table = argCode(args, 0);
    const QString dealer = argCode(args, 1);
    const QString yymm = argCode(args, 2);
    const PlanTables* t = tablesOf(table);
    if (!t || !*t->letters) throw ServerError(QStringLiteral("没有这种计划表：%1").arg(table));
    if (yymm.size() != 4) throw ServerError(QStringLiteral("年月应为四位数字：%1").arg(yymm));
    if (!ctx.dealer.isEmpty() && dealer != ctx.dealer.trimmed())
        throw ServerError(QStringLiteral("不能为其他经销商编号。"));
    // The highest running number the table already holds for this dealer's month.
    const QString prefix = dealer.left(5) + QLatin1String(t->letters) + yymm;
    qint64 highest = 0;
    auto st = ctx.db.prepare(QStringLiteral("select substr(jxszyh, %1) from %2 where jxsh = ?1 and "
                                            "substr(jxszyh, 1, %3) = ?2")
                                 .arg(prefix.size() + 1)
                                 .arg(QLatin1String(t->header))
                                 .arg(prefix.size()));
    st->bind(1, dealer);
    st->bind(2, prefix);
    while (st->step()) {
        bool ok = false;
        const qint64 n = st->textValue(0).trimmed().toLongLong(&ok);
        if (ok && n > highest) highest = n;
    }
    st.reset();
    const qint64 next = reserveNextSerial(ctx.db, QStringLiteral("sp_getjxszyh"), table.toLower(), yymm,
                                          dealer, highest, 9999);
    return singleTextRow(QStringLiteral("jxszyh"), QStringLiteral("%1").arg(next, 4, 10, QLatin1Char('0')), 4);
}

} // namespace

void registerProgrammeProcedures(ProcedureRegistry& registry) {
    for (const PlanTables& t : kPlanTables) {
        const PlanTables* tables = &t;
        registry.add(QStringLiteral("wx_%1ml_del").arg(QLatin1String(t.family)),
                     [tables](ProcedureContext& ctx, const QVariantList& args) {
                         return deletePlan(*tables, ctx, args);
                     });
    }
    registry.add(QStringLiteral("sp_getjxszyh"), dealerPlanNumber);
}

} // namespace tarvik
