#include "appserver/appserver.h"

#include "appserver/aftersales.h"
#include "appserver/backend/aftersalesstore.h"
#include "appserver/backend/postgres/pgdatabase.h"
#include "appserver/backend/sqlite/sqlitedatabase.h"
#include "appserver/procedures/docno.h"
#include "appserver/procedures/registry.h"
#include "appserver/schemainstaller.h"
#include "appserver/session.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace tarvik {

namespace {

bool sameKey(const QString& a, const QString& b) {
    // Compares digests of equal length without stopping at the first difference, so that neither
    // the time nor the length of the key tells a guesser anything.
    const QByteArray x = QCryptographicHash::hash(a.toUtf8(), QCryptographicHash::Sha256);
    const QByteArray y = QCryptographicHash::hash(b.toUtf8(), QCryptographicHash::Sha256);
    unsigned diff = 0;
    for (qsizetype i = 0; i < x.size(); ++i)
        diff |= unsigned(uchar(x[i]) ^ uchar(y[i]));
    return diff == 0;
}

// An SQLite connection with the scalar functions SQL may call.
std::unique_ptr<SqliteDatabase> openSqlite(const QString& path, bool create,
                                           const QString& afterSalesFile = QString()) {
    auto db = std::make_unique<SqliteDatabase>(path, create, afterSalesFile);
    db->addFunctions(sqlFunctions());
    return db;
}

} // namespace

bool isPostgresUrl(const QString& database) {
    return database.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           database.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

std::unique_ptr<Database> AppServer::connectDatabase(const QString& path, bool create,
                                                     const QString& password) {
    if (isPostgresUrl(path)) return std::make_unique<PgDatabase>(path, password);
    return openSqlite(path, create);
}

AppServer::AppServer(const QString& databasePath, const QString& databasePassword)
    : path_(databasePath), password_(databasePassword), procedures_(ProcedureRegistry::withBuiltins()) {
    if (!isPostgresUrl(path_) && !QFileInfo::exists(path_))
        throw DatabaseError(QStringLiteral("数据库文件不存在：%1").arg(path_));
    for (const char* name : {kMainServerObject, kAfterSalesServerObject, kAccessoryServerObject,
                             kVersionServerObject, kHotlineServerObject})
        objectRef(QString::fromLatin1(name));
    registerBuiltinMethods(*this);
    registerAfterSalesMethods(*this);
    // Fails early on a file that is no database; the connection is the pool's first.
    std::unique_ptr<Database> first = openDatabase();
    if (auto* pg = dynamic_cast<PgDatabase*>(first.get()); pg && !pg->hasStore())
        throw DatabaseError(QStringLiteral("售后数据库（模式 %1）不存在").arg(pg->storeName()));
    first->setWriteGate(writeGate_);
    loginRequired_ = first->tableExists(QStringLiteral("czy_jxs"));
    idle_.push_back(std::move(first));
    open_ = 1;
}

void AppServer::setAccessKey(const QString& key) {
    if (!key.isEmpty() && key.size() < kMinAccessKeyLength)
        throw ServerError(QStringLiteral("访问密钥至少需要 %1 个字符").arg(kMinAccessKeyLength));
    accessKey_ = key;
}

std::unique_ptr<Database> AppServer::acquireDatabase(const std::atomic<bool>& cancel) {
    std::unique_ptr<Database> db = takeDatabase(cancel);
    try {
        db->setStatementTimeLimit(statementTimeLimitMs_);
    } catch (...) {
        releaseDatabase(std::move(db));
        throw;
    }
    return db;
}

std::unique_ptr<Database> AppServer::takeDatabase(const std::atomic<bool>& cancel) {
    std::unique_lock lock(poolMutex_);
    for (;;) {
        if (cancel) throw DatabaseError(QStringLiteral("操作已取消"));
        if (!idle_.empty()) {
            std::unique_ptr<Database> db = std::move(idle_.back());
            idle_.pop_back();
            return db;
        }
        if (open_ < maxOpen_) break;
        poolFree_.wait_for(lock, std::chrono::milliseconds(50));
    }
    ++open_;
    lock.unlock();
    try {
        std::unique_ptr<Database> db = openDatabase();
        db->setWriteGate(writeGate_);
        return db;
    } catch (...) {
        lock.lock();
        --open_;
        poolFree_.notify_one();
        throw;
    }
}

void AppServer::releaseDatabase(std::unique_ptr<Database> db) {
    if (!db) return;
    try {
        db->rollback();
    } catch (...) {
    }
    db->clearInterrupt();
    bool reset = true;
    try {
        db->resetSession();
    } catch (...) {
        reset = false;
    }
    const bool keep = reset && db->usable() && !db->inTransaction();
    std::lock_guard lock(poolMutex_);
    if (keep && open_ <= maxOpen_)
        idle_.push_back(std::move(db));
    else
        --open_;
    poolFree_.notify_one();
}

void AppServer::setMaxDatabaseConnections(int n) {
    std::lock_guard lock(poolMutex_);
    maxOpen_ = std::max(1, n);
    while (open_ > maxOpen_ && !idle_.empty()) {
        idle_.pop_back();
        --open_;
    }
}

int AppServer::maxDatabaseConnections() const {
    std::lock_guard lock(poolMutex_);
    return maxOpen_;
}

int AppServer::openDatabaseConnections() const {
    std::lock_guard lock(poolMutex_);
    return open_;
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
    return connectDatabase(path_, false, password_);
}

std::unique_ptr<ServerSession> AppServer::openSession(const QString& serverObjectName,
                                                      const QString& accessKey) {
    if (!accessKey_.isEmpty() && !sameKey(accessKey, accessKey_))
        throw AccessDenied(QStringLiteral("访问密钥不正确"));
    const ServerObjectDef* def = object(serverObjectName);
    if (!def) throw ServerError(QStringLiteral("服务器对象 %1 不存在").arg(serverObjectName.left(64)));
    return std::make_unique<AppSession>(*this, *def);
}

void AppServer::installServerTables(Database& db) {
    if (auto* pg = dynamic_cast<PgDatabase*>(&db)) pg->installShims();
    ensureDocumentNumberTable(db);
}

namespace {

void installInto(Database& db, bool withSchema, bool withDemo) {
    {
        Transaction txn(db, true);
        AppServer::installServerTables(db);
        txn.commit();
    }
    if (withSchema) SchemaInstaller::installSchema(db);
    if (withDemo) SchemaInstaller::installDemo(db);
}

// Moves a finished database file into place unless something else took the name meanwhile.
void moveIntoPlace(const QString& from, const QString& to) {
    const QByteArray a = QFile::encodeName(from), b = QFile::encodeName(to);
    if (::link(a.constData(), b.constData()) != 0) {
        QFile::remove(from);
        throw ServerError(QStringLiteral("数据库文件已存在：%1").arg(to));
    }
    ::unlink(a.constData());
}

// Creates an empty file that only its owner may read and write (SQLite takes it for a new database).
void createPrivateFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) throw ServerError(QStringLiteral("无法创建数据库文件：%1").arg(path));
    ::close(fd);
}

