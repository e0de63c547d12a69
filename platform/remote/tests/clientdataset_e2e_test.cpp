// A dataset against a real in-process server: open, edit, apply, reconcile.
#include "platform/data/clientdataset.h"
#include "platform/remote/appserverconnection.h"
#include "testing/testparams.h"
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {

using tarvik::S;

// Every test gets a fresh server with its own klb table and a dataset already bound to it, once
// for each backend and transport the parameter names. SetUp only prepares the dataset, so a test
// must call Open itself. Edits stay in the dataset until ApplyUpdates sends them, and db() then
// shows what really reached the table. Tests that expect refusals install skipReconcileErrors
// before they apply.
class DataSetE2E : public ::testing::TestWithParam<ServerParam> {
  protected:
    void SetUp() override {
        // The key is the pair (zyh, jxsh): number 2405000001 exists for both A01 and B02, so a
        // write that matched on zyh alone would also hit the other dealer's row.
        ts.exec(S("create table klb (zyh varchar(10) not null, jxsh varchar(10) not null, khdw varchar(40),"
                  " sl int, je numeric(18,2), primary key (zyh, jxsh));"
                  "insert into klb values ('2405000001', 'A01', '张三', 1, 10.5);"
                  "insert into klb values ('2405000002', 'A01', '李四', 2, null);"
                  "insert into klb values ('2405000001', 'B02', '别家', 3, 0);"));
        conn = ts.connectOver(GetParam().transport);
        // The dataset gets a plain pointer; the fixture's conn keeps ownership.
        cds.SetRemoteServer(conn.get());
        cds.SetProviderName(S("dsp_klb"));
        // The tests count on this order: after Open they edit the current row without moving to
        // it, and that has to be 2405000001.
        cds.SetCommandText(S("select * from klb where jxsh = :jxsh order by zyh"));
        cds.ParamByName(S("jxsh")).value = S("A01");
    }
    // Asks the test server directly instead of going through cds, so a value that exists only in
    // the dataset's local copy can't satisfy a check.
    QVariant db(const char* sql) { return ts.scalar(S(sql)); }
    // Appends and posts a row of dealer A01 with only its number set.
    void appendRow(const char* zyh) {
        cds.Append();
        cds.FieldByName(S("zyh")).SetAsString(S(zyh));
        cds.FieldByName(S("jxsh")).SetAsString(S("A01"));
        cds.Post();
    }
    // Rows the server rejects are skipped; their messages are kept in reconcileMessages.
    void skipReconcileErrors() {
        cds.OnReconcileError = [this](ClientDataSet&, const QString& message, RowChange::Kind) {
            reconcileMessages << message;
            return ReconcileAction::Skip;
        };
    }

    // Members are destroyed in reverse order: the dataset goes before the connection it points to,
    // and the connection before the server. Keep this order when adding members.
    TestServer ts{GetParam().backend};
    std::unique_ptr<AppServerConnection> conn;
    ClientDataSet cds;
    QStringList reconcileMessages;
};

} // namespace

TARVIK_ON_EVERY_SERVER(DataSetE2E);

TEST_P(DataSetE2E, OpenEditAppendDeleteApply) {
    cds.Open();
    ASSERT_EQ(cds.RecordCount(), 2);
    // The column was created as khdw; asking for KHDW checks that field lookup ignores case.
    EXPECT_EQ(cds.FieldByName(S("KHDW")).AsString(), S("张三"));
    EXPECT_TRUE(cds.FieldByName(S("je")).AsFloat() == 10.5);

    cds.Edit();
    cds.FieldByName(S("khdw")).SetAsString(S("张三丰"));
    cds.Post();
    // Moves from 2405000001 to 2405000002, which is the row Delete then removes.
    cds.Next();
    cds.Delete();
    cds.Append();
    cds.FieldByName(S("zyh")).SetAsString(S("2405000003"));
    cds.FieldByName(S("jxsh")).SetAsString(S("A01"));
    cds.FieldByName(S("khdw")).SetAsString(S("王五"));
    cds.FieldByName(S("sl")).SetAsInteger(7);
    cds.Post();
    // One modify, one delete and one insert. The four fields set on the new row count once,
    // because a single Post records them.
    EXPECT_EQ(cds.ChangeCount(), 3);

    EXPECT_EQ(cds.ApplyUpdates(0), 0);
    EXPECT_EQ(cds.ChangeCount(), 0);
    EXPECT_EQ(db("select khdw from klb where zyh = '2405000001' and jxsh = 'A01'").toString(), S("张三丰"));
    EXPECT_EQ(db("select count(*) from klb where zyh = '2405000002'").toInt(), 0);
    // Checks two columns in one query: khdw 王五 joined with sl 7 gives 王五7.
    EXPECT_EQ(db("select khdw || sl from klb where zyh = '2405000003'").toString(), S("王五7"));
    EXPECT_TRUE(db("select je from klb where zyh = '2405000003'").isNull());
    // The other dealer's row with the same number is untouched.
    EXPECT_EQ(db("select khdw from klb where jxsh = 'B02'").toString(), S("别家"));

    cds.Close();
    cds.Open();
    // Read afresh from the server: two rows, less the deleted one, plus the appended one.
    EXPECT_EQ(cds.RecordCount(), 2);
}

