/*
 * Builds a template database when the first TestServer is created, then gives each server its own
 * copy of the file. A builder set later has no effect, as further calls of templatePath() return
 * the finished file without running it. The build happens while the first server's clock is in
 * force, since clock_ is initialized before the constructor body asks for the template.
 */
#include "platform/testing/testserver.h"

#include "appserver/backend/sqlite/sqlitedatabase.h"

#include <QFile>
#include <QMutex>

namespace tarvik {

namespace {
QMutex g_mutex;
std::function<void(Database&)> g_builder;
} // namespace

QDateTime TestServer::defaultNow() {
    return QDateTime(QDate(2024, 5, 17), QTime(9, 30, 15));
}

void TestServer::setTemplateBuilder(std::function<void(Database&)> builder) {
    QMutexLocker lock(&g_mutex);
    g_builder = std::move(builder);
}

QString TestServer::templatePath() {
    QMutexLocker lock(&g_mutex);
    static QTemporaryDir* dir = nullptr;
    static QString path;
    if (!dir) {
        dir = new QTemporaryDir(); // lives to the end of the program
        path = dir->filePath(QStringLiteral("template.db"));
        AppServer::initDatabase(path);
        if (g_builder) {
            SqliteDatabase db(path);
            Transaction txn(db, true);
            // Runs with g_mutex held, so a builder that creates a TestServer or calls
            // setTemplateBuilder() would deadlock.
            g_builder(db);
            txn.commit();
        }
        // Checkpoint so that the template is complete in its main file.
        SqliteDatabase db(path);
        db.exec(QStringLiteral("pragma wal_checkpoint(truncate)"));
        static struct Cleanup {
            ~Cleanup() { delete dir; }
        } cleanup;
    }
    return path;
}

TestServer::TestServer(const QDateTime& now) : clock_(now) {
    if (!dir_.isValid()) throw ServerError(QStringLiteral("无法创建临时目录"));
    path_ = dir_.filePath(QStringLiteral("test.db"));
    if (!QFile::copy(templatePath(), path_)) throw ServerError(QStringLiteral("无法复制模板数据库"));
    // A copied file takes over the template's permissions, and the server must be able to write to
    // it.
    QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
    server_ = std::make_unique<AppServer>(path_);
}

TestServer::~TestServer() {
    // The test's own connection was opened by the server, so it is closed before the server goes.
    db_.reset();
    server_.reset();
}

std::unique_ptr<InProcessConnection> TestServer::connect(const QString& serverObject) {
    return std::make_unique<InProcessConnection>(server_.get(), serverObject);
}

Database& TestServer::db() {
    if (!db_) db_ = server_->openDatabase();
    return *db_;
}

void TestServer::exec(const QString& sqlScript) {
    db().execScript(sqlScript);
}

QVariant TestServer::scalar(const QString& sql, const QVariantList& positional) {
    return db().scalar(sql, positional);
}

} // namespace tarvik
