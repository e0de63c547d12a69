/*
 * Saves and deletes the documents that follow a vehicle order: discount requests, fee
 * applications, transfers between dealers and returns. The save procedures read a JSON document,
 * check it, fill in the fields the server decides, and write a header row and, except for fee
 * applications, its lines. Owner and state are read from the database, not from the document sent,
 * and the checks on them come before the document's rows are written or deleted. A document is
 * open to change only in certain states, which differ from one kind to the next. The states are
 * compared as text.
 */
#include "appserver/procedures/orderfollowups.h"

#include "appserver/backend/database.h"
#include "appserver/procedures/docno.h"
#include "appserver/procedures/jsondocument.h"
#include "appserver/procedures/manufacturer.h"
#include "appserver/procedures/procsupport.h"
#include "appserver/procedures/registry.h"
#include "platform/data/errors.h"

#include <QJsonArray>
#include <QJsonObject>

namespace tarvik {

namespace {

// A key that is missing or holds something other than a text gives an empty string, so a number
// sent without quotes counts as missing.
QString docText(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toString().trimmed();
}

// The first row of a select as trimmed texts; empty when there is none.
QStringList followUpRow(Database& db, const QString& sql, const QVariantList& values) {
    auto st = db.prepare(sql);
    for (qsizetype i = 0; i < values.size(); ++i)
        st->bind(int(i) + 1, values[i]);
    QStringList row;
    if (st->step())
        for (int i = 0; i < st->columnCount(); ++i)
            row << st->textValue(i).trimmed();
    return row;
}

// The session's dealer must own the document (a session without a login owns every one).
void requireDealerOwns(const ProcedureContext& ctx, const QString& owner, const QString& refusal) {
    if (!ctx.dealer.isEmpty() && ctx.dealer.trimmed() != owner.trimmed()) throw ServerError(refusal);
}

// Writes the key into each line over whatever the line itself carries, so that lines cannot end up
// under another document. The table's columns are read once for all lines.
void insertDocumentLines(Database& db, const QString& table, const QJsonArray& lines, const char* keyColumn,
                 const QString& key) {
    const DocumentColumns cols = documentColumns(db, table);
    for (const QJsonValue& line : lines) {
        QJsonObject row = line.toObject();
        row.insert(QLatin1String(keyColumn), key);
        insertDocumentRow(db, table, cols, row);
    }
}

// The order a request or an application belongs to: its dealer and state; refused when missing or
// another dealer's.
QStringList followedOrder(ProcedureContext& ctx, const QString& xszyh) {
    // Gives the dealer at 0 and the state at 1; an order without a state counts as "0".
    const QStringList order =
        followUpRow(ctx.db, QStringLiteral("select jxsh, coalesce(zt, '0') from ddml where xszyh = ?"), {xszyh});
    if (order.isEmpty()) throw ServerError(QStringLiteral("找不到订单%1。").arg(xszyh));
    requireDealerOwns(ctx, order[0], QStringLiteral("订单%1不是本经销商的订单。").arg(xszyh));
    return order;
}

// Creates or replaces the discount request of an order. There is at most one per order in this
// procedure's terms, since the order's number is the key by which an existing request is found.
std::optional<DataPacket> saveDiscountRequest(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QJsonObject d = parseDocument(procArgText(args, 0), QStringLiteral("折扣申请数据格式错误"));
    QJsonObject header = d.value(QLatin1String("header")).toObject();
    const QString jhzyh = docText(header, "jhzyh");
    if (jhzyh.isEmpty()) throw ServerError(QStringLiteral("流水号不能为空。"));
    const QStringList order = followedOrder(ctx, jhzyh);
    // Orders in state "0" or "1" may still get a request; from "2" on they are refused.
    if (order[1] > QLatin1String("1")) throw ServerError(QStringLiteral("该订单已经确认不能再做折扣申请。"));
    const QStringList existing =
        followUpRow(db, QStringLiteral("select coalesce(zt, '') from dhbgml where jhzyh = ?"), {jhzyh});
    // Only a request in state "1" may be written over; one without a state reads as an empty text
    // and is refused as well.
    if (!existing.isEmpty() && existing[0] != QLatin1String("1"))
        throw ServerError(QStringLiteral("该折扣申请报告已经确认，不能再修改。"));
    // The dealer comes from the order and the state is fixed, so values for them in the document
    // sent have no effect.
    header.insert(QStringLiteral("jxsh"), order[0]);
    header.insert(QStringLiteral("zt"), QStringLiteral("1"));
    const DocumentColumns cols = documentColumns(db, QStringLiteral("dhbgml"));
    if (existing.isEmpty())
        insertDocumentRow(db, QStringLiteral("dhbgml"), cols, header);
    else
        updateDocumentRow(db, QStringLiteral("dhbgml"), cols, header, {QStringLiteral("jhzyh")},
                          QStringLiteral("jhzyh = ?"), {jhzyh});
    // The lines are replaced as a whole, so the document must carry all of them: a save without
    // lines leaves the request with none.
    db.exec(QStringLiteral("delete from dhbgnr where jhzyh = ?"), {jhzyh});
    insertDocumentLines(db, QStringLiteral("dhbgnr"), d.value(QLatin1String("lines")).toArray(), "jhzyh", jhzyh);
    return std::nullopt;
}

std::optional<DataPacket> deleteDiscountRequest(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString jhzyh = procArgText(args, 0).trimmed();
    const QStringList request =
        followUpRow(db, QStringLiteral("select jxsh, coalesce(zt, '') from dhbgml where jhzyh = ?"), {jhzyh});
    if (request.isEmpty()) throw ServerError(QStringLiteral("找不到折扣申请报告%1。").arg(jhzyh));
    requireDealerOwns(ctx, request[0], QStringLiteral("折扣申请报告%1不是本经销商的。").arg(jhzyh));
    // Only state "2" blocks the delete, whereas a save demands state "1".
    if (request[1] == QLatin1String("2")) throw ServerError(QStringLiteral("该折扣申请报告已经确认，不能删除。"));
    db.exec(QStringLiteral("delete from dhbgml where jhzyh = ?"), {jhzyh});
    db.exec(QStringLiteral("delete from dhbgnr where jhzyh = ?"), {jhzyh});
    return std::nullopt;
}

// Saves the application for one of two kinds, each with its own table but the same rules. It has a
// header only, and one row per order is looked for and updated.
std::optional<DataPacket> saveFeeApplication(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString kind = procArgText(args, 0).trimmed().toLower();
    QString table;
    // The table name goes into the SQL text itself, so it is picked from these two fixed names and
    // never taken from the argument. " WLYY " is trimmed and lowered and still finds wlyysqml.
    if (kind == QLatin1String("wlyy")) table = QStringLiteral("wlyysqml");
    else if (kind == QLatin1String("khzc")) table = QStringLiteral("khzcsqml");
    else throw ServerError(QStringLiteral("申请类别错误：%1").arg(kind));
    QJsonObject header =
        parseDocument(procArgText(args, 1), QStringLiteral("申请数据格式错误")).value(QLatin1String("header")).toObject();
    const QString xszyh = docText(header, "xszyh");
    if (xszyh.isEmpty()) throw ServerError(QStringLiteral("订单流水号不能为空。"));
    const QStringList order = followedOrder(ctx, xszyh);
    const QStringList existing =
        followUpRow(db, QStringLiteral("select coalesce(zt, '0') from %1 where xszyh = ?").arg(table), {xszyh});
    // Stricter than for a discount request: an order already in state "1" is refused here.
    if (order[1] > QLatin1String("0")) throw ServerError(QStringLiteral("该订单已经确认不能再做申请。"));
    if (!existing.isEmpty() && existing[0] > QLatin1String("0"))
        throw ServerError(QStringLiteral("该申请已经确认，不能再修改。"));
    header.insert(QStringLiteral("jxsh"), order[0]);
    header.insert(QStringLiteral("zt"), QStringLiteral("0"));
    const DocumentColumns cols = documentColumns(db, table);
    if (existing.isEmpty()) {
        insertDocumentRow(db, table, cols, header);
    } else {
        // What the manufacturer side fills stays its own.
        updateDocumentRow(db, table, cols, header,
                          {QStringLiteral("xszyh"), QStringLiteral("qrr"), QStringLiteral("qrsj"), QStringLiteral("qrje")},
                          QStringLiteral("xszyh = ?"), {xszyh});
    }
    return std::nullopt;
}

// Saves a new transfer, changes an unapproved one or approves it, depending on the flags "new" and
// "approve"; a flag that is missing counts as false. It answers the transfer's number, which the
// caller cannot know beforehand for a new one.
std::optional<DataPacket> saveTransfer(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QJsonObject d = parseDocument(procArgText(args, 0), QStringLiteral("调拨数据格式错误"));
    QJsonObject header = d.value(QLatin1String("header")).toObject();
    const QJsonArray lines = d.value(QLatin1String("lines")).toArray();
    if (lines.isEmpty()) throw ServerError(QStringLiteral("请输入调拨车辆信息."));
    const DocumentColumns cols = documentColumns(db, QStringLiteral("dbml"));
    const bool isNew = d.value(QLatin1String("new")).toBool();
    // An approval writes the transfer as it stands in "1"; a transfer is approved once saved.
    const bool approve = d.value(QLatin1String("approve")).toBool();
    if (approve && isNew) throw ServerError(QStringLiteral("该调拨单还未保存，不能审核。"));
    header.insert(QStringLiteral("zt"), approve ? QStringLiteral("1") : QStringLiteral("0"));
    // A plain save drops shr and shsj, so only an approval can bring them in.
    if (!approve) {
        header.remove(QStringLiteral("shr"));
        header.remove(QStringLiteral("shsj"));
    }
    // The vehicle count is taken from the lines themselves: three lines store 3, whatever the
    // header sent says.
    header.insert(QStringLiteral("cls"), lines.size());
    QString zyh;
    if (isNew) {
        // A session with a dealer can create transfers only in that dealer's name. Without one,
        // the yjxsh of the document stands.
        if (!ctx.dealer.isEmpty()) header.insert(QStringLiteral("yjxsh"), ctx.dealer.trimmed());
        zyh = nextWorkNumber(ctx, QStringLiteral("dbml"), serverToday().left(6), QString());
        header.insert(QStringLiteral("zyh"), zyh);
        insertDocumentRow(db, QStringLiteral("dbml"), cols, header);
    } else {
        zyh = docText(header, "zyh");
        const QStringList transfer =
            followUpRow(db, QStringLiteral("select yjxsh, coalesce(zt, '0') from dbml where zyh = ?"), {zyh});
        if (transfer.isEmpty()) throw ServerError(QStringLiteral("调拨单不存在：%1").arg(zyh));
        requireDealerOwns(ctx, transfer[0], QStringLiteral("调拨单%1不是本经销商调出的。").arg(zyh));
        // Once in "1" a transfer cannot be saved again, so an approval can be neither repeated nor
        // taken back to "0" by this procedure.
        if (transfer[1] != QLatin1String("0")) throw ServerError(QStringLiteral("该调拨单已经审核，不能再修改。"));
        updateDocumentRow(db, QStringLiteral("dbml"), cols, header, {QStringLiteral("zyh"), QStringLiteral("yjxsh")},
                          QStringLiteral("zyh = ?"), {zyh});
        db.exec(QStringLiteral("delete from dbnr where rtrim(zyh) = ?"), {zyh});
    }
    // Reached by both branches: a new transfer has no lines yet, and those of an existing one have
    // just been deleted.
    insertDocumentLines(db, QStringLiteral("dbnr"), lines, "zyh", zyh);
    return singleTextRow(QStringLiteral("zyh"), zyh, 10);
}

std::optional<DataPacket> deleteTransfer(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString zyh = procArgText(args, 0).trimmed();
    const QStringList transfer =
        followUpRow(db, QStringLiteral("select yjxsh, coalesce(zt, '0') from dbml where zyh = ?"), {zyh});
    if (transfer.isEmpty()) throw ServerError(QStringLiteral("调拨单不存在：%1").arg(zyh));
    requireDealerOwns(ctx, transfer[0], QStringLiteral("调拨单%1不是本经销商调出的。").arg(zyh));
    // An approved transfer in "1" can still be deleted although it can no longer be changed; from
    // "2" on the delete is refused.
    if (transfer[1] > QLatin1String("1")) throw ServerError(QStringLiteral("该调拨单已经发运,不能删除."));
    db.exec(QStringLiteral("delete from dbml where zyh = ?"), {zyh});
    db.exec(QStringLiteral("delete from dbnr where rtrim(zyh) = ?"), {zyh});
    return std::nullopt;
}

// Stores a return under a new number on each call; there is no branch that changes an existing
// one, so sending the same document twice creates two returns.
std::optional<DataPacket> saveReturn(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QJsonObject d = parseDocument(procArgText(args, 0), QStringLiteral("退车单数据格式错误"));
    QJsonObject header = d.value(QLatin1String("header")).toObject();
    const QJsonArray lines = d.value(QLatin1String("lines")).toArray();
    if (docText(header, "xszyh").isEmpty()) throw ServerError(QStringLiteral("   请输入销售作业号！  "));
    if (lines.isEmpty()) throw ServerError(QStringLiteral("   车辆不能为空！  "));
    const QString today = serverToday();
    const QString zyh = nextShortNumber(ctx, QStringLiteral("tcclml"), today.left(6));
    // Number, date and state are set by the server over anything the document holds. The state "1"
    // given here is the one deleteReturn asks for.
    header.insert(QStringLiteral("zyh"), zyh);
    header.insert(QStringLiteral("rq"), today);
    header.insert(QStringLiteral("zt"), QStringLiteral("1"));
    if (!ctx.dealer.isEmpty()) header.insert(QStringLiteral("jxsh"), ctx.dealer.trimmed());
    insertDocumentRow(db, QStringLiteral("tcclml"), documentColumns(db, QStringLiteral("tcclml")), header);
    insertDocumentLines(db, QStringLiteral("tcclnr"), lines, "zyh", zyh);
    return singleTextRow(QStringLiteral("zyh"), zyh, 10);
}

std::optional<DataPacket> deleteReturn(ProcedureContext& ctx, const QVariantList& args) {
    Database& db = ctx.db;
    const QString zyh = procArgText(args, 0).trimmed();
    const QStringList found =
        followUpRow(db, QStringLiteral("select jxsh, coalesce(zt, '') from tcclml where zyh = ?"), {zyh});
    if (found.isEmpty()) throw ServerError(QStringLiteral("找不到退车申请%1。").arg(zyh));
    requireDealerOwns(ctx, found[0], QStringLiteral("退车申请%1不是本经销商的。").arg(zyh));
    // Only state "1" allows the delete; a return without a state reads as an empty text and is
    // refused too.
    if (found[1] != QLatin1String("1")) throw ServerError(QStringLiteral("该退车申请已经审核不能删除！"));
    db.exec(QStringLiteral("delete from tcclml where zyh = ?"), {zyh});
    db.exec(QStringLiteral("delete from tcclnr where rtrim(zyh) = ?"), {zyh});
    return std::nullopt;
}

} // namespace

void registerOrderFollowUpProcedures(ProcedureRegistry& registry) {
    registry.add(QStringLiteral("sp_savedhbg"), saveDiscountRequest);
    registry.add(QStringLiteral("wx_deldhbg"), deleteDiscountRequest);
    // One entry serves both kinds of application, so its first argument is the kind and the
    // document comes second, unlike the other saves.
    registry.add(QStringLiteral("sp_savefysq"), saveFeeApplication);
    registry.add(QStringLiteral("sp_savedbml"), saveTransfer);
    registry.add(QStringLiteral("wx_deldbml"), deleteTransfer);
    registry.add(QStringLiteral("sp_savetcclml"), saveReturn);
    registry.add(QStringLiteral("wx_deltcclml"), deleteReturn);
}

} // namespace tarvik
