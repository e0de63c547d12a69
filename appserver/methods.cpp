// Named methods of the server objects.
#include "appserver/appserver.h"
#include "appserver/clock.h"
#include "appserver/procedures/docno.h"
#include "appserver/serverlog.h"
#include "appserver/session.h"
#include "platform/text/passwordcipher.h"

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
        if (!runProcedureCall(ctx.server, ctx.db, ctx.serverObject, sql, params, &unused,
                              ctx.guard ? &ctx.rules : nullptr,
                              ctx.rules.loggedIn() ? ctx.rules.op().dealer : QString(), &ctx.rules))
            runStatements(ctx.db, sql, params, false, nullptr, ctx.guard);
        auditProtectedWrite(ctx.server, ctx.rules, ctx.peer, sql);
        return QStringLiteral("1");
    } catch (const Error& e) {
        return e.message();
    }
}

// ExcSqlBatch: runs a list of [sql, params] statements (procedure calls among them) in order in one
// write transaction; "1" when all succeeded, else the message of the first refused one with nothing
// kept.
QVariant excSqlBatch(MethodContext& ctx, QVariantList& args) {
    ensureArgs(args, 1);
    try {
        const QVariantList statements = args[0].toList();
        Transaction txn(ctx.db, true);
        QStringList texts;
        for (const QVariant& one : statements) {
            const QVariantList statement = one.toList();
            const QString sql = statement.value(0).toString();
            if (sql.trimmed().isEmpty()) throw ServerError(QStringLiteral("没有可执行的SQL语句"));
            const Params params = paramsOf(statement.value(1));
            DataPacket unused;
            if (!runProcedureCall(ctx.server, ctx.db, ctx.serverObject, sql, params, &unused,
                                  ctx.guard ? &ctx.rules : nullptr,
                                  ctx.rules.loggedIn() ? ctx.rules.op().dealer : QString(), &ctx.rules))
                runStatements(ctx.db, sql, params, false, nullptr, ctx.guard);
            texts << sql;
        }
        txn.commit();
        for (const QString& sql : texts)
            auditProtectedWrite(ctx.server, ctx.rules, ctx.peer, sql);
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
// another computer. A logged-in session records its own operator, whatever the arguments name;
// a refused record ends the session's login.
QVariant czrz(MethodContext& ctx, QVariantList& args) {
    ensureArgs(args, 9);
    Database& db = ctx.db;
    if (ctx.rules.loggedIn()) {
        args[0] = ctx.rules.op().dealer;
        args[2] = ctx.rules.op().code;
        args[3] = ctx.rules.op().name;
    }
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
        if (ctx.rules.loggedIn()) {
            auditLine(ctx.server, ctx.rules, ctx.peer, QStringLiteral("登录记录被拒绝：已在其他电脑登录"));
            ctx.rules.logOut();
        }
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

// The operator's row as the login reads it; empty when there is none.
struct OperatorRow {
    bool found = false;
    QString code, name, position, branch, stored, state;
};

OperatorRow operatorRow(Database& db, const QString& dealer, const QString& branch, const QString& code) {
    OperatorRow r;
    std::unique_ptr<Statement> st =
        db.prepare(QStringLiteral("select czydm, czymc, czyzw, fgsh, czymm, zt from czy_jxs where czydm = ?1 "
                                  "and jxsh = ?2 and coalesce(fgsh, '') = ?3"));
    st->bind(1, code);
    st->bind(2, dealer);
    st->bind(3, branch);
    if (!st->step()) return r;
    r.found = true;
    r.code = st->textValue(0).trimmed();
    r.name = st->textValue(1).trimmed();
    r.position = st->textValue(2).trimmed();
    r.branch = st->textValue(3).trimmed();
    r.stored = st->textValue(4).trimmed();
    r.state = st->textValue(5).trimmed();
    return r;
}

// Whether typed is the password stored as stored (the cipher's hexadecimal text). An empty stored
// text is no password: the cipher turns an empty password into it, so that anyone who knows the
// operator's name would get in with nothing typed. The operator forms never store one.
bool samePassword(const QString& typed, const QString& stored) {
    if (stored.isEmpty()) return false;
    try {
        return EncryptToHex(typed) == stored;
    } catch (const Error&) {
        return false;
    }
}

// Login: dealer number, outlet code (empty for the dealer itself), operator name and password, in
// the order the login form checks them. Answers "0" and binds the session to the operator, or
// "1" when the dealer does not exist or is disabled, "2" for a wrong password (also for an
// unknown operator), "3" for a disabled operator. The fifth argument receives the operator's code
// (found by name, whatever the password), the sixth the date of the last password change, the
// seventh the operator's name as stored.
QVariant login(MethodContext& ctx, QVariantList& args) {
    ensureArgs(args, 7);
    Database& db = ctx.db;
    const QString dealer = argText(args, 0).trimmed(), branch = argText(args, 1).trimmed(),
                  name = argText(args, 2).trimmed(), password = argText(args, 3).trimmed();
    ctx.rules.logOut();
    QString code, changed;
    {
        std::unique_ptr<Statement> st = db.prepare(
            QStringLiteral("select czydm, mmxgrq from czy_jxs where jxsh = ?1 and czymc = ?2 and zt <> '0' "
                           "and coalesce(fgsh, '') = ?3"));
        st->bind(1, dealer);
        st->bind(2, name);
        st->bind(3, branch);
        if (st->step()) {
            code = st->textValue(0).trimmed();
            changed = st->textValue(1).trimmed();
        }
    }
    args[4] = code;
    args[5] = changed;
    auto answer = [&](const char* result, const QString& what) {
        if (qstrcmp(result, "0") != 0) LogRefusedLogin(dealer, branch, name, ctx.peer, what);
        const QString who = QStringLiteral("%1/%2(%3)").arg(dealer, code, name);
        ctx.server.audit(
            QStringLiteral("审计：%1 %2 %3")
                .arg(ctx.peer.isEmpty() ? QStringLiteral("本机") : ctx.peer, who.left(120), what));
        return QVariant(QString::fromLatin1(result));
    };
    const QVariant dealerName =
        db.scalar(QStringLiteral("select jxsjc from jxsk where jxsh = ?1 and zt <> '0'"), {dealer});
    if (dealerName.toString().trimmed().isEmpty())
        return answer("1", QStringLiteral("登录失败：经销商不存在或未启用"));
    // Guessing passwords: after a few wrong ones the operator from that address, and after more the
    // address, wait before the next; an attempt from another address goes on.
    LoginThrottle& throttle = ctx.server.loginThrottle();
    const QString who = (dealer + QLatin1Char('/') + branch + QLatin1Char('/') + name).toLower();
    const QString from = ctx.peer.isEmpty() ? QString() : ctx.peer.section(QLatin1Char(':'), 0, -2);
    if (const qint64 wait = throttle.waitFor(who, from); wait > 0) {
        answer("2", QStringLiteral("登录被推迟：密码错误次数过多"));
        throw ServerError(QStringLiteral("密码错误次数过多，请 %1 秒后再试").arg((wait + 999) / 1000));
    }
    const OperatorRow row = operatorRow(db, dealer, branch, code);
    if (!row.found || !samePassword(password, row.stored)) {
        throttle.failed(who, from);
        return answer("2", QStringLiteral("登录失败：密码不正确"));
    }
    throttle.succeeded(who, from);
    args[6] = row.name;
    if (row.state != QLatin1String("1")) return answer("3", QStringLiteral("登录失败：操作员已被禁用"));

    SessionOperator op;
    op.dealer = dealer;
    op.branch = row.branch;
    op.code = row.code;
    op.name = row.name;
    op.position = row.position;
    std::unique_ptr<Statement> rights =
        db.prepare(QStringLiteral("select gndm from czygn_jxs where bmdm = ?1 and czydm = ?2"));
    rights->bind(1, dealer);
    rights->bind(2, row.code);
    while (rights->step())
        op.rights.insert(rights->textValue(0).trimmed().toUpper());
    ctx.rules.logIn(op);
    return answer("0", QStringLiteral("登录"));
}

// ChangePassword: the logged-in operator's own password. Arguments: the old password, the new one,
// and "check" to compare the old one only. Answers "1" when the old password is wrong, else "0"
// (after storing the new one with today's date, unless only checking).
QVariant changePassword(MethodContext& ctx, QVariantList& args) {
    ensureArgs(args, 3);
    if (!ctx.rules.loggedIn()) throw ServerError(QStringLiteral("请先登录"));
    const SessionOperator& op = ctx.rules.op();
    Database& db = ctx.db;
    Transaction txn(db, true);
    const QVariant stored = db.scalar(
        QStringLiteral("select czymm from czy_jxs where jxsh = ?1 and czydm = ?2"), {op.dealer, op.code});
    if (!samePassword(argText(args, 0).trimmed(), stored.toString().trimmed())) return QStringLiteral("1");
    if (argText(args, 2) == QLatin1String("check")) return QStringLiteral("0");
    const QString fresh = argText(args, 1).trimmed();
    if (fresh.isEmpty()) throw ServerError(QStringLiteral("请输入新密码！"));
    db.exec(QStringLiteral("update czy_jxs set czymm = ?1, mmxgrq = ?2 where jxsh = ?3 and czydm = ?4"),
            {EncryptToHex(fresh), Clock::now().toString(QStringLiteral("yyyyMMdd")), op.dealer, op.code});
    txn.commit();
    auditLine(ctx.server, ctx.rules, ctx.peer, QStringLiteral("修改本人密码"));
    return QStringLiteral("0");
}

// SetOperatorPassword: an operator of the session's dealer gets a password (the operator list's
// new operator and its reset to the initial password). Arguments: operator code, password; with an
// empty password the initial password of system parameter "17". Answers the password set.
QVariant setOperatorPassword(MethodContext& ctx, QVariantList& args) {
    ensureArgs(args, 2);
    if (!ctx.rules.loggedIn()) throw ServerError(QStringLiteral("请先登录"));
    if (!ctx.rules.op().holds(protectedTableRight(QStringLiteral("czy_jxs"))))
        throw ServerError(QStringLiteral("没有修改 czy_jxs 的权限"));
    Database& db = ctx.db;
    const QString code = argText(args, 0).trimmed();
    QString password = argText(args, 1).trimmed();
    Transaction txn(db, true);
    if (password.isEmpty())
        password = db.scalar(QStringLiteral("select mc from cssz where bh = '17'")).toString().trimmed();
    // An empty stored password would let anyone in with an empty one.
    if (password.isEmpty()) throw ServerError(QStringLiteral("没有可用的初始密码"));
    const qint64 n = db.exec(QStringLiteral("update czy_jxs set czymm = ?1 where jxsh = ?2 and czydm = ?3"),
                             {EncryptToHex(password.trimmed()), ctx.rules.op().dealer, code});
    if (n == 0) throw ServerError(QStringLiteral("操作员 %1 不存在").arg(code.left(20)));
    txn.commit();
    auditLine(ctx.server, ctx.rules, ctx.peer, QStringLiteral("设置操作员 %1 的密码").arg(code.left(20)));
    return password;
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
    server.addMethod(mainObj, QStringLiteral("ChangePassword"), changePassword);
    server.addMethod(mainObj, QStringLiteral("SetOperatorPassword"), setOperatorPassword);
    // Every server object's sessions log in with the operator's name and password.
    for (const char* object : {kMainServerObject, kAfterSalesServerObject, kAccessoryServerObject,
                               kVersionServerObject, kHotlineServerObject})
        server.addMethod(QString::fromLatin1(object), QStringLiteral("Login"), login);

    const QString afterSales = QString::fromLatin1(kAfterSalesServerObject);
    server.addMethod(afterSales, QStringLiteral("ExcSql"), excSql);
    server.addMethod(afterSales, QStringLiteral("ExcSqlBatch"), excSqlBatch);
    server.addMethod(afterSales, QStringLiteral("GetServerDatetime"), serverDatetime);
}

} // namespace tarvik
