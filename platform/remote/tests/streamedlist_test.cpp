// Lists answered in parts over the socket: a list of many parts arrives whole and typed as in
// process; a list the receiver stops half-way, a server error after some parts, a server that dies
// mid-answer and a damaged part each end the call with the usual error, leave a dataset closed and
// (but for the broken connections) the connection usable. On PostgreSQL a list whose reader stalls
// holds a few of its rows in the server, not its whole result. A list read into a packet whose parts
// arrive one by one has its rows made meanwhile; an error or a cancel then ends the call with it.
#include "appserver/backend/postgres/pgdatabase.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/receivebuffers.h"
#include "platform/data/rowcells.h"
#include "platform/data/rowstream.h"
#include "platform/remote/framedsocket.h"
#include "platform/remote/socketconnection.h"
#include "platform/remote/tests/rawclient.h"
#include "platform/remote/wire.h"
#include "testing/testparams.h"
#include "platform/text/utf8.h"

#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

using tarvik::S;

constexpr int kRows = 10000;

// Rows of every kind, and expression columns whose type only the whole list settles (on SQLite a
// column of whole numbers that turns into decimals after the first part; text after numbers).
QString listSql(TestBackend b) {
    return S("select zyh, khdw, sl, je, '' as bz, case when sl < 3000 then sl else sl + 0.5 end as mixed, ") +
           byBackend(b, "case when sl < 9000 then sl else 'x' || sl end",
                     "case when sl < 9000 then cast(sl as varchar(12)) else 'x' || sl end") +
           S(" as late_text, sl * 2 as twice from klb order by sl");
}

class StreamedList : public ::testing::TestWithParam<TestBackend> {
  protected:
    void SetUp() override {
        ts.exec(
            S("create table klb (zyh varchar(12) primary key, khdw varchar(40), sl int, je numeric(18,2));"));
        ts.exec(
            QStringLiteral("insert into klb (zyh, khdw, sl, je) with recursive n(i) as (select 1 union all "
                           "select i + 1 from n where i < %1) select 'K' || i, '客户' || (i % 50), i, "
                           "i * 1.25 from n")
                .arg(kRows));
        sock = ts.connectSocket();
        list = listSql(GetParam());
        ASSERT_EQ(ts.scalar(S("select count(*) from klb")).toInt(), kRows);
    }

    // Fails when it reaches row 6000 (no order by: SQLite steps the table as it reads it), on SQLite
    // after many rows went out.
    static QString failingList() {
        return S("select zyh, sl, case when sl >= 6000 then abs(-9223372036854775807 + (5999 - sl))"
                 " else sl end as v from klb");
    }

    // A dataset whose list fails on the server half-way is left closed and empty, and opens the
    // whole list on the same connection afterwards.
    void expectAFailedOpenLeavesTheDataSetClosed(AppServerConnection* conn) {
        ClientDataSet cds;
        cds.SetRemoteServer(conn);
        cds.SetProviderName(S("dsp_klb"));
        cds.SetCommandText(failingList());
        EXPECT_THROW(cds.Open(), ServerError);
        EXPECT_FALSE(cds.Active());
        EXPECT_EQ(cds.RecordCount(), 0);
        cds.SetCommandText(list);
        cds.Open();
        EXPECT_EQ(cds.RecordCount(), kRows);
    }

    TestServer ts{GetParam()};
    std::unique_ptr<SocketConnection> sock;
    QString list;
};
TARVIK_ON_EVERY_BACKEND(StreamedList);

// Counts the rows it receives and throws once it has more than stopAfter of them.
class StoppingSink : public PacketSink {
  public:
    explicit StoppingSink(qint64 stopAfter) : stopAfter_(stopAfter) {}
    void append(Row&& row) override {
        if (++received_ > stopAfter_) throw DataSetError(S("用户取消"));
        PacketSink::append(std::move(row));
    }
    qint64 received() const { return received_; }

  private:
    qint64 stopAfter_;
    qint64 received_ = 0;
};

} // namespace

