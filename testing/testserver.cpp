#include "testing/testserver.h"

#include "appserver/backend/postgres/pgdatabase.h"
#include "appserver/backend/sqlite/sqlitedatabase.h"
#include "appserver/schemainstaller.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QUrl>
#include <atomic>

namespace tarvik {

namespace {
QMutex g_mutex;
std::function<void(Database&)> g_builder;
std::atomic<int> g_pgSerial{0};
bool g_baseSchema = true;

QString pgServer() {
    return qEnvironmentVariable("TARVIK_TEST_PG").trimmed();
}

// The URL of another database on the test server.
QString pgUrlFor(const QString& database) {
    const QString base = pgServer();
    if (isPostgresUrl(base)) {
        QUrl u(base);
        u.setPath(QLatin1Char('/') + database);
        return u.toString();
    }
    return base + QStringLiteral(" dbname=") + database;
}

// Statements that cannot share a transaction, one at a time.
void pgAdmin(const QStringList& statements) {
    PgDatabase admin(pgServer());
    for (const QString& sql : statements)
        admin.execScript(sql);
}

QString pgPrefix() {
    return QStringLiteral("tarvik_t%1").arg(QCoreApplication::applicationPid());
}

void buildTemplate(Database& db) {
    if (g_builder) {
        Transaction txn(db, true);
        g_builder(db);
        txn.commit();
    }
}

} // namespace

std::vector<TestBackend> testBackends() {
    std::vector<TestBackend> out{TestBackend::Sqlite};
    if (!pgServer().isEmpty()) out.push_back(TestBackend::Postgres);
    return out;
}

std::string backendName(TestBackend b) {
    return b == TestBackend::Sqlite ? "SQLite" : "PostgreSQL";
}

std::string transportName(Transport t) {
    return t == Transport::InProcess ? "InProcess" : "Socket";
}

QDateTime TestServer::defaultNow() {
    return QDateTime(QDate(2024, 5, 17), QTime(9, 30, 15));
}

void TestServer::setBaseSchema(bool on) {
    QMutexLocker lock(&g_mutex);
    g_baseSchema = on;
}

void TestServer::setTemplateBuilder(std::function<void(Database&)> builder) {
    QMutexLocker lock(&g_mutex);
    g_builder = std::move(builder);
}

QString TestServer::templatePath(TestBackend backend, TestData data) {
    QMutexLocker lock(&g_mutex);
    const bool demo = data == TestData::Demo;
    // Fills a fresh template: the program's own fixture, or the demo installation.
    auto fill = [demo](Database& db) {
        if (demo)
            SchemaInstaller::installDemo(db);
        else
            buildTemplate(db);
    };
    if (backend == TestBackend::Postgres) {
        static QString names[2];
        QString& name = names[demo ? 1 : 0];
        if (name.isEmpty()) {
            const QString tpl = pgPrefix() + (demo ? QStringLiteral("_demo") : QStringLiteral("_tpl"));
            pgAdmin({QStringLiteral("drop database if exists %1 with (force)").arg(tpl),
                     QStringLiteral("create database %1").arg(tpl)});
            struct Cleanup {
                QString db;
                ~Cleanup() {
                    try {
                        if (!db.isEmpty())
                            pgAdmin({QStringLiteral("drop database if exists %1 with (force)").arg(db)});
                    } catch (...) {
                    }
                }
            };
            static Cleanup cleanups[2];
            cleanups[demo ? 1 : 0].db = tpl;
            AppServer::initDatabase(pgUrlFor(tpl), demo || g_baseSchema);
            {
                PgDatabase db(pgUrlFor(tpl));
                fill(db);
            }
            name = tpl;
        }
        return name;
    }
    static QTemporaryDir* dirs[2] = {nullptr, nullptr};
    static QString paths[2];
    QTemporaryDir*& dir = dirs[demo ? 1 : 0];
    QString& path = paths[demo ? 1 : 0];
    if (!dir) {
        dir = new QTemporaryDir(); // lives to the end of the program
        path = dir->filePath(QStringLiteral("template.db"));
        AppServer::initDatabase(path, demo || g_baseSchema);
        {
            SqliteDatabase db(path);
            fill(db);
        }
        // Checkpoint so that the template is complete in its main file.
        SqliteDatabase db(path);
        db.exec(QStringLiteral("pragma wal_checkpoint(truncate)"));
        static struct Cleanup {
            ~Cleanup() {
                delete dirs[0];
                delete dirs[1];
            }
        } cleanup;
    }
    return path;
}

TestServer::TestServer(const QDateTime& now) : TestServer(TestBackend::Sqlite, now) {}

TestServer::TestServer(TestBackend backend, const QDateTime& now)
    : TestServer(TestData::Fixture, backend, now) {}

TestServer::TestServer(TestData data, TestBackend backend, const QDateTime& now)
    : backend_(backend), clock_(now) {
    if (backend == TestBackend::Postgres) {
        if (pgServer().isEmpty()) throw ServerError(QStringLiteral("TARVIK_TEST_PG 没有设置"));
        const QString tpl = templatePath(backend, data);
        pgName_ = pgPrefix() + QStringLiteral("_%1").arg(++g_pgSerial);
        pgAdmin({QStringLiteral("drop database if exists %1 with (force)").arg(pgName_),
                 QStringLiteral("create database %1 template %2").arg(pgName_, tpl)});
        path_ = pgUrlFor(pgName_);
    } else {
        if (!dir_.isValid()) throw ServerError(QStringLiteral("无法创建临时目录"));
        path_ = dir_.filePath(QStringLiteral("test.db"));
        if (!QFile::copy(templatePath(backend, data), path_))
            throw ServerError(QStringLiteral("无法复制模板数据库"));
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
    }
    server_ = std::make_unique<AppServer>(path_);
}

TestServer::~TestServer() {
    net_.reset();
    db_.reset();
    server_.reset();
    if (!pgName_.isEmpty()) {
        try {
            pgAdmin({QStringLiteral("drop database if exists %1 with (force)").arg(pgName_)});
        } catch (...) {
        }
    }
}

std::unique_ptr<InProcessConnection> TestServer::connect(const QString& serverObject) {
    return std::make_unique<InProcessConnection>(server_.get(), serverObject);
}

NetServer& TestServer::net() {
    if (!net_) {
        NetServerOptions o;
        o.port = 0;
        net_ = std::make_unique<NetServer>(*server_, o);
        net_->start();
    }
    return *net_;
}

std::unique_ptr<SocketConnection> TestServer::connectSocket(const QString& serverObject) {
    auto c = std::make_unique<SocketConnection>(serverObject);
    c->setAddress(QStringLiteral("127.0.0.1"));
    c->setPort(net().port());
    return c;
}

std::unique_ptr<AppServerConnection> TestServer::connectOver(Transport transport,
                                                             const QString& serverObject) {
    if (transport == Transport::Socket) return connectSocket(serverObject);
    return connect(serverObject);
}

Database& TestServer::db() {
    if (!db_) db_ = server_->openDatabase();
    return *db_;
}

void TestServer::exec(const QString& sqlScript) {
    db().execScript(SchemaInstaller::translate(sqlScript, db().dialect()));
}

QVariant TestServer::scalar(const QString& sql, const QVariantList& positional) {
    return db().scalar(sql, positional);
}

} // namespace tarvik
