// The socket server's list answers: stored on loopback (for peers that read stored frames) and
// compressed otherwise, alike once read; small answers stored to peers that read them;
// many clients at once each get their own lists whole and in order; answers larger than the network
// takes at once arrive whole and in their order; stamps stored as text arrive
// as in process, on ordinary days and on the days the clocks change.
#include "platform/data/rowstream.h"
#include "platform/remote/socketconnection.h"
#include "platform/remote/tests/rawclient.h"
#include "platform/remote/wire.h"
#include "testing/testparams.h"

#include <QThread>
#include <atomic>
#include <ctime>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

// The program's time zone changes its clocks twice a year (set before anything reads the zone).
const bool kZoneWithChanges = [] {
    qputenv("TZ", "Europe/Berlin");
    tzset();
    return true;
}();

constexpr int kRows = 12000;

class NetServerStream : public ::testing::Test {
  protected:
    void SetUp() override {
        ts.exec(
            S("create table klb (zyh varchar(12) primary key, khdw varchar(40), sl int, je numeric(18,2));"));
        ts.exec(
            QStringLiteral("insert into klb (zyh, khdw, sl, je) with recursive n(i) as (select 1 union all "
                           "select i + 1 from n where i < %1) select 'K' || i, '客户' || (i % 50), i, "
                           "i * 1.25 from n")
                .arg(kRows));
    }
    TestServer ts;
};

// The frames of one list answer read off a raw connection: each frame's body and message.
struct ListFrames {
    QVector<QByteArray> bodies;
    DataPacket packet;
};

// The next frame's body off a raw connection, read as it arrives; false (a failure) when the
// connection ends or stays silent first.
bool nextFrame(RawClient& raw, wire::FrameReader& frames, QByteArray* body) {
    while (!frames.next(body)) {
        if (raw.socket.state() != QAbstractSocket::ConnectedState || !raw.socket.waitForReadyRead(10000)) {
            ADD_FAILURE() << "the answer ended early";
            return false;
        }
        const QByteArray bytes = raw.socket.readAll();
        frames.feed(bytes.constData(), bytes.size());
    }
    return true;
}

// version: the protocol version the client says it speaks.
ListFrames readList(quint16 port, const QString& sql, int version = wire::kProtocolVersion) {
    RawClient raw(port);
    wire::Request h = wire::decodeRequest(hello());
    h.version = version;
    raw.sendMessage(wire::encodeRequest(h));
    EXPECT_EQ(raw.answer().error, wire::ErrorKind::None);
    wire::Request r;
    r.id = 2;
    r.op = wire::Op::GetRecords;
    r.provider = S("dsp_klb");
    r.commandText = sql;
    raw.sendMessage(wire::encodeRequest(r));

    ListFrames out;
    PacketSink sink;
    RecordPartReader reader(sink);
    wire::FrameReader frames(1 << 26);
    while (!reader.done()) {
        QByteArray body;
        if (!nextFrame(raw, frames, &body)) break;
        out.bodies.push_back(body);
        const wire::Response part = wire::decodeResponse(wire::decodeFrameBody(body, 1 << 26));
        EXPECT_EQ(part.error, wire::ErrorKind::None) << part.message.toStdString();
        if (!part.isPart) break;
        reader.take(part.part);
    }
    out.packet = sink.take();
    return out;
}