TEST_P(StreamedList, ManyPartsArriveAsOneListTypedAsInProcess) {
    const DataPacket whole = ts.connect()->getRecords(S("dsp_klb"), list, {});
    const DataPacket parts = sock->getRecords(S("dsp_klb"), list, {});
    EXPECT_GE(sock->protocolVersion(), wire::kPartsProtocolVersion);
    ASSERT_EQ(parts.rows.size(), kRows);
    EXPECT_EQ(parts.fields, whole.fields);
    EXPECT_EQ(parts.tableName, whole.tableName);
    EXPECT_TRUE(parts.rows == whole.rows);
    // The rows keep their order across the parts and their settled types.
    EXPECT_EQ(parts.rows[kRows - 1][0].toString(), S("K10000"));
    EXPECT_EQ(parts.rows[5][1].toString(), S("客户6"));
    EXPECT_EQ(parts.fields[4].type, FieldType::String);
    EXPECT_EQ(parts.fields[6].type, FieldType::String);
    EXPECT_EQ(parts.rows[10][6].typeId(), QMetaType::QString);

    // An empty list, and a dataset filled part by part.
    EXPECT_TRUE(sock->getRecords(S("dsp_klb"), S("select * from klb where 1=0"), {}).rows.isEmpty());
    ClientDataSet cds;
    cds.SetRemoteServer(sock.get());
    cds.SetProviderName(S("dsp_klb"));
    cds.SetCommandText(list);
    cds.Open();
    EXPECT_EQ(cds.RecordCount(), kRows);
    cds.Last();
    EXPECT_EQ(cds.FieldByName(S("late_text")).AsString(), S("x10000"));
    EXPECT_DOUBLE_EQ(cds.FieldByName(S("mixed")).AsFloat(), 10000.5);
    EXPECT_TRUE(cds.Data().rows == whole.rows);
}

// Lists received one after another, parts of the later ones read into the buffers of earlier ones
// once those were read: a list still held unread reads what was sent, as does each later one.
TEST_P(StreamedList, ListsReceivedIntoTheBuffersOfEarlierListsReadAsSent) {
    const DataPacket whole = ts.connect()->getRecords(S("dsp_klb"), list, {});
    const DataPacket held = sock->getRecords(S("dsp_klb"), list, {});
    for (int k = 0; k < 3; ++k) {
        const DataPacket read = sock->getRecords(S("dsp_klb"), list, {});
        EXPECT_TRUE(read.rows == whole.rows) << k;
        EXPECT_GT(receivebuffers::keptBytes(), 0) << k;
        ClientDataSet cds;
        cds.SetRemoteServer(sock.get());
        cds.SetProviderName(S("dsp_klb"));
        cds.SetCommandText(list);
        cds.Open();
        cds.Last();
        EXPECT_EQ(cds.FieldByName(S("late_text")).AsString(), S("x10000")) << k;
        EXPECT_TRUE(cds.Data().rows == whole.rows) << k;
    }
    EXPECT_TRUE(held.rows == whole.rows);
}

TEST_P(StreamedList, AListStoppedAfterItsFirstPartLeavesTheConnectionUsable) {
    StoppingSink sink(600);
    try {
        sock->getRecordsInto(S("dsp_klb"), list, {}, sink);
        FAIL() << "the sink's error should end the call";
    } catch (const DataSetError& e) {
        EXPECT_EQ(e.message(), S("用户取消"));
    }
    EXPECT_EQ(sink.received(), 601);
    EXPECT_TRUE(sock->connected());
    // The rest of the answer was read and dropped: the next call gets its own answer.
    EXPECT_EQ(sock->getRecords(S("dsp_klb"), S("select count(*) as n from klb"), {}).rows[0][0].toLongLong(),
              kRows);
    EXPECT_EQ(sock->getRecords(S("dsp_klb"), list, {}).rows.size(), kRows);
}

// A raw client that asks for a list and reads nothing of it until told to.
struct StallingReader {
    RawClient raw;
    explicit StallingReader(quint16 port, const QString& sql) : raw(port) {
        raw.socket.setReadBufferSize(4096);
        raw.sendMessage(hello());
        EXPECT_EQ(raw.answer().error, wire::ErrorKind::None);
        wire::Request r;
        r.id = 2;
        r.op = wire::Op::GetRecords;
        r.provider = S("dsp_tmp");
        r.commandText = sql;
        raw.sendMessage(wire::encodeRequest(r));
    }
    // Waits until the answer has begun to arrive: the server has stepped the statement.
    bool answerBegun() {
        return eventually([&] { return raw.socket.bytesAvailable() > 0 || raw.socket.waitForReadyRead(50); });
    }
    // Reads the rest of the answer; its rows, -1 when it ended early or with an error.
    qint64 readOn() {
        PacketSink sink;
        RecordPartReader reader(sink);
        wire::FrameReader frames(1 << 26);
        raw.socket.setReadBufferSize(0);
        while (!reader.done()) {
            QByteArray body;
            if (!frames.next(&body)) {
                if (raw.socket.bytesAvailable() == 0 &&
                    (raw.socket.state() != QAbstractSocket::ConnectedState || !raw.socket.waitForReadyRead(20000)))
                    return -1;
                const QByteArray bytes = raw.socket.readAll();
                frames.feed(bytes.constData(), bytes.size());
                continue;
            }
            const wire::Response part = wire::decodeResponse(wire::decodeFrameBody(body, 1 << 26));
            if (part.error != wire::ErrorKind::None || !part.isPart) return -1;
            reader.take(part.part);
        }
        return sink.take().rows.size();
    }
};

