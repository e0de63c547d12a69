// A save larger than one request may hold goes over the socket in parts and is written as one server
// transaction: whole, or not at all when a row is refused or the connection goes before its last part.
#include "platform/data/clientdataset.h"
#include "platform/remote/tests/rawclient.h"
#include "testing/testparams.h"

#include <gtest/gtest.h>

using namespace tarvik;
using tarvik::S;

namespace {

constexpr int kColumns = 16;
constexpr int kRows = 40000;

QString key(int i) {
    return QStringLiteral("K%1").arg(i, 8, 10, QLatin1Char('0'));
}

class LargeSave : public ::testing::TestWithParam<TestBackend> {
  protected:
    void SetUp() override {
        QString columns;
        for (int c = 1; c < kColumns; ++c)
            columns += QStringLiteral(", c%1 varchar(220)").arg(c);
        ts.exec(QStringLiteral("create table bigimport (id varchar(12) primary key%1)").arg(columns));
        conn = ts.connectSocket();
        ds.SetRemoteServer(conn.get());
        ds.SetProviderName(S("dsp_pub"));
        ds.SetCommandText(S("select * from bigimport where 1 = 0"));
        ds.OnReconcileError = [this](ClientDataSet&, const QString& message, RowChange::Kind) {
            told << message;
            return ReconcileAction::Skip;
        };
        ds.Open();
    }
    // Appends rows from..to-1 to the dataset, every column filled (after a tail).
    void append(int from, int to, const QString& tail = QString()) {
        for (int i = from; i < to; ++i) {
            ds.Append();
            ds.FieldByName(S("id")).SetAsString(key(i));
            for (int c = 1; c < kColumns; ++c)
                ds.FieldByName(QStringLiteral("c%1").arg(c))
                    .SetAsString(tail + QStringLiteral("%1-%2").arg(i).arg(c));
            ds.Post();
        }
    }
    // The change log of new rows from..to-1, every column filled, as a dataset sends it.
    static DeltaPacket rowsFrom(int from, int to) {
        DeltaPacket d;
        d.tableName = S("bigimport");
        for (int c = 0; c < kColumns; ++c) {
            FieldDef f;
            f.name = c == 0 ? S("id") : QStringLiteral("c%1").arg(c);
            f.size = c == 0 ? 12 : 220;
            d.fields << f;
        }
        for (int i = from; i < to; ++i) {
            RowChange ch;
            ch.kind = RowChange::Insert;
            ch.newValues << key(i);
            for (int c = 1; c < kColumns; ++c)
                ch.newValues << QStringLiteral("%1-%2").arg(i).arg(c);
            ch.changed = QVector<bool>(kColumns, true);
            d.changes << ch;
        }
        return d;
    }
    qint64 rows() { return ts.scalar(S("select count(*) from bigimport")).toLongLong(); }
    // A part of a save as a client sends it: rows from..to-1 of one change log.
    QByteArray part(int part, int parts, int from, int to, const QString& applyId = S("parts-1")) {
        wire::Request r;
        r.id = 10 + part;
        r.op = wire::Op::ApplyPart;
        r.provider = S("dsp_pub");
        r.commandText = S("select * from bigimport");
        r.applyId = applyId;
        r.part = part;
        r.parts = parts;
        r.maxErrors = 0;
        r.delta.tableName = S("bigimport");
        FieldDef id;
        id.name = S("id");
        id.size = 12;
        r.delta.fields = {id};
        for (int i = from; i < to; ++i) {
            RowChange c;
            c.kind = RowChange::Insert;
            c.newValues = {key(i)};
            c.changed = {true};
            r.delta.changes << c;
        }
        return wire::encodeRequest(r);
    }

    TestServer ts{GetParam()};
    std::unique_ptr<SocketConnection> conn;
    ClientDataSet ds;
    QStringList told;
};

} // namespace

TARVIK_ON_EVERY_BACKEND(LargeSave);

