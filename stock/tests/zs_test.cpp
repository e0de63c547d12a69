// Quality damage: the check-type table, the entry with its lookups, numbering and refusals, every
// transition of the handling, and sending a vehicle to repair.
#include "core/mainf.h"
#include "platform/data/clientdataset.h"
#include "platform/testing/ui/widgetfinders.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/formaction.h"
#include "stock/stockforms.h"
#include "stock/tests/stockfixture.h"
#include "stock/xxcl.h"
#include "stock/xxclxb.h"
#include "stock/xxclxj.h"
#include "stock/zssql.h"
#include "testing/statementcheck.h"

#include <QComboBox>
#include <functional>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Tests of this fixture open the real forms on the demo database and check both the shared dataset
// dm->cds_zsxx and the stored rows. SetUp registers the stock forms and pins the day, so that the
// dates the forms fill in are known. The helpers bring a list or an entry to its starting point,
// and records sums up what is stored for a vehicle.
class Damage : public StockFormTest {
  protected:
    void SetUp() override {
        StockFormTest::SetUp();
        RegisterStockForms();
        // The same day is set in both notations and they have to agree; the tests expect 20261217
        // as the saved check and handling date.
        ServerDate = QStringLiteral("2026-12-17");
        ServerDateCompact = QStringLiteral("20261217");
    }
    // Gives number and state of each record in number order: "1:1,2:2" is record 1 in state 1 and
    // record 2 in state 2.
    QString records(const char* dph) {
        return rows(S("select bh, zt from jxs_qxk where dph = '%1' order by bh").arg(QLatin1String(dph)),
                    S(":"));
    }
    // The list searched over December with the check type given.
    void searchList(Txxclf& list, const char* type = "入库检查") {
        // The list has to be shown first: firstShown presets the check type and the dates, and
        // would overwrite a type chosen earlier.
        list.show();
        list.jclb_cmb->setCurrentText(S(type));
        list.search_btnClick();
    }
    // An entry made ready for a vehicle.
    void enterVehicle(Txxclxjf& e, const char* chassis) {
        e.dph_edt->setText(QLatin1String(chassis));
        e.chassisEntered();
    }
};

TEST(DamageStatements, PrepareOnEveryBackend) {
    ExpectStatementsPrepare(DamageStatements());
}

TEST(DamageCheckTypes, EachTypeReadsItsFlagColumn) {
    // An empty flag means that the type has no column of its own. withOnline decides whether 在线检查
    // shares pdirkbz with 入库检查 or has none, and the last case shows that blanks around the type
    // don't matter.
    const struct {
        const char* type;
        bool withOnline;
        const char* flag;
    } cases[] = {{"入库检查", false, "pdirkbz"},    {"在线检查", true, "pdirkbz"}, {"在线检查", false, ""},
                 {"日常检查", false, "pdircbz"},    {"一月PDI检查", false, "pdibz1"}, {"三月PDI检查", false, "pdibz3"},
                 {"六月PDI检查", false, "pdibz6"},  {"十二月PDI检查", false, "pdibz12"}, {"出库检查", false, "pdickbz"},
                 {"库间检查", true, ""},            {" 出库检查 ", false, "pdickbz"}};
    for (const auto& c : cases)
        EXPECT_EQ(CheckItemFlag(S(c.type), c.withOnline), QLatin1String(c.flag)) << c.type << c.withOnline;
}

