// Follow-ups of a prospect on the demo database: entered from the prospect editor, numbered,
// counted, moving the due date from the server's date, the defeat with its reason, the approval by
// a manager, and the follow-up records list; the save path also on PostgreSQL.
#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "prospects/gjjl.h"
#include "prospects/gkjdgj.h"
#include "prospects/gkjdxj.h"
#include "testing/formstest.h"
#include "testing/loggedinclient.h"
#include "testing/loggedintransport.h"
#include "testing/otherworkstation.h"
#include "testing/testparams.h"

#include <QLabel>
#include <QLineEdit>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

using tarvik::S;

// Prospect G240400001 of 张伟 at level B级, followed up once on 2024-05-10 (the demo dealer's defeat
// level F级 is 30 days).
void addProspect(LoggedInClient& c) {
    // Both rows must agree, because the tests start from them: gjcs is 1 for the single follow-up,
    // and zhgjsj equals that follow-up's gjsj. xcgjrq is left out and so stays null until a
    // follow-up sets it.
    c.server().exec(
        S("insert into jxs_gkjd (jxsh, zyh, czy, zhjg, khlb, khdw, lxdh, lxr, gjcs, zhgjsj, jqrq) values "
          "('100001', 'G240400001', '张伟', '待定', 'B级', '王先生', '17700000009', '王', 1, "
          "'20240510100000', '20240401');"
          "insert into jxs_gkjdnr (jxsh, zyh, bh, fs, khlb, gjmd, mddc, gjr, gjsj) values "
          "('100001', 'G240400001', 1, '来电', 'B级', '提升等级', '基本达成', '张伟', '20240510100000')"));
}

// The cast yields null when the field's control is not a combo box, and the callers use the result
// unchecked, so pass only fields that are edited in one.
DBComboBox* combo(Tgkjdgjf& f, const char* field) {
    return qobject_cast<DBComboBox*>(f.control(QString::fromUtf8(field)));
}

// Adds the value when the list lacks it, so a test does not depend on which choices were loaded,
// nor does it prove that the form offers them. Qt emits activated only for a user's pick, not for
// setCurrentIndex, so it is emitted by hand, after the index is set, to run whatever the form ties
// to a choice.
void choose(Tgkjdgjf& f, const char* field, const QString& value) {
    DBComboBox* c = combo(f, field);
    if (c->findText(value) < 0) c->addItem(value);
    c->setCurrentIndex(c->findText(value));
    emit c->activated(c->currentIndex());
}

class FollowUps : public LoggedInTest {
  protected:
    // The order matters: log in, store the rows, load the prospect into the shared datasets, and
    // only then build the editor that shows them. If an assertion fails on the way, editor stays
    // null, which the delete in TearDown accepts.
    void SetUp() override {
        LoggedInTest::SetUp();
        ASSERT_TRUE(client().loggedIn());
        addProspect(client());
        ASSERT_TRUE(Tgkjdxjf::LoadProspect(S("G240400001")));
        editor = new Tgkjdxjf;
        editor->OpenMode = QStringLiteral("open");
        editor->show();
    }
    // The editor goes first, while the login that the base fixture set up still stands.
    void TearDown() override {
        delete editor;
        LoggedInTest::TearDown();
    }
    // Reads the stored row from the server, not the form's dataset, as level|count|due
    // date|state|defeat reason|last follow-up. A null operand would make the whole concatenation
    // null, hence the coalesce on the two columns that may be unset: a null due date shows as '-',
    // a null reason as an empty part. rtrim drops the padding of the level.
    QString prospect() {
        return client()
            .server()
            .scalar(S(
                "select rtrim(khlb) || '|' || gjcs || '|' || coalesce(xcgjrq, '-') || '|' || zhjg || '|' || "
                "coalesce(zbyy, '') || '|' || zhgjsj from jxs_gkjd where zyh = 'G240400001'"))
            .toString();
    }
    Tgkjdxjf* editor = nullptr;
};