TEST_F(NetServerStream, AnswersOnLoopbackAreStoredOrCompressedAsConfiguredAndReadAlike) {
    const QString sql = S("select * from klb order by sl");
    const DataPacket whole = ts.connect()->getRecords(S("dsp_klb"), sql, {});
    ASSERT_EQ(whole.rows.size(), kRows);
    // A peer of version 2 cannot read stored frames: it gets them compressed at level 1.
    const struct {
        int level;
        int peerVersion;
    } cases[] = {{wire::kStored, wire::kProtocolVersion},
                 {wire::kStored, 2},
                 {0, wire::kProtocolVersion},
                 {1, wire::kProtocolVersion},
                 {6, wire::kProtocolVersion}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", peer version " << c.peerVersion);
        NetServerOptions o;
        o.port = 0;
        o.loopbackLevel = c.level;
        NetServer net(ts.server(), o);
        net.start();
        const ListFrames list = readList(net.port(), sql, c.peerVersion);
        EXPECT_GE(list.bodies.size(), 3); // a short first part, then the rest in parts
        const bool stored = c.level == wire::kStored && c.peerVersion >= wire::kStoredFramesProtocolVersion;
        for (const QByteArray& body : list.bodies) {
            const quint32 field = wire::frameLength(body.constData());
            const qint64 message = wire::messageLength(body.constData());
            const qint64 stream = body.size() - wire::kHeaderSize;
            EXPECT_EQ((field & 0x80000000u) != 0, stored);
            if (stored)
                EXPECT_EQ(stream, message); // the message itself, no stream around it
            else if (c.level == 0)
                EXPECT_GE(stream, message); // zlib's stored blocks: the message and the stream's framing
            else
                EXPECT_LT(stream, message / 2);
        }
        EXPECT_EQ(list.packet.fields, whole.fields);
        EXPECT_TRUE(list.packet.rows == whole.rows);
    }
}

// Where answers are compressed (as for other hosts), one too small to gain from it goes stored to a
// peer that reads stored frames, compressed to an older one; a client reads either.
TEST_F(NetServerStream, SmallAnswersGoStoredToPeersThatReadThemAndLargeOnesCompressed) {
    for (const int level : {1, 6}) {
        NetServerOptions o;
        o.port = 0;
        o.loopbackLevel = level;
        NetServer net(ts.server(), o);
        net.start();
        for (const int version : {wire::kProtocolVersion, 2}) {
            SCOPED_TRACE(testing::Message() << "level " << level << ", peer version " << version);
            RawClient raw(net.port());
            wire::Request h = wire::decodeRequest(hello());
            h.version = version;
            raw.sendMessage(wire::encodeRequest(h));
            ASSERT_EQ(raw.answer().error, wire::ErrorKind::None);
            wire::FrameReader frames(1 << 26);
            const auto nextBody = [&] {
                QByteArray body;
                while (!frames.next(&body)) {
                    if (!raw.socket.waitForReadyRead(10000)) {
                        ADD_FAILURE() << "no answer";
                        return QByteArray();
                    }
                    const QByteArray bytes = raw.socket.readAll();
                    frames.feed(bytes.constData(), bytes.size());
                }
                return body;
            };
            const auto isStored = [](const QByteArray& body) {
                return (wire::frameLength(body.constData()) & 0x80000000u) != 0;
            };
            wire::Request r;
            r.id = 2;
            r.op = wire::Op::GetRecords;
            r.provider = S("dsp_klb");
            r.commandText = S("select 7 as seven");
            raw.sendMessage(wire::encodeRequest(r));
            const QByteArray small = nextBody();
            EXPECT_EQ(isStored(small), version >= wire::kStoredFramesProtocolVersion);
            const wire::Response seven = wire::decodeResponse(wire::decodeFrameBody(small, 1 << 26));
            ASSERT_TRUE(seven.isPart);
            EXPECT_TRUE(seven.part.last);
            EXPECT_EQ(seven.part.count, 1);

            r.id = 3;
            r.op = wire::Op::Execute;
            r.commandText = S("update klb set sl = sl where zyh = 'K1'");
            raw.sendMessage(wire::encodeRequest(r));
            const QByteArray changed = nextBody();
            EXPECT_EQ(isStored(changed), version >= wire::kStoredFramesProtocolVersion);
            EXPECT_EQ(wire::decodeResponse(wire::decodeFrameBody(changed, 1 << 26)).result.toInteger(), 1);

            // Every part of a longer list, its last one too, is compressed.
            r.id = 4;
            r.op = wire::Op::GetRecords;
            r.commandText = S("select * from klb order by sl limit 3000");
            raw.sendMessage(wire::encodeRequest(r));
            int parts = 0;
            for (bool last = false; !last;) {
                const QByteArray body = nextBody();
                if (body.isEmpty()) break;
                EXPECT_FALSE(isStored(body));
                const wire::Response part = wire::decodeResponse(wire::decodeFrameBody(body, 1 << 26));
                ASSERT_TRUE(part.isPart);
                last = part.part.last;
                ++parts;
            }
            EXPECT_EQ(parts, 2);
        }
        auto client = std::make_unique<SocketConnection>(QString::fromLatin1(kMainServerObject));
        client->setAddress(S("127.0.0.1"));
        client->setPort(net.port());
        EXPECT_EQ(client->getRecords(S("dsp_klb"), S("select 7 as seven"), {}).rows.value(0).value(0).toInt(),
                  7);
        EXPECT_EQ(client->execute(S("dsp_klb"), S("update klb set sl = sl where zyh = 'K2'"), {}), 1);
        EXPECT_EQ(client->getRecords(S("dsp_klb"), S("select * from klb"), {}).rows.size(), kRows);
    }
}