TEST_F(Damage, TheEntryNumbersEachVehiclesRecordsAndRefusesWhatIsIncomplete) {
    Txxclxjf entry;
    // The check type has to be set before show, which carries it into the combo box.
    entry.CheckType = S("入库检查");
    entry.show();
    EXPECT_EQ(entry.jclb_cmb->currentText(), S("入库检查"));
    // Saving stays disabled until a vehicle has been found.
    EXPECT_FALSE(entry.save_btn->isEnabled());
    // A box is announced before the call that raises it, since it is answered while that call is
    // still running.
    dialogs().expect(S("警告"), S("底盘号不能为空！"));
    entry.chassisEntered();
    dialogs().expect(S("警告"), S("找不到此底盘号，请检查输入是否正确！"));
    enterVehicle(entry, "NOSUCH");

    // Part of the chassis number finds the vehicle; the check item and category follow Enter.
    enterVehicle(entry, "000103");
    EXPECT_TRUE(entry.save_btn->isEnabled());
    EXPECT_EQ(dm->cds_zsxx->FieldByName("gzcd").AsString(), S("一般"));
    // The start of a code is enough: 0 already finds an item, and its name is filled in.
    typeText(entry.control("jcxmdm"), "0");
    entry.itemEntered();
    EXPECT_EQ(dm->cds_zsxx->FieldByName("jcxmmc").AsString().trimmed(), S("车身漆面"));
    typeText(entry.control("gzlbdm"), "0102");
    entry.categoryEntered();
    EXPECT_EQ(dm->cds_zsxx->FieldByName("gzlbmc").AsString().trimmed(), S("凹陷"));
    // Typed by hand, a category must still begin with the item's code.
    typeText(entry.control("gzlbdm"), "03");
    entry.categoryEntered();
    EXPECT_TRUE(dm->cds_zsxx->FieldByName("gzlbdm").AsString().trimmed().isEmpty());
    dialogs().expect(S("警告"), S("信息输入不完整不能保存，请检查！"));
    entry.save_btnClick();
    typeText(entry.control("gzlbdm"), "01");
    entry.categoryEntered();
    // A description takes no more than 50 bytes of the code page.
    typeText(entry.control("gzsm"), QString(26, QChar(0x5212)));
    EXPECT_EQ(static_cast<QLineEdit*>(entry.control("gzsm"))->text().size(), 25);
    typeText(entry.control("gzsm"), S("前保险杠划痕"));
    // 王强 is in the inspector list, so his code JC01 is saved along with the name.
    entry.jcr_cmb->setText(S("王强"));
    dialogs().expect(S("提示"), S("信息保存完毕！     "));
    entry.save_btnClick();
    // The vehicle already had records 1 and 2, so the new one becomes 3 and starts in state 1.
    EXPECT_EQ(records("LYLS5CA26TK000103"), QStringLiteral("1:1,2:2,3:1"));
    // The storage place A-03 and the check date were never typed here; the form supplies them.
    EXPECT_EQ(value("select jcrdm || '|' || jcrmc || '|' || jcxmmc || '|' || gzlbmc || '|' || gzsm || '|' || kw || '|' || "
                    "jcrq from jxs_qxk where dph = 'LYLS5CA26TK000103' and bh = 3"),
              S("JC01|王强|车身漆面|划痕|前保险杠划痕|A-03|20261217"));
    // After a save the same form is empty again and ready for the next vehicle, which the second
    // half of the test relies on.
    EXPECT_FALSE(entry.save_btn->isEnabled());
    EXPECT_TRUE(entry.dph_edt->text().isEmpty());

    // A vehicle's first record is number 1; an inspector outside the list has no code.
    enterVehicle(entry, "LYLE3CA26TK000203");
    typeText(entry.control("jcxmdm"), "04");
    entry.itemEntered();
    // No category is typed: entering item 04 and then confirming the category is enough to arrive
    // at 附件缺失.
    entry.categoryEntered();
    entry.jcr_cmb->setText(S("路人"));
    dialogs().expect(S("提示"), S("信息保存完毕！     "));
    entry.save_btnClick();
    EXPECT_EQ(records("LYLE3CA26TK000203"), QStringLiteral("1:1"));
    // In SQL a null joined with text gives null, so without coalesce a missing inspector code
    // would blank out the whole value.
    EXPECT_EQ(value("select coalesce(rtrim(jcrdm), '') || '|' || gzlbmc from jxs_qxk where dph = 'LYLE3CA26TK000203'"),
              S("|附件缺失"));
}

