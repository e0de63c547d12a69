// The copy dispatch by brand and category, the window copying of the mapping rows on a fake window
// tree, and the prospect editor's buttons.
#include "core/datam.h"
#include "core/pub.h"
#include "dealerlink/copydispatch.h"
#include "dealerlink/dealerlinkforms.h"
#include "dealerlink/linksql.h"
#include "dealerlink/webforms.h"
#include "dealerlink/windowcopy.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/formaction.h"
#include "platform/web/fakewebpage.h"
#include "platform/win/fakewindows.h"
#include "prospects/gkjdxj.h"
#include "testing/formstest.h"
#include "testing/statementcheck.h"

using namespace tarvik;
using namespace tarvik::testing;

namespace {

using tarvik::S;

// A record of the fields named, one row, in edit-free browse state.
std::unique_ptr<ClientDataSet> record(const QVector<QPair<const char*, const char*>>& values) {
    auto ds = std::make_unique<ClientDataSet>();
    // Two passes over the same list: the fields have to be defined before CreateDataSet lays out
    // the record, and values can only go in once Append has opened a row. Dates and yes/no values
    // are plain text here too, so converting them is left to the copying.
    for (const auto& v : values)
        ds->AddFieldDef(QString::fromUtf8(v.first), FieldType::String, 60);
    ds->CreateDataSet();
    ds->Append();
    for (const auto& v : values)
        ds->FieldByName(QString::fromUtf8(v.first)).SetAsString(S(v.second));
    ds->Post();
    return ds;
}

// Control ids stay 0 until buildWindow runs, and browser and page stay null until openBrowser
// runs, so a test first calls the one its branch needs. A test that calls neither meets the
// copying with no program and no web site window.
class CopyTest : public FormsTest {
  protected:
    void SetUp() override {
        FormsTest::SetUp();
        brand_ = DealerBrand;
    }
    // DealerBrand is a global that the editor test overwrites, so it is put back here. The browser
    // form goes before the base class tears down; where no test opened it the pointer is null and
    // delete does nothing.
    void TearDown() override {
        DealerBrand = brand_;
        delete browser;
        FormsTest::TearDown();
    }
    ClientDataSet* work() { return LinkWorkDataSet(); }
    // The sales web site window, opened as the menu opens it.
    void openBrowser() {
        browser = new WebBrowserForm;
        // The page is picked up right after the form is constructed, while the newest page in the
        // fake's list is still the form's own.
        page = pages.created.last();
    }

    // A target window of class "TMainForm" of the program "QIRN.EXE": a panel holding two edits,
    // then three edits; mapping rows of 东风本田 / 潜在客户 reach them.
    void buildWindow(const QString& brand = S("东风本田"), const QString& category = S("潜在客户")) {
        // The process is added in lower case while the t_copy row below says 'QIRN.exe', so the
        // program is found only as long as names are compared without regard to case.
        windows.addProcess(QStringLiteral("qirn.exe"));
        top = windows.add(0, QStringLiteral("TMainForm"), S("客户信息"));
        panel = windows.add(top, QStringLiteral("TPanel"));
        inPanel1 = windows.add(panel, QStringLiteral("TEdit"));
        inPanel2 = windows.add(panel, QStringLiteral("TEdit"));
        // With an empty class a path step counts all children from 1: the panel is 1, edit1 is 2,
        // edit2 is 3 and edit3 is 4. A control inserted between them shifts the paths used in the
        // tests.
        edit1 = windows.add(top, QStringLiteral("TEdit"));
        edit2 = windows.add(top, QStringLiteral("TEdit"));
        edit3 = windows.add(top, QStringLiteral("TComboBox"));
        exec(S("delete from t_copy; delete from t_copy_mx"));
        // Id 7 ties this row to the mapping rows written by row(). The window's title stands in
        // mb_titleOtherName while mb_titleName stays empty, and mb_xtmc is the name told when the
        // program is not running.
        client().server().exec(
            QStringLiteral("insert into t_copy (id, cp, lb, mb_xtmc, mb_threadName, mb_className, "
                           "mb_titleName, mb_titleOtherName) values (7, '%1', '%2', '一汽系统', "
                           "'QIRN.exe', 'TMainForm', '', '客户信息')")
                .arg(brand, category));
    }
    // A mapping row: field, constant text, kind, then the path as (class, position) steps.
    void row(int pxh, const char* field, const char* constant, int kind,
             const QVector<QPair<const char*, int>>& path) {
        QString cols = QStringLiteral("id, pxh, y_zd, y_zdmc, zdlb");
        QString vals = QStringLiteral("7, %1, '%2', '%3', %4").arg(pxh).arg(S(field), S(constant)).arg(kind);
        // Step i of the path fills the column pair numbered i + 1, the position in mb_d and the
        // class in mb_v. {{"TPanel", 1}, {"", 2}} gives mb_d1 = 1, mb_v1 = 'TPanel', mb_d2 = 2 and
        // mb_v2 = ''.
        for (int i = 0; i < path.size(); ++i) {
            cols += QStringLiteral(", mb_d%1, mb_v%1").arg(i + 1);
            vals += QStringLiteral(", %1, '%2'").arg(path[i].second).arg(QLatin1String(path[i].first));
        }
        exec(QStringLiteral("insert into t_copy_mx (%1) values (%2)").arg(cols, vals));
    }

