// Connections that reach the server from other hosts are encrypted, and the client accepts only
// the server whose certificate its configuration names; loopback stays plain.
#include "appserver/tls.h"
#include "platform/remote/socketconnection.h"
#include "platform/remote/tests/rawclient.h"
#include "platform/testing/capturedlog.h"
#include "testing/testserver.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

const QString kKey = QStringLiteral("installation-key-2024");

} // namespace

TEST(Tls, ConnectionsOverANetworkAddressAreEncryptedAndCheckTheServer) {
    TestServer ts;
    ts.server().setAccessKey(kKey);
    QTemporaryDir dir;
    const TlsFiles files{dir.filePath(S("server.key")), dir.filePath(S("server.crt"))};
    createTlsFiles(files);
    // The private key must be readable by neither the file's group nor other users.
    EXPECT_EQ(QFileInfo(files.key).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    NetServerOptions o;
    o.address = QHostAddress(S("127.0.0.2"));
    // Port 0 lets the system pick a free port, so clients have to ask net.port() once the server
    // has started.
    o.port = 0;
    {
        NetServer withoutCertificate(ts.server(), o);
        // Without a certificate, start() on this address throws instead of falling back to plain
        // connections.
        EXPECT_THROW(withoutCertificate.start(), ServerError);
    }
    ASSERT_TRUE(loadTlsFiles(files, &o.certificate, &o.privateKey));
    NetServer net(ts.server(), o);
    net.start();
    // Makes a fresh connection for each attempt; only the fingerprint differs between them, so a
    // refusal can come from nothing else.
    const auto client = [&](const QString& fingerprint) {
        auto c = std::make_unique<SocketConnection>(QString::fromLatin1(kMainServerObject));
        c->setAddress(S("127.0.0.2"));
        c->setPort(net.port());
        c->setAccessKey(kKey);
        c->setServerFingerprint(fingerprint);
        c->setConnectTimeout(5000);
        return c;
    };
    auto good = client(certificateFingerprint(o.certificate));
    EXPECT_EQ(good->getRecords(S("dsp_tmp"), S("select 1 as one"), {}).rows.size(), 1);
    EXPECT_TRUE(good->encrypted());

    const struct {
        const char* name;
        QString fingerprint;
        const char* message;
        const char* logged;
    } refusals[] = {
        {"another server's certificate", QString(64, QLatin1Char('0')), "应用服务器的证书与配置的指纹不符",
         "the server's certificate does not match the configured fingerprint"},
        {"no fingerprint configured", QString(), "没有配置应用服务器的证书指纹，无法安全连接",
         "no server certificate fingerprint is configured"},
    };
    // Each refusal has to show in two places: the exception carries the message for the user, and
    // the log holds both that message and the technical reason.
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        CapturedLog log("tarvik.remote");
        try {
            client(r.fingerprint)->open();
            ADD_FAILURE() << "connected";
        } catch (const ConnectionError& e) {
            EXPECT_EQ(e.message(), S(r.message));
        }
        EXPECT_TRUE(log.contains(S(r.logged))) << log.joined().toStdString();
        EXPECT_TRUE(log.contains(S(r.message))) << log.joined().toStdString();
    }
    // A peer that speaks in clear text there hears nothing and is cut off.
    RawClient plain(net.port(), QHostAddress(), QHostAddress(S("127.0.0.2")));
    plain.sendMessage(hello("installation-key-2024"));
    EXPECT_EQ(plain.answer().id, -1);
    EXPECT_TRUE(plain.closedByServer());
    // The connection opened at the start still answers, so the refused peers have not disturbed
    // the listener or its other clients.
    EXPECT_EQ(good->getRecords(S("dsp_tmp"), S("select 2 as two"), {}).rows.size(), 1);

    // On loopback the same server stays plain.
    auto local = ts.connectSocket();
    local->setAccessKey(kKey);
    EXPECT_EQ(local->getRecords(S("dsp_tmp"), S("select 1 as one"), {}).rows.size(), 1);
    EXPECT_FALSE(local->encrypted());
}