TEST_F(Damage, TheCheckItemListFollowsTheCheckType) {
    Txxclxjf entry;
    entry.CheckType = S("出库检查");
    entry.show();
    enterVehicle(entry, "000103");
    dialogs().expectModal(QStringLiteral("jcxmcxf"), [&](QDialog& d) {
        auto& lookup = static_cast<Tjcxmcxf&>(d);
        // These are the items whose pdickbz flag is set, the column that belongs to 出库检查.
        EXPECT_EQ(column(dm->cds_jcxm, "jcxmdm"), (QStringList{"01", "02", "04"}));
        EXPECT_EQ(dm->cds_jcxm->FieldByName("pdickbz").DisplayText(), QStringLiteral("√"));
        // column has walked the shared dataset to its end, so the item to choose must be located
        // afterwards.
        moveTo(dm->cds_jcxm, "jcxmdm", "02");
        lookup.choose_btnClick();
    });
    entry.itemLookup();
    EXPECT_EQ(dm->cds_zsxx->FieldByName("jcxmmc").AsString().trimmed(), S("轮胎轮毂"));
    // A check type without a flag keeps what the list held; "在线检查" reads the receiving items
    // through the lookup only.
    typeText(entry.control("jcxmdm"), "02");
    entry.itemEntered();
    entry.jclb_cmb->setCurrentText(S("库间检查"));
    dialogs().expectModal(QStringLiteral("jcxmcxf"), [&](QDialog& d) {
        EXPECT_EQ(column(dm->cds_jcxm, "jcxmdm"), QStringList{"02"});
        d.reject();
    });
    entry.itemLookup();
    entry.jclb_cmb->setCurrentText(S("在线检查"));
    typeText(entry.control("jcxmdm"), "");
    dialogs().expectModal(QStringLiteral("jcxmcxf"), [&](QDialog& d) {
        // The full list is back: 在线检查 uses the flag of 入库检查 here, and the same three items carry
        // it.
        EXPECT_EQ(column(dm->cds_jcxm, "jcxmdm"), (QStringList{"01", "02", "04"}));
        d.reject();
    });
    entry.itemLookup();
    // An item can't be looked up without a check type, nor a category without an item; both are
    // refused with a warning of their own.
    entry.jclb_cmb->setCurrentText(QString());
    dialogs().expect(S("警告"), S("检查类别不能为空，请先选择检查类别！"));
    entry.itemEntered();
    entry.jclb_cmb->setCurrentText(S("入库检查"));
    typeText(entry.control("jcxmdm"), "");
    dialogs().expect(S("警告"), S("检查项目不能为空，请先选择检查项目！"));
    entry.categoryEntered();
}