    FakeWindows windows;
    FakeWebPages pages;
    DealerSystemCopy link;
    WebBrowserForm* browser = nullptr;
    FakeWebPage* page = nullptr;
    WindowId top = 0, panel = 0, inPanel1 = 0, inPanel2 = 0, edit1 = 0, edit2 = 0, edit3 = 0;
    QString brand_;
};

} // namespace

// Near misses are part of the table: "奥迪 " with a trailing blank and "ds" in lower case find no
// branch, although "奥迪" and "DS" do. Several brands are in one direction only, such as 一汽马自达,
// which is copied to but not from.
TEST_F(CopyTest, BothTablesChooseByTheExactBrandAndCategory) {
    openBrowser();
    const QString plain = ApplicationTitle();
    struct Case {
        bool to;
        const char* brand;
        const char* category;
        // True means that a window-copying branch took the call, not that anything was copied:
        // those cases return true after merely asking to start the program. The web cases that ask
        // for another page return false.
        bool result;
        const char* caption; // of the message shown, empty: none
        const char* text;
    };
    // Without mapping rows the process check looks for no name and names no system.
    const Case cases[] = {
        {true, "东风本田", "潜在客户", true, "*", "请先启动！"},
        {true, "广汽本田", "保险费用", true, "*", "请先启动！"},
        {true, "一汽马自达", "潜在客户", true, "*", "请先启动！"},
        {true, "Brenlow", "保险费用", true, "*", "请先启动！"},
        {true, "Brenlow", "潜在客户", false, "", ""},
        {true, "广汽丰田", "车辆信息", false, "提示",
         "请启动”广汽丰田汽车销售系统“，并切换到“客户情报管理”界面"},
        {true, "广汽丰田", "委托书", false, "提示", "请启动”广汽丰田汽车销售系统“，并切换到“接待”界面"},
        {true, "广汽丰田", "维修材料", false, "提示", "请启动”广汽丰田汽车销售系统“，并切换到“接待”界面"},
        {true, "一汽丰田", "委托书", false, "", ""},
        {true, "一汽丰田", "潜在客户", false, "", ""},
        {true, "一汽丰田", "销售合同", false, "提示",
         "请启动”一汽丰田销售支援系统“，并切换到“协议书登录”界面"},
        {true, "沃尔沃", "销售合同", false, "提示",
         "请启动”Volvo Cars Access Manager“，并切换到“合同维护”界面"},
        {true, "沃尔沃", "潜在客户", false, "", ""},
        {true, "东风雪铁龙", "潜在客户", true, "*", "请先启动！"},
        {true, "DS", "潜在客户", true, "*", "请先启动！"},
        {true, "奥迪", "潜在客户", true, "*", "请先启动！"},
        {true, "一汽大众", "潜在客户", true, "*", "请先启动！"},
        {true, "奥迪 ", "潜在客户", false, "", ""},
        {true, "ds", "潜在客户", false, "", ""},
        {false, "东风本田", "潜在客户", true, "*", "请先启动！"},
        {false, "广汽本田", "潜在客户", true, "*", "请先启动！"},
        {false, "Brenlow", "保险费用", true, "*", "请先启动！"},
        {false, "Brenlow", "潜在客户", false, "", ""},
        {false, "一汽马自达", "潜在客户", false, "", ""},
        {false, "依维柯", "委托书", false, "", ""},
        {false, "沃尔沃", "销售合同", false, "", ""},
        {false, "一汽丰田", "客户信息", false, "", ""},
        {false, "广汽丰田", "车辆信息", false, "", ""},
        {false, "东风雪铁龙", "潜在客户", true, "*", "请先启动！"},
        {false, "一汽大众", "潜在客户", true, "*", "请先启动！"},
        {false, "Other", "潜在客户", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.to ? "to " : "from ") + c.brand + " " + c.category);
        // A new record for each case, since copying from the other system leaves its target in
        // edit mode and would spoil the state check of the next case.
        auto source = record({{"khh", "K1"}, {"cl_dm", "C1"}});
        // "*" stands for the application's own title, which is only known at run time. With an
        // empty caption nothing is expected, and the pending check below catches an expected
        // message that never came.
        if (*c.caption) dialogs().expect(*c.caption == '*' ? plain : S(c.caption), S(c.text));
        const bool result =
            c.to ? link.CopyToOtherSystem(S(c.brand), S(c.category), *source, nullptr, work())
                 : link.CopyFromOtherSystem(S(c.brand), S(c.category), *source, nullptr, work());
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(dialogs().pending(), 0);
        if (!c.to) {
            EXPECT_EQ(source->State(), dsEdit) << "the target is put in edit mode first";
        }
    }
    EXPECT_TRUE(page->writes.isEmpty()) << "no page element was there to write";
}

