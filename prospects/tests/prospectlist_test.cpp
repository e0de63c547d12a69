// The prospect list on the demo database: its tabs and filters, "今日需跟进", the pending-prospect
// limit, the salesperson's own rows, opening, deleting and the unregistered visits.

#include "core/datam.h"
#include "core/pub.h"
#include "platform/testing/ui/widgetfinders.h"
#include "platform/ui/dbcontrols.h"
#include "prospects/gkjd.h"
#include "prospects/tests/prospectsfixture.h"

#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QToolBar>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Fixture for the list form. searchOn() runs a search on a tab and returns the numbers it found,
// and addProspect() adds pending rows whose columns decide the filters. The tests compare these
// numbers with the demo rows, then drive the form's actions against scripted dialogs.
class ProspectList : public ProspectsTest {
  protected:
    // The numbers the list shows on its current tab.
    QStringList shown(Tgkjdf& form) {
        QStringList out;
        // The visit tabs read another data set than the prospect tabs, so the form is asked which
        // one belongs to the current tab.
        ClientDataSet* ds = form.tabDataSet();
        // The walk leaves the data set at its end; a test that needs a certain row afterwards has
        // to locate it.
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->FieldByName(QStringLiteral("zyh")).AsString().trimmed();
        // Sorted so that the expected lists do not depend on the order the tab shows.
        out.sort();
        return out;
    }
    QStringList searchOn(Tgkjdf& form, Tgkjdf::Tab tab) {
        // Setting the index a tab bar already has emits no change signal, so on the current tab
        // the search must be run by hand.
        if (form.currentTab() == tab)
            form.SearchAction->run();
        else
            form.Tabs->setCurrentIndex(tab); // changing the tab searches
        return shown(form);
    }
    // A pending prospect of the demo dealer with the columns that decide the filters.
    void addProspect(const QString& zyh, const QString& level, const QString& next,
                     const QString& contract = {}, const QString& czy = QStringLiteral("张伟"),
                     const QString& received = QStringLiteral("20261210")) {
        // A null level or next date is stored as SQL NULL, while a missing contract becomes an
        // empty text. Every row starts with one follow-up and the name 测试, by which the tests pick
        // out their own rows.
        exec(QStringLiteral(
                 "insert into jxs_gkjd (jxsh, zyh, zhjg, khlb, xcgjrq, htbh, czy, jqrq, gjcs, khdw) values "
                 "('100001', '%1', '待定', %2, %3, '%4', '%5', '%6', 1, '测试')")
                 .arg(zyh,
                      level.isNull() ? QStringLiteral("null") : QLatin1Char('\'') + level + QLatin1Char('\''),
                      next.isNull() ? QStringLiteral("null") : QLatin1Char('\'') + next + QLatin1Char('\''),
                      contract, czy, received));
    }
};

} // namespace

TEST_F(ProspectList, OpensFromTheDispatcherOnThePendingTabWithTheMonthAndNoSearch) {
    std::unique_ptr<QWidget> created(Forms().create(QStringLiteral("Tgkjdf")));
    auto* form = dynamic_cast<Tgkjdf*>(created.get());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("潜在客户管理"));
    EXPECT_EQ(form->currentTab(), Tgkjdf::Pending);
    EXPECT_FALSE(form->Tabs->isTabVisible(Tgkjdf::Showroom));
    // The range runs from the first of the month to the fixture's today, 17 December.
    EXPECT_EQ(form->Dates.fromValue(), QStringLiteral("20261201"));
    EXPECT_EQ(form->Dates.toValue(), QStringLiteral("20261217"));
    EXPECT_TRUE(form->Dates.enabled->isChecked());
    EXPECT_FALSE(form->ReceiveAction->isVisible());
    // Opening the form must not query: the data set stays closed until the operator searches.
    EXPECT_FALSE(dm->cds_gkjd->Active());
    QStringList captions;
    for (QAction* a : form->toolBar()->actions())
        captions << a->text();
    // The full list in order, so adding, moving or renaming a toolbar action shows up here. 导出
    // appears twice.
    EXPECT_EQ(captions, QStringList({"检索", "新建", "打开", "删除", "导出", "导出", "模板", "导入", "短信",
                                     "价格", "列", "查看解锁记录", "微信", "接收数据", "帮助", "关闭"}));
}

