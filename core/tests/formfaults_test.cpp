// The faults every form would meet: errors of actions, shared scratch queries, the version thread
// outliving the data module, decoded status words in the data module's grids.

#include "core/datam.h"
#include "core/pub.h"
#include "core/sharedroutines.h"
#include "core/update.h"
#include "coretestfixture.h"
#include "platform/data/errors.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/formaction.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLineEdit>
#include <QSemaphore>
#include <QTest>
#include <QThread>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Gives each test a data module and a fixed application title, which the error boxes expected
// below carry as their caption.
class FormFaultsTest : public CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        module();
        SetApplicationTitle(QStringLiteral("演示--经销商客户端"));
    }
};

} // namespace

TEST_F(FormFaultsTest, AnErrorOfAButtonsActionShowsTheStandardBoxAndTheFormGoesOn) {
    QWidget form;
    int after = 0;
    FormAction query(
        {.caption = QStringLiteral("查询")},
        [&] {
            module_->cds_tmp->Close();
            module_->cds_tmp->SetCommandText(QStringLiteral("select 1 as x"));
            module_->cds_tmp->Open();
            // The query before it is valid, so the missing field is the only error. It throws out
            // of the action, which is why the counter on the next line stays 0.
            module_->cds_tmp->FieldByName(QStringLiteral("no_such_field"));
            ++after;
        },
        &form);
    QAbstractButton* button = query.makeButton(&form);
    form.show();

    // The plain box of the application, with its title.
    dialogs_.expect(QStringLiteral("演示--经销商客户端"),
                    QStringLiteral("数据集“cds_tmp”中字段“no_such_field”不存在"));
    // Goes through the button made by the action, so the whole path from click to error box is
    // covered, not just RunAction.
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(dialogs_.boxes().size(), 1);
    EXPECT_EQ(dialogs_.boxes()[0].icon, MsgIcon::None);
    EXPECT_EQ(after, 0);
    // The module's rule dropped the main connection; the next access opens it again.
    EXPECT_FALSE(module_->SocketConnection1->connected());
    EXPECT_TRUE(QueryHasRows(QStringLiteral("select 1 as x")));
    EXPECT_TRUE(form.isVisible());
}

TEST_F(FormFaultsTest, AConnectionErrorReconnectsWithoutABox) {
    module_->SocketConnection1->open();
    // False means that the action did not finish, even though the reconnect worked; the action is
    // not reported as done. The second call shows that a ServerError with this text is handled
    // like a lost connection.
    EXPECT_FALSE(RunAction({}, [] { throw ConnectionError(QStringLiteral("Socket error # 10054")); }));
    EXPECT_FALSE(RunAction({}, [] { throw ServerError(QStringLiteral("与服务器的连接已断开")); }));
    EXPECT_TRUE(dialogs_.boxes().isEmpty());
    EXPECT_TRUE(module_->SocketConnection1->connected());
}

// The box shows the error of the reconnect, not the socket error that led to it.
TEST_F(FormFaultsTest, AReconnectThatFailsIsShownOnce) {
    // A main connection whose server is away: every connect fails with a connection error.
    struct Unreachable : AppServerConnection {
        int tries = 0;
        void open() override {
            ++tries;
            throw ConnectionError(QStringLiteral("无法连接到应用服务器"));
        }
        void close() override {}
        bool connected() const override { return false; }
        DataPacket getRecords(const QString&, const QString&, const Params&) override {
            // open() always throws, so the value after the comma is never reached; it only gives
            // the function something of its return type. The other calls below do the same.
            return open(), DataPacket();
        }
        qint64 execute(const QString&, const QString&, const Params&) override { return open(), 0; }
        ApplyResult applyUpdates(const QString&, const QString&, const DeltaPacket&, int) override {
            return open(), ApplyResult();
        }
        QVariant call(const QString&, QVariantList&) override { return open(), QVariant(); }
    } away;
    AppServerConnection* real = module_->SocketConnection1;
    // Stands in for the module's connection while RunAction handles the error. The pointer must be
    // set back before this local object goes out of scope, or the module would keep a dangling
    // one.
    module_->SocketConnection1 = &away;
    dialogs_.expect(QStringLiteral("演示--经销商客户端"), QStringLiteral("无法连接到应用服务器"));
    EXPECT_FALSE(RunAction({}, [] { throw ConnectionError(QStringLiteral("Socket error # 10054")); }));
    module_->SocketConnection1 = real;
    EXPECT_EQ(dialogs_.boxes().size(), 1);
    // One connect only: a reconnect that fails does not set off another.
    EXPECT_EQ(away.tries, 1);
}

