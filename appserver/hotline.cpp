#include "appserver/hotline.h"

#include "appserver/backend/postgres/pgdatabase.h"
#include "appserver/backend/sqlite/sqlitedatabase.h"
#include "appserver/clientfunctions.h"
#include "appserver/schemainstaller.h"
#include "appserver/sessionrules.h"

#include <QFileInfo>
#include <QSet>
#include <mutex>

namespace tarvik::hotline {

namespace {

const QString kFolder = QStringLiteral("hotline");
const QString kTickets = QStringLiteral("gd");
const QString kAdministrator = QStringLiteral("管理员");

bool storeTable(const QString& table) {
    static const QSet<QString> tables{QStringLiteral("gd"), QStringLiteral("dhjl"), QStringLiteral("gdlbk")};
    return tables.contains(table);
}

// Every statement of a logged-in session reads the tickets of its own dealer only, and the call
// records of those tickets: its text runs behind common table expressions of those names that
// stand for the stored tables (reached by their schema's name), so an unqualified name reads the
// dealer's part. A text that names a stored table through its schema, or holds more than one
// statement, is refused.
const QString kDealerValue = QStringLiteral("hotline_dealer");

QString dealerScope(const QString& schema) {
    return QStringLiteral("gd as (select * from %1.gd where rtrim(jxsh) = :%2), "
                          "dhjl as (select * from %1.dhjl where gdh in (select gdh from %1.gd where rtrim(jxsh) = :%2))")
        .arg(schema, kDealerValue);
}

// The schema the stored tables are reached by on a connection of the store.
QString schemaOf(const Database& db) {
    return db.dialect() == QLatin1String("postgres") ? storeName() : QStringLiteral("main");
}

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Reads past blanks and comments from i.
int skipBlanks(const QString& sql, int i) {
    const int n = int(sql.size());
    for (;;) {
        while (i < n && sql[i].isSpace()) ++i;
        if (i + 1 < n && sql[i] == u'-' && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n') ++i;
        } else if (i + 1 < n && sql[i] == u'/' && sql[i + 1] == u'*') {
            const int end = int(sql.indexOf(QStringLiteral("*/"), i + 2));
            i = end < 0 ? n : end + 2;
        } else {
            return i;
        }
    }
}

// The identifier at i (bare, or quoted with "", `` or []), in lower case; end receives where it ends.
QString identifierAt(const QString& sql, int i, int* end) {
    const int n = int(sql.size());
    if (i >= n) {
        *end = i;
        return QString();
    }
    const QChar open = sql[i];
    if (open == u'"' || open == u'`' || open == u'[') {
        const QChar close = open == u'[' ? QChar(u']') : open;
        const int stop = int(sql.indexOf(close, i + 1));
        *end = stop < 0 ? n : stop + 1;
        return sql.mid(i + 1, (stop < 0 ? n : stop) - i - 1).toLower();
    }
    int j = i;
    while (j < n && isWordChar(sql[j])) ++j;
    *end = j;
    return sql.mid(i, j - i).toLower();
}

// Throws ServerError for a text that names a stored ticket table through a schema or holds more
// than one statement.
void refuseUnscopedText(const QString& sql) {
    const int n = int(sql.size());
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'') {
            for (++i; i < n; ++i)
                if (sql[i] == u'\'') {
                    if (i + 1 < n && sql[i + 1] == u'\'') {
                        ++i;
                        continue;
                    }
                    break;
                }
            ++i;
        } else if (c == u'-' || c == u'/') {
            const int next = skipBlanks(sql, i);
            i = next == i ? i + 1 : next;
        } else if (c == u'"' || c == u'`' || c == u'[') {
            identifierAt(sql, i, &i);
        } else if (c == u'.') {
            int end = 0;
            const QString name = identifierAt(sql, skipBlanks(sql, i + 1), &end);
            if (name == QLatin1String("gd") || name == QLatin1String("dhjl"))
                throw ServerError(QStringLiteral("热线服务器上的表只能按名称读取"));
            i = std::max(i + 1, end);
        } else if (c == u';') {
            if (skipBlanks(sql, i + 1) < n)
                throw ServerError(QStringLiteral("热线服务器上每次只能执行一条语句"));
            ++i;
        } else {
            ++i;
        }
    }
}

