// A networked installation: the client presents the installation's access key from its
// configuration and logs in to a server that requires it.
#include "appserver/tls.h"
#include "loginfixture.h"
#include "platform/remote/socketconnection.h"

#include <QFile>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

class AccessKeyLogin : public LoginFixture {};

} // namespace

TEST_F(AccessKeyLogin, TheClientLogsInToAKeyedServerOverANetworkAddress) {
    const QString key = QStringLiteral("dealer-installation-key-2024");
    ts_.server().setAccessKey(key);
    // 127.0.0.2 is not the server's own local address: it requires the key there.
    NetServerOptions o;
    o.address = QHostAddress(QStringLiteral("127.0.0.2"));
    o.port = 0;
    const TlsFiles tls{dir_.filePath(QStringLiteral("server.key")),
                       dir_.filePath(QStringLiteral("server.crt"))};
    createTlsFiles(tls);
    ASSERT_TRUE(loadTlsFiles(tls, &o.certificate, &o.privateKey));
    NetServer net(ts_.server(), o);
    net.start();
    writeIni(QStringLiteral("[ip]\ncomputerserver1=127.0.0.2/\ncomputerserver2=127.0.0.2/\n"
                            "[dlxx]\nwl=电信\n[lwlx]\nlwlx=1\n[LJFS]\nPort=%1\n")
                 .arg(net.port()));
    // The server's fingerprint beside the client: the connection is encrypted.
    const auto writeBeside = [this](const char* name, const QString& text) {
        QFile f(binDir() + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8() + "\n");
    };
    writeBeside("server.fingerprint", certificateFingerprint(o.certificate));
    {
        SocketConnection bare(QString::fromLatin1(kMainServerObject));
        bare.loadInstallationSettings(binDir());
        bare.setAddress(QStringLiteral("127.0.0.2"));
        bare.setPort(net.port());
        EXPECT_THROW(bare.open(), ServerError);
    }
    writeBeside("access.key", key);

    module_ = std::make_unique<Tdm>(QStringList{}); // socket connections, as the program makes them
    login("D001", "", "管理员", kPassword);
    ASSERT_TRUE(form_->LoggedIn);
    auto* socket = qobject_cast<SocketConnection*>(dm->SocketConnection1);
    ASSERT_NE(socket, nullptr);
    EXPECT_EQ(socket->connectedHost(), QStringLiteral("127.0.0.2"));
    EXPECT_TRUE(socket->encrypted());
    EXPECT_EQ(ts_.scalar("select count(*) from czrz where czydm = '0001' and zt = '1'").toInt(), 1);
}