TEST_F(FollowUps, ANewFollowUpIsNumberedCountedAndMovesTheDueDate) {
    EXPECT_EQ(dm->cds_gkjdgj->RecordCount(), 1) << "the editor shows the prospect's follow-ups";
    // The handler has to be registered before the button runs, since the modal dialog blocks run()
    // and the handler does the operator's work inside it.
    dialogs().expectModal(QStringLiteral("gkjdgjf"), [](QDialog& d) {
        auto& f = static_cast<Tgkjdgjf&>(d);
        EXPECT_EQ(f.gjsjEdit->text(), S("2024-05-17 09:30:15"));
        EXPECT_EQ(f.lxdhEdit->text(), S("17700000009"));
        EXPECT_FALSE(f.sh_btn->isEnabled()) << "the administrator is no sales manager";
        choose(f, "gjmd", S("促进成交"));
        choose(f, "mddc", S("基本达成"));
        choose(f, "khlb", S("A级"));
        // Written to the dataset field instead of a control: the form edits the current row of
        // this shared dataset, so the save picks the text up from there.
        dm->cds_gkjdgj->FieldByName("gjnr").SetAsString(S("邀约周六试驾"));
        f.save_btnClick();
    });
    dialogs().expectInfo(S("信息保存成功。"));
    editor->gj_btn->run();
    // Zero pending means that both the entry form and the success message really appeared; an
    // expectation alone would not show that.
    EXPECT_EQ(dialogs().pending(), 0);
    // The server's clock stands at 2024-05-17 09:30:15, so level A gives 17 + 3 = 20240520. The
    // count goes from 1 to 2 and the last follow-up takes the server's time, while the state stays
    // as it was.
    EXPECT_EQ(prospect(), S("A级|2|20240520|待定||20240517093015")) << "today + the level's 3 days";
    // The handler chose neither fs nor gjr, so the form itself supplied the kind of contact and
    // the logged-in operator's name.
    EXPECT_EQ(
        client()
            .server()
            .scalar(S("select rtrim(fs) || '|' || rtrim(gjr) || '|' || gjnr || '|' || gjmd from jxs_gkjdnr "
                      "where zyh = 'G240400001' and bh = 2"))
            .toString(),
        S("去电|管理员|邀约周六试驾|促进成交"));
    EXPECT_EQ(dm->cds_gkjdgj->RecordCount(), 2) << "the follow-ups are read again";
    EXPECT_EQ(dm->cds_gkjdxj->FieldByName("gjcs").AsInteger(), 2) << "and so is the prospect";
    EXPECT_TRUE(editor->save_btn->isEnabled());
    // Runs only when the variable names a directory for the picture; the test's result does not
    // depend on it.
    if (qEnvironmentVariableIsSet("TARVIK_SCREENSHOTS")) {
        editor->resize(1360, 900);
        editor->grab().save(qEnvironmentVariable("TARVIK_SCREENSHOTS") +
                            QStringLiteral("/prospect_editor.png"));
    }
}

// Two workstations follow the prospect up at once over the socket server: the other one read the
// same highest number while the operator's entry was open, and stores its follow-up after the
// operator's. Both are kept, numbered apart, and both count.
class FollowUpsOverSocket : public OverSocket<FollowUps> {};