// sql behind the dealer's scope, reaching the stored tables through schema.
QString scopedText(const QString& sql, const QString& schema) {
    int at = skipBlanks(sql, 0), end = 0;
    if (identifierAt(sql, at, &end) != QLatin1String("with"))
        return QStringLiteral("with ") + dealerScope(schema) + QLatin1Char(' ') + sql;
    // The text's own expressions follow the scope's.
    QString head = sql.left(end) + QLatin1Char(' ');
    at = skipBlanks(sql, end);
    if (identifierAt(sql, at, &end) == QLatin1String("recursive")) {
        head += sql.mid(at, end - at) + QLatin1Char(' ');
        at = end;
    }
    return head + dealerScope(schema) + QStringLiteral(", ") + sql.mid(at);
}

// The store's tables made on a connection of their own in memory, in which statements for a
// PostgreSQL store are prepared (never run) so that the same rules judge them as on SQLite.
class StoreCopy {
  public:
    static StoreCopy& instance() {
        static StoreCopy copy;
        return copy;
    }
    std::mutex mutex;
    Database& db() {
        if (!db_) {
            auto db = std::make_unique<SqliteDatabase>(QStringLiteral(":memory:"), true,
                                                       QLatin1String(SqliteDatabase::kNoStore));
            install(*db, false);
            db_ = std::move(db);
        }
        return *db_;
    }

  private:
    std::unique_ptr<Database> db_;
};

// What a session's statements may do in the store: once logged in, read the three tables. Nothing
// is written by a statement; a reply goes as a change log (checkWrite).
class Rules : public StatementGuard {
  public:
    explicit Rules(const SessionRules& session) : session_(session) {}
    GuardVerdict judge(const GuardQuestion& q) override {
        switch (q.kind) {
        case GuardQuestion::Read:
            if (!session_.loggedIn()) return refuse(QStringLiteral("请先登录"));
            if (storeTable(q.table)) return GuardVerdict::Allow;
            return refuse(QStringLiteral("热线服务器上没有表 %1").arg(q.table.left(64)));
        case GuardQuestion::Insert:
        case GuardQuestion::Update:
        case GuardQuestion::Delete:
            return refuse(QStringLiteral("热线服务器上的数据不能用语句修改"));
        case GuardQuestion::Schema:
            return refuse(QStringLiteral("不允许执行该语句（%1）").arg(q.detail));
        case GuardQuestion::Other:
            if (q.detail == QLatin1String("function") && !q.inTrigger && !ClientFunctions::declared().mayCall(q.table))
                return refuse(ClientFunctions::callRefusal(q.table));
            break;
        }
        return GuardVerdict::Allow;
    }
    QString tag() const override { return session_.loggedIn() ? QStringLiteral("hotline1") : QStringLiteral("hotline0"); }
    QString refusal() const override { return refusal_; }
    QVector<int> judgeText(const QString& sql) override {
        // The dealer's scope reaches the stored tables through the PostgreSQL schema, the copy's
        // through its main schema. The text comes as the server sent it to PostgreSQL (its
        // parameters numbered) or as the session wrote it.
        QString text = sql;
        const QString stored = dealerScope(storeName()), copied = dealerScope(QStringLiteral("main"));
        const std::pair<QString, QString> scopes[] = {
            {stored, copied}, {translateStatement(stored).text, translateStatement(copied).text}};
        for (const auto& [scope, inCopy] : scopes) {
            const int at = int(text.indexOf(scope));
            if (at < 0 || at >= 20) continue;
            text.replace(at, scope.size(), inCopy);
            break;
        }
        StoreCopy& copy = StoreCopy::instance();
        std::lock_guard lock(copy.mutex);
        copy.db().prepareChecked(text, nullptr, this);
        return {};
    }

  private:
    GuardVerdict refuse(const QString& why) {
        refusal_ = why;
        return GuardVerdict::Deny;
    }
    const SessionRules& session_;
    QString refusal_;
};