TEST_P(LargeSave, FortyThousandRowsGoThroughWhole) {
    const ApplyResult r =
        conn->applyUpdates(S("dsp_pub"), S("select * from bigimport"), rowsFrom(0, kRows), 0);
    ASSERT_TRUE(r.committed) << (r.errors.isEmpty() ? QString() : r.errors[0].message).toStdString();
    EXPECT_TRUE(r.errors.isEmpty());
    EXPECT_EQ(rows(), kRows);
    EXPECT_EQ(ts.scalar(S("select c15 from bigimport where id = ?1"), {key(kRows - 1)}).toString(),
              QStringLiteral("%1-15").arg(kRows - 1));
    // The connection goes on as before; a dataset reads what was saved.
    ds.Close();
    ds.SetCommandText(S("select * from bigimport where id = 'K00000007'"));
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 1);
}

TEST_P(LargeSave, ADatasetsLargeSaveOfSeveralTablesIsOneTransaction) {
    // Two change logs of one document, the first large: a row of the second that is refused leaves
    // the first unwritten too.
    ts.exec(S("create table bigdoc (id varchar(12) primary key); insert into bigdoc values ('taken')"));
    DeltaPacket doc;
    doc.tableName = S("bigdoc");
    FieldDef id;
    id.name = S("id");
    id.size = 12;
    doc.fields = {id};
    RowChange taken;
    taken.kind = RowChange::Insert;
    taken.newValues = {S("taken")};
    taken.changed = {true};
    doc.changes = {taken};
    const QVector<ApplyResult> r =
        conn->applyUpdatesBatch({ApplyItem{S("dsp_pub"), S("select * from bigimport"), rowsFrom(0, kRows), 0},
                                 ApplyItem{S("dsp_pub"), S("select * from bigdoc"), doc, 0}});
    ASSERT_EQ(r.size(), 2);
    EXPECT_FALSE(r[0].committed);
    EXPECT_FALSE(r[1].committed);
    EXPECT_EQ(rows(), 0);
    // Without it the whole goes in.
    doc.changes[0].newValues = {S("free")};
    const QVector<ApplyResult> ok =
        conn->applyUpdatesBatch({ApplyItem{S("dsp_pub"), S("select * from bigimport"), rowsFrom(0, kRows), 0},
                                 ApplyItem{S("dsp_pub"), S("select * from bigdoc"), doc, 0}});
    ASSERT_EQ(ok.size(), 2);
    EXPECT_TRUE(ok[0].committed && ok[1].committed);
    EXPECT_EQ(rows(), kRows);
    EXPECT_EQ(ts.scalar(S("select count(*) from bigdoc")).toInt(), 2);
}

TEST_P(LargeSave, ARefusedRowNearTheEndWritesNothingAndTheDatasetKeepsItsChanges) {
    ts.exec(QStringLiteral("insert into bigimport (id) values ('%1')").arg(key(kRows - 10)));
    const ApplyResult r =
        conn->applyUpdates(S("dsp_pub"), S("select * from bigimport"), rowsFrom(0, kRows), 0);
    EXPECT_FALSE(r.committed);
    ASSERT_EQ(r.errors.size(), 1);
    EXPECT_EQ(r.errors[0].path, QVector<int>{kRows - 10});
    EXPECT_EQ(rows(), 1);
    // A dataset's save that goes in parts (thousands of rows of long texts): refused, it keeps its
    // change log; once the row in the way is gone, it goes in whole.
    ts.exec(QStringLiteral("insert into bigimport (id) values ('%1')").arg(key(5000)));
    append(0, 6000, QString(200, QLatin1Char('x')));
    EXPECT_EQ(ds.ApplyUpdates(0), 1);
    EXPECT_EQ(told.size(), 1);
    EXPECT_EQ(ds.ChangeCount(), 6000);
    EXPECT_EQ(rows(), 2);
    ts.exec(QStringLiteral("delete from bigimport where id = '%1'").arg(key(5000)));
    EXPECT_EQ(ds.ApplyUpdates(0), 0) << told.join(u'|').toStdString();
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(rows(), 6001);
}

