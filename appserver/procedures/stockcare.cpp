/*
 * Sends damaged stock vehicles to repair and keeps the maintenance plan in kjwh. The handlers take
 * positional arguments and return no packet, so a refusal reaches the caller as a ServerError.
 * Both maintenance handlers first settle the dealer through maintenanceDealer, then walk the
 * remaining arguments in groups of three. Import plans cycle "1"; confirming a cycle writes its
 * done date and plans the following one, so the plan carries itself forward. Rows are written as
 * the groups are read, so a refusal midway relies on the call's transaction to take back the
 * earlier ones.
 */
#include "appserver/procedures/stockcare.h"

#include "appserver/backend/database.h"
#include "appserver/clock.h"
#include "appserver/procedures/procsupport.h"
#include "appserver/procedures/registry.h"
#include "platform/data/errors.h"

#include <QDate>
#include <QSet>

namespace tarvik {

namespace {

// The dealer condition of a logged-in session on a table's jxsh, with its value; nothing without
// a login.
QString sessionDealerTerm(const ProcedureContext& ctx, QVariantList& values, int position) {
    // No term means no extra value either: the placeholders of the statement and the entries of
    // values must stay equal in number.
    if (ctx.dealer.isEmpty()) return QString();
    values << ctx.dealer.trimmed();
    // position has to be the place of the value just appended, counted from 1; sendToRepair starts
    // with dph alone and therefore passes 2.
    return QStringLiteral(" and rtrim(jxsh) = ?%1").arg(position);
}

std::optional<DataPacket> sendToRepair(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString dph = argCode(args, 0);
    QVariantList key{dph};
    const QString dealer = sessionDealerTerm(ctx, key, 2);
    // A null or blank zt counts as no status. The update below empties zt, so a second call finds
    // 0 here and is refused.
    if (db.scalar(QStringLiteral("select count(*) from jxs_clkc where rtrim(dph) = ?1 and "
                                 "coalesce(rtrim(zt), '') <> ''") + dealer,
                  key)
            .toInt() == 0)
        throw ServerError(QStringLiteral("此车已经被送修！"));
    db.exec(QStringLiteral("update jxs_clkc set zt = '' where rtrim(dph) = ?1") + dealer, key);
    db.exec(QStringLiteral("update clmxzk set zt = '3' where rtrim(dph) = ?1") + dealer, key);
    return std::nullopt;
}

// The dealer a maintenance operation works for: its first argument, which a logged-in session
// may give only as its own.
QString maintenanceDealer(const ProcedureContext& ctx, const QVariantList& args) {
    const QString jxsh = argCode(args, 0);
    if (jxsh.isEmpty()) throw ServerError(QStringLiteral("经销商号不能为空"));
    if (!ctx.dealer.isEmpty() && ctx.dealer.trimmed() != jxsh)
        throw ServerError(QStringLiteral("只能维护本经销商的车辆"));
    return jxsh;
}

std::optional<DataPacket> confirmMaintenance(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString jxsh = maintenanceDealer(ctx, args);
    const QString whr = procArgText(args, 1).trimmed(), memo = procArgText(args, 2).trimmed();
    // Three leading arguments are followed by at least one full triple: 6 or 9 arguments pass, 7
    // or 8 do not.
    if (args.size() < 6 || (args.size() - 3) % 3 != 0) throw ServerError(QStringLiteral("维护记录参数不完整"));
    const QDate today = Clock::now().date();
    const QString done = today.toString(QStringLiteral("yyyyMMdd"));
    // Gathered before the loop because the triple of a next cycle may stand later in the
    // arguments. The separator keeps the codes apart: "A1" with "2" and "A" with "12" stay
    // different.
    QSet<QString> confirmed;
    for (int i = 3; i < args.size(); i += 3)
        confirmed.insert(argCode(args, i) + u'\x1f' + argCode(args, i + 1) + u'\x1f' + argCode(args, i + 2));
    for (int i = 3; i < args.size(); i += 3) {
        const QString dph = argCode(args, i), xmbh = argCode(args, i + 1), cs = argCode(args, i + 2);
        const QVariantList key{jxsh, dph, xmbh, cs};
        const qint64 changed = db.exec(
            QStringLiteral("update kjwh set sjwhrq = ?5, whr = ?6, memo = ?7 where rtrim(jxsh) = ?1 and "
                           "rtrim(dph) = ?2 and rtrim(xmbh) = ?3 and rtrim(cs) = ?4"),
            key + QVariantList{done, whr, memo});
        if (changed == 0) throw ServerError(QStringLiteral("车辆 %1 的维护项目 %2 第 %3 次不存在").arg(dph, xmbh, cs));
        bool numeric = false;
        const int cycle = cs.toInt(&numeric);
        if (!numeric) throw ServerError(QStringLiteral("维护次数无效：%1").arg(cs));
        // Descending order puts the dealer's own item ahead of one with an empty dealer code, and
        // just the first row is read.
        auto item = db.prepare(QStringLiteral("select whxm, coalesce(jgsj, 0) from whxm where rtrim(xmbh) = ?1 and "
                                              "(rtrim(jxsh) = ?2 or coalesce(rtrim(jxsh), '') = '') order by jxsh desc"));
        item->bind(1, xmbh);
        item->bind(2, jxsh);
        if (!item->step()) continue; // an item no longer listed plans no next cycle
        const QString name = item->textValue(0);
        // The fraction of the interval is cut off, so 30.7 counts as 30 days; an absent interval
        // is 0 and plans the next cycle for today.
        const QString next = today.addDays(qint64(item->realValue(1))).toString(QStringLiteral("yyyyMMdd"));
        item.reset();
        const QVariantList nextKey{jxsh, dph, xmbh, QString::number(cycle + 1)};
        // An undo leaves the next cycle planned: it is planned anew rather than added twice (unless
        // this confirmation records it as done too).
        if (confirmed.contains(dph + u'\x1f' + xmbh + u'\x1f' + QString::number(cycle + 1))) continue;
        // An existing row is replanned only while its done date is empty; a finished one stays as
        // it is and no second row is added. The last two values differ in order: date then name
        // for the update, name then date for the insert.
        if (db.scalar(QStringLiteral("select count(*) from kjwh where rtrim(jxsh) = ?1 and rtrim(dph) = ?2 and "
                                     "rtrim(xmbh) = ?3 and rtrim(cs) = ?4"),
                      nextKey)
                .toInt() > 0)
            db.exec(QStringLiteral("update kjwh set jhwhrq = ?5, whxm = ?6 where rtrim(jxsh) = ?1 and rtrim(dph) = ?2 "
                                   "and rtrim(xmbh) = ?3 and rtrim(cs) = ?4 and coalesce(sjwhrq, '') = ''"),
                    nextKey + QVariantList{next, name});
        else
            db.exec(QStringLiteral("insert into kjwh (jxsh, dph, xmbh, whxm, cs, jhwhrq, sjwhrq) values (?1, ?2, ?3, "
                                   "?5, ?4, ?6, '')"),
                    nextKey + QVariantList{name, next});
    }
    return std::nullopt;
}

std::optional<DataPacket> importMaintenance(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString jxsh = maintenanceDealer(ctx, args);
    // The dealer is followed by at least one full triple, so 4 or 7 arguments pass and 5 or 6 do
    // not.
    if (args.size() < 4 || (args.size() - 1) % 3 != 0) throw ServerError(QStringLiteral("维护计划参数不完整"));
    for (int i = 1; i < args.size(); i += 3) {
        const QString dph = argCode(args, i), name = procArgText(args, i + 1).trimmed(), due = argCode(args, i + 2);
        if (due.size() != 8 || !QDate::fromString(due, QStringLiteral("yyyyMMdd")).isValid())
            throw ServerError(QStringLiteral("计划维护日期无效：%1").arg(due));
        // Just the dealer's own items are searched here, while confirmMaintenance also accepts one
        // with an empty dealer code.
        auto item = db.prepare(QStringLiteral("select xmbh, whxm from whxm where rtrim(jxsh) = ?1 and rtrim(whxm) = ?2"));
        item->bind(1, jxsh);
        item->bind(2, name);
        if (!item->step()) throw ServerError(QStringLiteral("维护项目“%1”在系统中未找到").arg(name));
        const QVariantList row{jxsh, dph, item->value(0), item->value(1), due};
        item.reset();
        db.exec(QStringLiteral("insert into kjwh (jxsh, dph, xmbh, whxm, cs, jhwhrq, sjwhrq) values (?1, ?2, ?3, ?4, "
                               "'1', ?5, '')"),
                row);
    }
    return std::nullopt;
}

} // namespace

void registerStockCareProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("wx_clsx"), sendToRepair);
    registry.add(QStringLiteral("kjwh_confirm"), confirmMaintenance);
    registry.add(QStringLiteral("kjwh_import"), importMaintenance);
}

} // namespace tarvik
