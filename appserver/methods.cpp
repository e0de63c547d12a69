// Named methods of the server objects.
#include "appserver/appserver.h"
#include "appserver/clock.h"
#include "appserver/procedures/docno.h"
#include "appserver/session.h"

namespace tarvik {

namespace {

void ensureArgs(QVariantList& args, int n) {
    while (args.size() < n)
        args.append(QVariant());
}

QString argText(const QVariantList& args, int i) {
    return i < args.size() && !args[i].isNull() ? args[i].toString() : QString();
}

// get_serverdate / getdate: the server date "yyyymmdd" and time "hhmmss" into the two arguments.
QVariant serverDate(MethodContext&, QVariantList& args) {
    ensureArgs(args, 2);
    const QDateTime now = Clock::now();
    args[0] = now.toString(QStringLiteral("yyyyMMdd"));
    args[1] = now.toString(QStringLiteral("HHmmss"));
    return QVariant();
}

// Named values sent beside a statement as [name, value] pairs; they are bound, never written into
// the text.
Params paramsOf(const QVariant& v) {
    Params params;
    for (const QVariant& pair : v.toList()) {
        const QVariantList nv = pair.toList();
        if (nv.size() != 2) throw ServerError(QStringLiteral("语句参数格式不正确"));
        params.append(Param{nv[0].toString(), nv[1]});
    }
    return params;
}

// ExcSql: runs the statement of the first argument with the named values of the optional second;
// "1" when it succeeded, else the database's message.
QVariant excSql(MethodContext& ctx, QVariantList& args) {
    ensureArgs(args, 1);
    const QString sql = argText(args, 0);
    const Params params = args.size() > 1 ? paramsOf(args[1]) : Params();
    try {
        DataPacket unused;
        if (!runProcedureCall(ctx.server, ctx.db, ctx.serverObject, sql, params, &unused))
            runStatements(ctx.db, sql, params, false, nullptr);
        return QStringLiteral("1");
    } catch (const Error& e) {
        return e.message();
    }
}

// ExcSqlBatch: runs a list of [sql, params] statements in order in one write transaction;
// "1" when all succeeded, else the message of the first refused one with nothing kept.
QVariant excSqlBatch(MethodContext& ctx, QVariantList& args) {
    ensureArgs(args, 1);
    try {
        const QVariantList statements = args[0].toList();
        Transaction txn(ctx.db, true);
        for (const QVariant& one : statements) {
            const QVariantList statement = one.toList();
            const QString sql = statement.value(0).toString();
            if (sql.trimmed().isEmpty()) throw ServerError(QStringLiteral("没有可执行的SQL语句"));
            runStatements(ctx.db, sql, paramsOf(statement.value(1)), false, nullptr);
        }
        txn.commit();
        return QStringLiteral("1");
    } catch (const Error& e) {
        return e.message();
    }
}

QVariant serverDatetime(MethodContext&, QVariantList&) {
    return Clock::now();
}

// Inserts the values whose columns the table has.
void insertKnown(Database& db, const QString& table, const QList<QPair<QString, QVariant>>& values) {
    QHash<QString, QString> cols;
    for (const ColumnInfo& c : db.columns(table))
        cols.insert(c.name.toLower(), c.name);
    QStringList names, marks;
    QVariantList bound;
    for (const auto& [name, value] : values) {
        const QString col = cols.value(name);
        if (col.isEmpty()) continue;
        names << db.quoteIdentifier(col);
        bound << value;
        marks << QStringLiteral("?%1").arg(bound.size());
    }
    if (names.isEmpty()) return;
    db.exec(QStringLiteral("insert into %1 (%2) values (%3)")
                .arg(db.quoteIdentifier(table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
            bound);
}

// czrz: records a login; the ninth argument receives false when the operator is logged in on
// another computer.
QVariant czrz(MethodContext& ctx, QVariantList& args) {
    ensureArgs(args, 9);
    Database& db = ctx.db;
    if (!db.tableExists(QStringLiteral("czrz"))) {
        args[8] = true;
        return QVariant();
    }
    const QString dealer = argText(args, 0), op = argText(args, 2), pc = argText(args, 4);
    Transaction txn(db, true);
    const QVariant elsewhere =
        db.scalar(QStringLiteral("select 1 from czrz where bmdm = ?1 and czydm = ?2 and zt = '1' "
                                 "and coalesce(pcname, '') <> ?3 limit 1"),
                  {dealer, op, pc});
    if (!elsewhere.isNull()) {
        args[8] = false;
        return QVariant();
    }
    insertKnown(db, QStringLiteral("czrz"),
                {{QStringLiteral("bmdm"), dealer},
                 {QStringLiteral("bmmc"), argText(args, 1)},
                 {QStringLiteral("czydm"), op},
                 {QStringLiteral("czymc"), argText(args, 3)},
                 {QStringLiteral("pcname"), pc},
                 {QStringLiteral("bbh"), argText(args, 5)},
                 {QStringLiteral("lanip"), argText(args, 6)},
                 {QStringLiteral("wanip"), argText(args, 7)},
                 {QStringLiteral("dlsj"), Clock::stamp()},
                 {QStringLiteral("zt"), QStringLiteral("1")}});
    txn.commit();
    args[8] = true;
    return QVariant();
}

// zxxx: one message to every recipient of the packet in the eighth argument, one ywxx row each.
QVariant zxxx(MethodContext& ctx, QVariantList& args) {
    ensureArgs(args, 8);
    Database& db = ctx.db;
    if (!db.tableExists(QStringLiteral("ywxx"))) return QVariant();
    const DataPacket recipients = args[7].value<DataPacket>();
    const int fwzh = recipients.fieldIndex(QStringLiteral("fwzh")),
              fwzjc = recipients.fieldIndex(QStringLiteral("fwzjc")),
              czydm = recipients.fieldIndex(QStringLiteral("czydm")),
              czymc = recipients.fieldIndex(QStringLiteral("czymc"));
    auto cell = [](const Row& r, int i) { return i >= 0 && i < r.size() ? r[i].toString() : QString(); };
    const QDateTime now = Clock::now();
    Transaction txn(db, true);
    for (const Row& r : recipients.rows) {
        const QVariant highest = db.scalar(QStringLiteral("select max(cast(bh as integer)) from ywxx"));
        const qint64 serial =
            reserveNextSerial(db, QStringLiteral("zxxx"), QStringLiteral("ywxx"), QString(), QString(),
                              highest.isNull() ? 0 : highest.toLongLong(), 9999999999LL);
        insertKnown(db, QStringLiteral("ywxx"),
                    {{QStringLiteral("bh"), QStringLiteral("%1").arg(serial, 10, 10, QLatin1Char('0'))},
                     {QStringLiteral("rq"), now.toString(QStringLiteral("yyyyMMdd"))},
                     {QStringLiteral("sj"), now.toString(QStringLiteral("HHmmss"))},
                     {QStringLiteral("fsbm"), argText(args, 0)},
                     {QStringLiteral("fsbmjc"), argText(args, 1)},
                     {QStringLiteral("fsrdm"), argText(args, 2)},
                     {QStringLiteral("fsrmc"), argText(args, 3)},
                     {QStringLiteral("fslb"), argText(args, 4)},
                     {QStringLiteral("fsnr"), argText(args, 5)},
                     {QStringLiteral("url"), argText(args, 6)},
                     {QStringLiteral("jsbm"), cell(r, fwzh)},
                     {QStringLiteral("jsbmjc"), cell(r, fwzjc)},
                     {QStringLiteral("jsrdm"), cell(r, czydm)},
                     {QStringLiteral("jsrmc"), cell(r, czymc)},
                     {QStringLiteral("zt"), QStringLiteral("1")}});
    }
    txn.commit();
    return QVariant();
}

} // namespace

void registerBuiltinMethods(AppServer& server) {
    const QString mainObj = QString::fromLatin1(kMainServerObject);
    server.addMethod(mainObj, QStringLiteral("get_serverdate"), serverDate);
    server.addMethod(mainObj, QStringLiteral("getdate"), serverDate);
    server.addMethod(mainObj, QStringLiteral("ExcSql"), excSql);
    server.addMethod(mainObj, QStringLiteral("ExcSqlBatch"), excSqlBatch);
    server.addMethod(mainObj, QStringLiteral("czrz"), czrz);
    server.addMethod(mainObj, QStringLiteral("zxxx"), zxxx);

    const QString afterSales = QString::fromLatin1(kAfterSalesServerObject);
    server.addMethod(afterSales, QStringLiteral("ExcSql"), excSql);
    server.addMethod(afterSales, QStringLiteral("ExcSqlBatch"), excSqlBatch);
    server.addMethod(afterSales, QStringLiteral("GetServerDatetime"), serverDatetime);
}

} // namespace tarvik