TEST_P(LargeSave, AConnectionThatGoesBeforeTheLastPartLeavesNothing) {
    {
        RawClient raw(ts.net().port());
        raw.sendMessage(hello());
        ASSERT_EQ(raw.answer().error, wire::ErrorKind::None);
        raw.sendMessage(part(0, 2, 0, 1000));
        const wire::Response first = raw.answer();
        ASSERT_EQ(first.error, wire::ErrorKind::None) << first.message.toStdString();
        EXPECT_EQ(first.result.toInteger(), 0);
    }
    // A last part on another connection finds nothing held.
    RawClient raw(ts.net().port());
    raw.sendMessage(hello());
    ASSERT_EQ(raw.answer().error, wire::ErrorKind::None);
    raw.sendMessage(part(1, 2, 1000, 2000));
    const wire::Response last = raw.answer();
    EXPECT_EQ(last.error, wire::ErrorKind::Server);
    EXPECT_EQ(last.message, S("分批保存的数据不完整，未保存，请重新保存"));
    EXPECT_EQ(rows(), 0);
    // Parts in order on one connection are one save.
    raw.sendMessage(part(0, 2, 0, 1000, S("parts-2")));
    EXPECT_EQ(raw.answer().error, wire::ErrorKind::None);
    raw.sendMessage(part(1, 2, 1000, 2000, S("parts-2")));
    const wire::Response done = raw.answer();
    ASSERT_EQ(done.error, wire::ErrorKind::None) << done.message.toStdString();
    EXPECT_EQ(rows(), 2000);
}

TEST_P(LargeSave, APartOutOfOrderOrAnotherRequestInBetweenDropsTheSave) {
    RawClient raw(ts.net().port());
    raw.sendMessage(hello());
    ASSERT_EQ(raw.answer().error, wire::ErrorKind::None);
    raw.sendMessage(part(0, 3, 0, 10));
    EXPECT_EQ(raw.answer().error, wire::ErrorKind::None);
    raw.sendMessage(part(2, 3, 20, 30));
    EXPECT_EQ(raw.answer().error, wire::ErrorKind::Server);
    raw.sendMessage(part(1, 3, 10, 20));
    EXPECT_EQ(raw.answer().error, wire::ErrorKind::Server); // the save was dropped with the wrong part
    // Another request between two parts drops the save too.
    raw.sendMessage(part(0, 2, 0, 10, S("parts-3")));
    EXPECT_EQ(raw.answer().error, wire::ErrorKind::None);
    wire::Request exec;
    exec.id = 50;
    exec.op = wire::Op::Execute;
    exec.provider = S("dsp_pub");
    exec.commandText = S("select 1");
    raw.sendMessage(wire::encodeRequest(exec));
    EXPECT_EQ(raw.answer().id, 50);
    raw.sendMessage(part(1, 2, 10, 20, S("parts-3")));
    EXPECT_EQ(raw.answer().error, wire::ErrorKind::Server);
    EXPECT_EQ(rows(), 0);
}

// What saves in parts may hold on the server is limited: one beyond it is refused with a message,
// nothing of it is written, and what it held is free again for the next save.
TEST_P(LargeSave, ASaveBeyondWhatTheServerHoldsIsRefusedAndFreesItsShare) {
    NetServerOptions options;
    options.port = 0;
    options.heldSaveItems = 1000000;
    NetServer net(ts.server(), options);
    net.start();
    SocketConnection c(QString::fromLatin1(kMainServerObject));
    c.setAddress(S("127.0.0.1"));
    c.setPort(net.port());
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            c.applyUpdates(S("dsp_pub"), S("select * from bigimport"), rowsFrom(0, kRows), 0);
            ADD_FAILURE() << "the save went through";
        } catch (const ServerError& e) {
            EXPECT_EQ(e.message(), S("服务器同时接收的保存数据过多，未保存，请稍后再试"));
        }
    }
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(c.applyUpdates(S("dsp_pub"), S("select * from bigimport"), rowsFrom(0, 1000), 0).committed);
    EXPECT_EQ(rows(), 1000);
}
