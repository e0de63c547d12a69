// Saving several datasets of one document in one server call and one server transaction: written
// all or none, over the socket and in process, on every backend.
#include "platform/data/applytogether.h"
#include "platform/data/clientdataset.h"
#include "platform/remote/tests/rawclient.h"
#include "testing/testparams.h"

#include <QCborArray>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

// Checks the two ways to save several deltas in one transaction: applyUpdatesBatch on the
// connection, which takes ready-made items, and ApplyUpdatesTogether, which works on the datasets
// and their change logs. The fixture opens two empty datasets on one connection; tests append
// rows, send the deltas and then count rows through ts, so the check reads the database and not
// the client's state. The later frame tests leave the datasets out: one sends raw CBOR to a server
// and expects malformed batches to be refused, the other encodes and decodes requests and results
// with no server.
class ApplyBatch : public ::testing::TestWithParam<ServerParam> {
  protected:
    void SetUp() override {
        // A contract and its car reservation: two tables, two datasets, one document.
        ts.exec(S("create table bht (hth varchar(12) primary key, khmc varchar(40));"
                  "create table bhtcl (cjh varchar(17) primary key, hth varchar(12));"
                  "insert into bhtcl values ('VIN0001', 'H0');"));
        conn = ts.connectOver(GetParam().transport);
        // The condition 1=0 fetches the fields but no rows, so a delta holds just what a test
        // appends. The seeded VIN0001 is therefore unknown to the client, and a clash with it
        // shows up only when the server writes.
        setUp(ht, "dsp_bht", "select * from bht where 1=0");
        setUp(cl, "dsp_bhtcl", "select * from bhtcl where 1=0");
    }
    void setUp(ClientDataSet& ds, const char* provider, const char* sql) {
        // The reconcile handler puts this name before the message, which lets a test tell which
        // dataset was refused.
        ds.setObjectName(S(provider));
        ds.SetRemoteServer(conn.get());
        ds.SetProviderName(S(provider));
        ds.SetCommandText(S(sql));
        ds.Open();
        // Skip leaves the refused change in the dataset, so that a test can correct the row and
        // save it again.
        ds.OnReconcileError = [this](ClientDataSet& d, const QString& message, RowChange::Kind) {
            reconciled << d.objectName() + S("：") + message;
            return ReconcileAction::Skip;
        };
    }
    // Posts the row so that it is part of the change log when item() takes the delta.
    static void append(ClientDataSet& ds, const char* field, const char* key, const char* field2,
                       const char* value) {
        ds.Append();
        ds.FieldByName(S(field)).SetAsString(S(key));
        ds.FieldByName(S(field2)).SetAsString(S(value));
        ds.Post();
    }
    int count(const char* sql) { return ts.scalar(S(sql)).toInt(); }
    // Takes the delta as it stands at the time of the call. maxErrors 0 lets one refused row undo
    // the whole batch; -1 accepts any number of refused rows.
    ApplyItem item(ClientDataSet& ds, int maxErrors = 0) {
        return ApplyItem{ds.ProviderName(), ds.CommandText(), ds.Delta(), maxErrors};
    }

    // The order of the members matters: they are destroyed in reverse, so the datasets, which hold
    // a raw pointer to the connection, go before it, and the connection goes before its server.
    TestServer ts{GetParam().backend};
    std::unique_ptr<AppServerConnection> conn;
    ClientDataSet ht, cl;
    QStringList reconciled;
};

TARVIK_ON_EVERY_SERVER(ApplyBatch);

} // namespace

TEST_P(ApplyBatch, EveryDeltaIsWrittenInOneCall) {
    append(ht, "hth", "H1", "khmc", "张三");
    append(ht, "hth", "H2", "khmc", "李四");
    append(cl, "cjh", "VIN0002", "hth", "H1");
    const QVector<ApplyResult> r = conn->applyUpdatesBatch({item(ht), item(cl)});
    ASSERT_EQ(r.size(), 2);
    for (const ApplyResult& x : r) {
        EXPECT_TRUE(x.committed);
        EXPECT_EQ(x.errorCount, 0);
    }
    EXPECT_EQ(count("select count(*) from bht"), 2);
    // The seeded reservation belongs to H0, so the filter counts just the new one.
    EXPECT_EQ(count("select count(*) from bhtcl where hth = 'H1'"), 1);
}