TEST_F(NetServerStream, ManyClientsAtOnceEachGetTheirOwnListsWholeAndInOrder) {
    constexpr int kClients = 32;
    constexpr int kOpens = 8;
    std::atomic<int> wrong{0}, failed{0};
    std::vector<std::unique_ptr<QThread>> threads;
    const quint16 port = ts.net().port();
    for (int c = 0; c < kClients; ++c) {
        threads.emplace_back(QThread::create([&wrong, &failed, c, port] {
            // One list of one part, of two and of three parts, by client.
            const int n = c % 3 == 0 ? 100 : c % 3 == 1 ? 700 : 5000;
            try {
                auto conn = std::make_unique<SocketConnection>(QString::fromLatin1(kMainServerObject));
                conn->setAddress(S("127.0.0.1"));
                conn->setPort(port);
                for (int i = 0; i < kOpens; ++i) {
                    const int from = c * 150 + i * 7;
                    const DataPacket p = conn->getRecords(
                        S("dsp_klb"),
                        S("select zyh, sl, khdw from klb where sl > :from order by sl limit :n"),
                        {{S("from"), from}, {S("n"), n}});
                    bool ok = p.rows.size() == n;
                    for (qsizetype r = 0; ok && r < p.rows.size(); ++r)
                        ok = p.rows[r][1].toLongLong() == from + 1 + r &&
                             p.rows[r][0].toString() == S("K") + QString::number(from + 1 + r);
                    if (!ok) ++wrong;
                }
            } catch (const std::exception&) {
                ++failed;
            }
        }));
        threads.back()->start();
    }
    for (auto& t : threads)
        t->wait();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(wrong.load(), 0);
}

// A list answer larger than the network takes at once, read only after a while, then the answer of
// the request sent after it: each whole, in its order (in parts, and whole for a peer of version 1).
TEST_F(NetServerStream, AnswersLargerThanTheNetworkTakesAtOnceArriveWholeAndInTheirOrder) {
    // Text that compresses to no less than half of it: a list of one part (0.9 MB), or a whole list for
    // the older peer (29 MB, more than a socket takes unread).
    NetServerOptions o;
    o.port = 0;
    NetServer net(ts.server(), o);
    net.start();
    for (const int version : {wire::kProtocolVersion, 1}) {
        SCOPED_TRACE(testing::Message() << "peer version " << version);
        const int rows = version == 1 ? kRows : 360;
        RawClient raw(net.port());
        wire::Request h = wire::decodeRequest(hello());
        h.version = version;
        raw.sendMessage(wire::encodeRequest(h));
        ASSERT_EQ(raw.answer().error, wire::ErrorKind::None);
        wire::Request r;
        r.op = wire::Op::GetRecords;
        r.provider = S("dsp_klb");
        r.id = 2;
        r.commandText =
            S("select zyh, hex(randomblob(1200)) as pad from klb where sl <= %1 order by sl").arg(rows);
        raw.sendMessage(wire::encodeRequest(r));
        r.id = 3;
        r.commandText = S("select 7 as seven");
        raw.sendMessage(wire::encodeRequest(r));
        QThread::msleep(300);

        wire::FrameReader frames(1 << 26);
        const auto readAnswer = [&](qint64 id) {
            PacketSink sink;
            RecordPartReader reader(sink);
            while (!reader.done()) {
                QByteArray body;
                if (!nextFrame(raw, frames, &body)) break;
                const wire::Response a = wire::decodeResponse(wire::decodeFrameBody(body, 1 << 26));
                EXPECT_EQ(a.id, id);
                EXPECT_EQ(a.error, wire::ErrorKind::None) << a.message.toStdString();
                if (!a.isPart) return wire::packetOf(a);
                reader.take(a.part);
            }
            return sink.take();
        };
        const DataPacket list = readAnswer(2);
        ASSERT_EQ(list.rows.size(), rows);
        for (int i = 0; i < rows; ++i) {
            EXPECT_EQ(list.rows[i][0].toString(), S("K%1").arg(i + 1));
            EXPECT_EQ(list.rows[i][1].toString().size(), 2400);
        }
        const DataPacket next = readAnswer(3);
        ASSERT_EQ(next.rows.size(), 1);
        EXPECT_EQ(next.rows[0][0].toInt(), 7);
    }
}

