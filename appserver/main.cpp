// appserver: the application server of the dealer client.
//   appserver --db PATH --init      creates a new database with the server tables and the base schema
//   appserver --db PATH --demo      adds the demo data
//   appserver --db PATH --port N    serves clients (the network listener is not built yet)
#include "appserver/appserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

using namespace tarvik;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("appserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("应用服务器"));
    parser.addHelpOption();
    const QCommandLineOption dbOpt(QStringLiteral("db"), QStringLiteral("数据库文件"), QStringLiteral("PATH"),
                                   QStringLiteral("tarvik.db"));
    const QCommandLineOption initOpt(QStringLiteral("init"), QStringLiteral("创建新数据库"));
    const QCommandLineOption demoOpt(QStringLiteral("demo"), QStringLiteral("加入演示数据"));
    const QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("监听端口"),
                                     QStringLiteral("PORT"), QStringLiteral("211"));
    parser.addOptions({dbOpt, initOpt, demoOpt, portOpt});
    parser.process(app);

    QTextStream out(stdout), err(stderr);
    const QString path = parser.value(dbOpt);
    bool ok = false;
    const int port = parser.value(portOpt).toInt(&ok);
    if (!ok || port <= 0 || port > 65535) {
        err << "端口无效：" << parser.value(portOpt) << Qt::endl;
        return 1;
    }

    try {
        if (parser.isSet(initOpt)) {
            AppServer::initDatabase(path);
            out << "已创建数据库 " << path << Qt::endl;
        }
        if (parser.isSet(demoOpt)) {
            if (AppServer::installDemo(path))
                out << "已加入演示数据" << Qt::endl;
            else
                out << "没有演示数据脚本" << Qt::endl;
        }
        if (parser.isSet(initOpt) || parser.isSet(demoOpt)) return 0;

        AppServer server(path);
        Q_UNUSED(server);
        err << "网络监听尚未实现（端口 " << port << "），服务器无法对外提供服务" << Qt::endl;
        return 2;
    } catch (const std::exception& e) {
        err << QString::fromStdString(e.what()) << Qt::endl;
        return 1;
    }
}