TEST_F(FollowUpsOverSocket, TwoFollowUpsOfOneProspectAtOnceAreBothStored) {
    // A second connection to the same server, independent of the operator's datasets.
    OtherWorkstation other(client().server());
    dialogs().expectModal(QStringLiteral("gkjdgjf"), [](QDialog& d) {
        auto& f = static_cast<Tgkjdgjf&>(d);
        choose(f, "gjmd", S("促进成交"));
        choose(f, "mddc", S("基本达成"));
        choose(f, "khlb", S("A级"));
        dm->cds_gkjdgj->FieldByName("gjnr").SetAsString(S("本店的跟进"));
        f.save_btnClick();
    });
    dialogs().expectInfo(S("信息保存成功。"));
    editor->gj_btn->run();
    EXPECT_EQ(dialogs().pending(), 0);
    // Sends number 2, which the operator's follow-up has taken by now. The call must still report
    // success and store the row under the next free number, neither failing nor overwriting the
    // first.
    EXPECT_EQ(
        other.run(S("exec wx_gkjdgj :jxsh, :zyh, :bh, :fs, :gjnr, :gjr, :gjsj, :khlb, :memo, :flag, :gjmd, "
                    ":mddc, :jhap, :zbdx, :zbyy, :ygcx"),
                  {{S("jxsh"), S("100001")},
                   {S("zyh"), S("G240400001")},
                   {S("bh"), 2},
                   {S("fs"), S("来电")},
                   {S("gjnr"), S("另一台的跟进")},
                   {S("gjr"), S("李娜")},
                   {S("gjsj"), S("20240517093500")},
                   {S("khlb"), S("A级")},
                   {S("memo"), S("")},
                   {S("flag"), S("1")},
                   {S("gjmd"), S("促进成交")},
                   {S("mddc"), S("基本达成")},
                   {S("jhap"), S("")},
                   {S("zbdx"), S("")},
                   {S("zbyy"), S("")},
                   {S("ygcx"), S("")}}),
        S("1"));
    // bh > 1 leaves out the seeded follow-up. The operator's row keeps 2 and the late one becomes
    // 3.
    EXPECT_EQ(client().server().rows(S("select bh, gjnr from jxs_gkjdnr where zyh = 'G240400001' and bh > 1 "
                                       "order by bh"),
                                     S(":")),
              S("2:本店的跟进,3:另一台的跟进"));
    // The seeded follow-up plus one from each workstation. A count computed from the 1 that both
    // had read would end at 2.
    EXPECT_EQ(client().server().scalar(S("select gjcs from jxs_gkjd where zyh = 'G240400001'")).toInt(), 3);
}

TEST_F(FollowUps, DefeatNeedsItsReasonAndTheLevelIsChosenAfterThePurposeState) {
    dialogs().expectModal(QStringLiteral("gkjdgjf"), [this](QDialog& d) {
        auto& f = static_cast<Tgkjdgjf&>(d);
        EXPECT_FALSE(combo(f, "zbyy")->isEnabled());
        // The level is deliberately picked before mddc: choosing mddc empties it again, which is
        // why the first save complains about a missing level although one was chosen.
        choose(f, "gjmd", S("促进成交"));
        choose(f, "khlb", S("F级"));
        choose(f, "mddc", S("未达成"));
        EXPECT_TRUE(combo(f, "zbyy")->isEnabled());
        // Each message is expected just before the save that raises it. A refused save leaves the
        // form open with its entries, so the same handler can correct one field at a time.
        dialogs().expectInfo(S("客户级别不能为空"));
        f.save_btnClick();
        choose(f, "khlb", S("F级"));
        dialogs().expectInfo(S("战败原因不能为空"));
        f.save_btnClick();
        choose(f, "zbdx", S("他店购车"));
        choose(f, "zbyy", S("价格"));
        dialogs().expectInfo(S("信息保存成功。"));
        f.save_btnClick();
    });
    editor->gj_btn->run();
    EXPECT_EQ(dialogs().pending(), 0);
    // Level F adds 30 days: 2024-05-17 becomes 2024-06-16. The defeat also reaches the prospect's
    // own row, as its state and reason.
    EXPECT_EQ(prospect(), S("F级|2|20240616|已战败|价格|20240517093015"));
}