// One change of a ticket as the change log gives it: a field's value as read and as it is written,
// and whether the save writes it (as the apply decides).
class TicketChange {
  public:
    TicketChange(const QHash<QString, int>& fields, const RowChange& change) : fields_(fields), ch_(change) {}
    QString before(const char* field) const {
        const int f = fields_.value(QLatin1String(field));
        return f < ch_.oldValues.size() ? ch_.oldValues[f].toString().trimmed() : QString();
    }
    bool written(int f) const {
        if (f < ch_.changed.size()) return ch_.changed[f];
        const QVariant o = f < ch_.oldValues.size() ? ch_.oldValues[f] : QVariant();
        const QVariant n = f < ch_.newValues.size() ? ch_.newValues[f] : QVariant();
        return o.isNull() != n.isNull() || o != n;
    }
    QString after(const char* field) const {
        const int f = fields_.value(QLatin1String(field));
        if (!written(f)) return before(field);
        return f < ch_.newValues.size() ? ch_.newValues[f].toString().trimmed() : QString();
    }
    // True when every field the save writes is one of these.
    bool writesOnly(const QSet<QString>& allowed) const {
        for (auto it = fields_.constBegin(); it != fields_.constEnd(); ++it)
            if (written(it.value()) && !allowed.contains(it.key())) return false;
        return true;
    }

  private:
    const QHash<QString, int>& fields_;
    const RowChange& ch_;
};

// The dealer's operators work only two steps of a ticket: the reply (已派单 → 已回复, by the
// receiving person or the administrator, stamped with the replier's name) and taking it back
// (已回复 → 已派单, by the replier or the administrator, the stamps cleared, reply text and result
// kept). The table has no key, so an update finds its row by every original value: what is judged
// here is what the row holds when it is written, and a ticket another workstation moved on
// meanwhile is not found.
void checkTicketChange(const SessionOperator& op, const TicketChange& t) {
    const bool admin = op.administrator();
    const QString me = op.name.trimmed();
    if (t.before("jxsh") != op.dealer.trimmed())
        throw ServerError(QStringLiteral("该热线单不是本经销商的热线单！"));
    const QString from = t.before("zt"), to = t.after("zt");
    if (from == QLatin1String("2") && to == QLatin1String("3")) {
        const QString receiver = t.before("jdrmc");
        if (!admin && (t.before("jdbm") != QStringLiteral("经销商") || (!receiver.isEmpty() && receiver != me)))
            throw ServerError(QStringLiteral("您没有该单的回复权限！"));
        if (t.after("hhrmc") != me) throw ServerError(QStringLiteral("回复人必须是本人！"));
        static const QSet<QString> reply{QStringLiteral("zt"),   QStringLiteral("hhrq"), QStringLiteral("hhsj"),
                                         QStringLiteral("hhrmc"), QStringLiteral("hhnr"), QStringLiteral("cljg")};
        if (!t.writesOnly(reply)) throw ServerError(QStringLiteral("回复只能填写回复内容和处理结果！"));
        return;
    }
    if (from == QLatin1String("3") && to == QLatin1String("2")) {
        if (!admin && t.before("hhrmc") != me) throw ServerError(QStringLiteral("请联系回复负责人撤销该热线单！"));
        static const QSet<QString> takeBack{QStringLiteral("zt"), QStringLiteral("hhrq"), QStringLiteral("hhsj"),
                                            QStringLiteral("hhrmc")};
        if (!t.writesOnly(takeBack) || !t.after("hhrmc").isEmpty() || !t.after("hhrq").isEmpty() ||
            !t.after("hhsj").isEmpty())
            throw ServerError(QStringLiteral("撤销只能清除回复人和回复时间！"));
        return;
    }
    throw ServerError(QStringLiteral("热线单只能由已派单回复，或由已回复撤销！"));
}

