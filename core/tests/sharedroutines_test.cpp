/*
 * Tests the shared routines against a test database: serial numbers, query helpers, rights, dealer
 * switches, discount limits, required fields, system parameters, sorting and tree filling. A test
 * fills tables through ts_, sets the global dealer, outlet and operator variables, calls the free
 * functions that read them, and compares the results. Message boxes are scripted: an expected box
 * must be queued in dialogs_ before the call that shows it. Several tests also check that the
 * module's shared datasets are left closed, since other code uses them too.
 */
#include "core/publogin.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "coretestfixture.h"
#include "listreadcounter.h"
#include "platform/data/errors.h"
#include "platform/ui/dbcontrols.h"

#include <QComboBox>
#include <QEventLoop>
#include <QTimer>
#include <utility>
#include <QLabel>
#include <QTreeWidget>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

class SharedRoutinesTest : public CoreFixture {
  protected:
    // The globals are set here for operator 0001 of dealer D001 with no outlet, so a test may
    // overwrite them freely without affecting the next one.
    void SetUp() override {
        CoreFixture::SetUp();
        module();
        DealerCode = "D001";
        BranchCode = "";
        OperatorCode = "0001";
        OperatorName = "张三";
        OperatorPosition = "销售顾问";
    }
    // Tables of the shared routines, created when the base schema does not hold them yet.
    void ensureTables() {
        // Pairs of table name and create statement; the name is used on its own for the probe
        // below.
        const char* tables[][2] = {
            {"dm_btx", "create table dm_btx (jxsh varchar(10), fgsh varchar(20), form varchar(50), "
                       "lb varchar(50), dm varchar(50), mc varchar(50))"},
            {"jxs_cssz",
             "create table jxs_cssz (jxsh varchar(10), fgsh varchar(20), bh varchar(50), mc varchar(100))"},
            {"yhje", "create table yhje (jxsh varchar(10), zw varchar(20), cx varchar(100), xh varchar(100), "
                     "ys varchar(100), je float)"},
            {"czygn_jxs", "create table czygn_jxs (bmdm varchar(10), czydm varchar(20), gndm varchar(20))"},
        };
        for (const auto& t : tables) {
            try {
                // The condition 1 = 0 returns no rows, so the query succeeds on an empty table too
                // and throws when the table is missing. A table that exists keeps its columns and
                // rows.
                ts_.scalar(QStringLiteral("select 1 from %1 where 1 = 0").arg(QLatin1String(t[0])));
            } catch (...) {
                ts_.exec(QString::fromUtf8(t[1]));
            }
        }
    }
};

} // namespace

TEST_F(SharedRoutinesTest, NextSerialNo) {
    // The cases fit a kept prefix of six characters and a counter padded to four digits:
    // 0240500999 splits into 024050 and 0999, giving 0240501000. The counter may outgrow its
    // padding: 0240509999 gives 024050 followed by 10000, eleven characters in all.
    const struct {
        const char* number;
        const char* next;
    } cases[] = {
        {"0240500001", "0240500002"}, {"0240500009", "0240500010"},  {"0240500099", "0240500100"},
        {"0240500999", "0240501000"}, {"0240509999", "02405010000"}, {"G240512345", "G240512346"},
    };
    for (const auto& c : cases) {
        QString next;
        NextSerialNo(c.number, next);
        EXPECT_EQ(next, c.next) << c.number;
    }
    QString next = "unchanged";
    // Behind the six-character prefix there must be a number: "bcd1" is none, and 024050 has
    // nothing left to count, so both throw.
    EXPECT_THROW(NextSerialNo("02405abcd1", next), DataSetError);
    EXPECT_THROW(NextSerialNo("024050", next), DataSetError);
}