// Record 1 passes through the states 1 unhandled, 2 handled, 3 approved, back to 2 by the undo,
// and 4 rejected. Each step starts from what the one before it stored, so their order can't be
// changed.
TEST_F(Damage, HandlingApprovalRejectionAndUndo) {
    Txxclf list;
    searchList(list);
    EXPECT_EQ(dm->cds_zsxx->RecordCount(), 3);
    moveTo(dm->cds_zsxx, "dph", "LYLS5CA26TK000103");
    // The list is ordered by date, vehicle and number, so locating the vehicle lands on its record
    // 1. All later expectations depend on that, hence the assertion.
    ASSERT_EQ(dm->cds_zsxx->FieldByName("bh").AsInteger(), 1);
    // The stock state is blanked so that the "0" written by the approval shows up as a change.
    exec("update jxs_clkc set zt = '' where dph = 'LYLS5CA26TK000103'");

    // Record 1 ("1"): no approval, rejection or undo; the handling saved makes it "2".
    dialogs().expectModal(QStringLiteral("xxclxbf"), [&](QDialog& d) {
        auto& h = static_cast<Txxclxbf&>(d);
        EXPECT_EQ(h.state_label->text(), S("未处理"));
        EXPECT_FALSE(h.approve_btn->isEnabled());
        EXPECT_FALSE(h.reject_btn->isEnabled());
        EXPECT_FALSE(h.undo_btn->isEnabled());
        EXPECT_TRUE(h.delete_btn->isEnabled());
        // The list runs by check date: the vehicle's first record is the list's second.
        EXPECT_TRUE(h.prior_btn->isEnabled());
        EXPECT_TRUE(h.next_btn->isEnabled());
        // The budget is saved on its own, before the handling: 100 for labour and 50 for material
        // give the 150 expected in jeys.
        h.budget_btnClick();
        typeText(h.control("gsfys"), "100");
        typeText(h.control("clfys"), "50");
        dialogs().expectInfo(S("信息保存完毕！"));
        h.save_btnClick();
        h.modify_btnClick();
        EXPECT_TRUE(h.handlingBlock->isEnabled());
        typeText(h.control("clqk"), S("已抛光"));
        // 80 and 20 add up to the 100 expected in je, with the material cost left untouched.
        typeText(h.control("gsf"), "80");
        typeText(h.control("glf"), "20");
        dialogs().expectInfo(S("信息保存完毕！"));
        h.save_btnClick();
        EXPECT_EQ(h.state_label->text(), S("已处理"));
        EXPECT_TRUE(h.approve_btn->isEnabled());
        // Everything has been saved, so the form closes without asking about unsaved changes.
        d.reject();
    });
    list.open_btn->run();
    // The casts drop the decimals, so the sums compare as 150 and 100 however the database writes
    // them.
    EXPECT_EQ(value("select cast(jeys as integer) || '|' || cast(je as integer) || '|' || clrq || '|' || clrmc || '|' "
                    "|| zt from jxs_qxk where dph = 'LYLS5CA26TK000103' and bh = 1"),
              S("150|100|20261217|管理员|2"));

    // Approving one record approves every record of the vehicle and puts it back on sale.
    moveTo(dm->cds_zsxx, "dph", "LYLS5CA26TK000103");
    dialogs().expectModal(QStringLiteral("xxclxbf"), [&](QDialog& d) {
        auto& h = static_cast<Txxclxbf&>(d);
        dialogs().expect(S("提示！"), S("你确定审核此缺陷处理结果吗？"), mbYes);
        dialogs().expectInfo(S("审批完毕！     "));
        h.approve_btnClick();
    });
    list.open_btn->run();
    // Only record 1 was open, yet record 2 goes from state 2 to 3 with it.
    EXPECT_EQ(records("LYLS5CA26TK000103"), QStringLiteral("1:3,2:3"));
    EXPECT_EQ(value("select zt from jxs_clkc where dph = 'LYLS5CA26TK000103'"), QStringLiteral("0"));

    // Approved: nothing to change, no budget; the undo sets every record back to "2".
    moveTo(dm->cds_zsxx, "dph", "LYLS5CA26TK000103");
    dialogs().expectModal(QStringLiteral("xxclxbf"), [&](QDialog& d) {
        auto& h = static_cast<Txxclxbf&>(d);
        EXPECT_FALSE(h.modify_btn->isEnabled());
        EXPECT_TRUE(h.undo_btn->isEnabled());
        // Asking for the budget of an approved record does nothing: its block stays disabled.
        h.budget_btnClick();
        EXPECT_FALSE(h.budgetBlock->isEnabled());
        dialogs().expect(S("提示！"), S("你确定要撤消此缺陷处理吗？"), mbYes);
        dialogs().expectInfo(S("撤销完毕！     "));
        h.undo_btnClick();
    });
    list.open_btn->run();
    EXPECT_EQ(records("LYLS5CA26TK000103"), QStringLiteral("1:2,2:2"));

    // A rejection marks the current record only and leaves the stock row alone.
    exec("update jxs_clkc set zt = '' where dph = 'LYLS5CA26TK000103'");
    moveTo(dm->cds_zsxx, "dph", "LYLS5CA26TK000103");
    dialogs().expectModal(QStringLiteral("xxclxbf"), [&](QDialog& d) {
        auto& h = static_cast<Txxclxbf&>(d);
        dialogs().expect(S("提示！"), S("你确定审批此缺陷处理结果吗？"), mbYes);
        dialogs().expectInfo(S("审批完毕！     "));
        h.reject_btnClick();
        EXPECT_EQ(h.state_label->text(), S("不同意"));
        EXPECT_TRUE(h.undo_btn->isEnabled());
        d.reject();
    });
    list.open_btn->run();
    EXPECT_EQ(records("LYLS5CA26TK000103"), QStringLiteral("1:4,2:2"));
    // Null and blanks both read as empty here, so the check doesn't depend on how the column
    // stores an empty state.
    EXPECT_EQ(value("select coalesce(rtrim(zt), '') from jxs_clkc where dph = 'LYLS5CA26TK000103'"), QString());
}