// openBrowser is left out on purpose: without the web site window the 一汽丰田 contract throws,
// whereas in the table test above, with the window open, the same call gives a message and false.
TEST_F(CopyTest, WebBranchesNeedTheSalesWebSiteWindowAndTheRepairBrandTakesTheRecordAsAWorkOrder) {
    auto contract = record({{"yhmc", "郑先生"}});
    EXPECT_THROW(link.CopyToOtherSystem(S("一汽丰田"), S("销售合同"), *contract, nullptr, work()), Error);
    // 依维柯 takes any category: a contract lacks the work-order number.
    EXPECT_THROW(link.CopyToOtherSystem(S("依维柯"), S("销售合同"), *contract, nullptr, work()),
                 DataSetError);
}

// Rows 1, 2, 3 and 6 reach a control with something to enter, which makes the 5000 ms: 1000 for
// the window and 4 x 1000. Rows 4, 5 and 7 must add no wait.
TEST_F(CopyTest, MappingRowsTypeIntoTheirControlsAndTheClipboardComesBack) {
    buildWindow();
    row(1, "khdw", "", 0, {{"", 2}});                           // the first edit after the panel
    row(2, "OTHER_2", "固定文字", 0, {{"TPanel", 1}, {"", 2}}); // the panel's second edit
    row(3, "jqrq", "", 1, {{"", 3}});
    row(4, "sj", "", 2, {{"", 4}});       // "1" is not a yes/no text: nothing
    row(5, "lxdh", "", 0, {{"", 9}});     // no such control: skipped
    row(6, "lxr", "", 3, {{"TEdit", 2}}); // an action: Enter
    row(7, "", "", 0, {{"", 1}});
    // The blanks around 王先生 have to be trimmed, and kind 1 has to turn 20261217 into 2026-12-17
    // before it is typed.
    auto source = record(
        {{"khdw", " 王先生 "}, {"jqrq", "20261217"}, {"sj", "1"}, {"lxdh", "13800000001"}, {"lxr", "x"}});
    windows.clipboard = S("操作员的文字");
    // The caller's object name is what the fake logs when focus goes back to it, so "forward
    // gkjdxjf" as the last entry proves that this happens after all typing.
    QWidget caller;
    caller.setObjectName(QStringLiteral("gkjdxjf"));
    EXPECT_TRUE(link.CopyToOtherSystem(S("东风本田"), S("潜在客户"), *source, &caller, work()));
    EXPECT_EQ(windows.text(edit1), S("王先生"));
    EXPECT_EQ(windows.text(inPanel2), S("固定文字"));
    EXPECT_EQ(windows.text(edit2), QStringLiteral("2026-12-17"));
    EXPECT_EQ(windows.text(edit3), QString());
    EXPECT_EQ(windows.clipboard, S("操作员的文字"));
    // The fake notes the return to the caller in its log only; foreground keeps the last foreign
    // window brought forward, so both checks hold together.
    EXPECT_EQ(windows.foreground, top);
    EXPECT_EQ(windows.log.last(), QStringLiteral("forward gkjdxjf"));
    EXPECT_TRUE(windows.log.contains(QStringLiteral("key %1 down").arg(Qt::Key_Return, 0, 16)));
    // One second after the window came forward and after each of the four entered values.
    EXPECT_EQ(windows.waited, 5000);

    // Repair materials leave the focus in the other program.
    windows.log.clear();
    // The mapping is looked up by brand and category, so the t_copy row has to change its category
    // along with the call, or no rows would be found.
    exec(S("update t_copy set lb = '维修材料'"));
    EXPECT_TRUE(link.CopyToOtherSystem(S("东风本田"), S("维修材料"), *source, &caller, work()));
    EXPECT_FALSE(windows.log.contains(QStringLiteral("forward gkjdxjf")));
}