TEST_F(ProspectList, TabsFilterTheSearchByOutcomeAndTheCountFollowsTheTab) {
    Tgkjdf form;
    EXPECT_EQ(searchOn(form, Tgkjdf::Pending),
              QStringList({"G261200001", "G261200004", "G261200006", "G261200007"}));
    EXPECT_EQ(form.countLabel()->text(), QStringLiteral("共计[ 4 ]份记录"));
    EXPECT_EQ(searchOn(form, Tgkjdf::Won), QStringList({"G261200002", "G261200003"}));
    EXPECT_EQ(searchOn(form, Tgkjdf::Lost), QStringList({"G261200005"}));
    // An outcome that none of the three outcome tabs asks for. The prospect leaves the pending
    // tab, but "全部" still counts 4 + 2 + 1 = 7.
    exec(QStringLiteral("update jxs_gkjd set zhjg = '暂停' where zyh = 'G261200007'"));
    EXPECT_EQ(searchOn(form, Tgkjdf::All).size(), 7); // any outcome word
    EXPECT_EQ(form.countLabel()->text(), QStringLiteral("共计[ 7 ]份记录"));
    EXPECT_EQ(form.grid()->columns().at(9).fieldName, QStringLiteral("jqsj")); // the "全部" order
    // Unticking the date box drops the range and disables the pickers.
    form.Dates.enabled->setChecked(false);
    EXPECT_FALSE(form.Dates.from->isEnabled());
    // Without the range the November prospect appears. G261200007 is gone because its outcome was
    // changed above, not because of the dates.
    EXPECT_EQ(searchOn(form, Tgkjdf::Pending),
              QStringList({"G261100001", "G261200001", "G261200004", "G261200006"}));
}