TEST_F(FormFaultsTest, TheModuleChecksRightCodesOfActions) {
    // Grants B0101 alone, to operator 0002 of dealer D001. The globals set next make that operator
    // the current one.
    ts_.exec("insert into czygn_jxs (bmdm, czydm, gndm) values ('D001', '0002', 'B0101')");
    DealerCode = "D001";
    OperatorCode = "0002";
    OperatorName = "张三";
    int runs = 0;
    EXPECT_TRUE(RunAction({.rightCode = "B0101"}, [&] { ++runs; }));
    dialogs_.expectError(QStringLiteral("对不起，您没有该功能的操作权限。   "));
    // The refused action must not run at all, so the counter stays at 1 from the granted call.
    EXPECT_FALSE(RunAction({.rightCode = "B0102"}, [&] { ++runs; }));
    EXPECT_EQ(runs, 1);
}

// Each helper runs its query while cds_tmp stands on a row. If one of them used cds_tmp itself,
// the loop would lose its place and the list of seen keys would differ from a, b, c.
TEST_F(FormFaultsTest, HelpersInsideALoopOverTheScratchQueryLeaveItsRows) {
    ts_.exec("create table t_loop (k varchar(5))");
    ts_.exec("insert into t_loop values ('a'), ('b'), ('c')");
    // Stored with blanks on both sides; QueryString returns it trimmed, as the check in the loop
    // shows.
    ts_.exec("insert into cssz (bh, mc) values ('QA', ' 值 ')");
    ts_.exec(
        "insert into DM_BTX (jxsh, fgsh, form, lb, dm, mc) values ('D001', '', 'f_loop', '', 'xm', '姓名')");
    DealerCode = "D001";
    OperatorCode = "0002";
    OperatorName = "张三";
    QWidget requiredForm;
    // The same name as in the DM_BTX row, so that the two required-field helpers have an entry for
    // this form.
    requiredForm.setObjectName("f_loop");

    ClientDataSet* tmp = module_->cds_tmp;
    tmp->SetCommandText("select k from t_loop order by k");
    tmp->Open();
    QStringList seen;
    for (tmp->First(); !tmp->Eof(); tmp->Next()) {
        seen << tmp->FieldByName("k").AsString();
        QString value;
        int n = 0;
        CheckCzyQx("B0101", false);
        QueryHasRows("select 1 as x");
        QueryString("select mc from cssz where bh = :bh", "mc", value, {{"bh", "QA"}});
        QueryInteger("select 7 as n", "n", n);
        CheckRequiredFields(&requiredForm);
        MarkRequiredLabels(&requiredForm);
        GetDiscountLimit("a", "b", "c");
        EXPECT_EQ(value, QStringLiteral("值"));
        EXPECT_EQ(n, 7);
    }
    EXPECT_EQ(seen, (QStringList{"a", "b", "c"}));
}