// Files "<path>.init-<pid>" (and their journals) of runs whose process is gone.
void removeAbandonedBuilds(const QString& path) {
    const QFileInfo target(path);
    const QString prefix = target.fileName() + QStringLiteral(".init-");
    const QStringList found = target.dir().entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden);
    for (const QString& name : found) {
        bool ok = false;
        // "<pid>", "<pid>-wal", "<pid>.aftersales" …
        QString pidText = name.mid(prefix.size());
        pidText.truncate(
            std::find_if(pidText.cbegin(), pidText.cend(), [](QChar c) { return !c.isDigit(); }) -
            pidText.cbegin());
        const qint64 pid = pidText.toLongLong(&ok);
        if (!ok || pid <= 0 || QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid))) continue;
        QFile::remove(target.dir().filePath(name));
    }
}

} // namespace

void AppServer::initDatabase(const QString& path, bool withSchema, bool withDemo, const QString& password) {
    if (isPostgresUrl(path)) {
        std::unique_ptr<Database> conn = connectDatabase(path, true, password);
        if (conn->tableExists(QStringLiteral("sys_docno")))
            throw ServerError(QStringLiteral("数据库已经初始化"));
        installInto(*conn, withSchema, withDemo);
        return;
    }
    if (QFileInfo::exists(path)) throw ServerError(QStringLiteral("数据库文件已存在：%1").arg(path));
    // Built beside the target under a name of this run, then moved into place in one step. What
    // an interrupted run left is cleared first.
    removeAbandonedBuilds(path);
    const QString building = QStringLiteral("%1.init-%2").arg(path).arg(qint64(::getpid()));
    // The after-sales store is built beside it and moved along, unless the installation keeps one of
    // its own elsewhere (a file the setting names). One left beside it by an earlier database is
    // replaced: it belongs to no database any more.
    const QString store = aftersales::sqliteFileFor(path);
    const bool ownStore = !QFileInfo::exists(store) || qEnvironmentVariable(aftersales::kFileSetting).trimmed().isEmpty();
    const QString buildingStore = ownStore ? aftersales::sqliteFileWhileBuilding(building) : store;
    auto removeBuilt = [&] {
        for (const char* suffix : {"", "-wal", "-shm"}) {
            QFile::remove(building + QLatin1String(suffix));
            if (ownStore) QFile::remove(buildingStore + QLatin1String(suffix));
        }
    };
    removeBuilt();
    try {
        // Readable by the owner only, as SQLite's journals then are too.
        createPrivateFile(building);
        if (ownStore) createPrivateFile(buildingStore);
        std::unique_ptr<Database> conn = openSqlite(building, true, buildingStore);
        installInto(*conn, withSchema, withDemo);
        conn->exec(QStringLiteral("pragma wal_checkpoint(truncate)"));
    } catch (...) {
        removeBuilt();
        throw;
    }
    // The connection is closed: the write-ahead logs are merged into the files and removed.
    for (const char* suffix : {"-wal", "-shm"}) {
        QFile::remove(building + QLatin1String(suffix));
        if (ownStore) QFile::remove(buildingStore + QLatin1String(suffix));
    }
    // The journals of a replaced store would otherwise be read into the new one.
    if (ownStore)
        for (const char* suffix : {"-wal", "-shm"})
            QFile::remove(store + QLatin1String(suffix));
    if (ownStore &&
        ::rename(QFile::encodeName(buildingStore).constData(), QFile::encodeName(store).constData()) != 0) {
        removeBuilt();
        throw ServerError(QStringLiteral("无法保存售后数据库：%1").arg(store));
    }
    moveIntoPlace(building, path);
}

bool AppServer::installDemo(const QString& path, const QString& password) {
    std::unique_ptr<Database> db = connectDatabase(path, false, password);
    return SchemaInstaller::installDemo(*db) > 0;
}

} // namespace tarvik
