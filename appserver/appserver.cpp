#include "appserver/appserver.h"

#include "appserver/backend/aftersalesstore.h"
#include "appserver/backend/clientaccess.h"
#include "appserver/backend/dealerscope.h"
#include "appserver/backend/postgres/pgdatabase.h"
#include "appserver/backend/sqlite/sqlitedatabase.h"
#include "appserver/hotline.h"
#include "appserver/procedures/registry.h"
#include "appserver/schemainstaller.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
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

std::unique_ptr<Database> AppServer::connectDatabase(const QString& path, bool create,
                                                     const QString& password) {
    if (isPostgresUrl(path)) return std::make_unique<PgDatabase>(path, password);
    return openSqlite(path, create);
}

AppServer::AppServer(const QString& databasePath, const QString& databasePassword)
    : path_(databasePath), password_(databasePassword), pool_([this] {
          // Set up as a call finds it (AppServer::limited), so that its first call sets nothing.
          std::unique_ptr<Database> db = openDatabase();
          db->setStatementTimeLimit(statementTimeLimitMs_);
          return db;
      }),
      procedures_(ProcedureRegistry::withBuiltins()) {
    if (!isPostgresUrl(path_) && !QFileInfo::exists(path_))
        throw DatabaseError(QStringLiteral("数据库文件不存在：%1").arg(path_));
    for (const char* name : {kMainServerObject, kAfterSalesServerObject, kAccessoryServerObject,
                             kVersionServerObject, kHotlineServerObject})
        objectRef(QString::fromLatin1(name));
    registerBuiltinMethods(*this);
    registerAfterSalesMethods(*this);
    setStore(QString::fromLatin1(kHotlineServerObject), hotline::makeStore(path_, password_));
    // Fails early on a file that is no database; the connection is the pool's first.
    std::unique_ptr<Database> first = openDatabase();
    if (auto* pg = dynamic_cast<PgDatabase*>(first.get()); pg && !pg->hasStore())
        throw DatabaseError(QStringLiteral("售后数据库（模式 %1）不存在").arg(pg->storeName()));
    loginRequired_ = first->tableExists(QStringLiteral("czy_jxs"));
    // A database of an earlier release gets the triggers that hold writes to their dealer.
    if (loginRequired_ && first->dialect() == QLatin1String("postgres")) {
        Transaction txn(*first, true);
        ensureDealerScope(*first);
        txn.commit();
    }
    // Clients' statements run under the client role whether or not the server asks for logins now.
    if (first->dialect() == QLatin1String("postgres")) {
        Transaction txn(*first, true);
        ensureClientAccess(*first); // warns when the role has no client role
        txn.commit();
    }
    pool_.keep(std::move(first));
}

void AppServer::setAccessKey(const QString& key) {
    if (!key.isEmpty() && key.size() < kMinAccessKeyLength)
        throw ServerError(QStringLiteral("访问密钥至少需要 %1 个字符").arg(kMinAccessKeyLength));
    accessKey_ = key;
}

std::unique_ptr<Database> AppServer::acquireDatabase(const std::atomic<bool>& cancel, ObjectStore* store) {
    DatabasePool& pool = store ? store->pool : pool_;
    return limited(pool, pool.acquire(cancel));
}

std::unique_ptr<Database> AppServer::limited(DatabasePool& pool, std::unique_ptr<Database> db) const {
    try {
        db->setStatementTimeLimit(statementTimeLimitMs_);
    } catch (...) {
        pool.release(std::move(db));
        throw;
    }
    return db;
}

void AppServer::releaseDatabase(std::unique_ptr<Database> db, ObjectStore* store) {
    (store ? store->pool : pool_).release(std::move(db));
}

void AppServer::setMaxDatabaseConnections(int n) {
    pool_.setMax(n);
    for (const auto& [name, def] : objects_)
        if (def->store) def->store->pool.setMax(n);
}

int AppServer::maxDatabaseConnections() const {
    return pool_.max();
}

int AppServer::openDatabaseConnections() const {
    return pool_.open();
}

bool AppServer::openSpareConnection(int n) {
    // Every database has the document numbers' table: what describing a list of it reads is what
    // describing any list reads.
    return pool_.openIdle(n, [](Database& db) { db.warmUp(QStringLiteral("sys_docno")); });
}

