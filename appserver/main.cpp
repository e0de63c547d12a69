// appserver: the application server of the dealer client.
//   appserver --db PATH|URL --init      creates a new database with the server tables and the base schema
//   appserver --db PATH|URL --demo      adds the demo data
//   appserver --db PATH|URL [--listen ADDR] [--port N] [--access-key-file FILE]
//                                       serves clients (SQLite file, or postgresql://… for PostgreSQL)
// Listening on anything but 127.0.0.1 or ::1 needs the installation access key (at least 16
// characters), read from the file or from TARVIK_ACCESS_KEY. The PostgreSQL password is read from
// --db-password-file or TARVIK_DB_PASSWORD (or libpq's own PGPASSWORD and password file), never
// needed in the command line; one given there is blanked out of the process's visible arguments.
#include "appserver/appserver.h"
#include "appserver/netserver.h"
#include "appserver/procedures/customercare.h"
#include "appserver/tls.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTextStream>
#include <atomic>
#include <csignal>
#include <cstring>
#include <thread>

using namespace tarvik;

namespace {

std::atomic<bool> g_quit{false};

void onSignal(int) {
    g_quit = true;
}

bool readAccessKey(const QString& file, QString* key, QString* error) {
    if (!file.isEmpty()) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("无法读取访问密钥文件 %1").arg(file);
            return false;
        }
        *key = QString::fromUtf8(f.readAll()).trimmed();
        if (key->isEmpty()) {
            *error = QStringLiteral("访问密钥文件 %1 是空的").arg(file);
            return false;
        }
        return true;
    }
    *key = qEnvironmentVariable("TARVIK_ACCESS_KEY").trimmed();
    return true;
}

// A database URL may carry a password: name the server without it.
QString describeDatabase(const QString& db) {
    if (!isPostgresUrl(db)) return db;
    const qsizetype at = db.lastIndexOf(QLatin1Char('@'));
    QString out = at < 0 ? db : QStringLiteral("postgresql://…@") + db.mid(at + 1);
    // and without one given as a parameter
    static const QRegularExpression pw(QStringLiteral("(password=)[^&\\s]*"),
                                       QRegularExpression::CaseInsensitiveOption);
    return out.replace(pw, QStringLiteral("\\1…"));
}

// Blanks a database URL's password in the process's own argument list, where every local user
// could read it for as long as the server runs.
void hideDatabasePassword(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        char* a = argv[i];
        const QByteArray arg(a);
        if (!arg.contains("postgres")) continue;
        const qsizetype scheme = arg.indexOf("://");
        const qsizetype at = arg.lastIndexOf('@');
        if (scheme >= 0 && at > scheme) {
            const qsizetype colon = arg.indexOf(':', scheme + 3);
            if (colon >= 0 && colon < at) memset(a + colon + 1, '*', size_t(at - colon - 1));
        }
        const qsizetype p = arg.toLower().indexOf("password=");
        if (p >= 0)
            for (qsizetype k = p + 9; k < arg.size() && a[k] != '&' && a[k] != ' '; ++k)
                a[k] = '*';
    }
}

bool readDatabasePassword(const QString& file, QString* password, QString* error) {
    if (file.isEmpty()) {
        *password = qEnvironmentVariable("TARVIK_DB_PASSWORD");
        return true;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取数据库密码文件 %1").arg(file);
        return false;
    }
    *password = QString::fromUtf8(f.readLine()).trimmed();
    return true;
}

// A superuser could reach files and programs of the database server through SQL: the server is
// meant to run, and its database to be made, as an ordinary role that owns the database.
void warnOfSuperuser(Database& db, QTextStream& err) {
    if (db.scalar(QStringLiteral("select case when rolsuper then 1 else 0 end from pg_roles "
                                 "where rolname = current_user"))
            .toInt() == 1)
        err << "警告：PostgreSQL 角色是超级用户，请改用普通角色连接数据库" << Qt::endl;
}