TEST_F(FormFaultsTest, QueryHelpersReportErrorsInsteadOfSwallowingThem) {
    QString s;
    int n = 0;
    // Three ways to fail: an unknown table, a good query without the field asked for, and a
    // malformed statement. A helper that swallowed them would look like an empty result to its
    // caller.
    EXPECT_THROW(QueryHasRows("select * from no_such_table"), Error);
    EXPECT_THROW(QueryString("select 1 as x", "no_field", s), DataSetError);
    EXPECT_THROW(QueryInteger("select from", "n", n), Error);
    // Through an action, the operator sees it.
    dialogs_.setLenient(true);
    // The wording comes from the database, so the box is not announced word for word; only the
    // table name is looked for in it.
    EXPECT_FALSE(RunAction({}, [] { QueryHasRows("select * from no_such_table"); }));
    ASSERT_EQ(dialogs_.boxes().size(), 1);
    EXPECT_TRUE(dialogs_.boxes()[0].text.contains("no_such_table"));
}

// Two semaphores fix the order: the thread reports that it is about to connect, the test destroys
// the module, and only then may the thread go on.
TEST_F(FormFaultsTest, TheVersionThreadOutlivesTheDataModule) {
    QSemaphore entered, release;
    // The thread's connection is held up until the module is gone.
    ConnectionFactory slow =
        [&, base = inProcess()](const QString& component,
                                const QString& object) -> std::unique_ptr<AppServerConnection> {
        // Only connections made off the main thread wait. The main thread must not, as it is the
        // one that releases them.
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
            entered.release();
            release.acquire();
        }
        return base(component, object);
    };
    // The old module goes before the new one is built, so two never exist at once.
    module_.reset();
    module_ = std::make_unique<Tdm>(QStringList{}, slow);
    ts_.exec("insert into T_BBH (cp, xt, bbh) values ('单机版', 'xs', '1.14.0901.01')");
    TipThread::Start("127.0.0.1");
    // Returns once the thread is inside the factory, so the reset below surely falls in the middle
    // of its connect.
    entered.acquire();
    module_.reset(); // a quick failed login ends the run
    EXPECT_EQ(dm, nullptr);
    release.release();
    // The thread uses the semaphores and the factory through references to locals of this test, so
    // it has to end before they do.
    TipThread::WaitForAll();
    QCoreApplication::processEvents(); // the result has nobody to reach: dropped
    SUCCEED();
}

TEST_F(FormFaultsTest, GridsOfTheDataModuleShowDecodedStatusWords) {
    // Both columns hold code 2 but show different words, so the decoding depends on the field and
    // not on the code alone.
    ts_.exec("insert into xsht (jxsh, htbh, zt, cwzt, fph) values ('D001', 'H1', '2', '2', '延迟开票')");
    ClientDataSet* ds = module_->cds_xsht;
    ds->SetCommandText("select htbh, zt, cwzt, fph from xsht");
    ds->Open();
    DataGrid grid;
    grid.setDataSet(ds);
    const int zt = grid.modelColumnOf("zt"), cwzt = grid.modelColumnOf("cwzt");
    EXPECT_EQ(grid.model()->index(0, zt).data().toString(), QStringLiteral("未开票"));
    EXPECT_EQ(grid.model()->index(0, cwzt).data().toString(), QStringLiteral("已预收"));
    EXPECT_EQ(ds->FieldByName("zt").AsString(), "2"); // the stored code stays
}

TEST_F(FormFaultsTest, GridColumnsFromEveryFieldOfADataSet) {
    ClientDataSet* ds = module_->cds_tmp;
    ds->SetCommandText("select 1 as a, 'x' as b, 2 as c");
    ds->Open();
    DataGrid grid;
    grid.setDataSet(ds);
    // A column left from before, with a caption of its own. BuildGridColumns replaces it: the
    // captions below are the field names in dataset order, and 旧列 is gone.
    grid.setColumns({{"c", "旧列"}});
    BuildGridColumns(ds, &grid, 77);
    EXPECT_EQ(grid.columnCaptions(), (QStringList{"a", "b", "c"}));
    for (const GridColumn& c : grid.columns())
        EXPECT_EQ(c.width, 77);
    EXPECT_EQ(ds->FieldByName("b").DisplayLabel(), "b");
    EXPECT_EQ(grid.horizontalHeader()->defaultAlignment(), Qt::AlignCenter);
}