TEST_F(FollowUps, EditingAFollowUpKeepsTheCountAndAnApprovedOneCannotBeSaved) {
    // The double click opens the dataset's current row, so the row is selected first.
    dm->cds_gkjdgj->First();
    dialogs().expectModal(QStringLiteral("gkjdgjf"), [](QDialog& d) {
        auto& f = static_cast<Tgkjdgjf&>(d);
        EXPECT_TRUE(f.save_btn->isEnabled());
        choose(f, "khlb", S("C级"));
        f.save_btnClick();
    });
    dialogs().expectInfo(S("信息保存成功。"));
    editor->gjGridDblClick();
    // An edit leaves the count at 1 and the last follow-up at its old time, yet the due date
    // moves: 15 days from the server's 2024-05-17, not from the follow-up's 2024-05-10, is
    // 2024-06-01.
    EXPECT_EQ(prospect(), S("C级|1|20240601|待定||20240510100000"));

    // Approved by the manager, the follow-up opens with its save button off.
    OperatorPosition = S("销售经理");
    dm->cds_gkjdgj->First();
    dialogs().expectModal(QStringLiteral("gkjdgjf"), [this](QDialog& d) {
        auto& f = static_cast<Tgkjdgjf&>(d);
        // The remark is put into both the control and its field, so the two agree when the
        // approval runs.
        qobject_cast<DBMemo*>(f.control(QStringLiteral("qrmemo")))->setPlainText(S("同意"));
        dm->cds_gkjdgj->FieldByName("qrmemo").SetAsString(S("同意"));
        // The question comes before the success message, and true answers it with yes; only then
        // is the approval stored.
        dialogs().expectAnswer(S("提示"), S("要审核这份跟进纪录吗？审核后将无法编辑该纪录。"), true);
        dialogs().expectInfo(S("该跟进纪录已被成功审核。"));
        f.sh_btnClick();
    });
    editor->gjGridDblClick();
    // The approval records the operator's name and the server's time along with the remark.
    EXPECT_EQ(
        client()
            .server()
            .scalar(S(
                "select rtrim(qrr) || '|' || qrsj || '|' || qrmemo from jxs_gkjdnr where zyh = 'G240400001' "
                "and bh = 1"))
            .toString(),
        S("管理员|20240517093015|同意"));
    dm->cds_gkjdgj->First();
    dialogs().expectModal(QStringLiteral("gkjdgjf"), [this](QDialog& d) {
        auto& f = static_cast<Tgkjdgjf&>(d);
        EXPECT_FALSE(f.save_btn->isEnabled());
        // A second approval is refused with a message and leaves the form open, so the handler
        // closes it. No question about discarding is expected here, unlike when a new entry is
        // abandoned.
        dialogs().expectInfo(S("该跟进纪录已经审核。"));
        f.sh_btnClick();
        d.reject();
    });
    editor->gjGridDblClick();
    EXPECT_EQ(dialogs().pending(), 0);
}

TEST_F(FollowUps, ClosingWithoutSavingAsksAndDiscardsTheNewRow) {
    dialogs().expectModal(QStringLiteral("gkjdgjf"), [this](QDialog& d) {
        // The trailing spaces belong to the message text and have to match.
        dialogs().expect(S("警告信息"), S("确认放弃保存当前信息吗？             "), mbNo);
        d.reject();
        EXPECT_TRUE(d.isVisible()) << "No keeps the entry open";
        dialogs().expect(S("警告信息"), S("确认放弃保存当前信息吗？             "), mbYes);
        d.reject();
    });
    editor->gj_btn->run();
    EXPECT_EQ(dialogs().pending(), 0);
    // The abandoned row must vanish from the shared dataset as well as never reach the server, so
    // both are counted.
    EXPECT_EQ(dm->cds_gkjdgj->RecordCount(), 1);
    EXPECT_EQ(client().server().scalar(S("select count(*) from jxs_gkjdnr where zyh = 'G240400001'")).toInt(),
              1);
}

TEST_F(FollowUps, LevelHelpListsTheDealersLevels) {
    // These are the periods in which a deal is expected, not the follow-up intervals: level A
    // reads 15 days here but moves the due date by 3.
    dialogs().expect(S("客户类别说明"),
                     S("O级: 现场成交\nH级: 7天成交\nA级: 15天成交\nB级: 1月成交\nC级: 3月成交\nF级: 战败"));
    editor->sm_btn->run();
    EXPECT_EQ(dialogs().pending(), 0);
}