TEST_F(SharedRoutinesTest, NewDocumentNoDrawsFromTheServer) {
    // No document is stored between the calls, yet b is one higher than a: drawing a number
    // already uses it up.
    QString a, b, c;
    NewDocumentNo("D001", "klb", a);
    NewDocumentNo("D001", "klb", b);
    NewDocumentNo("D002", "klb", c);
    EXPECT_EQ(a, "0240500001");
    EXPECT_EQ(b, "0240500002");
    EXPECT_EQ(c, "0240500001"); // counted per dealer
    QString next;
    NextSerialNo(b, next);
    EXPECT_EQ(next, "0240500003");
    // Drawing the numbers must not leave the shared scratch dataset open.
    EXPECT_FALSE(module_->cds_tmp->Active());
}

TEST_F(SharedRoutinesTest, ServerClock) {
    // Both calls give the same fixed moment, once as fourteen digits and once as readable text, so
    // these expectations need a pinned server clock.
    EXPECT_EQ(GetServerTimeStamp(), "20240517093015");
    EXPECT_EQ(GetServerTimeText(), "2024-05-17 09:30:15");
}

TEST_F(SharedRoutinesTest, QueryHelpers) {
    ts_.exec("create table t_q (k varchar(10), s varchar(20), n integer)");
    // Row a has padded text and a number; row b has digits stored as text and a null. Together
    // they cover trimming, conversion and failed conversion.
    ts_.exec("insert into t_q values ('a', '  text  ', 42), ('b', '17', null)");
    const QString byKey = "select s, n from t_q where k = :k";
    EXPECT_TRUE(QueryHasRows(byKey, {{"k", "a"}}));
    EXPECT_FALSE(module_->cds_tmp->Active()); // a private query: the scratch dataset is not touched
    EXPECT_FALSE(QueryHasRows(byKey, {{"k", "zz"}}));

    // A found value replaces the old one and comes back trimmed. Without a row the result is false
    // and the variable keeps what it held, so a caller may preset a default.
    QString s = "old";
    EXPECT_TRUE(QueryString(byKey, "s", s, {{"k", "a"}}));
    EXPECT_EQ(s, "text");
    EXPECT_FALSE(QueryString(byKey, "s", s, {{"k", "zz"}}));
    EXPECT_EQ(s, "text");
    EXPECT_FALSE(module_->cds_tmp->Active());

    int n = -1;
    EXPECT_TRUE(QueryInteger(byKey, "n", n, {{"k", "a"}}));
    EXPECT_EQ(n, 42);
    // The column's type does not matter, only whether its value reads as a number: the text '17'
    // gives 17.
    EXPECT_TRUE(QueryInteger(byKey, "s", n, {{"k", "b"}}));
    EXPECT_EQ(n, 17);
    EXPECT_FALSE(QueryInteger(byKey, "s", n, {{"k", "a"}})); // not a number
    EXPECT_EQ(n, 17);
    // The failed lookups above are reported through the return value alone, with no message to the
    // user.
    EXPECT_TRUE(dialogs_.boxes().isEmpty());
}

TEST_F(SharedRoutinesTest, ExecServerSqlBindsItsValues) {
    // The primary key is what makes the repeated insert below fail.
    ts_.exec("create table t_x (k varchar(10) primary key, s varchar(40))");
    // The value contains a quote and a second statement. Bound as a parameter it is stored
    // character for character; pasted into the SQL text it would end the literal and break the
    // select that follows.
    EXPECT_TRUE(ExecServerSql("insert into t_x (k, s) values (:k, :s)",
                              {{"k", "1"}, {"s", "O'Brien'); drop table t_x; --"}}));
    EXPECT_EQ(ts_.scalar("select s from t_x where k = '1'").toString(), "O'Brien'); drop table t_x; --");
    // A statement the server rejects gives false, not an exception.
    EXPECT_FALSE(ExecServerSql("insert into t_x (k, s) values (:k, null)", {{"k", "1"}})); // duplicate key
    // A null value binds SQL null; a name written inside a literal stays text.
    EXPECT_TRUE(ExecServerSql("insert into t_x (k, s) values (:k, ':s')", {{"k", "2"}, {"s", "x"}}));
    EXPECT_EQ(ts_.scalar("select s from t_x where k = '2'").toString(), ":s");
    // An empty QVariant stands for SQL null here, which is not the same as an empty string.
    EXPECT_TRUE(ExecServerSql("update t_x set s = :s where k = :k", {{"k", "2"}, {"s", QVariant()}}));
    EXPECT_TRUE(ts_.scalar("select s from t_x where k = '2'").isNull());
}

