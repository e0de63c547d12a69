#include "appserver/appserver.h"

#include "appserver/backend/postgres/pgdatabase.h"
#include "appserver/backend/sqlite/sqlitedatabase.h"
#include "appserver/procedures/docno.h"
#include "appserver/schemainstaller.h"
#include "appserver/session.h"

#include <QFileInfo>

namespace tarvik {

namespace {

bool sameKey(const QString& a, const QString& b) {
    // Compares without stopping at the first difference.
    const QByteArray x = a.toUtf8(), y = b.toUtf8();
    unsigned diff = unsigned(x.size() ^ y.size());
    for (qsizetype i = 0; i < std::max(x.size(), y.size()); ++i)
        diff |= unsigned(uchar(i < x.size() ? x[i] : 0) ^ uchar(i < y.size() ? y[i] : 0));
    return diff == 0;
}

} // namespace

bool isPostgresUrl(const QString& database) {
    return database.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           database.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

std::unique_ptr<Database> AppServer::connectDatabase(const QString& path, bool create) {
    if (isPostgresUrl(path)) return std::make_unique<PgDatabase>(path);
    return std::make_unique<SqliteDatabase>(path, create);
}

AppServer::AppServer(const QString& databasePath)
    : path_(databasePath), procedures_(ProcedureRegistry::withBuiltins()) {
    if (!isPostgresUrl(path_) && !QFileInfo::exists(path_)) throw DatabaseError(QStringLiteral("数据库文件不存在：%1").arg(path_));
    for (const char* name : {kMainServerObject, kAfterSalesServerObject, kAccessoryServerObject,
                             kVersionServerObject, kHotlineServerObject})
        objectRef(QString::fromLatin1(name));
    registerBuiltinMethods(*this);
    // Fails early on a file that is no database.
    openDatabase();
}

AppServer::~AppServer() = default;

ServerObjectDef& AppServer::objectRef(const QString& name) {
    std::unique_ptr<ServerObjectDef>& def = objects_[name.toLower()];
    if (!def) {
        def = std::make_unique<ServerObjectDef>();
        def->name = name;
    }
    return *def;
}

const ServerObjectDef* AppServer::object(const QString& name) const {
    auto it = objects_.find(name.toLower());
    return it == objects_.end() ? nullptr : it->second.get();
}

void AppServer::addProvider(const QString& object, const QString& provider, const QString& table) {
    if (!isPlainIdentifier(table)) throw ServerError(QStringLiteral("无效的名称：%1").arg(table));
    objectRef(object).providerTables.insert(provider.toLower(), table);
}

void AppServer::addMethod(const QString& object, const QString& method, ServerMethod fn) {
    objectRef(object).methods.insert(method.toLower(), std::move(fn));
}

std::unique_ptr<Database> AppServer::openDatabase() const {
    return connectDatabase(path_);
}

std::unique_ptr<ServerSession> AppServer::openSession(const QString& serverObjectName,
                                                      const QString& accessKey) {
    if (!accessKey_.isEmpty() && !sameKey(accessKey, accessKey_))
        throw ServerError(QStringLiteral("访问密钥不正确"));
    const ServerObjectDef* def = object(serverObjectName);
    if (!def) throw ServerError(QStringLiteral("服务器对象 %1 不存在").arg(serverObjectName));
    return std::make_unique<AppSession>(*this, *def, openDatabase());
}

void AppServer::installServerTables(Database& db) {
    if (auto* pg = dynamic_cast<PgDatabase*>(&db)) pg->installShims();
    ensureDocumentNumberTable(db);
}

void AppServer::initDatabase(const QString& path, bool withSchema) {
    const bool pg = isPostgresUrl(path);
    if (!pg && QFileInfo::exists(path)) throw ServerError(QStringLiteral("数据库文件已存在：%1").arg(path));
    std::unique_ptr<Database> conn = connectDatabase(path, true);
    Database& db = *conn;
    if (pg && db.tableExists(QStringLiteral("sys_docno")))
        throw ServerError(QStringLiteral("数据库已经初始化"));
    {
        Transaction txn(db, true);
        installServerTables(db);
        txn.commit();
    }
    if (withSchema) SchemaInstaller::installSchema(db);
}

bool AppServer::installDemo(const QString& path) {
    std::unique_ptr<Database> db = connectDatabase(path);
    return SchemaInstaller::installDemo(*db) > 0;
}

} // namespace tarvik