TEST_P(ApplyBatch, ARejectedRowInTheLastDeltaWritesNothing) {
    append(ht, "hth", "H1", "khmc", "张三");
    append(cl, "cjh", "VIN0002", "hth", "H1");
    append(cl, "cjh", "VIN0001", "hth", "H1"); // reserved already: the key refuses it
    const QVector<ApplyResult> r = conn->applyUpdatesBatch({item(ht), item(cl)});
    ASSERT_EQ(r.size(), 2);
    EXPECT_FALSE(r[0].committed);
    EXPECT_FALSE(r[1].committed);
    // The first delta is not committed although none of its own rows failed: its result carries no
    // errors, and the caller finds the cause in the other item's result.
    EXPECT_TRUE(r[0].errors.isEmpty());
    ASSERT_EQ(r[1].errors.size(), 1);
    // The path is the index of the row within its own delta: VIN0002 is row 0, the refused VIN0001
    // is row 1.
    EXPECT_EQ(r[1].errors[0].path, QVector<int>{1});
    EXPECT_FALSE(r[1].errors[0].message.isEmpty());
    EXPECT_EQ(count("select count(*) from bht"), 0);
    // The one row left is the seeded VIN0001; VIN0002 was undone with the rest.
    EXPECT_EQ(count("select count(*) from bhtcl"), 1);

    // With rejected rows allowed, the good rows of every delta are written.
    const QVector<ApplyResult> lenient = conn->applyUpdatesBatch({item(ht, -1), item(cl, -1)});
    EXPECT_TRUE(lenient[0].committed && lenient[1].committed);
    EXPECT_EQ(lenient[1].errorCount, 1);
    EXPECT_EQ(count("select count(*) from bht"), 1);
    // The seeded row plus VIN0002. The same deltas could be sent a second time because
    // applyUpdatesBatch works on the items and leaves the change logs of ht and cl as they were.
    EXPECT_EQ(count("select count(*) from bhtcl"), 2);
}

TEST_P(ApplyBatch, ADeltaTheServerCannotPlaceFailsTheWholeCall) {
    append(ht, "hth", "H1", "khmc", "张三");
    // This delta is taken before the append and is still empty; it is replaced below once cl has a
    // row to save.
    ApplyItem nowhere{S("dsp_none"), S("select * from no_such_table"), cl.Delta(), 0};
    append(cl, "cjh", "VIN0002", "hth", "H1");
    nowhere.delta = cl.Delta();
    // Without a table name in the delta, and with a command on a table that does not exist, the
    // server has nowhere to write the row. That is an error of the call, thrown as ServerError,
    // not a refused row reported in a result.
    nowhere.delta.tableName.clear();
    EXPECT_THROW(conn->applyUpdatesBatch({item(ht), nowhere}), ServerError);
    // The good item comes first in the batch, so a count of 0 shows that it did not survive the
    // failure of the one after it.
    EXPECT_EQ(count("select count(*) from bht"), 0);
    // The connection serves on.
    EXPECT_TRUE(conn->applyUpdatesBatch({item(ht), item(cl)})[1].committed);
    EXPECT_EQ(count("select count(*) from bht"), 1);
}