// On PostgreSQL a list streams from the database as its reader takes it: a reader that stalls holds
// a row or two of the result in the server (the whole result was 40 MB), and once it reads on the list
// arrives whole and its session's next statement runs. A reader that goes away mid-list leaves the
// pooled connection clean for the next session.
TEST_P(StreamedList, AStalledReaderHoldsAFewRowsInTheServerAndItsSessionGoesOn) {
    if (GetParam() != TestBackend::Postgres) GTEST_SKIP() << "SQLite steps the list in place";
    constexpr int kBig = 150000;
    ts.db().exec(S("create table big as select x, md5(x::text) || md5((x + 1)::text) || md5((x + 2)::text) || "
                   "md5((x + 3)::text) as h, '客户' || (x % 50) as khdw from generate_series(1, ?1) as x"),
                 {kBig});
    ts.server().setMaxDatabaseConnections(1);
    const QString big = S("select * from big order by x");
    PgDatabase::resetResultBytesPeak();
    const qint64 heldBefore = PgDatabase::resultBytesHeld();
    StallingReader reader(ts.net().port(), big);
    ASSERT_TRUE(reader.answerBegun());
    QThread::msleep(300); // the server reads on as far as the buffers take its parts
    EXPECT_LT(PgDatabase::resultBytesPeak() - heldBefore, 256 * 1024);
    EXPECT_EQ(reader.readOn(), kBig);
    reader.raw.sendMessage([] {
        wire::Request r;
        r.id = 3;
        r.op = wire::Op::GetRecords;
        r.provider = S("dsp_tmp");
        r.commandText = S("select count(*) as n from big");
        return wire::encodeRequest(r);
    }());
    const wire::Response next = reader.raw.answer();
    EXPECT_EQ(next.error, wire::ErrorKind::None) << next.message.toStdString();

    {
        StallingReader gone(ts.net().port(), big);
        ASSERT_TRUE(gone.answerBegun());
    }
    EXPECT_TRUE(eventually([&] { return ts.net().runningRequests() == 0; }));
    EXPECT_EQ(sock->getRecords(S("dsp_tmp"), S("select count(*) as n from big"), {}).rows[0][0].toLongLong(), kBig);
    EXPECT_EQ(sock->getRecords(S("dsp_klb"), list, {}).rows.size(), kRows);
}

TEST_P(StreamedList, AServerErrorAfterSomePartsEndsTheCallAndLeavesTheDataSetClosed) {
    StoppingSink sink(kRows * 2);
    EXPECT_THROW(sock->getRecordsInto(S("dsp_klb"), failingList(), {}, sink), ServerError);
    if (GetParam() == TestBackend::Sqlite) {
        EXPECT_GT(sink.received(), 1000);
    }
    EXPECT_TRUE(sock->connected());
    // Into a packet, its rows made while later parts arrive, as well.
    EXPECT_THROW(sock->getRecords(S("dsp_klb"), failingList(), {}), ServerError);
    EXPECT_TRUE(sock->connected());
    expectAFailedOpenLeavesTheDataSetClosed(sock.get());
}

namespace {

// Two packets alike value by value, kind included (QVariant equality alone takes 3 for 3.0).
void expectSameRows(const DataPacket& got, const DataPacket& want) {
    ASSERT_EQ(got.fields, want.fields);
    EXPECT_EQ(got.tableName, want.tableName);
    ASSERT_EQ(got.rows.size(), want.rows.size());
    for (qsizetype r = 0; r < want.rows.size(); ++r) {
        ASSERT_EQ(got.rows[r].size(), want.rows[r].size()) << "row " << r;
        for (qsizetype c = 0; c < want.rows[r].size(); ++c) {
            const QVariant& a = got.rows[r][c];
            const QVariant& b = want.rows[r][c];
            if (a.typeId() != b.typeId() || a.isNull() != b.isNull() || a != b) {
                ADD_FAILURE() << "row " << r << ", column " << want.fields[c].name.toStdString() << ": got "
                              << a.toString().toStdString() << " (" << a.typeName() << "), want "
                              << b.toString().toStdString() << " (" << b.typeName() << ")";
                return;
            }
        }
    }
}

// Keeps the rows in cells as a dataset does, and throws once it has been told of more than
// stopAfter of them.
class StoppingCellSink : public RowSink {
  public:
    explicit StoppingCellSink(quint32 stopAfter) : stopAfter_(stopAfter) {}
    void begin(const QVector<FieldDef>& fields, const QString&) override {
        cells_ = std::make_unique<RowCells>(int(fields.size()));
    }
    void append(Row&&) override { ADD_FAILURE() << "rows go into the cells"; }
    RowCells* cells() override { return cells_.get(); }
    void appended() override {
        if (cells_->size() > stopAfter_) throw DataSetError(S("用户取消"));
    }
    void settle(int, const FieldDef&) override {}
    void end() override { ended_ = true; }
    quint32 received() const { return cells_ ? cells_->size() : 0; }
    bool ended() const { return ended_; }

