// A save whose answer is lost with its connection: the client asks once more on a new connection
// under the same apply id, and the server answers the first result instead of writing twice.
#include "platform/remote/socketconnection.h"
#include "platform/remote/tests/rawclient.h"
#include "platform/remote/wire.h"
#include "testing/testparams.h"

#include <QTcpServer>
#include <atomic>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

// Forwards a loopback port to the server, one connection at a time. On its first connection it
// delivers the handshake's answer, then cuts the connection where the next answer would go.
class AnswerDroppingProxy {
  public:
    // The listener is created inside the thread, since Qt sockets belong to the thread that makes
    // them. The constructor therefore waits until run() has published a port, so that callers can
    // use port() at once.
    explicit AnswerDroppingProxy(quint16 target) : target_(target) {
        thread_.reset(QThread::create([this] { run(); }));
        thread_->start();
        eventually([this] { return port_ != 0; });
    }
    ~AnswerDroppingProxy() {
        // The loops in run() and forward() test this flag between short waits. The thread has to
        // end before the members go, because it uses them until its last pass.
        stop_ = true;
        thread_->wait();
    }
    quint16 port() const { return port_; }
    int connections() const { return connections_; }

  private:
    void run() {
        QTcpServer listener;
        if (!listener.listen(QHostAddress::LocalHost, 0)) return;
        port_ = listener.serverPort();
        while (!stop_) {
            if (!listener.waitForNewConnection(20)) continue;
            // Owned here so that the socket is deleted at the end of each pass, before the
            // listener that is its parent.
            std::unique_ptr<QTcpSocket> client(listener.nextPendingConnection());
            QTcpSocket server;
            server.connectToHost(QHostAddress::LocalHost, target_);
            if (!server.waitForConnected(5000)) continue;
            // Counted only once the server side is connected too; the first such connection is the
            // one that loses its second answer.
            forward(*client, server, ++connections_ == 1);
        }
    }
    // Serves both directions from one thread by waiting a few milliseconds on each side in turn,
    // until one side disconnects or the proxy is stopped.
    void forward(QTcpSocket& client, QTcpSocket& server, bool dropSecondAnswer) {
        QByteArray answers;
        int delivered = 0;
        while (!stop_ && client.state() == QAbstractSocket::ConnectedState &&
               server.state() == QAbstractSocket::ConnectedState) {
            // waitForReadyRead reports only newly arrived data; bytesAvailable catches what an
            // earlier wait has already buffered.
            if (client.waitForReadyRead(5) || client.bytesAvailable()) {
                server.write(client.readAll());
                server.waitForBytesWritten(1000);
            }
            if (!server.waitForReadyRead(5) && !server.bytesAvailable()) continue;
            // Later connections are passed through as raw bytes, with no need to find the frames.
            if (!dropSecondAnswer) {
                client.write(server.readAll());
                client.waitForBytesWritten(1000);
                continue;
            }
            // TCP does not keep frame boundaries: a read may bring half an answer or two at once.
            // The bytes are collected and taken off one whole frame at a time, header plus the
            // length it states.
            answers += server.readAll();
            while (answers.size() >= wire::kHeaderSize &&
                   answers.size() >= wire::kHeaderSize + qsizetype(wire::frameLength(answers.constData()))) {
                const qsizetype n = wire::kHeaderSize + qsizetype(wire::frameLength(answers.constData()));
                // Frame 1 is the handshake's answer, frame 2 the save's. Cutting here, and not
                // when the request passes, means the server has already handled the save and only
                // its answer is lost.
                if (++delivered == 2) {
                    client.abort();
                    server.abort();
                    return;
                }
                client.write(answers.left(n));
                client.waitForBytesWritten(1000);
                answers.remove(0, n);
            }
        }
    }

    quint16 target_;
    std::unique_ptr<QThread> thread_;
    std::atomic<bool> stop_{false};
    // Shared with the test's thread, hence atomic; 0 means that the listener is not up yet.
    std::atomic<quint16> port_{0};
    std::atomic<int> connections_{0};
};

class ApplyRetry : public ::testing::TestWithParam<TestBackend> {};
TARVIK_ON_EVERY_BACKEND(ApplyRetry);

// Builds a delta of new rows for a table of two columns, text and number, with fields and table
// name taken from a fetched packet. For rows = 3 it inserts (K0, 0), (K1, 1) and (K2, 2).
DeltaPacket inserts(const DataPacket& p, int rows) {
    DeltaPacket d;
    d.fields = p.fields;
    d.tableName = p.tableName;
    for (int i = 0; i < rows; ++i) {
        RowChange ch;
        ch.kind = RowChange::Insert;
        ch.newValues = {QStringLiteral("K%1").arg(i), qint64(i)};
        ch.changed = {true, true};
        d.changes << ch;
    }
    return d;
}

} // namespace