TEST_P(ApplyBatch, DataSetsSaveTogetherOrKeepTheirChangesForACorrection) {
    append(ht, "hth", "H1", "khmc", "张三");
    append(cl, "cjh", "VIN0001", "hth", "H1"); // reserved already
    // The return value is the number of refused rows over all the datasets, here the one
    // reservation.
    EXPECT_EQ(ApplyUpdatesTogether({&ht, &cl}, 0), 1);
    EXPECT_EQ(reconciled.size(), 1);
    EXPECT_TRUE(reconciled.value(0).startsWith(S("dsp_bhtcl：")));
    EXPECT_EQ(count("select count(*) from bht"), 0);
    // The contract row had no error of its own, yet its change must stay pending: nothing was
    // committed, and the next save has to send it again.
    EXPECT_EQ(ht.ChangeCount(), 1);
    EXPECT_EQ(cl.ChangeCount(), 1);
    EXPECT_EQ(ht.RemoteServer(), conn.get());

    // The operator picks another car and saves again.
    cl.Edit();
    // The current row is still the appended one, so the correction changes the pending insert, and
    // the next save inserts VIN0003 instead of VIN0001.
    cl.FieldByName(S("cjh")).SetAsString(S("VIN0003"));
    cl.Post();
    EXPECT_EQ(ApplyUpdatesTogether({&ht, &cl}, 0), 0);
    EXPECT_EQ(ht.ChangeCount(), 0);
    EXPECT_EQ(cl.ChangeCount(), 0);
    EXPECT_EQ(count("select count(*) from bht where khmc = '张三'"), 1);
    EXPECT_EQ(count("select count(*) from bhtcl where cjh = 'VIN0003' and hth = 'H1'"), 1);

    // Only one changed: its own apply. None changed: nothing sent.
    ht.Edit();
    ht.FieldByName(S("khmc")).SetAsString(S("张三丰"));
    EXPECT_EQ(ApplyUpdatesTogether({&ht, &cl}, 0), 0); // posts the edit buffer itself
    EXPECT_EQ(count("select count(*) from bht where khmc = '张三丰'"), 1);
    EXPECT_EQ(ApplyUpdatesTogether({&ht, &cl}, 0), 0);
}

// One server transaction cannot span two connections, even to the same server. The refusal has to
// come before anything is written, and both datasets keep their changes.
TEST_P(ApplyBatch, DataSetsOnDifferentConnectionsAreRefused) {
    auto other = ts.connect();
    cl.SetRemoteServer(other.get());
    append(ht, "hth", "H1", "khmc", "张三");
    append(cl, "cjh", "VIN0002", "hth", "H1");
    EXPECT_THROW(ApplyUpdatesTogether({&ht, &cl}, 0), DataSetError);
    EXPECT_EQ(count("select count(*) from bht"), 0);
    EXPECT_EQ(ht.ChangeCount(), 1);
    EXPECT_EQ(cl.ChangeCount(), 1);
}

namespace {

// An applyBatch request as a peer may send it: items given as raw CBOR.
QByteArray batchRequest(const QCborValue& items) {
    QCborMap m;
    m.insert(S("id"), 2);
    m.insert(S("op"), S("applyBatch"));
    // An undefined value leaves the key out altogether, which is how the first malformed case
    // sends a batch without items.
    if (!items.isUndefined()) m.insert(S("items"), items);
    return cbor(m);
}

// A valid item with an empty delta. The bad items are copies of it with one entry changed or
// removed, so a refusal can be traced to that entry.
QCborMap goodItem() {
    QCborMap i;
    i.insert(S("provider"), S("dsp_bht"));
    i.insert(S("sql"), S("select * from bht"));
    i.insert(S("delta"), QCborValue(DeltaPacket().toCbor()));
    i.insert(S("maxErrors"), 0);
    return i;
}

} // namespace