class HotlineStore : public ObjectStore {
  public:
    using ObjectStore::ObjectStore;
    std::unique_ptr<StatementGuard> guardFor(const SessionRules& session) const override {
        return std::make_unique<Rules>(session);
    }
    QString scopedStatement(const SessionRules& session, const Database& db, const QString& sql,
                            Params& params) const override {
        if (!session.loggedIn()) return sql; // refused as it is read
        refuseUnscopedText(sql);
        params.prepend(Param{kDealerValue, session.op().dealer.trimmed()});
        return scopedText(sql, schemaOf(db));
    }
    void checkWrite(const SessionRules& session, const QString& table, const DeltaPacket& delta) const override {
        if (!session.loggedIn()) throw ServerError(QStringLiteral("请先登录"));
        if (table.compare(kTickets, Qt::CaseInsensitive) != 0)
            throw ServerError(QStringLiteral("热线服务器上只能回复热线单"));
        QHash<QString, int> fields;
        for (int f = 0; f < delta.fields.size(); ++f) {
            const QString name = delta.fields[f].name.toLower();
            if (fields.contains(name)) throw ServerError(QStringLiteral("数据包中字段 %1 重复").arg(name.left(64)));
            fields.insert(name, f);
        }
        for (const char* needed : {"gdh", "zt", "jxsh", "jdbm", "jdrmc", "hhrmc", "hhrq", "hhsj"})
            if (!fields.contains(QLatin1String(needed)))
                throw ServerError(QStringLiteral("数据包中缺少字段 %1").arg(QLatin1String(needed)));
        for (const RowChange& ch : delta.changes) {
            if (ch.kind != RowChange::Modify) throw ServerError(QStringLiteral("热线单不能新增或删除"));
            for (const NestedDelta& nd : ch.details)
                if (nd.delta && !nd.delta->changes.isEmpty())
                    throw ServerError(QStringLiteral("热线服务器上只能回复热线单"));
            checkTicketChange(session.op(), TicketChange(fields, ch));
        }
    }
};

} // namespace

QString storeName() {
    const QString set = qEnvironmentVariable(kNameSetting).trimmed().toLower();
    if (set.isEmpty()) return kFolder;
    if (!isPlainIdentifier(set)) throw DatabaseError(QStringLiteral("热线数据库名称无效：%1").arg(set));
    return set;
}

QString sqliteFileFor(const QString& dealerFile) {
    const QString set = qEnvironmentVariable(kFileSetting).trimmed();
    return set.isEmpty() ? dealerFile + QStringLiteral(".hotline") : set;
}

std::unique_ptr<Database> connectSqlite(const QString& file, bool create) {
    if (!create && !QFileInfo(file).isFile()) throw DatabaseError(QStringLiteral("热线数据库文件不存在：%1").arg(file));
    return std::make_unique<SqliteDatabase>(file, create, QLatin1String(SqliteDatabase::kNoStore));
}

std::unique_ptr<Database> connectPostgres(const QString& url, const QString& password, bool create) {
    const QString schema = storeName();
    auto db = std::make_unique<PgDatabase>(url, password, schema);
    if (create) {
        db->exec(QStringLiteral("create schema if not exists ") + db->quoteIdentifier(schema));
    } else if (db->scalar(QStringLiteral("select 1 from pg_namespace where nspname = ?1"), {schema}).isNull()) {
        throw DatabaseError(QStringLiteral("热线数据库（模式 %1）不存在").arg(schema));
    }
    return db;
}

std::unique_ptr<Database> connect(const QString& dealerDatabase, const QString& password) {
    if (isPostgresUrl(dealerDatabase)) return connectPostgres(dealerDatabase, password);
    return connectSqlite(sqliteFileFor(dealerDatabase));
}

void install(Database& store, bool withDemo) {
    Transaction txn(store, true);
    if (!store.tableExists(kTickets))
        SchemaInstaller::runFiles(store, SchemaInstaller::folderScripts(kFolder, store.dialect(), false));
    else // a store of an earlier release
        SchemaInstaller::forwardStore(store, kFolder,
                                      store.dialect() == QLatin1String("postgres") ? storeName() : QStringLiteral("main"));
    // A set of scripts without the store's (a test's own) makes no tables.
    if (withDemo && store.tableExists(kTickets) && store.scalar(QStringLiteral("select count(*) from gd")).toInt() == 0)
        SchemaInstaller::runFiles(store, SchemaInstaller::folderScripts(kFolder, store.dialect(), true));
    txn.commit();
}

void installDemo(const QString& dealerDatabase, const QString& password) {
    std::unique_ptr<Database> store = connect(dealerDatabase, password);
    install(*store, true);
}

std::shared_ptr<ObjectStore> makeStore(const QString& dealerDatabase, const QString& password) {
    return std::make_shared<HotlineStore>([dealerDatabase, password] { return connect(dealerDatabase, password); });
}

} // namespace tarvik::hotline