// This pair enters values by window messages instead of keystrokes. It also has rules of its own:
// dashes leave the plate number, so 粤-B12-345 becomes 粤B12345, and a read-only insurance date is
// unlocked before it is filled.
TEST_F(CopyTest, MessageInputPastesPicksAndClicksAndHondaRulesApply) {
    buildWindow(S("广汽本田"), S("保险费用"));
    windows.nodes[edit2].readOnly = true;
    windows.nodes[edit3].comboEntries = {S("人保财险"), S("平安保险")};
    row(1, "CLH", "", 0, {{"", 2}});
    row(2, "TBRQ", "", 1, {{"", 3}});
    row(3, "bxgs", "", 4, {{"", 4}});
    row(4, "go", "", 3, {{"TPanel", 1}, {"", 1}});
    // The row names bxgs and the record has BXGS, so fields are found without regard to case. Its
    // value 平安 is only part of the combo entry 平安保险, which is nevertheless the one picked.
    auto source = record({{"CLH", "粤-B12-345"}, {"TBRQ", "20261201"}, {"BXGS", "平安"}, {"go", "1"}});
    EXPECT_TRUE(link.CopyToOtherSystem(S("广汽本田"), S("保险费用"), *source, nullptr, work()));
    EXPECT_EQ(windows.text(edit1), S("粤B12345"));
    EXPECT_EQ(windows.text(edit2), QStringLiteral("2026-12-01")) << "the insurance date was made writable";
    EXPECT_EQ(windows.text(edit3), S("平安保险"));
    EXPECT_TRUE(windows.log.contains(QStringLiteral("lbuttondown %1 0").arg(inPanel1)));
    EXPECT_FALSE(windows.log.join(u'\n').contains(QStringLiteral("key "))) << "no keys in message input";
    EXPECT_EQ(windows.waited, 1000 + 3000 + 1500);
}

// The conversions of the other direction are undone here: 2026-12-17 becomes 20261217 and 是
// becomes True. A mileage loses its decimals, 8670.6 giving 8670, but .5 stays whole because
// nothing stands before the point.
TEST_F(CopyTest, ReadingBackTakesThirtyTwoCharactersAndTheMileageBeforeItsPoint) {
    buildWindow();
    row(1, "khdw", "", 0, {{"", 2}});
    row(2, "jqrq", "", 1, {{"", 3}});
    row(3, "sj", "", 2, {{"", 4}});
    row(4, "JCLC", "", 0, {{"TPanel", 1}, {"", 1}});
    row(5, "xslc", "", 0, {{"TPanel", 1}, {"", 2}});
    // This row holds a constant and names a field that the target lacks. Reading has to pass over
    // it without an error and without disturbing khdw, which reads the same control.
    row(6, "other1", "常量", 0, {{"", 2}});
    row(7, "lxdh", "", 0, {{"", 9}});
    windows.nodes[edit1].text = QString(40, u'名');
    windows.nodes[edit2].text = QStringLiteral("2026-12-17");
    windows.nodes[edit3].text = S("是");
    windows.nodes[inPanel1].text = QStringLiteral("8670.6");
    windows.nodes[inPanel2].text = QStringLiteral(".5");
    auto target =
        record({{"khdw", ""}, {"jqrq", ""}, {"sj", ""}, {"JCLC", ""}, {"xslc", ""}, {"lxdh", "keep"}});
    EXPECT_TRUE(link.CopyFromOtherSystem(S("东风本田"), S("潜在客户"), *target, nullptr, work()));
    EXPECT_EQ(target->FieldByName("khdw").AsString(), QString(32, u'名'));
    EXPECT_EQ(target->FieldByName("jqrq").AsString(), QStringLiteral("20261217"));
    EXPECT_EQ(target->FieldByName("sj").AsString(), QStringLiteral("True"));
    EXPECT_EQ(target->FieldByName("JCLC").AsString(), QStringLiteral("8670"));
    EXPECT_EQ(target->FieldByName("xslc").AsString(), QStringLiteral(".5"));
    EXPECT_EQ(target->FieldByName("lxdh").AsString(), QStringLiteral("keep")) << "no control, nothing read";
    EXPECT_EQ(target->State(), dsEdit);
    EXPECT_EQ(windows.waited, 0);
    EXPECT_EQ(windows.foreground, 0u) << "reading leaves the window where it is";
}