TEST_P(DataSetE2E, ReconcileGetsTheServersMessage) {
    cds.Open();
    // Another workstation removes the row meanwhile.
    ts.exec(S("delete from klb where zyh = '2405000001' and jxsh = 'A01'"));
    // The dataset still holds its copy of the removed row, so the edit succeeds locally and the
    // conflict shows only on apply.
    cds.Edit();
    cds.FieldByName(S("khdw")).SetAsString(S("改"));
    cds.Post();
    appendRow("2405000002"); // key taken
    appendRow("2405000009");

    skipReconcileErrors();
    // With -1 the number of errors sets no limit, so both failures are reported in one call, in
    // the order the changes were made: the vanished row, then the duplicate key.
    EXPECT_EQ(cds.ApplyUpdates(-1), 2);
    EXPECT_EQ(reconcileMessages,
              (QStringList{S("该记录已被其他用户修改或删除，请重新读取后再保存。"),
                           S("已有相同的记录，不能重复保存，请修改后再保存。")}));
    // The row removed meanwhile refuses the whole save, whatever the allowance.
    EXPECT_EQ(db("select count(*) from klb where zyh = '2405000009'").toInt(), 0);
}

TEST_P(DataSetE2E, FailedApplyWritesNothing) {
    cds.Open();
    cds.Edit();
    cds.FieldByName(S("khdw")).SetAsString(S("改"));
    cds.Post();
    appendRow("2405000002"); // key taken
    skipReconcileErrors();
    // No errors are allowed here, so the one duplicate key also undoes the valid edit sent ahead
    // of it.
    EXPECT_EQ(cds.ApplyUpdates(0), 1);
    EXPECT_EQ(db("select khdw from klb where zyh = '2405000001' and jxsh = 'A01'").toString(), S("张三"));
    EXPECT_EQ(reconcileMessages.size(), 1);
}

TEST_P(DataSetE2E, ProcedureRowsOpenLikeASelect) {
    ClientDataSet tmp;
    tmp.SetRemoteServer(conn.get());
    tmp.SetProviderName(S("dsp_tmp"));
    tmp.SetCommandText(S("exec sp_getddh 'klb', :rq, :jxsh"));
    tmp.ParamByName(S("rq")).value = S("2405");
    tmp.ParamByName(S("jxsh")).value = S("A01");
    tmp.Open();
    EXPECT_EQ(tmp.FieldByName(S("ddh")).AsString(), S("240500001"));
    tmp.Close();
    tmp.Open();
    // Reopening runs the procedure again rather than reusing the first result, so the number after
    // the prefix 2405 goes from 00001 to 00002.
    EXPECT_EQ(tmp.FieldByName(S("ddh")).AsString(), S("240500002"));
}

namespace {

FieldDef def(const char* name, FieldType t, int size = 0) {
    FieldDef f;
    f.name = QString::fromLatin1(name);
    f.type = t;
    f.size = size;
    return f;
}

} // namespace