TEST_F(Damage, ARefusedHandlingSaveTellsTheServersWordsAndKeepsTheRecord) {
    // The trigger makes each update of jxs_qxk fail with a text the test can recognise, while
    // reading goes on working.
    exec("create trigger refuse_damage before update on jxs_qxk begin select raise(abort, 'injected failure'); end");
    Txxclf list;
    searchList(list);
    moveTo(dm->cds_zsxx, "dph", "LYLS5CA26TK000103");
    dialogs().expectModal(QStringLiteral("xxclxbf"), [&](QDialog& d) {
        auto& h = static_cast<Txxclxbf&>(d);
        h.modify_btnClick();
        typeText(h.control("gsf"), "80");
        // The exact wording of the box isn't scripted, so it is let through and read back from
        // texts(). Strict checking returns before the form is closed.
        dialogs().setLenient(true);
        h.save_btnClick();
        EXPECT_TRUE(dialogs().texts().last().contains(QStringLiteral("injected failure")));
        // An enabled save button shows that the form is still in editing and that the operator can
        // try again.
        EXPECT_TRUE(h.save_btn->isEnabled());
        dialogs().setLenient(false);
        // The changes are still unsaved, so closing asks first; yes discards them and lets the
        // form close.
        dialogs().expect(S("提示！"), S("你已对此记录做了一些修改，要放弃修改吗？"), mbYes);
        d.reject();
    });
    list.open_btn->run();
    EXPECT_EQ(records("LYLS5CA26TK000103"), QStringLiteral("1:1,2:2"));
}

// What the server refuses of a handling save is told in the form's words, naming the field by its
// caption on the form and never in the database's words; the record stays as it was, the form
// keeps the changes for the operator. A text pasted past its column's width, and the operator's own
// name wider than the record's 处理人.
TEST_F(Damage, ARefusedHandlingSaveIsToldInTheFormsWordsNamingTheField) {
    // Each case makes one value too wide and gives the full text expected. The remark is written
    // to the field itself, so no edit control stands between its 60 characters and the save. The
    // operator's name has 11 characters against a limit of 10, which shows that characters are
    // counted, not bytes.
    const struct {
        const char* what;
        std::function<void(Txxclxbf&)> change;
        QString told;
    } cases[] = {
        {"a remark past its column",
         [](Txxclxbf& h) { h.master()->FieldByName(QStringLiteral("clqk")).SetAsString(QString(60, QLatin1Char('x'))); },
         S("“处理情况”最多能填写 50 个字符，现在有 60 个，请删减后再保存。")},
        {"an operator's name wider than the record's",
         [](Txxclxbf&) { OperatorName = S("欧阳诸葛司马上官慕容氏"); },
         S("“处理人”最多能填写 10 个字符，现在有 11 个，请删减后再保存。")},
    };
    // OperatorName is global and the second case changes it, so the original is kept and put back
    // after each pass.
    const QString operatorName = OperatorName;
    Txxclf list;
    searchList(list);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        moveTo(dm->cds_zsxx, "dph", "LYLS5CA26TK000103");
        ASSERT_EQ(dm->cds_zsxx->FieldByName("bh").AsInteger(), 1);
        dialogs().expectModal(QStringLiteral("xxclxbf"), [&](QDialog& d) {
            auto& h = static_cast<Txxclxbf&>(d);
            h.modify_btnClick();
            typeText(h.control("gsf"), "80");
            // The change comes after modify_btnClick, while the record is open for editing, and
            // before the save that has to refuse it.
            c.change(h);
            dialogs().setLenient(true);
            // The boxes shown so far are counted, so that exactly one new box can be demanded of
            // the save.
            const qsizetype shown = dialogs().texts().size();
            h.save_btnClick();
            dialogs().setLenient(false);
            ASSERT_EQ(dialogs().texts().size(), shown + 1) << dialogs().texts().join(QLatin1Char('|')).toStdString();
            const QString told = dialogs().texts().last();
            EXPECT_EQ(told, c.told);
            // Neither table and column names nor the raw words of the data layer may reach the
            // operator.
            for (const char* raw : {"jxs_qxk", "clqk", "clrmc", "字段", "未写入", "value too long"})
                EXPECT_FALSE(told.contains(QLatin1String(raw))) << raw;
            EXPECT_TRUE(h.save_btn->isEnabled());
            dialogs().expect(S("提示！"), S("你已对此记录做了一些修改，要放弃修改吗？"), mbYes);
            d.reject();
        });
        list.open_btn->run();
        OperatorName = operatorName;
        // "1::" stands for state 1 with remark and handler both empty, so nothing of the refused
        // save was stored.
        EXPECT_EQ(value("select zt || ':' || coalesce(rtrim(clqk), '') || ':' || coalesce(rtrim(clrmc), '') from jxs_qxk "
                        "where dph = 'LYLS5CA26TK000103' and bh = 1"),
                  QStringLiteral("1::"));
        // Searching again loads the rows afresh, so the next case doesn't start from the dataset
        // of this one.
        list.search_btnClick();
    }
}