bool positiveInt(const QString& text, int* out) {
    bool ok = false;
    *out = text.toInt(&ok);
    return ok && *out > 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The arguments as given (the URL with its password) are read before they are blanked out of
    // the visible argument list, which QCoreApplication reads from.
    const QStringList arguments = QCoreApplication::arguments();
    hideDatabasePassword(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("appserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("应用服务器"));
    parser.addHelpOption();
    const QCommandLineOption dbOpt(QStringLiteral("db"),
                                   QStringLiteral("数据库文件，或 postgresql:// 连接串"),
                                   QStringLiteral("PATH"), QStringLiteral("tarvik.db"));
    const QCommandLineOption initOpt(QStringLiteral("init"), QStringLiteral("创建新数据库"));
    const QCommandLineOption demoOpt(QStringLiteral("demo"), QStringLiteral("加入演示数据"));
    const QCommandLineOption listenOpt(QStringLiteral("listen"), QStringLiteral("监听地址"),
                                       QStringLiteral("ADDR"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("监听端口（0：任一空闲端口）"),
                                     QStringLiteral("PORT"), QStringLiteral("211"));
    const QCommandLineOption keyOpt(QStringLiteral("access-key-file"), QStringLiteral("安装访问密钥文件"),
                                    QStringLiteral("FILE"));
    const QCommandLineOption maxOpt(QStringLiteral("max-message"), QStringLiteral("单个消息的最大字节数"),
                                    QStringLiteral("BYTES"), QString::number(wire::kDefaultServerMaxMessage));
    const QCommandLineOption dbPasswordOpt(
        QStringLiteral("db-password-file"),
        QStringLiteral("PostgreSQL 密码文件（或环境变量 TARVIK_DB_PASSWORD）"), QStringLiteral("FILE"));
    const QCommandLineOption maxConnOpt(QStringLiteral("max-connections"),
                                        QStringLiteral("同时服务的连接数上限"), QStringLiteral("N"),
                                        QString::number(NetServerOptions().maxConnections));
    const QCommandLineOption workersOpt(QStringLiteral("workers"), QStringLiteral("处理请求的线程数"),
                                        QStringLiteral("N"), QString::number(NetServerOptions().workers));
    const QCommandLineOption timeLimitOpt(
        QStringLiteral("statement-timeout"), QStringLiteral("单条语句的执行时间上限（秒，0：不限）"),
        QStringLiteral("SECONDS"), QString::number(AppServer::kDefaultStatementTimeLimitMs / 1000));
    const QCommandLineOption certOpt(QStringLiteral("make-certificate"),
                                     QStringLiteral("为安装生成新的 TLS 密钥和证书"));
    parser.addOptions({dbOpt, initOpt, demoOpt, listenOpt, portOpt, keyOpt, maxOpt, dbPasswordOpt, maxConnOpt,
                       workersOpt, timeLimitOpt, certOpt});
    parser.process(arguments);

    QTextStream out(stdout), err(stderr);
    const QString path = parser.value(dbOpt);
    bool ok = false;
    const int port = parser.value(portOpt).toInt(&ok);
    if (!ok || port < 0 || port > 65535) {
        err << "端口无效：" << parser.value(portOpt) << Qt::endl;
        return 1;
    }
    const qint64 maxMessage = parser.value(maxOpt).toLongLong(&ok);
    if (!ok || maxMessage < 1024) {
        err << "消息大小上限无效：" << parser.value(maxOpt) << Qt::endl;
        return 1;
    }
    const int timeLimit = parser.value(timeLimitOpt).toInt(&ok);
    if (!ok || timeLimit < 0 || timeLimit > 24 * 3600) {
        err << "语句时间上限无效：" << parser.value(timeLimitOpt) << Qt::endl;
        return 1;
    }
    int maxConnections = 0, workers = 0;
    if (!positiveInt(parser.value(maxConnOpt), &maxConnections) ||
        !positiveInt(parser.value(workersOpt), &workers)) {
        err << "连接数或线程数无效" << Qt::endl;
        return 1;
    }
    QString password, passwordError;
    if (!readDatabasePassword(parser.value(dbPasswordOpt), &password, &passwordError)) {
        err << passwordError << Qt::endl;
        return 1;
    }
    QString listenText = parser.value(listenOpt).trimmed();
    if (listenText.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        listenText = QStringLiteral("127.0.0.1");
    const QHostAddress listen(listenText);
    if (listen.isNull()) {
        err << "监听地址无效：" << parser.value(listenOpt) << Qt::endl;
        return 1;
    }

    try {
        const TlsFiles tls = tlsFilesFor(path);
        if (parser.isSet(initOpt)) {
            if (isPostgresUrl(path)) warnOfSuperuser(*AppServer::connectDatabase(path, false, password), err);
            AppServer::initDatabase(path, true, parser.isSet(demoOpt), password);
            out << "已创建数据库 " << describeDatabase(path) << Qt::endl;
            if (parser.isSet(demoOpt)) out << "已加入演示数据" << Qt::endl;
        }
        if (parser.isSet(certOpt) || (parser.isSet(initOpt) && !QFileInfo::exists(tls.certificate))) {
            createTlsFiles(tls);
            QSslCertificate certificate;
            QSslKey privateKey;
            loadTlsFiles(tls, &certificate, &privateKey);
            out << "已生成 TLS 证书 " << tls.certificate << "，指纹（SHA-256）："
                << certificateFingerprint(certificate) << Qt::endl;
        }
        if (parser.isSet(initOpt) || parser.isSet(certOpt)) return 0;
        if (parser.isSet(demoOpt)) {
            if (AppServer::installDemo(path, password))
                out << "已加入演示数据" << Qt::endl;
            else
                out << "没有演示数据脚本" << Qt::endl;
        }
        if (parser.isSet(initOpt) || parser.isSet(demoOpt)) return 0;

        QString key, keyError;
        if (!readAccessKey(parser.value(keyOpt), &key, &keyError)) {
            err << keyError << Qt::endl;
            return 1;
        }
        AppServer server(path, password);
        server.setAccessKey(key);
        server.setStatementTimeLimit(timeLimit * 1000);
        if (isPostgresUrl(path)) warnOfSuperuser(*server.openDatabase(), err);
        // Logins, log-offs and writes to operators, rights and parameters go to the server's log.
        server.setAuditLog([](const QString& line) {
            QTextStream e(stderr);
            e << line << Qt::endl;
        });
        NetServerOptions options;
        options.address = listen;
        options.port = quint16(port);
        options.maxMessage = maxMessage;
        options.maxConnections = maxConnections;
        options.workers = workers;
        options.readyAtStart = true;
        // Clients on other hosts reach the server encrypted, with the installation's certificate.
        if (!NetServer::isLocalAddress(listen)) {
            if (!loadTlsFiles(tls, &options.certificate, &options.privateKey)) {
                err << "没有 TLS 证书 " << tls.certificate << "：请用 --make-certificate 生成" << Qt::endl;
                return 1;
            }
            out << "TLS 证书指纹（SHA-256）：" << certificateFingerprint(options.certificate) << Qt::endl;
        }
        options.log = [](const QString& line) {
            QTextStream e(stderr);
            e << line << Qt::endl;
        };
        NetServer net(server, options);
        net.start();
        out << "应用服务器已启动：" << listen.toString() << ":" << net.port() << "，数据库 "
            << describeDatabase(path) << Qt::endl;
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        // The day's care reminders of every dealer: at start and then every hour (a run adds only
        // what is new), so that each day's are there whether or not an operator extracts them.
        auto nextReminders = std::chrono::steady_clock::now();
        const std::atomic<bool> noCancel{false};
        while (!g_quit) {
            if (std::chrono::steady_clock::now() >= nextReminders) {
                std::unique_ptr<Database> db = server.acquireDatabase(noCancel);
                const QString failed = RunDailyCareReminders(*db);
                server.releaseDatabase(std::move(db));
                if (!failed.isEmpty()) err << "客户关怀提醒抽取失败：" << failed << Qt::flush;
                nextReminders = std::chrono::steady_clock::now() + std::chrono::hours(1);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        net.stop();
        out << "应用服务器已停止" << Qt::endl;
        return 0;
    } catch (const std::exception& e) {
        err << QString::fromStdString(e.what()) << Qt::endl;
        return 1;
    }
}
