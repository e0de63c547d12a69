// A networked installation: the client presents the installation's access key from its
// configuration and logs in to a server that requires it.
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
    NetServer net(ts_.server(), o);
    net.start();
    writeIni(QStringLiteral("[ip]\ncomputerserver1=127.0.0.2/\ncomputerserver2=127.0.0.2/\n"
                            "[dlxx]\nwl=电信\n[lwlx]\nlwlx=1\n[LJFS]\nPort=%1\n")
                 .arg(net.port()));
    {
        SocketConnection bare(QString::fromLatin1(kMainServerObject));
        bare.setAddress(QStringLiteral("127.0.0.2"));
        bare.setPort(net.port());
        EXPECT_THROW(bare.open(), ServerError);
    }
    QFile f(binDir() + QStringLiteral("/access.key"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(key.toUtf8() + "\n");
    f.close();

    module_ = std::make_unique<Tdm>(QStringList{}); // socket connections, as the program makes them
    login("D001", "", "管理员", kPassword);
    ASSERT_TRUE(form_->LoggedIn);
    auto* socket = qobject_cast<SocketConnection*>(dm->SocketConnection1);
    ASSERT_NE(socket, nullptr);
    EXPECT_EQ(socket->connectedHost(), QStringLiteral("127.0.0.2"));
    EXPECT_EQ(ts_.scalar("select count(*) from czrz where czydm = '0001' and zt = '1'").toInt(), 1);
}
