#include "appserver/appserver.h"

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

AppServer::AppServer(const QString& databasePath)
    : path_(databasePath), procedures_(ProcedureRegistry::withBuiltins()) {
    if (!QFileInfo::exists(path_)) throw DatabaseError(QStringLiteral("数据库文件不存在：%1").arg(path_));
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
    return std::make_unique<SqliteDatabase>(path_);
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
    ensureDocumentNumberTable(db);
}

void AppServer::initDatabase(const QString& path) {
    if (QFileInfo::exists(path)) throw ServerError(QStringLiteral("数据库文件已存在：%1").arg(path));
    SqliteDatabase db(path, true);
    {
        Transaction txn(db, true);
        installServerTables(db);
        txn.commit();
    }
    SchemaInstaller::installSchema(db);
}

bool AppServer::installDemo(const QString& path) {
    SqliteDatabase db(path);
    return SchemaInstaller::installDemo(db) > 0;
}

} // namespace tarvik