TEST_P(ApplyRetry, ASaveWhoseAnswerWasLostIsNotWrittenTwice) {
    TestServer ts(GetParam());
    // No key: a second write of the same rows would not be refused, only doubled.
    ts.exec(S("create table klb (zyh varchar(12), sl int)"));
    AnswerDroppingProxy proxy(ts.net().port());
    SocketConnection c(QString::fromLatin1(kMainServerObject));
    c.setAddress(S("127.0.0.1"));
    c.setPort(proxy.port());
    // Fetched over a separate connection on purpose: through c, this request's answer would be the
    // second one on the proxy's first connection, and the proxy would drop it instead of the
    // save's.
    const DataPacket p = ts.connect()->getRecords(S("dsp_klb"), S("select * from klb where 1=0"), {});
    // The call returns normally although its first answer was cut off: the client reconnects and
    // repeats the request within the same call.
    const ApplyResult r = c.applyUpdates(S("dsp_klb"), S("select * from klb"), inserts(p, 3), 0);
    EXPECT_TRUE(r.committed);
    EXPECT_EQ(r.errorCount, 0);
    EXPECT_EQ(proxy.connections(), 2); // the first answer was lost, the second try came on a new connection
    EXPECT_EQ(ts.scalar(S("select count(*) from klb")).toInt(), 3);
    // Later saves are saves of their own.
    EXPECT_TRUE(c.applyUpdates(S("dsp_klb"), S("select * from klb"), inserts(p, 2), 0).committed);
    // 3 + 2 = 5, although K0 and K1 are sent again: a repeat is recognised by its apply id, not by
    // its rows.
    EXPECT_EQ(ts.scalar(S("select count(*) from klb")).toInt(), 5);
}

TEST(ApplyRetry, TheServerAnswersARepeatedIdWithTheFirstResult) {
    TestServer ts;
    ts.exec(S("create table klb (zyh varchar(12), sl int)"));
    const DataPacket p = ts.connect()->getRecords(S("dsp_klb"), S("select * from klb where 1=0"), {});
    wire::Request apply;
    apply.id = 2;
    apply.op = wire::Op::ApplyUpdates;
    apply.provider = S("dsp_klb");
    apply.commandText = S("select * from klb");
    apply.delta = inserts(p, 2);
    apply.maxErrors = 0;
    apply.applyId = S("6f1c9a52-0d47-4a8e-9b1e-2f0a7c1d3e55");
    // Each attempt comes on a new connection, so the server has to remember the result beyond the
    // session that wrote it.
    for (int attempt = 0; attempt < 3; ++attempt) {
        RawClient raw(ts.net().port());
        raw.sendMessage(hello());
        ASSERT_EQ(raw.answer().error, wire::ErrorKind::None);
        raw.sendMessage(wire::encodeRequest(apply));
        const wire::Response r = raw.answer();
        ASSERT_EQ(r.error, wire::ErrorKind::None) << r.message.toStdString();
        // A repeat must be answered as the success it was the first time, not as an error or an
        // empty result.
        EXPECT_TRUE(wire::toApplyResult(r.result).committed);
    }
    // Three attempts of two rows leave 2 rows, not 6.
    EXPECT_EQ(ts.scalar(S("select count(*) from klb")).toInt(), 2);
    // A new id is a new save.
    apply.applyId = S("0b8e54c6-7d35-4f0e-8a4e-5c3b2a1f0e99");
    RawClient raw(ts.net().port());
    raw.sendMessage(hello());
    // Takes the handshake's answer off the stream, so that the next answer() belongs to the save.
    raw.answer();
    raw.sendMessage(wire::encodeRequest(apply));
    EXPECT_EQ(raw.answer().error, wire::ErrorKind::None);
    EXPECT_EQ(ts.scalar(S("select count(*) from klb")).toInt(), 4);
}

TEST_P(ApplyRetry, ASaveOfSeveralDataSetsWhoseAnswerWasLostIsNotWrittenTwice) {
    TestServer ts(GetParam());
    ts.exec(S("create table klb (zyh varchar(12), sl int); create table klb2 (zyh varchar(12), sl int)"));
    AnswerDroppingProxy proxy(ts.net().port());
    SocketConnection c(QString::fromLatin1(kMainServerObject));
    c.setAddress(S("127.0.0.1"));
    c.setPort(proxy.port());
    const DataPacket p = ts.connect()->getRecords(S("dsp_klb"), S("select * from klb where 1=0"), {});
    DeltaPacket second = inserts(p, 2);
    // Both tables have the same columns, so the fields taken from klb serve for klb2 and only the
    // table name changes.
    second.tableName = S("klb2");
    const QVector<ApplyResult> r =
        c.applyUpdatesBatch({ApplyItem{S("dsp_klb"), S("select * from klb"), inserts(p, 3), 0},
                             ApplyItem{S("dsp_klb2"), QString(), second, 0}});
    ASSERT_EQ(r.size(), 2);
    EXPECT_TRUE(r[0].committed && r[1].committed);
    EXPECT_EQ(proxy.connections(), 2);
    // One apply id covers the whole batch: a second write would leave 6 and 4 rows here instead of
    // 3 and 2.
    EXPECT_EQ(ts.scalar(S("select count(*) from klb")).toInt(), 3);
    EXPECT_EQ(ts.scalar(S("select count(*) from klb2")).toInt(), 2);
}
