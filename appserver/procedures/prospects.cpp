// Prospect procedures: saving a follow-up with what it moves on the prospect, the thank-you text
// message of a new prospect, and the insert of a new prospect under the salesperson's limit of
// pending prospects. Each runs inside the caller's write transaction: a failure writes nothing.
#include "appserver/procedures/prospects.h"

#include "appserver/procedures/customercontact.h"

#include "appserver/backend/database.h"
#include "appserver/clock.h"
#include "appserver/procedures/registry.h"
#include "platform/data/errors.h"
#include "platform/text/gbk.h"

#include <QSet>
#include <algorithm>

namespace tarvik {

namespace {

const QString kDefeated = QStringLiteral("已战败");
const QString kPending = QStringLiteral("待定");

QString nowText() {
    return Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString systemParameter(Database& db, const QString& code) {
    return db.scalar(QStringLiteral("select mc from cssz where bh = ?1"), {code}).toString().trimmed();
}

// The days until the next follow-up of a level: the dealer's own row first, else the first row of
// the level of any dealer; null when no row has the level.
QVariant levelDays(Database& db, const QString& dealer, const QString& level) {
    return db.scalar(QStringLiteral("select ts from b_khlb where lb = ?1 order by case when jxsh = ?2 then 0 "
                                    "else 1 end, id"),
                     {level, dealer});
}

std::optional<DataPacket> saveFollowUp(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString dealer = procArgText(args, 0).trimmed();
    const QString prospect = procArgText(args, 1).trimmed();
    QVariant bh = args.value(2);
    const QString way = procArgText(args, 3), content = procArgText(args, 4), by = procArgText(args, 5),
                  at = procArgText(args, 6).trimmed();
    // The level travels as three bytes: a letter and "级".
    const QString level = GbkLeft(procArgText(args, 7).trimmed(), 3);
    const QString memo = procArgText(args, 8), flag = procArgText(args, 9).trimmed(),
                  purpose = procArgText(args, 10), achieved = procArgText(args, 11),
                  plan = procArgText(args, 12), defeatObject = procArgText(args, 13),
                  defeatReason = procArgText(args, 14), boughtModel = procArgText(args, 15);
    if (flag != QLatin1String("1") && flag != QLatin1String("2")) return std::nullopt;
    if (dealer.isEmpty() || prospect.isEmpty()) throw ServerError(QStringLiteral("潜在客户编号不能为空。"));

    const QVariant days = levelDays(db, dealer, level);
    QVariant due;
    if (!days.isNull())
        due = QDate::fromString(Clock::date(), QStringLiteral("yyyyMMdd"))
                  .addDays(days.toLongLong())
                  .toString(QStringLiteral("yyyyMMdd"));

    if (flag == QLatin1String("1")) {
        // A new follow-up takes the number given, or the next free number of its prospect when that
        // is taken or none is given, here inside the saving transaction: two workstations that read
        // the same highest number at once both store theirs.
        const qint64 next =
            db.scalar(QStringLiteral(
                          "select coalesce(max(bh), 0) + 1 from jxs_gkjdnr where jxsh = ?1 and zyh = ?2"),
                      {dealer, prospect})
                .toLongLong();
        bh = std::max(bh.toLongLong(), next);
        db.exec(
            QStringLiteral("insert into jxs_gkjdnr (jxsh, zyh, bh, fs, gjnr, gjr, gjsj, khlb, memo, gjmd, "
                           "mddc, jhap, zbdx, zbyy, ygcx) values (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
                           "?11, ?12, ?13, ?14, ?15)"),
            {dealer, prospect, bh, way, content, by, at, level, memo, purpose, achieved, plan, defeatObject,
             defeatReason, boughtModel});
    } else {
        const qint64 n = db.exec(
            QStringLiteral(
                "update jxs_gkjdnr set fs = ?4, gjnr = ?5, gjr = ?6, khlb = ?7, memo = ?8, gjmd = ?9, "
                "mddc = ?10, jhap = ?11, zbdx = ?12, zbyy = ?13, ygcx = ?14 where jxsh = ?1 and "
                "zyh = ?2 and bh = ?3"),
            {dealer, prospect, bh, way, content, by, level, memo, purpose, achieved, plan, defeatObject,
             defeatReason, boughtModel});
        if (n == 0) throw ServerError(QStringLiteral("跟进记录不存在或已被删除。"));
    }

    // Only a new follow-up counts; a changed one moves the rest of the prospect on all the same.
    const QString count =
        flag == QLatin1String("1") ? QStringLiteral(", gjcs = coalesce(gjcs, 0) + 1") : QString();
    const qint64 n =
        db.exec(QStringLiteral("update jxs_gkjd set khlb = ?3, zhgjsj = ?4, zbyy = ?5, xcgjrq = ?6, "
                               "UpdateRQ = ?7%1 where jxsh = ?1 and zyh = ?2")
                    .arg(count),
                {dealer, prospect, level, at, defeatReason, due, nowText()});
    if (n == 0) throw ServerError(QStringLiteral("潜在客户 %1 不存在。").arg(prospect));
    if (level == QStringLiteral("F级"))
        db.exec(QStringLiteral("update jxs_gkjd set zhjg = ?3 where jxsh = ?1 and zyh = ?2"),
                {dealer, prospect, kDefeated});
    if (systemParameter(db, QStringLiteral("01")) == QLatin1String("Varnholt"))
        db.exec(QStringLiteral("update jxs_gkjd set bz = ?3 where jxsh = ?1 and zyh = ?2"),
                {dealer, prospect, plan});
    return std::nullopt;
}

std::optional<DataPacket> queueThankYouMessage(ProcedureContext& ctx, const QVariantList& args) {
    TextMessage m;
    m.dealer = procArgText(args, 0).trimmed();
    m.branch = procArgText(args, 1).trimmed();
    m.customer = procArgText(args, 2);
    m.mobile = procArgText(args, 3);
    m.at = procArgText(args, 6);
    m.delay = procArgText(args, 7);
    m.parameter = QStringLiteral("DXNR");
    m.tail = QStringLiteral("。销售员：") + procArgText(args, 4) + QStringLiteral("；销售员手机：") +
             procArgText(args, 5);
    m.kind = QStringLiteral("致谢短信");
    m.atName = QStringLiteral("接洽时间");
    queueTextMessage(ctx.db, m);
    return std::nullopt;
}

std::optional<DataPacket> insertNewProspect(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    if (args.size() % 2 != 0) throw ServerError(QStringLiteral("潜在客户的字段与值不成对。"));
    QSet<QString> known;
    for (const ColumnInfo& c : db.columns(QStringLiteral("jxs_gkjd")))
        known.insert(c.name.toLower());
    QStringList columns, marks;
    QVariantList values;
    QHash<QString, QString> text;
    for (int i = 0; i < args.size(); i += 2) {
        const QString name = args[i].toString().trimmed();
        if (!isPlainIdentifier(name) || !known.contains(name.toLower()))
            throw ServerError(QStringLiteral("潜在客户没有字段 %1。").arg(name));
        if (args[i + 1].isNull()) continue;
        columns << db.quoteIdentifier(name);
        values << args[i + 1];
        marks << QStringLiteral("?%1").arg(values.size());
        text.insert(name.toLower(), args[i + 1].toString().trimmed());
    }
    const QString dealer = text.value(QStringLiteral("jxsh")), number = text.value(QStringLiteral("zyh"));
    if (dealer.isEmpty() || number.isEmpty()) throw ServerError(QStringLiteral("潜在客户编号不能为空。"));

    // A pending prospect counts against its salesperson's limit. The count is taken in the saving
    // transaction, so two workstations at the limit cannot both pass.
    const QString limitText = systemParameter(db, QStringLiteral("K1"));
    bool limited = false;
    const qint64 limit = limitText.toLongLong(&limited);
    if (limited && text.value(QStringLiteral("zhjg")) == kPending) {
        const qint64 held =
            db.scalar(QStringLiteral("select count(*) from jxs_gkjd where jxsh = ?1 and rtrim(czy) = ?2 and "
                                     "zhjg = ?3"),
                      {dealer, text.value(QStringLiteral("czy")), kPending})
                .toLongLong();
        if (held > limit) throw ServerError(HoldingLimitMessage(limitText));
    }
    db.exec(QStringLiteral("insert into jxs_gkjd (%1) values (%2)")
                .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
            values);
    return std::nullopt;
}

} // namespace

QString HoldingLimitMessage(const QString& limit) {
    return QStringLiteral(" 销售顾问待定潜在客户人数已超") + limit +
           QStringLiteral("，请处理一些后再输入！  ");
}

void registerProspectProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("wx_gkjdgj"), saveFollowUp);
    registry.add(QStringLiteral("sp_hydx"), queueThankYouMessage);
    registry.add(QStringLiteral("gkjd_xjbc"), insertNewProspect);
}

} // namespace tarvik