// An order with two nested datasets (its lines and its payments): a payment the server rejects
// comes back to the payments dataset, on the payment row, and stays in the change log alone.
TEST_P(DataSetE2E, RejectedRowOfTheSecondNestedDataSet) {
    ts.exec(S("create table ddml (ddh varchar(10) primary key, bz varchar(20));"
              "create table ddnr (ddh varchar(10) not null, hh int not null, primary key (ddh, hh));"
              "create table ddfk (ddh varchar(10) not null, xh int not null, je numeric(18,2),"
              " primary key (ddh, xh));"
              "insert into ddml values ('D1', 'x');"
              "insert into ddfk values ('D1', 1, 5);"));
    const QVector<FieldDef> lineFields{def("ddh", FieldType::String, 10), def("hh", FieldType::Integer)};
    const QVector<FieldDef> payFields{def("ddh", FieldType::String, 10), def("xh", FieldType::Integer),
                                      def("je", FieldType::Bcd, 18)};
    FieldDef lines = def("ddnr", FieldType::DataSet), pays = def("ddfk", FieldType::DataSet);
    lines.nestedFields = std::make_shared<QVector<FieldDef>>(lineFields);
    pays.nestedFields = std::make_shared<QVector<FieldDef>>(payFields);
    DataPacket packet;
    packet.tableName = S("ddml");
    // The position in this list matters below: ddh is 0, bz 1, ddnr 2 and ddfk 3.
    packet.fields = {def("ddh", FieldType::String, 10), def("bz", FieldType::String, 20), lines, pays};
    DataPacket payRows;
    payRows.fields = payFields;
    payRows.rows = {Row{S("D1"), qint64(1), 5.0}};
    // The order starts with no lines, hence the null cell, and with payment 1 as a nested packet,
    // matching the rows just inserted.
    packet.rows = {Row{S("D1"), S("x"), QVariant(), QVariant::fromValue(payRows)}};

    ClientDataSet order(S("cds_dd"));
    order.SetRemoteServer(conn.get());
    order.SetProviderName(S("dsp_dd"));
    order.LoadFromPacket(packet);
    ClientDataSet* l = order.NestedDataSet(S("ddnr"));
    ClientDataSet* p = order.NestedDataSet(S("ddfk"));
    for (int hh : {1, 2}) {
        l->Append();
        l->FieldByName(S("ddh")).SetAsString(S("D1"));
        l->FieldByName(S("hh")).SetAsInteger(hh);
        l->Post();
    }
    // Payment 2 goes first, so an accepted insert precedes the rejected one in the same nested
    // delta.
    for (int xh : {2, 1}) { // the second payment takes a number already used
        p->Append();
        p->FieldByName(S("ddh")).SetAsString(S("D1"));
        p->FieldByName(S("xh")).SetAsInteger(xh);
        p->FieldByName(S("je")).SetAsFloat(10);
        p->Post();
    }

    QStringList seen;
    l->OnReconcileError = [&](ClientDataSet& ds, const QString&, RowChange::Kind) {
        seen << S("lines:") + ds.FieldByName(S("hh")).AsString();
        return ReconcileAction::Skip;
    };
    p->OnReconcileError = [&](ClientDataSet& ds, const QString& message, RowChange::Kind kind) {
        seen << S("payments:") + ds.FieldByName(S("xh")).AsString();
        EXPECT_FALSE(message.isEmpty());
        EXPECT_EQ(kind, RowChange::Insert);
        return ReconcileAction::Skip;
    };
    // Only the order is applied; the changes of both nested datasets travel with it.
    EXPECT_EQ(order.ApplyUpdates(-1), 1);
    EXPECT_EQ(seen, QStringList{S("payments:1")});
    // Both new lines were saved. In ddfk, the original payment 1 and the new payment 2 also make
    // two.
    EXPECT_EQ(db("select count(*) from ddnr").toInt(), 2);
    EXPECT_EQ(db("select count(*) from ddfk").toInt(), 2);

    // Only the rejected payment is left to apply.
    EXPECT_EQ(order.ChangeCount(), 1);
    DeltaPacket left = order.Delta();
    ASSERT_EQ(left.changes.size(), 1);
    // The order's own fields were never edited: its change remains only to carry the rejected
    // payment. The accepted lines have left no detail entry behind.
    ASSERT_EQ(left.changes[0].details.size(), 1);
    EXPECT_EQ(left.changes[0].details[0].fieldIndex, 3);
    ASSERT_EQ(left.changes[0].details[0].delta->changes.size(), 1);
    // Index 1 is xh in payFields, so the change left over is payment 1, not the accepted payment
    // 2.
    EXPECT_EQ(left.changes[0].details[0].delta->changes[0].newValues[1].toLongLong(), 1);
}