TEST_F(FollowUps, AContractedProspectTakesNoMoreFollowUps) {
    // Only the loaded record gets a contract number, not the server's row, so the refusal rests on
    // what the editor holds. No modal form is expected, because the entry must not open at all.
    dm->cds_gkjdxj->FieldByName("htbh").SetAsString(S("2024050001"));
    dialogs().expectInfo(S("该客户已经签约购车，不能再做跟进。"));
    editor->gj_btn->run();
    EXPECT_EQ(dialogs().pending(), 0);
}

// A salesperson sees the approval off and the manager's remark read-only.
using SalespersonFollowUp = AsSalesperson<LoggedInTest>;

TEST_F(SalespersonFollowUp, ApprovalIsForManagersOnly) {
    ASSERT_TRUE(client().loggedIn());
    addProspect(client());
    // There is no editor here to load the follow-ups, so the test opens the dataset and puts its
    // row into edit state before the form is built on it.
    OpenWith(*dm->cds_gkjdgj, S("select * from jxs_gkjdnr where jxsh = '100001' and zyh = 'G240400001'"));
    dm->cds_gkjdgj->Edit();
    Tgkjdgjf f;
    f.show();
    EXPECT_FALSE(f.sh_btn->isEnabled());
    EXPECT_TRUE(qobject_cast<DBMemo*>(f.control(QStringLiteral("qrmemo")))->isReadOnly());
}

// The follow-up records list.
class FollowUpRecords : public LoggedInTest {};

TEST_F(FollowUpRecords, ListsTheRangeAndOpensAFollowUpReadOnly) {
    ASSERT_TRUE(client().loggedIn());
    addProspect(client());
    // These two rows straddle midnight after the server's date: 23:59:59 on the 17th is the last
    // second inside the default range, 00:00:00 on the 18th the first one outside.
    client().server().exec(S("insert into jxs_gkjdnr (jxsh, zyh, bh, fs, gjr, gjsj) values "
                             "('100001', 'G240400001', 2, '去电', '张伟', '20240517235959'),"
                             "('100001', 'G240400001', 3, '去电', '张伟', '20240518000000')"));
    Tgjjl_f list;
    list.show();
    EXPECT_EQ(list.dataSet()->RecordCount(), 2) << "the 10th and the 17th; the 18th lies beyond the range";
    EXPECT_EQ(list.countLabel()->text(), S("共检索到【 2 】份客户跟进纪录"));
    list.Salesperson->setEditText(S("无此人"));
    list.search();
    EXPECT_EQ(list.dataSet()->RecordCount(), 0);
    // The unknown name is cleared first, so that the next search tests the customer's name alone.
    list.Salesperson->setEditText(QString());
    list.CustomerName->setText(S("王"));
    list.search();
    EXPECT_EQ(list.dataSet()->RecordCount(), 2);
    // Selects the follow-up of the 17th, which the form's time below confirms.
    list.dataSet()->Last();
    dialogs().expectModal(QStringLiteral("gkjdgjf"), [](QDialog& d) {
        auto& f = static_cast<Tgkjdgjf&>(d);
        // From this list the buttons are hidden, whereas the prospect editor shows them disabled.
        EXPECT_FALSE(f.save_btn->isVisible());
        EXPECT_FALSE(f.sh_btn->isVisible());
        EXPECT_EQ(f.gjsjEdit->text(), S("2024-05-17 23:59:59"));
        d.reject();
    });
    list.OpenAction->run();
    EXPECT_EQ(dialogs().pending(), 0);
}