  private:
    quint32 stopAfter_;
    std::unique_ptr<RowCells> cells_;
    bool ended_ = false;
};

} // namespace

// In process a list goes from the statement straight into the dataset's store (or, for a sink
// that takes rows, row by row): the values are those of the packet, and a sink or server that
// stops half-way leaves the dataset closed and the connection usable.
TEST_P(StreamedList, InProcessAListFillsTheDataSetAsItIsSteppedWithThePacketsValues) {
    auto conn = ts.connect();
    const DataPacket whole = conn->getRecords(S("dsp_klb"), list, {});
    ASSERT_EQ(whole.rows.size(), kRows);

    ClientDataSet cds;
    cds.SetRemoteServer(conn.get());
    cds.SetProviderName(S("dsp_klb"));
    cds.SetCommandText(list);
    cds.Open();
    EXPECT_EQ(cds.RecordCount(), kRows);
    expectSameRows(cds.Data(), whole);
    cds.Last();
    EXPECT_EQ(cds.FieldByName(S("late_text")).AsString(), S("x10000"));

    PacketSink rows;
    conn->getRecordsInto(S("dsp_klb"), list, {}, rows);
    expectSameRows(rows.take(), whole);

    // Stopped by the sink, taking rows or cells.
    StoppingSink stopping(600);
    EXPECT_THROW(conn->getRecordsInto(S("dsp_klb"), list, {}, stopping), DataSetError);
    EXPECT_EQ(stopping.received(), 601);
    StoppingCellSink stoppingCells(4096);
    EXPECT_THROW(conn->getRecordsInto(S("dsp_klb"), list, {}, stoppingCells), DataSetError);
    EXPECT_GT(stoppingCells.received(), 4096u);
    EXPECT_LT(stoppingCells.received(), quint32(kRows));
    EXPECT_FALSE(stoppingCells.ended());
    EXPECT_TRUE(conn->connected());
    EXPECT_EQ(conn->getRecords(S("dsp_klb"), S("select count(*) as n from klb"), {}).rows[0][0].toLongLong(),
              kRows);

    // Stopped by the server after many rows.
    expectAFailedOpenLeavesTheDataSetClosed(conn.get());
}

