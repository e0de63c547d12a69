/*
 * Checks how a dataset sends its logged changes to the server and what it does with the answer. A
 * fake connection records each delta and hands back the results queued in applyResults, so a test
 * first makes edits, then queues an answer, applies, and looks at the log, the rows and the
 * handler calls. Refusals for lack of a right get their own tests, which listen to the
 * process-wide notice. The last group repeats the path for nested detail datasets, whose changes
 * travel inside the change of their master row.
 */
#include "platform/data/applyerrors.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "testutil.h"

#include <gtest/gtest.h>

using namespace tarvik;
using tarvik::test::FakeConnection;
using tarvik::test::fd;
using tarvik::test::ids;
using tarvik::test::samplePacket;

namespace {

// An open dataset over the fake connection. The dataset is given the address of conn, so conn is
// declared first and is destroyed last.
struct Fixture {
    FakeConnection conn;
    ClientDataSet ds{QStringLiteral("cds_gkjd")};
    Fixture() {
        conn.packet = samplePacket();
        ds.SetRemoteServer(&conn);
        ds.SetProviderName("dsp_gkjd");
        ds.SetCommandText("select * from gkjd");
        ds.Open();
    }
    // Three changes in this order: modify id 1, insert id 6, delete id 3.
    void makeThreeChanges() {
        ds.First();
        ds.Edit();
        ds.FieldByName("xm").SetAsString(QStringLiteral("王五改"));
        ds.Post();
        ds.Append();
        ds.FieldByName("id").SetAsInteger(6);
        ds.FieldByName("xm").SetAsString(QStringLiteral("新客户"));
        ds.Post();
        // Locate moves the cursor to the row that Delete then removes. A failed ASSERT leaves only
        // this helper, not the test that called it.
        ASSERT_TRUE(ds.Locate("id", 3));
        ds.Delete();
    }
};

// Builds a server answer whose errorCount agrees with its list. With committed false the server
// kept nothing, so even changes without an error stay unsaved.
ApplyResult result(bool committed, QVector<RowError> errors) {
    ApplyResult r;
    r.committed = committed;
    r.errors = errors;
    r.errorCount = errors.size();
    return r;
}

} // namespace

TEST(ApplyUpdates, SendsTheChangeLogAsDelta) {
    Fixture f;
    f.makeThreeChanges();
    // The argument is the error limit handed on to the connection, and the return value is the
    // number of refused changes. No answer is queued here, and the changes are accepted.
    EXPECT_EQ(f.ds.ApplyUpdates(0), 0);
    ASSERT_EQ(f.conn.deltas.size(), 1);
    EXPECT_EQ(f.conn.lastProvider, QStringLiteral("dsp_gkjd"));
    EXPECT_EQ(f.conn.lastCommand, QStringLiteral("select * from gkjd"));
    EXPECT_EQ(f.conn.lastMaxErrors, 0);
    const DeltaPacket& d = f.conn.deltas[0];
    EXPECT_EQ(d.tableName, QStringLiteral("gkjd"));
    EXPECT_EQ(d.fields, samplePacket().fields);
    ASSERT_EQ(d.changes.size(), 3);

    const RowChange& m = d.changes[0];
    EXPECT_EQ(m.kind, RowChange::Modify);
    EXPECT_EQ(m.oldValues[1].toString(), QStringLiteral("王五"));
    EXPECT_EQ(m.newValues[1].toString(), QStringLiteral("王五改"));
    // One flag for each field of the packet. Only index 1, xm, was edited.
    EXPECT_EQ(m.changed, (QVector<bool>{false, true, false, false, false}));

    const RowChange& i = d.changes[1];
    EXPECT_EQ(i.kind, RowChange::Insert);
    EXPECT_TRUE(i.oldValues.isEmpty());
    EXPECT_EQ(i.newValues[0].toLongLong(), 6);
    // An insert flags the fields that were filled, id and xm; the three left empty are not
    // flagged.
    EXPECT_EQ(i.changed, (QVector<bool>{true, true, false, false, false}));

    const RowChange& del = d.changes[2];
    EXPECT_EQ(del.kind, RowChange::Delete);
    EXPECT_EQ(del.oldValues[0].toLongLong(), 3);
    EXPECT_TRUE(del.newValues.isEmpty());

    EXPECT_EQ(f.ds.ChangeCount(), 0);
    // Five rows, plus the inserted one, less the deleted one.
    EXPECT_EQ(f.ds.RecordCount(), 5);
    EXPECT_EQ(f.ds.ApplyUpdates(0), 0);
    EXPECT_EQ(f.conn.deltas.size(), 1); // nothing to send: no call

    // The delta survives the wire format.
    DeltaPacket back = DeltaPacket::fromCbor(d.toCbor());
    // Flags and old values are compared after the round trip because the server needs both: which
    // columns to write and which row to find.
    ASSERT_EQ(back.changes.size(), 3);
    EXPECT_EQ(back.changes[0].changed, m.changed);
    EXPECT_EQ(back.changes[2].oldValues, del.oldValues);
}