int AppServer::callsWaitingForConnections() const {
    int n = pool_.waiting();
    for (const auto& [name, def] : objects_)
        if (def->store) n += def->store->pool.waiting();
    return n;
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

void AppServer::setStore(const QString& object, std::shared_ptr<ObjectStore> store) {
    if (store) store->pool.setMax(pool_.max());
    objectRef(object).store = std::move(store);
}

std::unique_ptr<Database> AppServer::openDatabase() const {
    return connectDatabase(path_, false, password_);
}

const ServerObjectDef& AppServer::admitSession(const QString& serverObjectName, const QString& accessKey) const {
    if (!accessKey_.isEmpty() && !sameKey(accessKey, accessKey_))
        throw AccessDenied(QStringLiteral("访问密钥不正确"));
    const ServerObjectDef* def = object(serverObjectName);
    if (!def) throw ServerError(QStringLiteral("服务器对象 %1 不存在").arg(serverObjectName.left(64)));
    return *def;
}

namespace {

void installInto(Database& db, bool withSchema, bool withDemo) {
    {
        Transaction txn(db, true);
        SchemaInstaller::installServerTables(db);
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

// Creates an empty database file that only its owner may read and write, already in the journal mode
// the server's connections take (see SqliteDatabase): a file built under a name of this run, which
// waits for no disk (see buildWithoutWaitingForDisk).
void createPrivateFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) throw ServerError(QStringLiteral("无法创建数据库文件：%1").arg(path));
    ::close(fd);
    sqlite3* db = nullptr;
    const bool ok = sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                    sqlite3_exec(db, "pragma synchronous = off; pragma journal_mode = wal", nullptr, nullptr,
                                 nullptr) == SQLITE_OK;
    sqlite3_close(db);
    if (!ok) throw ServerError(QStringLiteral("无法创建数据库文件：%1").arg(path));
}

// A database built under a name of this run waits for no disk as it is written: what a crash leaves
// of it is removed by the next run (removeAbandonedBuilds), and it is written to the disk once,
// complete, before it is moved into place (syncToDisk). `schemaName`: "main" or an attached store built
// beside it.
void buildWithoutWaitingForDisk(Database& db, const QString& schemaName) {
    db.exec(QStringLiteral("pragma %1.synchronous = off").arg(db.quoteIdentifier(schemaName)));
}

// Writes a file, or a folder's entries, to the disk.
void syncToDisk(const QString& path, bool folder = false) {
    const int fd = ::open(QFile::encodeName(path).constData(), (folder ? O_RDONLY | O_DIRECTORY : O_RDWR) | O_CLOEXEC);
    const bool ok = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!ok) throw ServerError(QStringLiteral("无法保存数据库：%1").arg(path));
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
        if (withSchema) hotline::install(*hotline::connectPostgres(path, password, true), withDemo);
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
    // So is the hotline store (with the schema).
    const QString hotlineStore = hotline::sqliteFileFor(path);
    const bool ownHotline = withSchema && (!QFileInfo::exists(hotlineStore) ||
                                           qEnvironmentVariable(hotline::kFileSetting).trimmed().isEmpty());
    const QString buildingHotline = hotline::sqliteFileWhileBuilding(building);
    // Each store built here with the name it is moved to.
    std::vector<std::pair<QString, QString>> built;
    if (ownStore) built.emplace_back(buildingStore, store);
    if (ownHotline) built.emplace_back(buildingHotline, hotlineStore);
    auto removeBuilt = [&] {
        for (const char* suffix : {"", "-wal", "-shm"}) {
            QFile::remove(building + QLatin1String(suffix));
            for (const auto& [from, to] : built)
                QFile::remove(from + QLatin1String(suffix));
        }
    };
    removeBuilt();
    try {
        // Readable by the owner only, as SQLite's journals then are too.
        createPrivateFile(building);
        for (const auto& [from, to] : built)
            createPrivateFile(from);
        {
            std::unique_ptr<SqliteDatabase> conn = openSqlite(building, true, buildingStore);
            buildWithoutWaitingForDisk(*conn, QStringLiteral("main"));
            // A store kept elsewhere is an installation's own: it is changed at the full level.
            if (ownStore) buildWithoutWaitingForDisk(*conn, conn->storeName());
            installInto(*conn, withSchema, withDemo);
            conn->exec(QStringLiteral("pragma wal_checkpoint(truncate)"));
        }
        if (withSchema) {
            std::unique_ptr<Database> calls = hotline::connectSqlite(ownHotline ? buildingHotline : hotlineStore, true);
            if (ownHotline) buildWithoutWaitingForDisk(*calls, QStringLiteral("main"));
            hotline::install(*calls, withDemo);
            calls->exec(QStringLiteral("pragma wal_checkpoint(truncate)"));
        }
        // The connections are closed: the write-ahead logs are merged into the files and removed.
        for (const char* suffix : {"-wal", "-shm"}) {
            QFile::remove(building + QLatin1String(suffix));
            for (const auto& [from, to] : built)
                QFile::remove(from + QLatin1String(suffix));
        }
        syncToDisk(building);
        for (const auto& [from, to] : built)
            syncToDisk(from);
    } catch (...) {
        removeBuilt();
        throw;
    }
    // The journals of a replaced store would otherwise be read into the new one.
    for (const auto& [from, to] : built) {
        for (const char* suffix : {"-wal", "-shm"})
            QFile::remove(to + QLatin1String(suffix));
        if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
            removeBuilt();
            throw ServerError(QStringLiteral("无法保存数据库：%1").arg(to));
        }
    }
    moveIntoPlace(building, path);
    syncToDisk(QFileInfo(path).absolutePath(), true);
}

bool AppServer::installDemo(const QString& path, const QString& password) {
    std::unique_ptr<Database> db = connectDatabase(path, false, password);
    const bool added = SchemaInstaller::installDemo(*db) > 0;
    hotline::installDemo(path, password);
    return added;
}

} // namespace tarvik
