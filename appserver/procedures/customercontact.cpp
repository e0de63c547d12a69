/*
 * Queues text messages in dxjl and records quick showroom visits in klb. queueHandoverMessage
 * fills a TextMessage from its arguments and leaves the checks, the wording and the insert to
 * queueTextMessage, which other code can call with its own parameter, tail and kind. quickVisit
 * gets its number from the procedure sp_getzyh, then writes the visit. Both work on the caller's
 * database and open no transaction themselves.
 */
#include "appserver/procedures/customercontact.h"

#include "appserver/backend/database.h"
#include "appserver/clock.h"
#include "appserver/procedures/procsupport.h"
#include "appserver/procedures/registry.h"
#include "platform/data/errors.h"

#include <QDateTime>

namespace tarvik {

// Composes one message and stores it with its sending time. A bad delay or time throws, while an
// unusable mobile number just queues nothing; the first two are tested first, so they are reported
// even when the number is unusable.
void queueTextMessage(Database& db, const TextMessage& m) {
    bool ok = false;
    const int delay = m.delay.trimmed().toInt(&ok);
    if (!ok) throw ServerError(QStringLiteral("短信延时分钟数无效：%1").arg(m.delay));
    // Cutting to 16 characters drops the seconds: "2024-05-06 14:30:00" is read as 14:30, and with
    // a delay of 45 the message is stored for 202405061515.
    QDateTime at = QDateTime::fromString(m.at.trimmed().left(16), QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!at.isValid()) throw ServerError(QStringLiteral("%1无效：%2").arg(m.atName, m.at.trimmed()));
    at = at.addSecs(qint64(delay) * 60);

    QString mobile = m.mobile;
    while (mobile.endsWith(u' '))
        mobile.chop(1);
    // Only trailing padding was removed, so a number with a leading space or a country code is
    // passed over here without an error.
    if (mobile.size() != 11 || !mobile.startsWith(u'1')) return;

    const QString greeting =
        db.scalar(QStringLiteral("select memo from jxs_cssz where jxsh = ?1 and coalesce(fgsh, '') = ?2 and "
                                 "bh = ?3"),
                  {m.dealer, m.branch, m.parameter})
            .toString();
    // The result reads 尊敬的, the customer, a colon, the dealer's own wording from jxs_cssz, then
    // the tail.
    const QString text = QStringLiteral("尊敬的") + m.customer + QStringLiteral("：") + greeting + m.tail;
    const QVariant account = db.scalar(QStringLiteral("select zh from dxk where fwzh = ?1"), {m.dealer});
    // Numbered like every recorded message: the number after the highest, in the caller's transaction.
    db.exec(
        QStringLiteral("insert into dxjl (bh, jxsh, fgsh, zh, yhmc, lxdh, fsxx, czy, yjfssj, lx) select "
                       "coalesce(max(bh), 0) + 1, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9 from dxjl"),
        {m.dealer, m.branch, account, m.customer, m.mobile, text, QStringLiteral("后台服务器"),
         at.toString(QStringLiteral("yyyyMMddHHmm")), m.kind});
}

namespace {

// The caller supplies the people, the time and the delay; the wording key, the closing full stop
// and the message kind are fixed here. atName is what the error text calls the time if it cannot
// be read.
std::optional<DataPacket> queueHandoverMessage(ProcedureContext& ctx, const QVariantList& args) {
    TextMessage m;
    m.dealer = argCode(args, 0);
    m.branch = argCode(args, 1);
    m.customer = procArgText(args, 2);
    m.mobile = procArgText(args, 3);
    m.at = procArgText(args, 4);
    m.delay = procArgText(args, 5);
    m.parameter = QStringLiteral("JCDXNR");
    m.tail = QStringLiteral("。");
    m.kind = QStringLiteral("交车短信");
    m.atName = QStringLiteral("交车时间");
    queueTextMessage(ctx.db, m);
    return std::nullopt;
}

// The traffic list's own numbering: the next number of kind "klb" for the month.
QString nextVisitNumber(ProcedureContext& ctx, const QString& dealer, const QString& month) {
    const Procedure* numbering = otherProcedure(ctx, QStringLiteral("sp_getzyh"));
    if (!numbering) throw ServerError(QStringLiteral("编号过程不存在"));
    // The same context is passed on, so the number is drawn on the same database connection as the
    // visit that uses it.
    const std::optional<DataPacket> p = (*numbering)(ctx, {QStringLiteral("klb"), month, dealer});
    // An empty answer is refused, because the visit would otherwise be stored without a number.
    if (!p || p->rows.isEmpty() || p->rows.first().isEmpty()) throw ServerError(QStringLiteral("取编号失败"));
    return p->rows.first().first().toString();
}

std::optional<DataPacket> quickVisit(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString dealer = argCode(args, 0), workNumber = argCode(args, 1), by = argCode(args, 2);
    // The clock is read once, so that date, time and the month of the number cannot disagree
    // around midnight.
    const QDateTime now = Clock::now();
    const QString date = now.toString(QStringLiteral("yyyyMMdd")),
                  time = now.toString(QStringLiteral("HHmmss"));
    const QString number = nextVisitNumber(ctx, dealer, date.left(6));
    const QVariant staff =
        db.scalar(QStringLiteral("select zymc from zyxx where rtrim(fwzh) = ?1 and rtrim(zygh) = ?2"),
                  {dealer, workNumber});
    // The drawn number fills both zyh and pch. The operator's code goes into czymc and pcczymc,
    // while jdr gets the staff name looked up by work number.
    db.exec(QStringLiteral("insert into klb (zyh, pch, jxsh, rq, sj, lb, czymc, pcczymc, czsj, jdr, lffs, "
                           "UpdateRQ) values (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)"),
            {number, number, dealer, date, time, QStringLiteral("首次来店"), by, by, date + time, staff,
             QStringLiteral("来店"), changeStamp()});
    // The answer is a fixed "1"; a failure leaves as an exception and never as another result
    // value.
    return singleTextRow(QStringLiteral("result"), QStringLiteral("1"), 1);
}

} // namespace

void registerCustomerContactProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("sp_jcdx"), queueHandoverMessage);
    registry.add(QStringLiteral("sp_klxj"), quickVisit);
}

} // namespace tarvik
