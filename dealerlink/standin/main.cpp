// INFO_QIRN.exe: the stand-in of the iCrEAM client program and its server for demonstrations. It
// serves the demo rows of today on loopback and writes the client program's settings beside
// itself, where the link finds them through the running process.
//   INFO_QIRN.exe [--port N]      the login's password comes from TARVIK_STANDIN_PASSWORD
#include "dealerlink/outsidestandin.h"

#include <QCoreApplication>
#include <QDate>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    tarvik::OutsideStandIn standIn;
    standIn.password = qEnvironmentVariable("TARVIK_STANDIN_PASSWORD");
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--port"));
    const quint16 port = at >= 0 ? quint16(args.value(at + 1).toUInt()) : 0;
    if (!standIn.listen(port)) {
        QTextStream(stderr) << "INFO_QIRN.exe: cannot listen on port " << port << "\n";
        return 1;
    }
    standIn.loadDemo(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    standIn.writeClientFiles(QCoreApplication::applicationDirPath());
    QTextStream(stdout) << "INFO_QIRN.exe serves " << standIn.mainUrl() << "\n";
    if (standIn.password.isEmpty())
        QTextStream(stdout) << "no TARVIK_STANDIN_PASSWORD: every login is refused\n";
    return app.exec();
}
