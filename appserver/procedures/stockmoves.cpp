#include "appserver/procedures/stockmoves.h"

#include "appserver/backend/database.h"
#include "appserver/backend/dealerscope.h"
#include "appserver/clock.h"
#include "appserver/procedures/registry.h"
#include "appserver/statementrows.h"
#include "platform/data/errors.h"

namespace tarvik {

namespace {

// A vehicle of a shipped transfer accepted by the receiving dealer: only a transfer in "2" addressed
// to the session's dealer, and only a vehicle among its lines not accepted yet that stands in the
// sending dealer's stock; that line alone is marked, the vehicle's record and stock row move from
// the sender to the receiver, and the transfer is "3" once every vehicle is in. A line naming
// another dealer's vehicle moves nothing.
std::optional<DataPacket> receiveTransfer(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString zyh = procArgText(args, 0).trimmed(), dph = procArgText(args, 1).trimmed();
    const QString yssj = procArgText(args, 2), ysr = procArgText(args, 3), xkw = procArgText(args, 4);
    auto st = db.prepare(QStringLiteral("select jxsh, zt, yjxsh from dbml where zyh = ?1"));
    st->bind(1, zyh);
    if (!st->step()) throw ServerError(QStringLiteral("调拨单不存在：%1").arg(zyh));
    const QString dealer = st->textValue(0).trimmed(), zt = st->textValue(1).trimmed();
    const QString sender = st->textValue(2).trimmed();
    st.reset();
    if (zt != QLatin1String("2")) throw ServerError(QStringLiteral("调拨单%1不是已发运的调拨单，不能验收。").arg(zyh));
    if (!ctx.dealer.isEmpty() && ctx.dealer.trimmed() != dealer)
        throw ServerError(QStringLiteral("调拨单%1不是调往本经销商的调拨单。").arg(zyh));
    if (db.scalar(QStringLiteral("select count(*) from jxs_clkc where rtrim(dph) = ? and rtrim(jxsh) = ?"),
                  {dph, sender})
            .toInt() == 0)
        throw ServerError(QStringLiteral("车辆%1不是调出经销商%2的库存车辆，不能验收。").arg(dph, sender));
    const qint64 lines = db.exec(QStringLiteral("update dbnr set ysr = ?, yssj = ?, xkw = ?, zt = '1' where "
                                                "rtrim(zyh) = ? and rtrim(dph) = ? and coalesce(zt, '0') <> '1'"),
                                 {ysr, yssj, xkw, zyh, dph});
    if (lines != 1) throw ServerError(QStringLiteral("车辆%1不在调拨单%2的未验收车辆中。").arg(dph, zyh));
    db.exec(QStringLiteral("update dbml set yss = coalesce(yss, 0) + 1 where zyh = ?"), {zyh});
    // The vehicle comes over from the sending dealer: a row of that dealer's, given to this one.
    const DealerScopeLifted fromSender(db);
    db.exec(QStringLiteral("update clmxzk set jxsh = ?, kw = ? where rtrim(dph) = ? and rtrim(jxsh) = ?"),
            {dealer, xkw, dph, sender});
    db.exec(QStringLiteral("update jxs_clkc set jxsh = ?, fgsh = '', kw = ?, ysr = ?, ysrksj = ? where "
                           "rtrim(dph) = ? and rtrim(jxsh) = ?"),
            {dealer, xkw, ysr, yssj, dph, sender});
    db.exec(QStringLiteral("update dbml set zt = '3', ysr = ?, yssj = ? where zyh = ? and coalesce(yss, 0) >= "
                           "coalesce(cls, 0)"),
            {ysr, yssj, zyh});
    return std::nullopt;
}

std::optional<DataPacket> monthEndSnapshot(ProcedureContext& ctx, const QVariantList&) {
    const QDate today = Clock::now().date();
    if (today.addDays(1).month() == today.month()) return std::nullopt;
    const QString month = today.toString(QStringLiteral("yyyyMM"));
    if (ctx.db.scalar(QStringLiteral("select count(*) from jxs_clkc_jc where yd = ?"), {month}).toInt() > 0)
        return std::nullopt;
    ctx.db.exec(QStringLiteral("insert into jxs_clkc_jc (yd, jxsh, fgsh, dph, cx, ys, xh) "
                               "select ?, jxsh, fgsh, dph, cx, ys, xh from jxs_clkc"),
                {month});
    return std::nullopt;
}

// A sent text message recorded: account, operator, mobile, text, receiver and, when the caller gives
// them, the dealer and outlet that sent it (so that the dealer's record list shows it). Its record
// number follows the highest one, drawn inside the call's write transaction.
std::optional<DataPacket> queueMessage(ProcedureContext& ctx, const QVariantList& args) {
    const QVariant dealer = args.size() > 5 ? QVariant(procArgText(args, 5)) : QVariant();
    const QVariant branch = args.size() > 6 ? QVariant(procArgText(args, 6)) : QVariant();
    ctx.db.exec(QStringLiteral("insert into dxjl (bh, zh, czy, lxdh, fsxx, yhmc, fssj, jxsh, fgsh) "
                               "select coalesce(max(bh), 0) + 1, ?, ?, ?, ?, ?, ?, ?, ? from dxjl"),
                {procArgText(args, 0), procArgText(args, 1), procArgText(args, 2), procArgText(args, 3),
                 procArgText(args, 4), Clock::stamp(), dealer, branch});
    return std::nullopt;
}

std::optional<DataPacket> businessReportYear(ProcedureContext& ctx, const QVariantList& args) {
    const QString dealer = procArgText(args, 0), year = procArgText(args, 1).trimmed();
    QString sql = QStringLiteral("select b.xmbh, b.xmmc");
    QVariantList values;
    for (int m = 1; m <= 12; ++m) {
        sql += QStringLiteral(
                   ", cast((select y.bysj from jyyb y where y.jxsh = ? and y.yf = ? and y.xmbh = b.xmbh) "
                   "as float) as yf%1")
                   .arg(m);
        values << dealer << year + QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
    }
    sql += QStringLiteral(
        ", cast((select sum(y.bysj) from jyyb y where y.jxsh = ? and substr(y.yf, 1, 4) = ? and "
        "y.xmbh = b.xmbh) as float) as hj from jyybbzk b order by b.xmbh");
    values << dealer << year;
    auto st = ctx.db.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        st->bind(i + 1, values[i]);
    DataPacket p = readPacket(ctx.db, *st, QString());
    for (FieldDef& f : p.fields)
        if (f.name.startsWith(QLatin1String("yf")) || f.name == QLatin1String("hj"))
            f.type = FieldType::Float;
    return p;
}

} // namespace

void registerStockMoveProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("wx_dbys"), receiveTransfer);
    registry.add(QStringLiteral("SP_jxs_clkc_jc"), monthEndSnapshot);
    // The month's stock snapshot is taken once, for every dealer, by whichever client asks first.
    registry.addForAllDealers(QStringLiteral("SP_jxs_clkc_jc"));
    registry.add(QStringLiteral("wx_fdx"), queueMessage);
    registry.add(QStringLiteral("SP_jyybfx"), businessReportYear);
}

} // namespace tarvik