TEST(ApplyUpdates, RejectedRowsStayAndGoToTheReconcileHandler) {
    Fixture f;
    f.makeThreeChanges();
    // The path {1} is the position in the delta, counted from 0: the insert of id 6.
    f.conn.applyResults << result(true, {RowError{{1}, QStringLiteral("违反唯一约束“pk_gkjd”")}});
    QStringList seen;
    QList<RowChange::Kind> kinds;
    f.ds.OnReconcileError = [&](ClientDataSet& ds, const QString& msg, RowChange::Kind kind) {
        // While the handler runs, the dataset stands on the refused row, so its fields can be read
        // directly. That is how the new customer's name gets into the text.
        seen << msg + "|" + ds.FieldByName("xm").AsString();
        kinds << kind;
        return ReconcileAction::Skip;
    };
    EXPECT_EQ(f.ds.ApplyUpdates(-1), 1);
    EXPECT_EQ(seen, QStringList{QStringLiteral("违反唯一约束“pk_gkjd”|新客户")});
    EXPECT_EQ(kinds, QList<RowChange::Kind>{RowChange::Insert});
    // The accepted modify and delete have left the log. Skip keeps the refused insert there, still
    // marked as inserted.
    EXPECT_EQ(f.ds.ChangeCount(), 1);
    ASSERT_TRUE(f.ds.Locate("id", 6));
    EXPECT_EQ(f.ds.GetUpdateStatus(), UpdateStatus::usInserted);
    ASSERT_TRUE(f.ds.Locate("id", 1));
    EXPECT_EQ(f.ds.GetUpdateStatus(), UpdateStatus::usUnmodified);

    // The next apply sends only the row still waiting.
    EXPECT_EQ(f.ds.ApplyUpdates(-1), 0);
    ASSERT_EQ(f.conn.deltas.size(), 2);
    ASSERT_EQ(f.conn.deltas[1].changes.size(), 1);
    EXPECT_EQ(f.conn.deltas[1].changes[0].kind, RowChange::Insert);
}