// Every column type, nulls beside empty texts, stamps that repeat, and (on SQLite) values stored in
// a column of another type read alike from the packet, into a dataset in process and over the
// socket.
TEST_P(StreamedList, EveryKindOfValueReadsAlikeIntoADataSetInProcessAndOverTheSocket) {
    const TestBackend b = GetParam();
    ts.exec(byBackend(b,
                      "create table kinds (id int primary key, mc varchar(20), bz text, sl int, big bigint, "
                      "je numeric(18,2), bl float, sfyx bit, rq datetime, tp blob)",
                      "create table kinds (id int primary key, mc varchar(20), bz text, sl int, big bigint, "
                      "je numeric(18,2), bl float, sfyx boolean, rq timestamp, tp bytea)"));
    ts.exec(byBackend(b,
                      "insert into kinds values (1, '甲', '备注', 3, 9000000000, 12.5, 0.25, 1, "
                      "'2024-05-17 09:30:15', x'00ff10'), (2, '', '', 0, 0, 0, 0, 0, '2024-05-17 09:30:15', "
                      "x''), (3, null, null, null, null, null, null, null, null, null), (4, '甲', '备注', -7, "
                      "-1, -0.5, 1e300, 0, '2024-05-17 09:30:15.250', x'01'), (5, 'b', 'c', 2, 2, 2, 2, 1, "
                      "'2024-05-18 10:00:00', x'02')",
                      "insert into kinds values (1, '甲', '备注', 3, 9000000000, 12.5, 0.25, true, "
                      "'2024-05-17 09:30:15', '\\x00ff10'), (2, '', '', 0, 0, 0, 0, false, "
                      "'2024-05-17 09:30:15', ''), (3, null, null, null, null, null, null, null, null, null), "
                      "(4, '甲', '备注', -7, -1, -0.5, 1e300, false, '2024-05-17 09:30:15.250', '\\x01'), "
                      "(5, 'b', 'c', 2, 2, 2, 2, true, '2024-05-18 10:00:00', '\\x02')"));
    if (b == TestBackend::Sqlite)
        ts.exec(S("insert into kinds values (6, 42, x'e4b8ad', 'x9', 2.6, 'abc', '1.5', 'true', '20240517', "
                  "'text'), (7, 1.5, 7, 2.4, '12', 3, 4, 2, 'not a time', 5), (8, 'b', 'c', 2, 2, 2, 2, 1, "
                  "'2024-05-18 10:00:00', x'02')"));
    const QString sql = S("select k.*, sl * 2 as twice, '' as kong, mc || 'z' as mcz from kinds k order by id");

    auto conn = ts.connect();
    const DataPacket whole = conn->getRecords(S("dsp_kinds"), sql, {});
    ASSERT_GE(whole.rows.size(), 5);
    // The same packet over the socket, read twice on one connection (the server keeps the statement
    // prepared for the second).
    for (int i = 0; i < 2; ++i)
        expectSameRows(sock->getRecords(S("dsp_kinds"), sql, {}), whole);
    for (AppServerConnection* c : {static_cast<AppServerConnection*>(conn.get()),
                                   static_cast<AppServerConnection*>(sock.get())}) {
        SCOPED_TRACE(c == conn.get() ? "in process" : "socket");
        ClientDataSet cds;
        cds.SetRemoteServer(c);
        cds.SetProviderName(S("dsp_kinds"));
        cds.SetCommandText(sql);
        cds.Open();
        expectSameRows(cds.Data(), whole);

        // Rows 1, 2 and 5 share their stamps as read; changing one leaves the others as they were.
        cds.First();
        cds.Edit();
        cds.FieldByName(S("rq")).SetAsDateTime(QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)));
        cds.Post();
        cds.Next();
        EXPECT_EQ(cds.FieldByName(S("rq")).AsDateTime(), QDateTime(QDate(2024, 5, 17), QTime(9, 30, 15)));
        cds.First();
        EXPECT_EQ(cds.FieldByName(S("rq")).AsDateTime(), QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)));
        EXPECT_EQ(cds.FieldByName(S("rq")).OldValue(), whole.rows[0][8]);
    }
}

// Texts of every length from none to past the longest copied in place, multibyte ones among them,
// and bytes of up to some kilobytes between them in a row, over the socket as stored and into a
// dataset in process: each text of its own length and bytes, nulls beside empty texts.
TEST_P(StreamedList, TextsOfEveryLengthBesideLongBytesReadAsStored) {
    const TestBackend b = GetParam();
    ts.exec(byBackend(b, "create table lens (id int primary key, a varchar(300), tp blob, c varchar(300), n int)",
                      "create table lens (id int primary key, a varchar(300), tp bytea, c varchar(300), n int)"));
    const auto textOf = [](int len) {
        QString t;
        for (int j = 0; j < len; ++j)
            t += j % 5 == 4 ? QChar(0x4e2d + len % 7) : QChar('a' + (j * 7 + len) % 26);
        return t;
    };
    const auto bytesOf = [](int id) {
        QByteArray x;
        for (int j = 0; j < (id * 37) % 3000; ++j)
            x += char((j * 13 + id) & 0xff);
        return x;
    };
    constexpr int kLens = 140;
    QString insert = S("insert into lens values ");
    for (int id = 0; id < kLens; ++id) {
        const QByteArray hex = bytesOf(id).toHex();
        insert += S("%1(%2, %3, %4, %5, %2)")
                      .arg(id ? S(", ") : QString())
                      .arg(id)
                      .arg(id % 11 == 10 ? S("null") : S("'%1'").arg(textOf(id)))
                      .arg(b == TestBackend::Sqlite ? S("x'%1'").arg(QString::fromLatin1(hex))
                                                    : S("'\\x%1'").arg(QString::fromLatin1(hex)))
                      .arg(S("'%1'").arg(textOf(kLens - 1 - id)));
    }
    ts.exec(insert);
    const QString sql = S("select * from lens order by id");
    auto conn = ts.connect();
    const DataPacket whole = conn->getRecords(S("dsp_lens"), sql, {});
    const DataPacket parts = sock->getRecords(S("dsp_lens"), sql, {});
    expectSameRows(parts, whole);
    ClientDataSet cds;
    cds.SetRemoteServer(conn.get());
    cds.SetProviderName(S("dsp_lens"));
    cds.SetCommandText(sql);
    cds.Open();
    const DataPacket filled = cds.Data();
    expectSameRows(filled, whole);
    for (const DataPacket* p : {&whole, &parts, &filled}) {
        SCOPED_TRACE(p == &whole ? "whole" : p == &parts ? "socket" : "dataset in process");
        ASSERT_EQ(p->rows.size(), kLens);
        for (int id = 0; id < kLens; ++id) {
            const Row& r = p->rows[id];
            if (id % 11 == 10)
                EXPECT_TRUE(r[1].isNull()) << id;
            else
                EXPECT_EQ(r[1].toString(), textOf(id)) << id;
            EXPECT_EQ(r[2].toByteArray(), bytesOf(id)) << id;
            EXPECT_EQ(r[3].toString(), textOf(kLens - 1 - id)) << id;
            EXPECT_EQ(r[4].toLongLong(), id) << id;
        }
    }
}