TEST(ApplyBatchFrames, MalformedBatchesAreRefusedAndTheServerServesOn) {
    TestServer ts;
    ts.exec(S("create table bht (hth varchar(12) primary key, khmc varchar(40))"));
    QCborMap noDelta = goodItem();
    noDelta.insert(S("delta"), S("not bytes"));
    QCborMap badDelta = goodItem();
    // The right type this time, a byte string, but its content does not decode as a delta.
    badDelta.insert(S("delta"), QCborValue(QByteArray("\xa1\x01", 2)));
    QCborMap noMax = goodItem();
    noMax.remove(S("maxErrors"));
    QCborMap textProvider = goodItem();
    textProvider.insert(S("provider"), 5);
    // In order: no items, an empty list, text instead of a list, a number as an item, then the
    // altered items. In the last case a good item comes first, so one bad item must refuse the
    // whole batch.
    const QList<QCborValue> cases = {QCborValue(),           QCborValue(QCborArray()),
                                     QCborValue(S("items")), QCborArray{1},
                                     QCborArray{noDelta},    QCborArray{badDelta},
                                     QCborArray{noMax},      QCborArray{goodItem(), textProvider}};
    for (const QCborValue& items : cases) {
        // Each case needs a connection of its own, because the server closes it after a protocol
        // error.
        RawClient raw(ts.net().port());
        raw.sendMessage(hello());
        // The handshake's answer is read first; otherwise the next answer() would return it
        // instead of the batch's.
        ASSERT_EQ(raw.answer().error, wire::ErrorKind::None);
        raw.sendMessage(batchRequest(items));
        const wire::Response r = raw.answer();
        EXPECT_EQ(r.error, wire::ErrorKind::Protocol) << items.toDiagnosticNotation().toStdString();
        EXPECT_TRUE(raw.closedByServer());
    }
    EXPECT_EQ(ts.scalar(S("select count(*) from bht")).toInt(), 0);

    // A well-formed batch of empty deltas is a save of nothing.
    auto sock = ts.connectSocket();
    const QVector<ApplyResult> r =
        sock->applyUpdatesBatch({ApplyItem{S("dsp_bht"), S("select * from bht"), DeltaPacket(), 0}});
    ASSERT_EQ(r.size(), 1);
    EXPECT_TRUE(r[0].committed);
}

TEST(ApplyBatchFrames, ABatchRoundTripsThroughTheWireForm) {
    wire::Request r;
    r.id = 7;
    r.op = wire::Op::ApplyBatch;
    DeltaPacket d;
    FieldDef f;
    f.name = S("hth");
    d.fields = {f};
    d.tableName = S("bht");
    RowChange ch;
    ch.kind = RowChange::Insert;
    // Values and changed flags run parallel to the fields: one field, so one entry in each.
    ch.newValues = {S("H1")};
    ch.changed = {true};
    d.changes = {ch};
    // The second item covers the edge values: an empty command text and a negative maxErrors,
    // which must come back as -1.
    r.items = {ApplyItem{S("dsp_bht"), S("select * from bht"), d, 0},
               ApplyItem{S("dsp_x"), QString(), d, -1}};
    r.applyId = S("abc");
    const wire::Request back = wire::decodeRequest(wire::encodeRequest(r));
    EXPECT_EQ(back.op, wire::Op::ApplyBatch);
    EXPECT_EQ(back.applyId, S("abc"));
    ASSERT_EQ(back.items.size(), 2);
    EXPECT_EQ(back.items[1].provider, S("dsp_x"));
    EXPECT_EQ(back.items[1].maxErrors, -1);
    EXPECT_EQ(back.items[0].commandText, S("select * from bht"));
    EXPECT_EQ(back.items[0].delta.tableName, S("bht"));
    EXPECT_EQ(back.items[0].delta.changes.size(), 1);

    ApplyResult a;
    a.committed = false;
    a.errorCount = 1;
    // A path of several steps checks that the whole list survives the conversion, not just a
    // single row index.
    a.errors = {RowError{{0, 1, 2}, S("重复")}};
    const QVector<ApplyResult> results = wire::toApplyResults(wire::fromApplyResults({ApplyResult(), a}));
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[1].errors.value(0).path, (QVector<int>{0, 1, 2}));
    // A result that is not a list is a broken answer and has to throw, not turn into an empty list
    // of results.
    EXPECT_THROW(wire::toApplyResults(QCborValue(3)), wire::ProtocolError);
}
