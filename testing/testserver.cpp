#include "testing/testserver.h"

#include "appserver/backend/aftersalesstore.h"
#include "appserver/backend/postgres/pgdatabase.h"
#include "appserver/backend/sqlite/sqlitedatabase.h"
#include "appserver/hotline.h"
#include "appserver/schema/schemaops.h"
#include "appserver/schemainstaller.h"
#include "appserver/writerights.h"
#include "buildpaths.h"
#include "testing/serverswitches.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QRegularExpression>
#include <QUrl>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>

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

// Templates shared between the processes of one test program. CTest runs every test in a process of
// its own, so a template built per process costs each test a whole schema installation; instead the
// first process of a program stores its template under a key of what decides the template's
// contents (the program and its build, the backend, demo or not, the base schema, the server clock
// it was built under) and the others copy it. Only a program that changes neither the schema
// scripts nor the step list nor adds a fixture of its own shares its templates.
struct TemplateKey {
    QString family; // the program, backend and kind of template
    QString build;  // this build of the program and the clock
    bool usable = false;
};

// What a template's contents come from besides the backend, the kind and the clock: the server
// library, the schema scripts compiled beside it (a changed demo script changes no library) and this
// fixture library. Every program linked against their current build shares one
// template; a program linked before they were last built (a partial build) keys its templates by
// its own build instead.
QString sharedCodeStamp(const QFileInfo& exe) {
    QStringList parts;
    for (const QString& lib : QStringLiteral(TARVIK_TEMPLATE_CODE).split(QLatin1Char('|'))) {
        const QFileInfo fi(lib);
        if (!fi.exists() || fi.lastModified() > exe.lastModified()) return {};
        parts << QStringLiteral("%1:%2").arg(fi.size()).arg(fi.lastModified().toMSecsSinceEpoch());
    }
    return parts.join(QLatin1Char('|'));
}

QString shortHash(const QString& text) {
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
}

// Whose build the shared things of a program come from, and that build: the shared code's, or for a
// program linked before it was last built, the program's own.
struct CodeBuild {
    QString owner;
    QString stamp;
};

CodeBuild codeBuild(const QFileInfo& exe) {
    const QString code = sharedCodeStamp(exe);
    if (code.isEmpty())
        return {exe.canonicalFilePath(),
                QStringLiteral("%1|%2").arg(exe.size()).arg(exe.lastModified().toMSecsSinceEpoch())};
    return {QStringLiteral(TARVIK_TEMPLATE_CODE), code};
}

TemplateKey templateKey(TestBackend backend, bool demo, const QDateTime& now) {
    TemplateKey k;
    if (g_builder || schema::stepsReplaced() || !SchemaInstaller::scriptDir().startsWith(QLatin1Char(':')))
        return k;
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    if (!exe.exists()) return k;
    // Templates of one family differ only by the build of the code that fills them: a newer build's
    // template replaces the older ones. Tests of one build under another clock are another family,
    // so that neither removes the other's template while it is in use; so are the programs of
    // another build folder.
    const CodeBuild code = codeBuild(exe);
    k.family = shortHash(QStringLiteral("%1|%2|%3|%4|%5")
                             .arg(code.owner, QString::fromStdString(backendName(backend)))
                             .arg(int(demo))
                             .arg(int(g_baseSchema))
                             .arg(now.toString(Qt::ISODateWithMs)));
    k.build = shortHash(code.stamp);
    k.usable = true;
    return k;
}