// The server's refusals of a right and of another dealer's row, in its fixed wordings, and texts that
// are neither (the client's own right check, a stale row, a duplicate).
TEST(RightsRefusal, IsKnownByTheServersWording) {
    // A server prefix such as "ERROR:" does not hide a refusal. The same opening words followed by
    // no named function do not count as one, which is what sets the client's own check apart.
    const struct {
        const char* text;
        bool refusal;
    } cases[] = {
        {"对不起，您没有该功能的操作权限：销售合同·删除（B010604）", true},
        {"对不起，您没有该功能的操作权限：销售合同（B0106）、开票处理（B0303）", true},
        {"表 xsht 的这一行属于经销商 200001，本经销商（100001）的操作员不能修改，未写入。", true},
        {"ERROR:  表 jxs_clkc 的这一行属于经销商 200001，本经销商（100001）的操作员不能修改，未写入。", true},
        {"对不起，您没有该功能的操作权限。   ", false},
        {"记录已被其他用户修改或删除", false},
        {"字段 xsht.htbh 的值与已有的记录重复，未写入。", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsRightsRefusal(QString::fromUtf8(c.text)), c.refusal) << c.text;
}

namespace {

// Refuses every apply and statement with the server's text.
class RefusingConnection : public tarvik::test::FakeConnection {
  public:
    QString refusal;
    // Throws instead of returning row errors, so the dataset gets no result to reconcile and the
    // whole call fails.
    ApplyResult applyUpdates(const QString&, const QString&, const DeltaPacket&, int) override {
        throw ServerError(refusal);
    }
    qint64 execute(const QString&, const QString&, const Params&) override { throw ServerError(refusal); }
};

// Hears what the notice tells while it lives.
struct HeardRefusals {
    QStringList words;
    RefusalNotice previous;
    // SetRefusalNotice returns the notice it replaces, and the destructor puts that one back. The
    // lambda captures this, so the object must stay where it was built. words is declared before
    // previous and thus exists when the notice is installed.
    HeardRefusals() : previous(SetRefusalNotice([this](const QString& w) { words << w; })) {}
    ~HeardRefusals() { SetRefusalNotice(previous); }
};

} // namespace

// A save or a statement the server refuses for a right is told once, in its words, as the dataset
// receives it; the error goes on to the caller marked told, and telling it again tells nothing.
// Any other refusal goes on untold.
TEST(RightsRefusal, IsToldOnceWhereTheDataSetReceivesItAndGoesOn) {
    const QString refusal = QString::fromUtf8("对不起，您没有该功能的操作权限：销售合同·删除（B010604）");
    // Runs four combinations: apply and execute, each with a refusal of a right and with a plain
    // constraint error. Each one gets a fresh connection and dataset.
    for (const bool apply : {true, false}) {
        SCOPED_TRACE(apply ? "apply" : "execute");
        for (const QString& text : {refusal, QStringLiteral("违反唯一约束“pk_gkjd”")}) {
            HeardRefusals heard;
            RefusingConnection conn;
            conn.packet = samplePacket();
            conn.refusal = text;
            ClientDataSet ds{QStringLiteral("cds_gkjd")};
            ds.SetRemoteServer(&conn);
            ds.SetProviderName("dsp_gkjd");
            ds.SetCommandText("select * from gkjd");
            ds.Open();
            ds.First();
            ds.Edit();
            ds.FieldByName("xm").SetAsString(QStringLiteral("王五改"));
            ds.Post();
            bool caught = false;
            try {
                apply ? ds.ApplyUpdates(0) : ds.Execute();
            } catch (const ServerError& e) {
                caught = true;
                EXPECT_EQ(e.message(), text);
                // Asked before TellRefusal below, so a mark found here was set by the dataset and
                // not by this handler.
                EXPECT_EQ(RefusalTold(e), text == refusal);
                // The second telling. The notice must still have heard the refusal once, and the
                // constraint error not at all.
                TellRefusal(e);
            }
            EXPECT_TRUE(caught);
            EXPECT_EQ(heard.words, text == refusal ? QStringList{refusal} : QStringList());
            // A statement does not send the change log, so the posted edit is still pending on
            // that route too.
            EXPECT_EQ(ds.ChangeCount(), 1) << "the refused change stays";
        }
    }
}

// A row refused for another dealer is told when no reconcile handler hears it, and left to the
// handler that does.
TEST(RightsRefusal, ARowOfAnotherDealerIsToldUnlessAHandlerHearsIt) {
    const QString refusal =
        QString::fromUtf8("表 gkjd 的这一行属于经销商 200001，本经销商（100001）的操作员不能修改，未写入。");
    for (const bool handled : {false, true}) {
        SCOPED_TRACE(handled ? "handled" : "unheard");
        HeardRefusals heard;
        Fixture f;
        f.makeThreeChanges();
        // The refusal arrives as a row error in a normal answer, not as an exception. ApplyUpdates
        // therefore returns 1 in both runs, and only the listener differs.
        f.conn.applyResults << result(false, {RowError{{0}, refusal}});
        QStringList handler;
        if (handled)
            f.ds.OnReconcileError = [&](ClientDataSet&, const QString& msg, RowChange::Kind) {
                handler << msg;
                return ReconcileAction::Skip;
            };
        EXPECT_EQ(f.ds.ApplyUpdates(0), 1);
        EXPECT_EQ(heard.words, handled ? QStringList() : QStringList{refusal});
        EXPECT_EQ(handler, handled ? QStringList{refusal} : QStringList());
    }
}

// The statement methods answer a refusal as their word instead of "1": told as such, other words not.
TEST(RightsRefusal, AStatementsAnsweredRefusalIsTold) {
    HeardRefusals heard;
    const QString refusal = QString::fromUtf8("对不起，您没有该功能的操作权限：员工管理（B0701）");
    TellRefusal(QStringLiteral("1"));
    TellRefusal(QStringLiteral("no such table: x"));
    TellRefusal(refusal);
    EXPECT_EQ(heard.words, QStringList{refusal});
}

// With committed false the handler is called for both errors, but the Cancel it returns reverts
// nothing. All three changes stay in the log, also the insert that had no error of its own.
TEST(ApplyUpdates, RolledBackApplyKeepsEveryChange) {
    Fixture f;
    f.makeThreeChanges();
    f.conn.applyResults << result(false,
                                  {RowError{{0}, QStringLiteral("e1")}, RowError{{2}, QStringLiteral("e2")}});
    int calls = 0;
    f.ds.OnReconcileError = [&](ClientDataSet&, const QString&, RowChange::Kind) {
        ++calls;
        return ReconcileAction::Cancel;
    };
    EXPECT_EQ(f.ds.ApplyUpdates(0), 2);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(f.ds.ChangeCount(), 3);
}

// The answer accepts the insert and refuses the modify of id 1 and the delete of id 3, so two
// changes are left to the handler. Skip and Correct keep both. Abort keeps both too, but ends
// after the first call. Merge takes both out of the log and leaves the edited values. Cancel and
// Refresh take them out and bring the old rows back.
TEST(ApplyUpdates, ReconcileActions) {
    struct Case {
        ReconcileAction action;
        int changeCountAfter;
        int handlerCalls;
        // Stands for both refused rows: id 1 has its old name again, and the deleted id 3 can be
        // located again.
        bool row1Reverted;
    };
    const Case cases[] = {
        {ReconcileAction::Skip, 2, 2, false},  {ReconcileAction::Correct, 2, 2, false},
        {ReconcileAction::Abort, 2, 1, false}, {ReconcileAction::Merge, 0, 2, false},
        {ReconcileAction::Cancel, 0, 2, true}, {ReconcileAction::Refresh, 0, 2, true},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.makeThreeChanges();
        f.conn.applyResults << result(true, {RowError{{0}, "a"}, RowError{{2}, "b"}});
        int calls = 0;
        f.ds.OnReconcileError = [&](ClientDataSet&, const QString&, RowChange::Kind) {
            ++calls;
            return c.action;
        };
        EXPECT_EQ(f.ds.ApplyUpdates(-1), 2) << int(c.action);
        EXPECT_EQ(f.ds.ChangeCount(), c.changeCountAfter) << int(c.action);
        EXPECT_EQ(calls, c.handlerCalls) << int(c.action);
        ASSERT_TRUE(f.ds.Locate("id", 1));
        EXPECT_EQ(f.ds.FieldByName("xm").AsString(),
                  c.row1Reverted ? QStringLiteral("王五") : QStringLiteral("王五改"))
            << int(c.action);
        EXPECT_EQ(f.ds.Locate("id", 3), c.row1Reverted) << int(c.action); // a cancelled delete comes back
    }
}

namespace {

// Master "ddml" with nested order lines "ddnr".
DataPacket masterPacket() {
    // Used for the nested field's definition and for each packet of lines, so the two agree. In
    // the assertions below index 0 is hh, 1 is sl and 2 is cx.
    QVector<FieldDef> lineFields = {fd("hh", FieldType::Integer, 0, QString(), true),
                                    fd("sl", FieldType::Integer), fd("cx", FieldType::String, 20)};
    auto lines = [&](QVector<Row> rows) {
        DataPacket p;
        p.fields = lineFields;
        p.tableName = "ddnr";
        p.rows = rows;
        return QVariant::fromValue(p);
    };
    FieldDef nested = fd("ddnr", FieldType::DataSet);
    nested.nestedFields = std::make_shared<QVector<FieldDef>>(lineFields);
    DataPacket m;
    m.tableName = "ddml";
    m.fields = {fd("ddh", FieldType::String, 20, QString(), true), fd("zt", FieldType::FixedChar, 1), nested};
    // D1 has two lines and D2 has one. D3 holds null instead of a packet, which must read as no
    // lines.
    m.rows = {Row{"D1", "0", lines({Row{qint64(1), qint64(2), "轿车"}, Row{qint64(2), qint64(1), "越野"}})},
              Row{"D2", "0", lines({Row{qint64(1), qint64(5), "客车"}})}, Row{"D3", "1", QVariant()}};
    return m;
}

// An open master with its detail dataset. lines comes from the master and is not deleted here.
struct NestedFixture {
    FakeConnection conn;
    ClientDataSet master{QStringLiteral("cds_ddml")};
    ClientDataSet* lines = nullptr;
    NestedFixture() {
        conn.packet = masterPacket();
        master.SetRemoteServer(&conn);
        master.SetProviderName("dsp_ddml");
        lines = master.NestedDataSet("ddnr"); // before opening, as a data module does
        master.Open();
    }
};

} // namespace

TEST(NestedDataSet, FollowsTheMasterRow) {
    NestedFixture f;
    ClientDataSet& l = *f.lines;
    EXPECT_TRUE(l.Active());
    EXPECT_EQ(l.Master(), &f.master);
    EXPECT_EQ(l.RecordCount(), 2);
    EXPECT_EQ(l.FieldByName("cx").AsString(), QStringLiteral("轿车"));
    // Moving the master changes what the same detail object shows: two lines for D1, one for D2,
    // none for D3.
    f.master.Next();
    EXPECT_EQ(l.RecordCount(), 1);
    EXPECT_EQ(l.FieldByName("cx").AsString(), QStringLiteral("客车"));
    f.master.Next();
    EXPECT_TRUE(l.IsEmpty());
    // zt is a plain character field, and only a field of type DataSet can give a detail dataset.
    EXPECT_THROW(f.master.NestedDataSet("zt"), DataSetError);
    f.master.Close();
    EXPECT_FALSE(l.Active());
}

TEST(NestedDataSet, EditsAreAppliedWithTheMaster) {
    NestedFixture f;
    ClientDataSet& l = *f.lines;
    // The last line of D1 is hh 2 with sl 1, so the edit below takes sl from 1 to 3.
    l.Last();
    l.Edit();
    l.FieldByName("sl").SetAsInteger(3);
    l.Post();
    l.Append();
    l.FieldByName("hh").SetAsInteger(3);
    l.FieldByName("sl").SetAsInteger(1);
    l.Post();
    f.master.Next(); // the edits stay with the first order
    f.master.First();
    EXPECT_EQ(l.RecordCount(), 3);
    // The modified line and the new line count as one change of the master, since both hang on the
    // same order row.
    EXPECT_EQ(f.master.ChangeCount(), 1);
    EXPECT_EQ(f.master.GetUpdateStatus(), UpdateStatus::usModified);

    DeltaPacket d = f.master.Delta();
    ASSERT_EQ(d.changes.size(), 1);
    const RowChange& m = d.changes[0];
    EXPECT_EQ(m.kind, RowChange::Modify);
    EXPECT_EQ(m.changed, (QVector<bool>{false, false, false})); // the order row itself is unchanged
    EXPECT_TRUE(m.oldValues[2].isNull());                       // nested packets are never resent
    ASSERT_EQ(m.details.size(), 1);
    EXPECT_EQ(m.details[0].fieldIndex, 2);
    const DeltaPacket& nd = *m.details[0].delta;
    EXPECT_EQ(nd.tableName, QStringLiteral("ddnr"));
    ASSERT_EQ(nd.changes.size(), 2);
    EXPECT_EQ(nd.changes[0].kind, RowChange::Modify);
    EXPECT_EQ(nd.changes[0].oldValues[1].toLongLong(), 1);
    EXPECT_EQ(nd.changes[1].kind, RowChange::Insert);

    // The second detail change is rejected (full path form), the first accepted.
    f.conn.applyResults << result(true, {RowError{{0, 0, 1}, QStringLiteral("数量超出")}});
    QString seenBy;
    l.OnReconcileError = [&](ClientDataSet& ds, const QString& msg, RowChange::Kind) {
        seenBy = ds.objectName() + ":" + msg + ":" + ds.FieldByName("hh").AsString();
        return ReconcileAction::Skip;
    };
    EXPECT_EQ(l.ApplyUpdates(0), 1); // a detail applies through its master
    // The handler gets the detail dataset, not the master, and it stands on the refused line.
    EXPECT_EQ(seenBy, QStringLiteral("ddnr:数量超出:3"));
    // The order row has no edit of its own, but it stays in the log as long as one of its lines
    // waits.
    EXPECT_EQ(f.master.ChangeCount(), 1);
    DeltaPacket left = f.master.Delta();
    ASSERT_EQ(left.changes.size(), 1);
    ASSERT_EQ(left.changes[0].details.size(), 1);
    ASSERT_EQ(left.changes[0].details[0].delta->changes.size(), 1);
    EXPECT_EQ(left.changes[0].details[0].delta->changes[0].kind, RowChange::Insert);

    // Short path form [master, detail] for the only nested field; then everything applies.
    f.conn.applyResults << result(true, {RowError{{0, 0}, QStringLiteral("再次失败")}});
    EXPECT_EQ(f.master.ApplyUpdates(0), 1);
    EXPECT_EQ(seenBy, QStringLiteral("ddnr:再次失败:3"));
    EXPECT_EQ(f.master.ApplyUpdates(0), 0);
    EXPECT_EQ(f.master.ChangeCount(), 0);

    // The master's packet carries the current detail rows.
    DataPacket data = f.master.Data();
    DataPacket first = data.rows[0][2].value<DataPacket>();
    EXPECT_EQ(first.rows.size(), 3);
    // Row 1 is the edited line, and its sl is now 3.
    EXPECT_EQ(first.rows[1][1].toLongLong(), 3);
}

TEST(NestedDataSet, NewAndDeletedMasterRows) {
    NestedFixture f;
    ClientDataSet& l = *f.lines;
    f.master.Append();
    f.master.FieldByName("ddh").SetAsString("D4");
    EXPECT_TRUE(l.IsEmpty());
    // Lines can be added and posted while the new order row itself is still unposted.
    l.Append();
    l.FieldByName("hh").SetAsInteger(1);
    l.Post();
    f.master.Post();
    ASSERT_TRUE(f.master.Locate("ddh", "D2"));
    f.master.Delete();
    DeltaPacket d = f.master.Delta();
    // The new line of D4 is not a change of its own: it travels inside the insert of its order.
    ASSERT_EQ(d.changes.size(), 2);
    EXPECT_EQ(d.changes[0].kind, RowChange::Insert);
    ASSERT_EQ(d.changes[0].details.size(), 1);
    EXPECT_EQ(d.changes[0].details[0].delta->changes[0].kind, RowChange::Insert);
    EXPECT_EQ(d.changes[1].kind, RowChange::Delete);
    ASSERT_EQ(d.changes[1].details.size(), 1); // a deleted order takes its lines with it
    EXPECT_EQ(d.changes[1].details[0].delta->changes[0].kind, RowChange::Delete);
    EXPECT_EQ(d.changes[1].details[0].delta->changes[0].oldValues[2].toString(), QStringLiteral("客车"));

    // An appended master row cancelled takes its new lines with it.
    f.master.Append();
    f.master.FieldByName("ddh").SetAsString("D5");
    l.Append();
    l.FieldByName("hh").SetAsInteger(1);
    l.Post();
    f.master.Cancel();
    // Only the insert of D4 and the delete of D2 are left; D5 and its posted line leave no trace.
    EXPECT_EQ(f.master.ChangeCount(), 2);

    f.master.CancelUpdates();
    EXPECT_EQ(f.master.ChangeCount(), 0);
    // D4 goes and D2 comes back, which makes three orders again, and D2 has its one line back as
    // well.
    EXPECT_EQ(f.master.RecordCount(), 3);
    ASSERT_TRUE(f.master.Locate("ddh", "D2"));
    EXPECT_EQ(l.RecordCount(), 1);
}