namespace {

// A server that answers the handshake and then sends what a test scripts for its first request,
// and closes.
class ScriptedServer {
  public:
    using Script = std::function<void(QTcpSocket&, qint64 requestId)>;
    explicit ScriptedServer(Script script) {
        thread_.reset(QThread::create([this, script] { serve(script); }));
        thread_->start();
        listening_.acquire();
    }
    ~ScriptedServer() { thread_->wait(); }
    quint16 port() const { return port_; }

    // Sends a frame and makes sure it left.
    static void send(QTcpSocket& s, const QByteArray& frame) {
        s.write(frame);
        while (s.bytesToWrite() > 0 && s.waitForBytesWritten(2000)) {
        }
    }

  private:
    static bool readRequest(QTcpSocket& s, wire::Request* r) {
        wire::FramedSocket fs(s);
        QByteArray body;
        if (fs.readFrame(&body, 1 << 20, QDeadlineTimer(5000), 5000) != wire::ReadStatus::Ok) return false;
        *r = wire::decodeRequest(wire::decodeFrameBody(body, 1 << 20));
        return true;
    }
    void serve(const Script& script) {
        QTcpServer listener;
        listener.listen(QHostAddress::LocalHost, 0);
        port_ = listener.serverPort();
        listening_.release();
        if (!listener.waitForNewConnection(5000)) return;
        std::unique_ptr<QTcpSocket> s(listener.nextPendingConnection());
        wire::Request hello, request;
        if (!readRequest(*s, &hello)) return;
        wire::Response ok;
        ok.id = hello.id;
        ok.result = wire::kProtocolVersion;
        send(*s, wire::encodeFrame(wire::encodeResponse(ok)));
        if (!readRequest(*s, &request)) return;
        script(*s, request.id);
        s->disconnectFromHost();
        if (s->state() != QAbstractSocket::UnconnectedState) s->waitForDisconnected(2000);
    }

    QSemaphore listening_;
    std::atomic<quint16> port_{0};
    std::unique_ptr<QThread> thread_;
};

// The first part of a two-column list of n rows.
RecordPart firstPart(int n) {
    auto head = std::make_shared<DataPacket>();
    head->fields = {FieldDef{S("zyh"), FieldType::String, 12}, FieldDef{S("sl"), FieldType::Integer}};
    QVector<Row> rows;
    for (int i = 0; i < n; ++i)
        rows.push_back(Row{QStringLiteral("K%1").arg(i), qint64(i)});
    RecordPart p;
    p.head = head;
    p.rows = encodeRowChunk(rows, 0, n, head->fields);
    p.count = n;
    return p;
}

} // namespace