// The program is checked before its window: in the second half both are gone and only the program
// is asked for. The return value stays true in both cases, as the branch was taken.
TEST_F(CopyTest, AMissingWindowOrProgramIsToldByName) {
    buildWindow();
    row(1, "khdw", "", 0, {{"", 2}});
    auto source = record({{"khdw", "王"}});
    windows.nodes.remove(top);
    dialogs().expect(ApplicationTitle(), S("请开客户信息窗口！"));
    EXPECT_TRUE(link.CopyToOtherSystem(S("东风本田"), S("潜在客户"), *source, nullptr, work()));
    windows.processes.clear();
    dialogs().expect(ApplicationTitle(), S("请先启动一汽系统！"));
    EXPECT_TRUE(link.CopyFromOtherSystem(S("东风本田"), S("潜在客户"), *source, nullptr, work()));
    EXPECT_EQ(CountRunningProcesses(QStringLiteral("qirn.EXE")), 0);
    windows.addProcess(QStringLiteral("QIRN.exe"));
    windows.addProcess(QStringLiteral("qirn.exe"));
    // The whole name has to match, whatever its case: of the three processes two count, and the
    // one ending in .bak does not.
    windows.addProcess(QStringLiteral("qirn.exe.bak"));
    EXPECT_EQ(CountRunningProcesses(QStringLiteral("qirn.EXE")), 2);
}

// The order matters: the forms are registered and the new prospect is prepared before the editor
// is constructed and shown. The brand is set only afterwards, and each button follows the brand as
// it is at the moment of the click.
TEST_F(CopyTest, TheProspectEditorCopiesItsRecordWithItsButtons) {
    RegisterDealerLinkForms();
    Tgkjdxjf::PrepareNewProspect(QStringLiteral("ld"));
    auto* form = new Tgkjdxjf;
    form->OpenMode = QStringLiteral("new");
    form->show();
    DealerBrand = S("东风本田");
    dialogs().expect(ApplicationTitle(), S("请先启动！"));
    form->fz_btn->trigger();
    EXPECT_TRUE(form->fz_btn->isEnabled());
    dialogs().expect(ApplicationTitle(), S("请先启动！"));
    form->tq_btn->trigger();
    // Fetching puts a browsing record in edit mode, but one that is still being inserted has to
    // stay so, or the new prospect would no longer be saved as a new row.
    EXPECT_EQ(dm->cds_gkjdxj->State(), dsInsert) << "the new prospect stays in its insert";
    DealerBrand = S("一汽丰田");
    form->fz_btn->trigger(); // no branch for a prospect: nothing is said
    EXPECT_EQ(dialogs().pending(), 0);
    delete form;
    // The link is global and would otherwise stay set for the tests that run after this one.
    SetDealerSystemLink(nullptr);
}

// Only what DealerLinkStatements lists is prepared here, so a new statement has to be added to
// that list to be covered.
TEST(DealerLinkStatements, EveryStatementPreparesOnEveryBackend) {
    ExpectStatementsPrepare(DealerLinkStatements());
}