TEST_F(SharedRoutinesTest, CheckRightByPosition) {
    // Positions count from 1 into a string of flags. In "1101" position 3 is 0 and refused,
    // position 4 is 1 and granted. Position 0 and positions past the end of the string, as with
    // "11" at 3, are refused as well.
    const struct {
        const char* rights;
        int position;
        bool granted;
    } cases[] = {{"11", 3, false}, {"1101", 3, false}, {"1101", 4, true},
                 {"1", 1, true},   {"", 1, false},     {"1", 0, false}};
    int refusals = 0;
    for (const auto& c : cases) {
        OperatorRights = c.rights;
        if (!c.granted) {
            // The refusal box is queued before the call, because CheckRight shows it itself.
            dialogs_.expect("提示", "您的权限不足，请与管理员联系！");
            ++refusals;
        }
        EXPECT_EQ(CheckRight(c.position), c.granted) << c.rights << " @" << c.position;
    }
    // The administrator is not exempt.
    OperatorName = "管理员";
    OperatorRights = "0";
    dialogs_.expect("提示", "您的权限不足，请与管理员联系！");
    EXPECT_FALSE(CheckRight(1));
    // Four refusals in the table and one for the administrator make five boxes, so the granted
    // checks showed none.
    EXPECT_EQ(dialogs_.boxes().size(), refusals + 1);
    EXPECT_EQ(dialogs_.boxes()[0].icon, MsgIcon::Warning);
}

TEST_F(SharedRoutinesTest, RightCodesAndVehicleChoice) {
    ensureTables();
    // Operator 0001 holds only B0102 and operator 0002 only B010618, so the answers below show
    // which code each check depends on.
    ts_.exec("insert into czygn_jxs (bmdm, czydm, gndm) values ('D001', '0001', 'B0102'), ('D001', '0002', "
             "'B010618')");
    EXPECT_TRUE(CheckCzyQx("B0102"));
    dialogs_.expectError("对不起，您没有该功能的操作权限。   ");
    EXPECT_FALSE(CheckCzyQx("B0103"));
    // With false as second argument the refusal is silent; no box is queued for this call.
    EXPECT_FALSE(CheckCzyQx("B0103", false));
    // B0102 does not open the vehicle choice. Operator 0002 passes below with B010618 as the only
    // right.
    EXPECT_FALSE(CanChooseVehicle());
    OperatorCode = "0002";
    EXPECT_TRUE(CanChooseVehicle());
    // Operator 0003 has no right rows at all, so the administrator's position alone grants both
    // checks.
    OperatorCode = "0003";
    OperatorPosition = "管理员";
    EXPECT_TRUE(CanChooseVehicle());
    EXPECT_TRUE(CheckCzyQx("B0103"));
    // With the position cleared, the administrator's name is enough for the vehicle choice, unlike
    // in CheckRight, where the name gives no exemption.
    OperatorPosition = "";
    OperatorName = "管理员";
    EXPECT_TRUE(CanChooseVehicle());
}

TEST_F(SharedRoutinesTest, DealerSwitches) {
    ensureTables();
    // Without rows in jxs_cssz the switches are off.
    EXPECT_FALSE(CustomerSharingOn());
    EXPECT_FALSE(AdvisorSharingOn());
    EXPECT_FALSE(DiscountLimitOn());
    // The rows differ in dealer, outlet and value: a padded ' 1 ' still counts as on, and the yhje
    // row of D002 must not switch anything for D001.
    ts_.exec("insert into jxs_cssz (jxsh, fgsh, bh, mc) values ('D001', '', 'GXKH', '0'), "
             "('D001', '', 'QKSHGX', ' 1 '), ('D001', 'F1', 'yhje', '1'), ('D002', '', 'yhje', '1')");
    EXPECT_TRUE(CustomerSharingOn()); // the value is not looked at
    EXPECT_TRUE(AdvisorSharingOn());
    EXPECT_FALSE(DiscountLimitOn()); // only for the outlet F1
    // The outlet is read at each call, so changing the global changes the answers at once. Rows
    // must match the outlet exactly: those with an empty outlet do not serve as a default for F1,
    // which turns customer sharing off again.
    BranchCode = "F1";
    EXPECT_TRUE(DiscountLimitOn());
    EXPECT_FALSE(CustomerSharingOn());
}