// A salesperson who sees only himself finds only his own prospects' follow-ups.
TEST_F(SalespersonFollowUp, RecordsListShowsOnlyVisibleSalespeople) {
    ASSERT_TRUE(client().loggedIn());
    addProspect(client());
    // The 11th lies inside the default range, so only the salesperson can keep this follow-up off
    // the list. It names no gjr; its owner is known solely from czy of its prospect.
    client().server().exec(
        S("insert into jxs_gkjd (jxsh, zyh, czy, zhjg) values ('100001', 'G240400002', '李娜', "
          "'待定');"
          "insert into jxs_gkjdnr (jxsh, zyh, bh, gjsj) values ('100001', 'G240400002', 1, "
          "'20240511000000')"));
    Tgjjl_f list;
    list.show();
    ASSERT_TRUE(list.dataSet()->Active());
    for (list.dataSet()->First(); !list.dataSet()->Eof(); list.dataSet()->Next())
        EXPECT_NE(list.dataSet()->FieldByName("czy").AsString().trimmed(), S("李娜"));
}

// The save path of the new prospect and its follow-up on every backend.
class ProspectSavePath : public ::testing::TestWithParam<TestBackend> {};

TARVIK_ON_EVERY_BACKEND(ProspectSavePath);

TEST_P(ProspectSavePath, NewProspectThenItsFollowUp) {
    // This fixture has no login of its own. The client is declared first so that it outlives both
    // editors below.
    LoggedInClient c(LoginAs(), GetParam());
    ASSERT_TRUE(c.loggedIn());
    // Prepares the new record in the shared dataset before the editor opens on it; SourceKind
    // below repeats the same kind.
    Tgkjdxjf::PrepareNewProspect(QStringLiteral("lp"));
    {
        // The inner scope destroys this editor before LoadProspect refills the dataset it is bound
        // to.
        Tgkjdxjf editor;
        editor.OpenMode = QStringLiteral("new");
        editor.SourceKind = QStringLiteral("lp");
        editor.show();
        const std::pair<const char*, const char*> values[] = {
            {"khdw", "王先生"},     {"lxdh", "17712345678"},
            {"khlb", "B级"},        {"cx", "远澜S5"},
            {"xh", "S5 1.5T"},      {"pjyq", "客户想买一辆家用轿车比较关注油耗和空间预算十五万"},
            {"xslx", "零售"},       {"zy", "IT"},
            {"ytjz", "稳重"},       {"lffs", "来电"},
            {"gcyt", "家用"},       {"nld", "30-40"},
            {"xcgjrq", "20240524"},
        };
        for (const auto& v : values)
            dm->cds_gkjdxj->FieldByName(QString::fromUtf8(v.first)).SetAsString(S(v.second));
        c.dialogs().expectInfo(S("客户信息保存成功。"));
        editor.save_btnClick();
    }
    // The number, czy and zhjg were not among the entered values, so saving supplies them; the due
    // date is kept as entered.
    EXPECT_EQ(c.server()
                  .scalar(S("select rtrim(zyh) || '|' || khdw || '|' || rtrim(czy) || '|' || zhjg || '|' || "
                            "xcgjrq from jxs_gkjd where khdw = '王先生'"))
                  .toString(),
              S("G240500001|王先生|管理员|待定|20240524"));
    ASSERT_TRUE(Tgkjdxjf::LoadProspect(S("G240500001")));
    Tgkjdxjf editor;
    editor.OpenMode = QStringLiteral("open");
    editor.show();
    c.dialogs().expectModal(QStringLiteral("gkjdgjf"), [](QDialog& d) {
        auto& f = static_cast<Tgkjdgjf&>(d);
        choose(f, "gjmd", S("提升等级"));
        choose(f, "mddc", S("基本达成"));
        choose(f, "khlb", S("A级"));
        f.save_btnClick();
    });
    c.dialogs().expectInfo(S("信息保存成功。"));
    editor.gj_btn->run();
    EXPECT_EQ(c.dialogs().pending(), 0);
    // The count of 1 shows that saving the prospect did not itself count as a follow-up. The due
    // date entered by hand, 20240524, gives way to 17 + 3 = 20240520, even though that is earlier.
    EXPECT_EQ(c.server()
                  .scalar(S("select rtrim(khlb) || '|' || gjcs || '|' || xcgjrq from jxs_gkjd where zyh = "
                            "'G240500001'"))
                  .toString(),
              S("A级|1|20240520"));
}

} // namespace