// Held while a process looks for a family's template and builds it, so that processes started
// together wait for the first one's template instead of each building their own.
class TemplateLock {
  public:
    explicit TemplateLock(const QString& path) {
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~TemplateLock() {
        if (fd_ >= 0) ::close(fd_); // closing releases the lock
    }
    TemplateLock(const TemplateLock&) = delete;
    TemplateLock& operator=(const TemplateLock&) = delete;

  private:
    int fd_ = -1;
};

QString sharedTemplateDir() {
    const QString dir = QDir::tempPath() + QStringLiteral("/tarvik-test-templates");
    QDir().mkpath(dir);
    return dir;
}

// The shared SQLite template for the key, built by this process when no other has stored it.
QString sharedSqliteTemplate(const TemplateKey& k, const std::function<void(const QString&)>& build) {
    const QString dir = sharedTemplateDir();
    const QString name = k.family + QLatin1Char('_') + k.build + QStringLiteral(".db");
    const QString path = dir + QLatin1Char('/') + name;
    TemplateLock lock(dir + QLatin1Char('/') + k.family + QStringLiteral(".lock"));
    if (QFileInfo::exists(path)) return path;
    const QString building = path + QStringLiteral(".build-%1").arg(QCoreApplication::applicationPid());
    build(building);
    // Another process may have stored it meanwhile: either copy is complete and equal. The after-sales
    // store goes first, so that a template found in place has its store.
    const QString store = aftersales::sqliteFileFor(path);
    const bool storeMoved = ::rename(QFile::encodeName(aftersales::sqliteFileFor(building)).constData(),
                                     QFile::encodeName(store).constData()) == 0;
    // The hotline store, when the template has one (one with the base schema).
    if (QFileInfo::exists(hotline::sqliteFileFor(building)))
        ::rename(QFile::encodeName(hotline::sqliteFileFor(building)).constData(),
                 QFile::encodeName(hotline::sqliteFileFor(path)).constData());
    if (!storeMoved ||
        ::rename(QFile::encodeName(building).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(building);
        QFile::remove(aftersales::sqliteFileFor(building));
        QFile::remove(hotline::sqliteFileFor(building));
        if (!QFileInfo::exists(path) || !QFileInfo::exists(store))
            throw ServerError(QStringLiteral("无法保存模板数据库"));
    }
    // Earlier builds' templates of the same program are of no further use.
    for (const QString& old : QDir(dir).entryList({k.family + QStringLiteral("_*.db")}, QDir::Files))
        if (old != name) {
            QFile::remove(dir + QLatin1Char('/') + old);
            QFile::remove(aftersales::sqliteFileFor(dir + QLatin1Char('/') + old));
            QFile::remove(hotline::sqliteFileFor(dir + QLatin1Char('/') + old));
        }
    return path;
}

// The image of the server's schema copy (ServerTestSwitches::keepSchemaCopyImage), kept in the
// shared folder under the build of the code that makes it, so that no build reads another's; an
// earlier build's image of the same code is removed.
void keepSchemaCopyImage() {
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    if (!exe.exists()) return;
    const CodeBuild code = codeBuild(exe);
    const QString dir = sharedTemplateDir();
    const QString prefix = QStringLiteral("schemacopy_") + shortHash(code.owner) + QLatin1Char('_');
    const QString name = prefix + shortHash(code.stamp) + QStringLiteral(".image");
    for (const QString& old : QDir(dir).entryList({prefix + QStringLiteral("*.image")}, QDir::Files))
        if (old != name) QFile::remove(dir + QLatin1Char('/') + old);
    ServerTestSwitches::keepSchemaCopyImage(dir + QLatin1Char('/') + name);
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

QString TestServer::templatePath(TestBackend backend, TestData data, const QDateTime& now) {
    QMutexLocker lock(&g_mutex);
    const bool demo = data == TestData::Demo;
    // Fills a fresh template: the program's own fixture, or the demo installation.
    auto fill = [demo](Database& db) {
        if (demo)
            SchemaInstaller::installDemo(db);
        else
            buildTemplate(db);
    };
    const TemplateKey key = templateKey(backend, demo, now);
    if (backend == TestBackend::Postgres) {
        static QString names[2];
        QString& name = names[demo ? 1 : 0];
        if (name.isEmpty()) {
            auto buildInto = [&](const QString& tpl) {
                pgAdmin({QStringLiteral("drop database if exists %1 with (force)").arg(tpl),
                         QStringLiteral("create database %1").arg(tpl)});
                AppServer::initDatabase(pgUrlFor(tpl), demo || g_baseSchema);
                PgDatabase db(pgUrlFor(tpl));
                fill(db);
                if (demo) hotline::installDemo(pgUrlFor(tpl));
            };
            if (key.usable) {
                const QString shared = QStringLiteral("tarvik_c_%1_%2").arg(key.family, key.build);
                TemplateLock lock(sharedTemplateDir() + QStringLiteral("/pg_") + key.family + QStringLiteral(".lock"));
                PgDatabase admin(pgServer());
                const auto exists = [&admin](const QString& db) {
                    return admin.scalar(QStringLiteral("select count(*) from pg_database where datname = ?"), {db})
                               .toInt() > 0;
                };
                if (!exists(shared)) {
                    const QString building =
                        shared + QStringLiteral("_b%1").arg(QCoreApplication::applicationPid());
                    buildInto(building);
                    try {
                        pgAdmin({QStringLiteral("alter database %1 rename to %2").arg(building, shared)});
                    } catch (const Error&) {
                        // Another process stored it first.
                        pgAdmin({QStringLiteral("drop database if exists %1 with (force)").arg(building)});
                        if (!exists(shared)) throw;
                    }
                    // Earlier builds' templates of the same program are of no further use.
                    QStringList old;
                    {
                        auto st = admin.prepare(QStringLiteral(
                            "select datname from pg_database where datname like ? and datname not like ?"));
                        st->bind(1, QStringLiteral("tarvik_c_%1_%").arg(key.family));
                        st->bind(2, shared + QLatin1Char('%')); // nor the copies being built now
                        while (st->step())
                            old << st->textValue(0);
                    }
                    for (const QString& db : old) {
                        try {
                            pgAdmin({QStringLiteral("drop database if exists %1").arg(db)});
                        } catch (const Error&) {
                        }
                    }
                }
                name = shared;
            } else {
                const QString tpl = pgPrefix() + (demo ? QStringLiteral("_demo") : QStringLiteral("_tpl"));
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
                buildInto(tpl);
                name = tpl;
            }
        }
        return name;
    }
    static QTemporaryDir* dirs[2] = {nullptr, nullptr};
    static QString paths[2];
    QTemporaryDir*& dir = dirs[demo ? 1 : 0];
    QString& path = paths[demo ? 1 : 0];
    if (!dir) {
        dir = new QTemporaryDir(); // lives to the end of the program
        auto buildAt = [&](const QString& file) {
            AppServer::initDatabase(file, demo || g_baseSchema);
            {
                SqliteDatabase db(file);
                fill(db);
            }
            if (demo) hotline::installDemo(file);
            // Checkpoint so that the template is complete in its main file.
            SqliteDatabase db(file);
            db.exec(QStringLiteral("pragma wal_checkpoint(truncate)"));
        };
        if (key.usable) {
            path = sharedSqliteTemplate(key, buildAt);
        } else {
            path = dir->filePath(QStringLiteral("template.db"));
            buildAt(path);
        }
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
    static std::once_flag imageKept;
    std::call_once(imageKept, keepSchemaCopyImage);
    if (backend == TestBackend::Postgres) {
        if (pgServer().isEmpty()) throw ServerError(QStringLiteral("TARVIK_TEST_PG 没有设置"));
        const QString tpl = templatePath(backend, data, now);
        pgName_ = pgPrefix() + QStringLiteral("_%1").arg(++g_pgSerial);
        pgAdmin({QStringLiteral("drop database if exists %1 with (force)").arg(pgName_),
                 QStringLiteral("create database %1 template %2").arg(pgName_, tpl)});
        path_ = pgUrlFor(pgName_);
    } else {
        if (!dir_.isValid()) throw ServerError(QStringLiteral("无法创建临时目录"));
        path_ = dir_.filePath(QStringLiteral("test.db"));
        const QString tpl = templatePath(backend, data, now);
        // The dealer database, its after-sales store and, when the template has one, its hotline store.
        for (const auto& [from, to] :
             {std::pair{tpl, path_}, std::pair{aftersales::sqliteFileFor(tpl), aftersales::sqliteFileFor(path_)},
              std::pair{hotline::sqliteFileFor(tpl), hotline::sqliteFileFor(path_)}}) {
            if (from == hotline::sqliteFileFor(tpl) && !QFileInfo::exists(from)) continue;
            if (!QFile::copy(from, to)) throw ServerError(QStringLiteral("无法复制模板数据库"));
            QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
        }
    }
    server_ = std::make_unique<AppServer>(path_);
    // Tests of the server's mechanics and procedures run statements without logging in; the form
    // tests and the tests of the session rules turn the rules on.
    server_->setLoginRequired(false);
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

QString TestServer::logIn(AppServerConnection& connection, const QString& op, const QString& password,
                          const QString& dealer) {
    QVariantList args{dealer, QString(), op, password, QVariant(), QVariant(), QVariant()};
    return connection.call(QStringLiteral("Login"), args).toString();
}

void TestServer::addOperatorWithEveryRightBut(const QString& code, const QString& name, const QString& copyOf,
                                              const QStringList& without) {
    db().exec(
        QStringLiteral("insert into czy_jxs (czydm, jxsh, fgsh, czymc, czymm, rq1, mmxgrq, czyzw, czyqx, zt, "
                       "yhje, yyhje) select ?1, jxsh, fgsh, ?2, czymm, rq1, mmxgrq, czyzw, czyqx, zt, yhje, "
                       "yyhje from czy_jxs where jxsh = '100001' and czymc = ?3"),
        {code, name, copyOf});
    // Every right of the catalogue and every declared one, but those left out, in one statement.
    QStringList declared;
    QVariantList bound{code};
    for (const QString& r : WriteRights::declared().rights()) {
        bound << r;
        declared << QStringLiteral("select ?%1 as qxdm").arg(bound.size());
    }
    QStringList left;
    for (const QString& r : without) {
        bound << r.toUpper();
        left << QStringLiteral("?%1").arg(bound.size());
    }
    db().exec(QStringLiteral("insert into czygn_jxs (bmdm, czydm, gndm) select distinct '100001', ?1, q.qxdm "
                             "from (select upper(trim(qxdm)) as qxdm from xtgn_jxs union %1) q "
                             "where coalesce(q.qxdm, '') <> '' and q.qxdm not in (%2)")
                  .arg(declared.join(QStringLiteral(" union ")),
                       left.isEmpty() ? QStringLiteral("''") : left.join(QStringLiteral(", "))),
              bound);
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

namespace {

// The tables of the refusing triggers that tests made on PostgreSQL, for dropping them by name alone.
QHash<QString, QString>& refusingTriggerTables() {
    static QHash<QString, QString> tables;
    return tables;
}

// A test's fault written as an SQLite trigger that refuses a write ("create trigger t before insert|update
// [of c] on x [when cond] begin select raise(abort, 'why'); end", and "drop trigger t"), in PostgreSQL's
// form: a trigger function raising the same words when the condition holds.
QString refusingTriggersForPostgres(QString sql) {
    static const QRegularExpression create(
        QStringLiteral(
            R"(create\s+trigger\s+(?:\w+\.)?(\w+)\s+(before|after)\s+(insert|update(?:\s+of\s+\w+(?:\s*,\s*\w+)*)?|delete)\s+on\s+)"
            R"((?:(\w+)\.)?(\w+)(?:\s+for\s+each\s+row)?(?:\s+when\s+(.+?))?\s+begin\s+select\s+raise\s*\()"
            R"(\s*(?:abort|fail|rollback)\s*,\s*('(?:[^']|'')*')\s*\)\s*;\s*end\b)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    for (qsizetype from = 0;;) {
        const QRegularExpressionMatch m = create.match(sql, from);
        if (!m.hasMatch()) break;
        const QString name = m.captured(1).toLower(), table = m.captured(5);
        const QString condition = m.captured(6).trimmed().isEmpty() ? QStringLiteral("true") : m.captured(6);
        refusingTriggerTables().insert(name, table);
        const QString pg =
            QStringLiteral("create or replace function %1_refuses() returns trigger language plpgsql as $refuse$ "
                           "begin if %2 then raise exception '%', %3; end if; if tg_op = 'DELETE' then return "
                           "old; end if; return new; end $refuse$; create trigger %1 %4 %5 on %6 for each row "
                           "execute function %1_refuses()")
                .arg(name, condition, m.captured(7), m.captured(2), m.captured(3), table);
        sql.replace(m.capturedStart(), m.capturedLength(), pg);
        from = m.capturedStart() + pg.size();
    }
    static const QRegularExpression drop(QStringLiteral(R"(drop\s+trigger\s+(if\s+exists\s+)?(?:\w+\.)?(\w+)\s*(?=;|$))"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (qsizetype from = 0;;) {
        const QRegularExpressionMatch m = drop.match(sql, from);
        if (!m.hasMatch()) break;
        const auto table = refusingTriggerTables().constFind(m.captured(2).toLower());
        if (table == refusingTriggerTables().constEnd()) {
            from = m.capturedEnd();
            continue;
        }
        const QString pg = QStringLiteral("drop trigger if exists %1 on %2; drop function if exists %1_refuses()")
                               .arg(m.captured(2).toLower(), *table);
        sql.replace(m.capturedStart(), m.capturedLength(), pg);
        from = m.capturedStart() + pg.size();
    }
    return sql;
}

} // namespace

void TestServer::exec(const QString& sqlScript) {
    QString sql = SchemaInstaller::translate(sqlScript, db().dialect());
    if (backend_ == TestBackend::Postgres) sql = refusingTriggersForPostgres(sql);
    db().execScript(sql);
}

QVariant TestServer::scalar(const QString& sql, const QVariantList& positional) {
    return db().scalar(sql, positional);
}

QString TestServer::rows(const QString& sql, const QVariantList& positional, const QString& columnSeparator,
                         const QString& rowSeparator) {
    auto st = db().query(sql, positional);
    QStringList rows;
    while (st && st->step()) {
        QStringList values;
        for (int i = 0; i < st->columnCount(); ++i) {
            QString t;
            switch (st->kind(i)) {
            case ValueKind::Null:
                break;
            case ValueKind::Integer:
                t = QString::number(st->intValue(i));
                break;
            case ValueKind::Real:
                t = QString::number(st->realValue(i), 'f', QLocale::FloatingPointShortest);
                break;
            case ValueKind::Text: {
                t = st->textValue(i);
                qsizetype end = t.size();
                while (end > 0 && t[end - 1] == QLatin1Char(' '))
                    --end;
                t.truncate(end);
                break;
            }
            case ValueKind::Blob:
                t = QString::fromLatin1(st->blobValue(i).toHex());
                break;
            }
            values << t;
        }
        rows << values.join(columnSeparator);
    }
    return rows.join(rowSeparator);
}

} // namespace tarvik