TEST_F(ProspectList, EachFilterNarrowsTheRowsAndTypedTextStaysAValue) {
    Tgkjdf form;
    struct Case {
        const char* what;
        std::function<void()> set;
        QStringList expected;
    };
    // Each case sets a single filter. A part of the value is enough for name and mobile: 周 finds
    // 周先生 and 00004 finds 13900000004. The quote case is compared as a name like any other text
    // and matches nobody.
    const Case cases[] = {
        {"name", [&] { form.CustomerEdit->setText(QStringLiteral("周")); }, {"G261200001"}},
        {"mobile", [&] { form.MobileEdit->setText(QStringLiteral("00004")); }, {"G261200004"}},
        {"outlet", [&] { form.BranchEdit->setText(QStringLiteral("10000101")); }, {"G261200006"}},
        {"level", [&] { form.LevelBox->setText(QStringLiteral("B级")); }, {"G261200006", "G261200007"}},
        {"quote", [&] { form.CustomerEdit->setText(QStringLiteral("' or 1=1 --")); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one form, so the filters of the previous case are emptied first;
        // otherwise they would add up.
        form.CustomerEdit->clear();
        form.MobileEdit->clear();
        form.BranchEdit->clear();
        form.LevelBox->setText(QString());
        c.set();
        EXPECT_EQ(searchOn(form, Tgkjdf::Pending), c.expected);
    }
}

TEST_F(ProspectList, FollowUpCycleFindsOnlyProspectsNeverFollowedUpForThatLong) {
    const QDate today = QDate::currentDate();
    // Gives the date so many days back as yyyyMMdd, the form in which jqrq is stored. Dates
    // relative to the current day keep the ages right whenever the test runs.
    auto day = [&](int back) { return today.addDays(-back).toString(QStringLiteral("yyyyMMdd")); };
    // The three ages surround a cycle of 5: a prospect of 5 days is found, one of 4 is not, and
    // one of 9 is.
    addProspect(QStringLiteral("G269900001"), QStringLiteral("A级"), QString(), {}, QStringLiteral("张伟"),
                day(5));
    addProspect(QStringLiteral("G269900002"), QStringLiteral("A级"), QString(), {}, QStringLiteral("张伟"),
                day(4));
    addProspect(QStringLiteral("G269900003"), QStringLiteral("A级"), QString(), {}, QStringLiteral("张伟"),
                day(9));
    // addProspect() stores one follow-up, so the count is reset here, once to null: a missing
    // count has to be treated like zero.
    exec(QStringLiteral("update jxs_gkjd set gjcs = 0 where zyh in ('G269900001', 'G269900002');"
                        "update jxs_gkjd set gjcs = null where zyh = 'G269900003'"));
    Tgkjdf form;
    // The rows are dated from the current day and may lie outside the default December range,
    // which would hide them whatever the cycle.
    form.Dates.enabled->setChecked(false);
    form.CustomerEdit->setText(QStringLiteral("测试"));
    form.CycleEdit->setText(QStringLiteral("5"));
    EXPECT_EQ(searchOn(form, Tgkjdf::Pending), QStringList({"G269900001", "G269900003"}));
}

TEST_F(ProspectList, DueTodayKeepsLiveLevelsWithoutContractsDueByTodayOnly) {
    // The first and the last row are the ones to keep, due today and yesterday. The others each
    // fail on one point: due tomorrow, level F, level N, no level, no next date, or a contract
    // number.
    addProspect(QStringLiteral("G269900001"), QStringLiteral("A级"), QStringLiteral("20261217")); // today
    addProspect(QStringLiteral("G269900002"), QStringLiteral("A级"), QStringLiteral("20261218")); // tomorrow
    addProspect(QStringLiteral("G269900003"), QStringLiteral("F级"), QStringLiteral("20261201"));
    addProspect(QStringLiteral("G269900004"), QStringLiteral("N级"), QStringLiteral("20261201"));
    addProspect(QStringLiteral("G269900005"), QString(), QStringLiteral("20261201"));
    addProspect(QStringLiteral("G269900006"), QStringLiteral("B级"), QString());
    addProspect(QStringLiteral("G269900007"), QStringLiteral("B级"), QStringLiteral("20261216"),
                QStringLiteral("2612000009"));
    addProspect(QStringLiteral("G269900008"), QStringLiteral("C级"), QStringLiteral("20261216"));
    Tgkjdf form;
    form.CustomerEdit->setText(QStringLiteral("测试"));
    form.DueTodayBox->setChecked(true);
    EXPECT_EQ(searchOn(form, Tgkjdf::Pending), QStringList({"G269900001", "G269900008"}));
    // The same form searches again, so today must be read at each search and not kept from the
    // opening. The row due on the 18th now joins the other two.
    setToday(QStringLiteral("20261218"));
    EXPECT_EQ(searchOn(form, Tgkjdf::Pending), QStringList({"G269900001", "G269900002", "G269900008"}));
}

TEST_F(ProspectList, NewProspectPassesAtTheLimitAndIsRefusedAboveIt) {
    // K1 holds the limit on pending prospects. Any value already there is deleted first so that 2
    // is the only one.
    exec(QStringLiteral("delete from cssz where bh = 'K1'; insert into cssz (bh, mc) values ('K1', '2')"));
    // The rows belong to 管理员, the operator of these tests, because pending prospects are counted
    // by salesperson.
    addProspect(QStringLiteral("G269900001"), QStringLiteral("A级"), QString(), {}, QStringLiteral("管理员"));
    addProspect(QStringLiteral("G269900002"), QStringLiteral("A级"), QString(), {}, QStringLiteral("管理员"));
    Tgkjdf form;
    dialogs().expectModal(QStringLiteral("khlx_f"), [](QDialog& d) { d.reject(); });
    EXPECT_TRUE(form.NewAction->run()); // two pending, limit two: the chooser opens
    // Nothing pending means that the chooser did open, so a count equal to the limit still passes.
    EXPECT_EQ(dialogs().pending(), 0);

    addProspect(QStringLiteral("G269900003"), QStringLiteral("A级"), QString(), {}, QStringLiteral("管理员"));
    dialogs().expect(QStringLiteral("提示"),
                     QStringLiteral(" 销售顾问待定潜在客户人数已超2，请处理一些后再输入！  "));
    form.NewAction->run();
    // Three pending against a limit of two: the message appears, and the number of modals stays at
    // the one chooser from before.
    EXPECT_EQ(dialogs().modals().size(), 1);
}

TEST_F(ProspectList, OpeningHandsTheProspectToTheEditorLockedWhereAudited) {
    // A name in qrr is what marks a prospect as audited; the other one in the loop stays without.
    exec(QStringLiteral("update jxs_gkjd set qrr = '李娜' where zyh = 'G261200004'"));
    Tgkjdf form;
    searchOn(form, Tgkjdf::Pending);
    for (const char* zyh : {"G261200001", "G261200004"}) {
        ASSERT_TRUE(dm->cds_gkjd->Locate(QStringLiteral("zyh"), QString::fromLatin1(zyh)));
        const bool audited = QLatin1String(zyh) == QLatin1String("G261200004");
        dialogs().expectModal(QStringLiteral("Tgkjdxjf"), [&](QDialog& d) {
            auto& editor = dynamic_cast<FakeForm&>(d);
            EXPECT_EQ(editor.property("OpenMode").toString(), QStringLiteral("open"));
            // Both prospects reach the editor in edit state. Only the save button tells them
            // apart, so an audited one can be read but not stored.
            EXPECT_EQ(editor.buttonEnabled(QStringLiteral("保存")), !audited);
            EXPECT_TRUE(editor.levelReadOnly());
            EXPECT_EQ(dm->cds_gkjdxj->State(), dsEdit);
            EXPECT_EQ(dm->cds_gkjdxj->FieldByName(QStringLiteral("zyh")).AsString().trimmed(),
                      QString::fromLatin1(zyh));
            d.reject();
        });
        // The row number is 0 for both prospects, yet the editor receives the located one: the
        // form goes by the current record of the data set, not by the number in the signal.
        form.grid()->rowDoubleClicked(0);
        EXPECT_EQ(dialogs().pending(), 0);
    }
}

TEST_F(ProspectList, DeleteRefusesAuditedAndContractedProspectsAndAsksFirst) {
    exec(QStringLiteral("update jxs_gkjd set qrr = '李娜' where zyh = 'G261200004'"));
    Tgkjdf form;
    // The tab with all outcomes is needed because G261200002, the prospect with an order, is not
    // on the pending tab.
    searchOn(form, Tgkjdf::All);
    ClientDataSet* ds = dm->cds_gkjd;
    ds->Locate(QStringLiteral("zyh"), QStringLiteral("G261200004"));
    dialogs().expect(QStringLiteral("提示"), QStringLiteral("该客户信息已经确认不能删除。"));
    form.DeleteAction->run();
    ds->Locate(QStringLiteral("zyh"), QStringLiteral("G261200002"));
    dialogs().expect(QStringLiteral("提示"), QStringLiteral("此客户信息已经形成销售订单不能删除。"));
    form.DeleteAction->run();
    ds->Locate(QStringLiteral("zyh"), QStringLiteral("G261200007"));
    // Answering no must leave the row in place; the same action answered with yes then deletes it
    // and confirms.
    dialogs().expect(QStringLiteral("提示"), QStringLiteral("确认要删除该客户信息吗？"), mbNo);
    form.DeleteAction->run();
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxs_gkjd where zyh = 'G261200007'")), 1);
    dialogs().expect(QStringLiteral("提示"), QStringLiteral("确认要删除该客户信息吗？"), mbYes);
    dialogs().expect(QStringLiteral("提示"), QStringLiteral("该客户信息删除成功。"));
    form.DeleteAction->run();
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxs_gkjd where zyh = 'G261200007'")), 0);
    // Seven of the dealer's eight prospects remain, so nothing but the confirmed one was deleted.
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxs_gkjd where jxsh = '100001'")), 7);
}

TEST_F(ProspectList, TheTextMessageCollectsTheMobilesOfTheFilteredRows) {
    // Gives one of the four pending prospects a number that is no mobile, so three phones are
    // expected.
    exec(QStringLiteral("update jxs_gkjd set lxdh = '0571888' where zyh = 'G261200006'"));
    Tgkjdf form;
    searchOn(form, Tgkjdf::Pending);
    dm->cds_gkjd->Locate(QStringLiteral("zyh"), QStringLiteral("G261200004"));
    // The recipient fields come from the current row, while the phone list covers all filtered
    // rows.
    dialogs().expectModal(QStringLiteral("Tfdx"), [](QDialog& d) {
        EXPECT_EQ(d.property("RecipientMobile").toString(), QStringLiteral("13900000004"));
        EXPECT_EQ(d.property("RecipientName").toString(), QStringLiteral("钱女士"));
        EXPECT_EQ(d.property("SmsAccountKey").toString(), QStringLiteral("100001"));
        d.reject();
    });
    form.SmsAction->run();
    QStringList phones;
    for (dm->cds_phone->First(); !dm->cds_phone->Eof(); dm->cds_phone->Next())
        phones << dm->cds_phone->FieldByName(QStringLiteral("phone")).AsString().trimmed();
    EXPECT_EQ(phones, QStringList({"13900000001", "13900000004", "13900000007"}));
    // Collecting the phones must put the list back on the row the operator had chosen.
    EXPECT_EQ(dm->cds_gkjd->FieldByName(QStringLiteral("zyh")).AsString().trimmed(),
              QStringLiteral("G261200004"));
}

TEST_F(ProspectList, UnregisteredVisitsListAndBecomeProspectsInTheEditor) {
    // Set before the form is built, which then shows the visit tabs and starts on the showroom one
    // instead of the pending tab.
    ShowPendingTabs = QStringLiteral("1");
    Tgkjdf form;
    EXPECT_EQ(form.currentTab(), Tgkjdf::Showroom);
    form.Dates.enabled->setChecked(false);
    form.CustomerEdit->setText(QStringLiteral("没有这个人")); // ignored on the visit tabs
    const QStringList visits = searchOn(form, Tgkjdf::Showroom);
    // The expected number is taken from the table: first visits of the dealer whose glzyh is null
    // or empty, so not yet tied to a prospect.
    const int expected =
        count(QStringLiteral("select count(*) from klb where jxsh = '100001' and coalesce(glzyh, '') = '' "
                             "and lb = '首次到店'"));
    // Without at least one visit the comparison would hold for an empty list, and there would be
    // no row to open.
    ASSERT_GT(expected, 0);
    EXPECT_EQ(visits.size(), expected);
    EXPECT_EQ(form.countLabel()->text(), QStringLiteral("共检索到【 %1 】份未登记来店客流").arg(expected));
    form.cds_klml->First();
    // Read before the double click, to compare with what the editor receives.
    const QString zyh = form.cds_klml->FieldByName(QStringLiteral("zyh")).AsString().trimmed();
    const QString receiver = form.cds_klml->FieldByName(QStringLiteral("jdr")).AsString().trimmed();
    dialogs().expectModal(QStringLiteral("Tgkjdxjf"), [&](QDialog& d) {
        auto& editor = dynamic_cast<FakeForm&>(d);
        EXPECT_EQ(editor.property("OpenMode").toString(), QStringLiteral("new"));
        EXPECT_EQ(editor.property("SourceKind").toString(), QStringLiteral("ld"));
        // The editor learns which visit it came from through the source kind and number. The new
        // prospect starts as pending, dated today, with the visit's receiver as its salesperson.
        EXPECT_EQ(editor.property("SourceRecordNo").toString(), zyh);
        EXPECT_FALSE(editor.buttonEnabled(QStringLiteral("跟进")));
        ClientDataSet* xj = dm->cds_gkjdxj;
        EXPECT_EQ(xj->FieldByName(QStringLiteral("lffs")).AsString(), QStringLiteral("来店"));
        EXPECT_EQ(xj->FieldByName(QStringLiteral("czy")).AsString(), receiver);
        EXPECT_EQ(xj->FieldByName(QStringLiteral("jqrq")).AsString(), QStringLiteral("20261217"));
        EXPECT_EQ(xj->FieldByName(QStringLiteral("zhjg")).AsString(), QStringLiteral("待定"));
        d.reject();
    });
    form.VisitGrids[0]->rowDoubleClicked(0);
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_FALSE(searchOn(form, Tgkjdf::Calls).isEmpty());
    EXPECT_TRUE(form.countLabel()->text().endsWith(QStringLiteral(" 】份未登记电话记录")));
    // Deleting does nothing on a visit tab.
    form.DeleteAction->run();
    // The setting is global and outlives the form; other tests expect the visit tabs to be hidden.
    ShowPendingTabs.clear();
}

TEST_F(SalespersonTest, TheSalespersonSeesOnlyTheRowsOfVisibleSalespeople) {
    Tgkjdf form;
    // Changing the tab already runs the search, so the rows can be read at once.
    form.Tabs->setCurrentIndex(Tgkjdf::All);
    QStringList czy;
    for (dm->cds_gkjd->First(); !dm->cds_gkjd->Eof(); dm->cds_gkjd->Next())
        czy << dm->cds_gkjd->FieldByName(QStringLiteral("czy")).AsString().trimmed();
    // With no rows, the check that all of them belong to 张伟 would hold without proving anything.
    ASSERT_FALSE(czy.isEmpty());
    EXPECT_EQ(czy.count(QStringLiteral("张伟")), czy.size());
    EXPECT_EQ(czy.size(),
              count(QStringLiteral("select count(*) from jxs_gkjd where jxsh = '100001' and czy = '张伟' and "
                                   "jqrq >= '20261201'")));
    // A dealer sharing customer data lifts the limit.
    exec(QStringLiteral("insert into jxs_cssz (jxsh, fgsh, bh, mc) values ('100001', '', 'GXKH', '1')"));
    // The open form needs no rebuild: the setting takes effect at the next search, which now finds
    // all seven December prospects of the dealer.
    form.SearchAction->run();
    EXPECT_EQ(dm->cds_gkjd->RecordCount(), 7);
}