TEST_F(NetServerStream, StampsStoredAsTextArriveAsInProcessAroundTheClockChanges) {
    ts.exec(S("create table sjb (k int primary key, sj datetime)"));
    const char* stamps[] = {
        "2024-05-17 09:30:15",     "2024-05-17T09:30:15",
        "2024-05-17 09:30:15.123", "2024-01-17 23:59:59.999",
        "2024-03-31 01:59:59",     "2024-03-31 02:30:00",
        "2024-03-31 03:00:00",     "2024-10-27 02:30:00",
        "2024-10-27 03:00:00",     "2024-10-26 02:30:00",
        "2024-02-29 12:00:00",     "2023-02-29 12:00:00",
        "2024-05-17 24:00:00",     "2024-05-17 09:60:00",
        " 2024-05-17 09:30:15",    "2024-05-17 09:30:15 ",
        "2024-05-17 09:30:15.12",  "2024-05-17 09:30:15.1234",
        "20240517093015",          "2024-05-17",
        "2024-05-17 09:30:15Z",    "0000-01-01 00:00:00",
        "1900-01-01 00:00:00",     "9999-12-31 23:59:59",
        "2024-05-1x 09:30:15",     "",
    };
    int k = 0;
    for (const char* s : stamps)
        ts.db().exec(S("insert into sjb values (?1, ?2)"), {++k, S(s)});
    ts.db().exec(S("insert into sjb values (?1, null)"), {++k});
    const QString sql = S("select * from sjb order by k");
    const DataPacket local = ts.connect()->getRecords(S("dsp_sjb"), sql, {});
    const DataPacket remote = ts.connectSocket()->getRecords(S("dsp_sjb"), sql, {});
    ASSERT_EQ(local.rows.size(), k);
    ASSERT_EQ(remote.rows.size(), k);
    for (int r = 0; r < k; ++r) {
        SCOPED_TRACE(r < int(std::size(stamps)) ? stamps[r] : "null");
        const QDateTime a = local.rows[r][1].toDateTime(), b = remote.rows[r][1].toDateTime();
        ASSERT_EQ(a.isValid(), b.isValid());
        if (!a.isValid()) continue;
        EXPECT_EQ(a.toMSecsSinceEpoch(), b.toMSecsSinceEpoch());
        EXPECT_EQ(a.offsetFromUtc(), b.offsetFromUtc());
        EXPECT_EQ(a.time(), b.time());
    }
    // The zone's own figures, so that the changes above are real ones; a time the change to summer
    // time skips reads as the same time after it.
    EXPECT_EQ(local.rows[0][1].toDateTime().offsetFromUtc(), 7200);
    EXPECT_EQ(local.rows[3][1].toDateTime().offsetFromUtc(), 3600);
    EXPECT_EQ(remote.rows[5][1].toDateTime(), QDateTime(QDate(2024, 3, 31), QTime(3, 30)));
}

} // namespace