TEST(StreamedListFaults, AServerThatDiesMidAnswerOrSendsADamagedPartGivesConnectionError) {
    struct Case {
        const char* name;
        ScriptedServer::Script script;
    };
    const std::vector<Case> cases = {
        {"dies after the first part",
         [](QTcpSocket& s, qint64 id) {
             ScriptedServer::send(s, wire::encodeRecordPartFrame(id, firstPart(100)));
         }},
        {"dies inside a part",
         [](QTcpSocket& s, qint64 id) {
             const QByteArray frame = wire::encodeRecordPartFrame(id, firstPart(3000));
             ScriptedServer::send(s, frame.left(frame.size() / 2));
         }},
        {"a part whose rows do not decode",
         [](QTcpSocket& s, qint64 id) {
             RecordPart p = firstPart(100);
             p.rows.truncate(p.rows.size() - 7);
             ScriptedServer::send(s, wire::encodeRecordPartFrame(id, p));
             QThread::msleep(200);
         }},
        {"a part whose compressed bytes are damaged",
         [](QTcpSocket& s, qint64 id) {
             QByteArray frame = wire::encodeRecordPartFrame(id, firstPart(100));
             for (qsizetype i = 12; i < frame.size(); i += 5)
                 frame[i] = char(frame[i] ^ 0x5a);
             ScriptedServer::send(s, frame);
             QThread::msleep(200);
         }},
        {"a second head in the middle of the list",
         [](QTcpSocket& s, qint64 id) {
             ScriptedServer::send(s, wire::encodeRecordPartFrame(id, firstPart(10)));
             ScriptedServer::send(s, wire::encodeRecordPartFrame(id, firstPart(10)));
             QThread::msleep(200);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(c.script);
        SocketConnection conn(QString::fromLatin1(kMainServerObject));
        conn.setAddress(S("127.0.0.1"));
        conn.setPort(server.port());
        conn.setCallTimeout(5000);
        ClientDataSet cds;
        cds.SetRemoteServer(&conn);
        cds.SetProviderName(S("dsp_klb"));
        cds.SetCommandText(S("select zyh, sl from klb"));
        EXPECT_THROW(cds.Open(), ConnectionError);
        EXPECT_FALSE(cds.Active());
        EXPECT_FALSE(conn.connected());
    }
}

// The answer to a request is waited for before it is read, its header read in one go with what
// else of it has come: an answer that arrives in pieces, its header split among them, is read whole
// and the connection serves on.
TEST(StreamedListFaults, AnAnswerArrivingInPiecesIsReadWhole) {
    const std::vector<std::vector<int>> piecings = {
        {},           // all at once
        {1, 1, 2},    // the header a byte or two at a time
        {3, 4},       // the header's last byte with the body's first
        {1, 3, 1, 1}, // the header in two, then the body a byte at a time
    };
    for (const std::vector<int>& pieces : piecings) {
        SCOPED_TRACE(testing::PrintToString(pieces));
        ScriptedServer server([&](QTcpSocket& s, qint64 id) {
            s.setSocketOption(QAbstractSocket::LowDelayOption, 1);
            RecordPart p = firstPart(100);
            p.last = true;
            const QByteArray frame = wire::encodeRecordPartFrame(id, p);
            qsizetype at = 0;
            for (int n : pieces) {
                ScriptedServer::send(s, frame.mid(at, n));
                at += n;
                QThread::msleep(30);
            }
            ScriptedServer::send(s, frame.mid(at));
            QThread::msleep(100);
        });
        SocketConnection conn(QString::fromLatin1(kMainServerObject));
        conn.setAddress(S("127.0.0.1"));
        conn.setPort(server.port());
        conn.setCallTimeout(5000);
        const DataPacket packet = conn.getRecords(S("dsp_klb"), S("select zyh, sl from klb"), {});
        ASSERT_EQ(packet.rows.size(), 100);
        EXPECT_EQ(packet.rows[99][0].toString(), S("K99"));
        EXPECT_EQ(packet.rows[99][1].toLongLong(), 99);
        EXPECT_TRUE(conn.connected());
    }
}

namespace {

// The frames of a two-column list of n rows in parts of perPart rows (the first with the head),
// the last one marked last unless the list is to go on (an error after it).
QList<QByteArray> partFrames(qint64 id, int n, int perPart, bool lastMarked = true) {
    const RecordPart head = firstPart(0);
    QVector<Row> rows;
    for (int i = 0; i < n; ++i)
        rows.push_back(Row{QStringLiteral("K%1").arg(i % 7), qint64(i)});
    QList<QByteArray> frames;
    for (int from = 0; from < n; from += perPart) {
        RecordPart p;
        if (from == 0) p.head = head.head;
        p.count = std::min(perPart, n - from);
        p.rows = encodeRowChunk(rows, from, p.count, head.head->fields);
        p.last = lastMarked && from + perPart >= n;
        frames.push_back(wire::encodeRecordPartFrame(id, p));
    }
    return frames;
}

// Sends frames one by one, a pause before each but the first, as a list read slowly from its
// database arrives.
void sendSlowly(QTcpSocket& s, const QList<QByteArray>& frames) {
    for (qsizetype i = 0; i < frames.size(); ++i) {
        if (i) QThread::msleep(40);
        ScriptedServer::send(s, frames[i]);
    }
}

// A packet's sink that makes its rows while later parts arrive, counting the parts it made so and
// throwing instead, when told to, the first time it is asked.
class AheadSink : public CellPacketSink {
  public:
    explicit AheadSink(bool cancel = false) : CellPacketSink(true), cancel_(cancel) {}
    bool workAhead() override {
        if (cancel_) throw DataSetError(S("用户取消"));
        const bool made = CellPacketSink::workAhead();
        made_ += made;
        return made;
    }
    int made() const { return made_; }

  private:
    bool cancel_;
    int made_ = 0;
};

} // namespace

// A list read into a packet whose parts arrive one by one has the rows of the parts it holds made
// while the next is on its way; it reads as sent, into a packet as into a sink of its own.
TEST(StreamedListFaults, AListWhosePartsArriveOneByOneHasItsRowsMadeMeanwhileAndReadsAsSent) {
    for (const bool ownSink : {false, true}) {
        SCOPED_TRACE(ownSink ? "a sink of its own" : "getRecords");
        ScriptedServer server([](QTcpSocket& s, qint64 id) {
            sendSlowly(s, partFrames(id, 5000, 1000));
            QThread::msleep(100);
        });
        SocketConnection conn(QString::fromLatin1(kMainServerObject));
        conn.setAddress(S("127.0.0.1"));
        conn.setPort(server.port());
        conn.setCallTimeout(5000);
        DataPacket packet;
        if (ownSink) {
            AheadSink sink;
            conn.getRecordsInto(S("dsp_klb"), S("select zyh, sl from klb"), {}, sink);
            // Parts made while the next came (every one but the last, which ends the list, unless
            // a busy machine kept the receiver away until later parts were there).
            EXPECT_GE(sink.made(), 1);
            EXPECT_LE(sink.made(), 4);
            packet = sink.take();
        } else {
            packet = conn.getRecords(S("dsp_klb"), S("select zyh, sl from klb"), {});
        }
        ASSERT_EQ(packet.rows.size(), 5000);
        for (int i : {0, 999, 1000, 3500, 4999}) {
            EXPECT_EQ(packet.rows[i][0].toString(), QStringLiteral("K%1").arg(i % 7)) << i;
            EXPECT_EQ(packet.rows[i][1].toLongLong(), i) << i;
        }
        EXPECT_TRUE(conn.connected());
    }
}

// An error after some parts whose rows were made meanwhile ends the call with the server's error;
// a receiver that stops while it works ahead (cancelled) reads the list to its end and gives its
// own error, the connection serving on.
TEST(StreamedListFaults, AnErrorOrACancelWhileRowsAreMadeAheadEndsTheCallWithIt) {
    ScriptedServer failing([](QTcpSocket& s, qint64 id) {
        sendSlowly(s, partFrames(id, 3000, 1000, false));
        wire::Response error;
        error.id = id;
        error.error = wire::ErrorKind::Server;
        error.message = S("数据库错误");
        QThread::msleep(40);
        ScriptedServer::send(s, wire::encodeFrame(wire::encodeResponse(error)));
        QThread::msleep(100);
    });
    SocketConnection conn(QString::fromLatin1(kMainServerObject));
    conn.setAddress(S("127.0.0.1"));
    conn.setPort(failing.port());
    conn.setCallTimeout(5000);
    AheadSink sink;
    try {
        conn.getRecordsInto(S("dsp_klb"), S("select zyh, sl from klb"), {}, sink);
        ADD_FAILURE() << "no error";
    } catch (const ServerError& e) {
        EXPECT_EQ(e.message(), S("数据库错误"));
    }
    EXPECT_GT(sink.made(), 0);

    ScriptedServer slow([](QTcpSocket& s, qint64 id) {
        sendSlowly(s, partFrames(id, 3000, 1000));
        QThread::msleep(1000); // the connection held open a while after the answer
    });
    SocketConnection again(QString::fromLatin1(kMainServerObject));
    again.setAddress(S("127.0.0.1"));
    again.setPort(slow.port());
    again.setCallTimeout(5000);
    AheadSink cancelling(true);
    try {
        again.getRecordsInto(S("dsp_klb"), S("select zyh, sl from klb"), {}, cancelling);
        ADD_FAILURE() << "not cancelled";
    } catch (const DataSetError& e) {
        EXPECT_EQ(e.message(), S("用户取消"));
    }
    EXPECT_TRUE(again.connected());
}