TEST_F(SharedRoutinesTest, DiscountLimits) {
    ensureTables();
    EXPECT_FALSE(HasPositionDiscountLimits());
    // Without a matching row the limit is 0.
    EXPECT_DOUBLE_EQ(GetDiscountLimit("A6", "2.0T", "黑"), 0);
    // Empty xh or ys means the row holds for any value of that column, so several rows can fit one
    // vehicle.
    ts_.exec("insert into yhje (jxsh, zw, cx, xh, ys, je) values "
             "('D001', '销售顾问', 'A6', '', '', 3000), ('D001', '销售顾问', 'A6', '2.0T', '黑', 5000), "
             "('D001', '销售顾问', 'A6', '', '白', 4000), ('D001', '销售经理', 'A4', '', '', 9000)");
    EXPECT_TRUE(HasPositionDiscountLimits());
    // The most specific fitting row wins. A6 2.0T 黑 takes its exact row, 5000; A6 3.0T 白 falls
    // back to the row for the colour, 4000; A6 1.8T 红 to the row for A6 alone, 3000. The A4 row
    // belongs to another position, so this operator gets 0.
    const struct {
        const char *cx, *xh, *ys;
        double je;
    } cases[] = {{"A6", "2.0T", "黑", 5000},
                 {"A6", "3.0T", "白", 4000},
                 {"A6", "1.8T", "红", 3000},
                 {"A4", "", "", 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(GetDiscountLimit(c.cx, c.xh, c.ys), c.je) << c.cx << c.xh << c.ys;
}

TEST_F(SharedRoutinesTest, RequiredFields) {
    ensureTables();
    // The appended record is blank and open for editing, so the bound edits below start empty and
    // accept text.
    ClientDataSet data;
    data.AddFieldDef("khmc", FieldType::String, 40);
    data.AddFieldDef("dh", FieldType::String, 40);
    data.CreateDataSet();
    data.Append();

    QWidget form;
    // The object name is the key: it must equal the form column of the dm_btx rows.
    form.setObjectName("gkjdxj_f");
    auto* dh = new DBEdit(&form); // created first: reported first
    dh->setDataField(&data, "dh");
    auto* khmc = new DBEdit(&form);
    khmc->setDataField(&data, "khmc");
    // This control has no dataset field and is found by its object name, the code followed by
    // _cbx. The table spells the code XB, so case does not matter.
    auto* xb = new QComboBox(&form);
    xb->setObjectName("xb_cbx");
    auto* mark = new QLabel("*", &form);
    mark->setObjectName("KHMC_btxbz");
    mark->hide();
    auto* other = new QLabel("*", &form);
    other->setObjectName("yb_btxbz");
    other->hide();

    EXPECT_TRUE(CheckRequiredFields(&form)); // no rows for the form
    EXPECT_TRUE(CheckRequiredFields(nullptr));
    // The rows list XB first and dh third, while the edit for dh was created first. The order of
    // the messages therefore shows that the controls lead, not the table.
    ts_.exec("insert into dm_btx (jxsh, fgsh, form, lb, dm, mc) values "
             "('D001', '', 'gkjdxj_f', '', 'XB', '性别'), ('D001', '', 'gkjdxj_f', '', 'khmc', '客户名称'), "
             "('D001', '', 'gkjdxj_f', '', 'dh', '电话'), ('D001', '', 'gkjdxj_f', 'B', 'dh', '电话B'), "
             "('D001', 'F1', 'gkjdxj_f', '', 'yb', '邮编')");
    dialogs_.expectInfo("电话不能为空。   ");
    EXPECT_FALSE(CheckRequiredFields(&form));
    dh->setText("138");
    dialogs_.expectInfo("客户名称不能为空。   ");
    EXPECT_FALSE(CheckRequiredFields(&form));
    khmc->setText("  王五 ");
    // The combo box message puts the caption in quotes, unlike that of the bound edits.
    dialogs_.expectInfo("“性别”不能为空。   ");
    EXPECT_FALSE(CheckRequiredFields(&form));
    // Qt makes the first item added to an empty combo box the current one, so this alone fills the
    // field.
    xb->addItem("男");
    EXPECT_TRUE(CheckRequiredFields(&form));
    // Blanks count as empty. The second argument picks the rows by lb: "B" finds 电话B, while "C"
    // has no rows and passes although dh is still blank.
    dh->setText(" ");
    dialogs_.expectInfo("电话B不能为空。   ");
    EXPECT_FALSE(CheckRequiredFields(&form, "B"));
    EXPECT_TRUE(CheckRequiredFields(&form, "C"));

    // The label KHMC_btxbz belongs to the code khmc, again without regard to case. isHidden is
    // checked because the form is never shown, and isVisible would be false for both labels.
    MarkRequiredLabels(&form);
    EXPECT_FALSE(mark->isHidden());
    EXPECT_TRUE(other->isHidden()); // required only at outlet F1
}

// The parameters a step asks for come from one read of the table while its snapshot lives, and are
// what the one-parameter read finds (first row of the code, exactly that code, trimmed, empty when
// missing); outside the step, after Forget and in work run from an event loop meanwhile, each is read
// as it is asked for and sees what another workstation changed.
TEST_F(SharedRoutinesTest, SystemParameterSnapshotAnswersItsStepOnlyAndAsTheSingleRead) {
    ListReadCounter* counter = nullptr;
    // The module is rebuilt with a connector that wraps each connection in a read counter. Only a
    // raw pointer to the first qirn_server.rdm connection is kept; ownership leaves with the
    // returned object, so the pointer is good no longer than that connection.
    module_ = std::make_unique<Tdm>(QStringList{}, [this, &counter](const QString&, const QString& object) {
        auto c = std::make_unique<ListReadCounter>(ts_.connect(object));
        if (object == QLatin1String("qirn_server.rdm") && !counter) counter = c.get();
        return c;
    });
    ASSERT_NE(counter, nullptr);
    ts_.exec("delete from cssz where bh like 'Q%'");
    // The rows hold the awkward cases: a repeated code, a code with a trailing blank, a null code,
    // a null value, a code differing only in case and an empty value.
    ts_.exec("insert into cssz (bh, mc) values ('QA', ' 值 '), ('QA', '第二行'), ('QB ', '带空格'), "
             "(null, '无编号'), ('QC', null), ('qa', '小写'), ('QD', '')");
    const QStringList codes{"QA", "QB", "QB ", "QC", "qa", "QD", "", "QZ"};
    QStringList single;
    for (const QString& code : codes)
        single << SystemParameter(code);
    // QA gives its first row, trimmed; "QB" does not find "QB "; qa is kept apart from QA; and the
    // empty code does not find the row whose code is null.
    EXPECT_EQ(single, QStringList({"值", "", "带空格", "", "小写", "", "", ""}));

    // The single reads above were counted too, so the counter starts again here.
    counter->reads = 0;
    {
        const SystemParameterSnapshot snapshot;
        QStringList fromSnapshot;
        for (const QString& code : codes)
            fromSnapshot << SystemParameter(code);
        EXPECT_EQ(fromSnapshot, single);
        // Eight parameters were answered, including the missing ones, from one read.
        EXPECT_EQ(counter->reads, 1);

        // Another workstation changes a value: the step keeps what it read, work run from a nested
        // event loop (a timer while a box waits) and the step after Forget read it anew.
        ts_.exec("update cssz set mc = '新值' where bh = 'QA'");
        EXPECT_EQ(SystemParameter("QA"), "值");
        QString inLoop;
        QEventLoop loop;
        // The timer cannot fire before loop.exec runs, so its read happens inside the nested loop
        // while the snapshot is still alive.
        QTimer::singleShot(0, &loop, [&] {
            inLoop = SystemParameter("QA");
            loop.quit();
        });
        loop.exec();
        EXPECT_EQ(inLoop, "新值");
        EXPECT_EQ(counter->reads, 2);
        {
            const SystemParameterSnapshot inner; // nested: the outer one's rows
            EXPECT_EQ(SystemParameter("QA"), "值");
        }
        // The end of the inner snapshot must not drop the rows of the outer one.
        EXPECT_EQ(SystemParameter("QA"), "值");
        SystemParameterSnapshot::Forget();
        EXPECT_EQ(SystemParameter("QA"), "新值");
        EXPECT_EQ(SystemParameter("QB "), "带空格");
        // After Forget the snapshot still works: the first question reads the table again and the
        // second uses those rows, so two answers add one read to the earlier two.
        EXPECT_EQ(counter->reads, 3);
    }
    ts_.exec("update cssz set mc = '又一值' where bh = 'QA'");
    EXPECT_EQ(SystemParameter("QA"), "又一值");
    EXPECT_EQ(SystemParameter("QA"), "又一值");
    // Outside a snapshot each call reads, so the two calls raise the count from three to five.
    EXPECT_EQ(counter->reads, 5);

    // A read that fails inside the step is the caller's error, as outside it, and the next one tries again.
    {
        const SystemParameterSnapshot snapshot;
        // Set after the snapshot exists, and still the first question fails: the table is read
        // when a parameter is first asked for, not on construction. The failure must not be kept
        // as an empty set of rows, or the second call would return nothing.
        counter->failNext = true;
        EXPECT_THROW(SystemParameter("QA"), ServerError);
        EXPECT_EQ(SystemParameter("QA"), "又一值");
    }
}

TEST_F(SharedRoutinesTest, SortByColumnClicks) {
    ClientDataSet* ds = module_->cds_tmp;
    SortDataSetByColumn(ds, "ix", "n"); // closed: nothing
    ds->SetCommandText("select 2 as n, 'b' as s union all select 3, 'a' union all select 1, 'c'");
    ds->Open();
    // Repeated clicks on one column alternate between ascending and descending. The field is read
    // from the current record, so the sort must also leave the cursor on the first row.
    for (int expected : {1, 3, 1}) {
        SortDataSetByColumn(ds, "ix", "n");
        EXPECT_EQ(ds->FieldByName("n").AsInteger(), expected);
    }
    // The last sort by n was ascending. If the direction carried over, this click would sort
    // descending and put 'c' first; a new column starts ascending.
    SortDataSetByColumn(ds, "ix", "s");
    EXPECT_EQ(ds->FieldByName("s").AsString(), "a");
}

TEST_F(SharedRoutinesTest, TreeFromSelfReferencingTable) {
    ts_.exec("create table t_staff (zymc varchar(20), ssld varchar(20), fwzh varchar(10))");
    // ssld names the parent by its zymc, and an empty ssld marks the root. 别家 has the same parent
    // but belongs to D002.
    ts_.exec("insert into t_staff values ('总经理', '', 'D001'), ('销售经理', '总经理', 'D001'), "
             "('顾问甲', '销售经理', 'D001'), ('财务', '总经理', 'D001'), ('别家', '总经理', 'D002')");
    QTreeWidget tree;
    // The empty QString is the parent value to start from. The extra condition applies below the
    // root as well, otherwise 总经理 would have three children instead of two.
    FillTreeFromTable(&tree, "t_staff", "ssld", QString(), "zymc", " and fwzh = :jxsh", module_->cds_pub,
                      {{"jxsh", "D001"}});
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree.topLevelItem(0);
    EXPECT_EQ(root->text(0), "总经理");
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->text(0), "销售经理");
    EXPECT_EQ(root->child(0)->child(0)->text(0), "顾问甲");
    EXPECT_EQ(root->child(1)->text(0), "财务");
    // The root is left selected and the dataset passed in is closed again.
    EXPECT_EQ(tree.currentItem(), root);
    EXPECT_FALSE(module_->cds_pub->Active());
}