TEST_F(Damage, AVehicleIsSentToRepairOnce) {
    Txxclf list;
    searchList(list);
    moveTo(dm->cds_zsxx, "dph", "LYLS5CA26TK000103");
    // After a no, no further box is scripted and the vehicle stays a candidate, which the next
    // attempt relies on.
    dialogs().expect(S("提示"), S("确认要对该车进行送修吗？"), mbNo);
    list.repair_btnClick();
    dialogs().expect(S("提示"), S("确认要对该车进行送修吗？"), mbYes);
    dialogs().expect(S("提示"), S("该车[LYLS5CA26TK000103]已标为【故障车】！"));
    list.repair_btnClick();
    EXPECT_EQ(value("select zt from clmxzk where dph = 'LYLS5CA26TK000103'"), QStringLiteral("3"));
    // The question comes before the check, so it is asked again even though the vehicle has
    // already been sent.
    dialogs().expect(S("提示"), S("确认要对该车进行送修吗？"), mbYes);
    dialogs().expect(S("提示"), S("此车已经被送修！"));
    list.repair_btnClick();

    // The list's filters: the check type, the dates, the party.
    list.jclb_cmb->setCurrentText(S("出库检查"));
    list.search_btnClick();
    EXPECT_EQ(dm->cds_zsxx->RecordCount(), 0);
    list.jclb_cmb->setCurrentText(S("入库检查"));
    list.zrdw_cmb->setCurrentText(S("仓库"));
    list.search_btnClick();
    // The party narrows the check type's three records to a single one, number 2.
    EXPECT_EQ(column(dm->cds_zsxx, "bh"), QStringList{"2"});
}

} // namespace

namespace {

// The main menu's 质损处理 opens the damage list without a right check; an open list is shown again.
TEST_F(Damage, TheMainMenuItemOpensTheListAndShowsAnOpenOneAgain) {
    auto* frame = new Tmainf;
    QAction* item = nullptr;
    // findChildren searches the whole tree below the menu bar, so the item is found by its caption
    // in whichever menu holds it.
    for (QMenu* menu : frame->menuBar()->findChildren<QMenu*>())
        for (QAction* a : menu->actions())
            if (a->text() == S("质损处理")) item = a;
    ASSERT_TRUE(item);
    dialogs().setLenient(true);
    item->trigger();
    WorkForm* list = frame->FindForm(QStringLiteral("xxclf"));
    ASSERT_TRUE(list);
    EXPECT_NE(dynamic_cast<Txxclf*>(list), nullptr);
    item->trigger();
    // The same pointer and a single work form show that the second trigger brought back the open
    // list and made no new one.
    EXPECT_EQ(frame->FindForm(QStringLiteral("xxclf")), list);
    EXPECT_EQ(frame->workForms().size(), 1);
    dialogs().setLenient(false);
    frame->UpgradeStarted = QStringLiteral("1");
    delete frame;
}

} // namespace
