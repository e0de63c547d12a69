// The used-car prospects: the buyer and seller editors' checks, numbers and approvals, the lists'
// tabs, visibility and delete refusals, and the visit-kind chooser.
#include "core/datam.h"
#include "core/datam2.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/data/clientdataset.h"
#include "platform/testing/ui/widgetfinders.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"
#include "platform/ui/workforms.h"
#include "testing/formstest.h"
#include "testing/statementcheck.h"
#include "usedcars/escgkjdxj.h"
#include "usedcars/escgkjdxjsg.h"
#include "usedcars/esckhlx.h"
#include "usedcars/escparts.h"
#include "usedcars/escqzkh.h"
#include "usedcars/escqzkhsg.h"
#include "usedcars/escsql.h"
#include "usedcars/usedcarforms.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <memory>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Drives the buyer and seller lists and their editors over the demo's prospects, five buyers in
// esc_jxs_gkjd and four sellers in esc_jxs_gkjd_sg, with the server's day at 2026-12-17. The forms
// work on datasets shared through dm2, so a test picks a prospect by moving the list's dataset
// with Locate and then runs an action. Dialogs and answers are queued before the action, since a
// modal dialog blocks it. Changes made by SQL play the other workstation; a list sees them after
// its next search. Outcomes are read back from the tables.
class UsedCars : public FormsTest {
  protected:
    void registerForms(FormRegistry& r) override {
        SetFormRegistry(&r);
        RegisterUsedCarForms();
    }
    // Enters edit mode just from browsing, so a record being inserted stays an insert. The value
    // is set but not posted; that is left to the editor's save.
    static void put(ClientDataSet* ds, const char* field, const QString& value) {
        if (ds->State() == dsBrowse) ds->Edit();
        ds->FieldByName(QLatin1String(field)).SetAsString(value);
    }
    // Reads a single stored value past the dataset, so that it shows what was written and not what
    // the form holds.
    QString buyer(const char* column, const char* zyh) {
        return text(QStringLiteral("select %1 from esc_jxs_gkjd where zyh = '%2'").arg(QLatin1String(column), QLatin1String(zyh)));
    }
    QString seller(const char* column, const char* zyh) {
        return text(QStringLiteral("select %1 from esc_jxs_gkjd_sg where zyh = '%2'").arg(QLatin1String(column), QLatin1String(zyh)));
    }
    // No search is run here: the buyer list already shows its rows once it is open. The caller
    // deletes the list.
    Tesc_qzkh_f* openBuyers() {
        auto* list = new Tesc_qzkh_f;
        list->show();
        return list;
    }
    // The seller list gets its rows from an explicit search, unlike the buyer list.
    Tesc_qzkh_sg_f* openSellers() {
        auto* list = new Tesc_qzkh_sg_f;
        list->show();
        list->SearchAction->run();
        return list;
    }
    // Sorted, so the expectations do not depend on the list's order. The walk leaves the cursor at
    // the end, and a Locate has to follow before a row is used.
    static QStringList numbers(ClientDataSet* ds) {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->FieldByName(QStringLiteral("zyh")).AsString().trimmed();
        out.sort();
        return out;
    }
};

} // namespace

// Takes the list from EscStatements(), so a statement added there is covered without a change
// here, and one that no form test runs is covered too.
TEST(UsedCarStatements, EveryStatementPrepares) {
    ExpectStatementsPrepare(EscStatements());
}

TEST_F(UsedCars, TheBuyerListOpensOnThisMonthsOpenProspects) {
    Tesc_qzkh_f* list = openBuyers();
    EXPECT_EQ(list->currentTab(), UsedCarProspectList::Pending);
    // The range runs from the first of the server's month to the server's day, not to the month's
    // end.
    EXPECT_EQ(list->fromDate(), QStringLiteral("20261201"));
    EXPECT_EQ(list->toDate(), QStringLiteral("20261217"));
    // The demo's other two buyers, 00004 and 00005, are already won and lost and belong to the
    // outcome tabs.
    EXPECT_EQ(numbers(dm2->cds_esc_gkjd), (QStringList{"G261200001", "G261200002", "G261200003"}));
    EXPECT_EQ(list->countLabel()->text(), S("共计[ 3 ]份订单"));
    // The outcome tabs filter the loaded rows; 全部 shows them all.
    const std::pair<UsedCarProspectList::Tab, QStringList> tabs[] = {
        {UsedCarProspectList::Won, {"G261200004"}},
        {UsedCarProspectList::Lost, {"G261200005"}},
        {UsedCarProspectList::All, {"G261200001", "G261200002", "G261200003", "G261200004", "G261200005"}},
    };
    for (const auto& [tab, expected] : tabs) {
        list->setCurrentTab(tab);
        EXPECT_EQ(numbers(dm2->cds_esc_gkjd), expected) << tab;
    }
    // 待跟进: open prospects due by the server's day, read afresh.
    list->setCurrentTab(UsedCarProspectList::Due);
    // 00002 is open as well but not due yet, so this tab is narrower than the opening one.
    EXPECT_EQ(numbers(dm2->cds_esc_gkjd), (QStringList{"G261200001", "G261200003"}));
    EXPECT_EQ(list->countLabel()->text(), S("共计[ 2 ]份订单"));
    delete list;
}

// The cycle is a number of days without follow-up, counted against the workstation's day, so the
// dates are set relative to the current day and not to the fixed server day.
TEST_F(UsedCars, TheFollowUpCycleFindsProspectsNeverFollowedUp) {
    Tesc_qzkh_f* list = openBuyers();
    // Received at least three days before the workstation's day, never followed up; the other
    // prospect never followed up was received today, so the cycle does not reach it yet.
    exec(QStringLiteral("update esc_jxs_gkjd set jqrq = '%1' where zyh = 'G261200002'")
             .arg(QDate::currentDate().addDays(-3).toString(QStringLiteral("yyyyMMdd"))));
    exec(QStringLiteral("update esc_jxs_gkjd set jqrq = '%1' where zyh = 'G261200003'")
             .arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
    // Wide enough that the date range excludes no row and the cycle alone decides.
    list->setDates(QStringLiteral("20200101"), QStringLiteral("20991231"));
    // 00002 was received exactly three days ago, so the limit itself counts as reached.
    list->CycleEdit->setText(QStringLiteral("3"));
    list->SearchAction->run();
    // With no outcome filter in the way, a missing row can be put down to the cycle. 00001, for
    // one, is absent because it has follow-ups.
    list->setCurrentTab(UsedCarProspectList::All);
    EXPECT_EQ(numbers(dm2->cds_esc_gkjd), (QStringList{"G261200002"}));
    EXPECT_EQ(list->countLabel()->text(), S("共计[ 1 ]份订单"));
    delete list;
}

TEST_F(UsedCars, ASalespersonWithoutSharingSeesHisOwnProspects) {
    // Hands a prospect that is open and due to another salesperson, so that it has to vanish from
    // both tabs checked below.
    exec(QStringLiteral("update esc_jxs_gkjd set czy = '李娜' where zyh = 'G261200003'"));
    // Takes away the sharing settings; while they stand, the operator would see more than his own
    // prospects.
    exec(QStringLiteral("delete from jxs_cssz where bh in ('GXKH', 'QKSHGX')"));
    // The salesperson 张伟, who sees himself only, with the rights of both lists.
    OperatorName = S("张伟");
    OperatorPosition = S("销售顾问");
    OperatorCode = QStringLiteral("UCTEST");
    // The operator code is new to the database, so the rights for both lists have to be granted to
    // it explicitly.
    for (const char* right : {"B090301", "B090101"})
        exec(QStringLiteral("insert into czygn_jxs (bmdm, czydm, gndm) values ('100001', 'UCTEST', '%1')")
                 .arg(QLatin1String(right)));
    // The name carries its own single quotes, as an entry of an SQL list of texts.
    mainf->VisibleSalespeople = S("'张伟'");
    Tesc_qzkh_f* list = openBuyers();
    EXPECT_EQ(numbers(dm2->cds_esc_gkjd), (QStringList{"G261200001"}));
    list->setCurrentTab(UsedCarProspectList::Due);
    // 00003 is due too, but the due tab keeps to the same visibility and leaves it out.
    EXPECT_EQ(numbers(dm2->cds_esc_gkjd), (QStringList{"G261200001"}));
    delete list;
    // The seller side's due list is the dealer's whole.
    exec(QStringLiteral("update esc_jxs_gkjd_sg set jqr = '王芳', sgy = '王芳', xcgjrq = '20261201'"));
    Tesc_qzkh_sg_f* sellers = openSellers();
    EXPECT_TRUE(numbers(dm2->cds_esc_kh_sg).isEmpty());
    sellers->setCurrentTab(UsedCarProspectList::Due);
    // All four sellers now carry a due date, but the two that are no longer open stay out.
    EXPECT_EQ(numbers(dm2->cds_esc_kh_sg), (QStringList{"G261200001", "G261200002"}));
    delete sellers;
}

TEST_F(UsedCars, TheBranchOfAnOutletOperatorIsFixed) {
    // The branch code is the dealer's 100001 followed by 01. It is set before the list opens,
    // because the list takes it over on opening.
    BranchCode = QStringLiteral("10000101");
    Tesc_qzkh_f* list = openBuyers();
    EXPECT_EQ(list->BranchEdit->text(), QStringLiteral("10000101"));
    EXPECT_TRUE(list->BranchEdit->isReadOnly());
    // No demo buyer belongs to this branch, so an empty list shows that the fixed branch really
    // filters.
    EXPECT_TRUE(numbers(dm2->cds_esc_gkjd).isEmpty());
    delete list;
}

TEST_F(UsedCars, ControlTwoInTheChooserStartsATelephoneProspect) {
    Tesc_qzkh_f* list = openBuyers();
    // The values are collected while the editor is open and compared after everything has closed,
    // since the record is dropped with the rejected editor.
    QVariantMap seen;
    dialogs().expectModal(QStringLiteral("esc_khlx_f"), [&](QDialog& chooser) {
        // The editor opens from within the chooser, so its handler has to be queued before the key
        // is sent.
        dialogs().expectModal(QStringLiteral("esc_gkjdxj_f"), [&](QDialog& d) {
            seen[QStringLiteral("EditMode")] = d.property("EditMode");
            seen[QStringLiteral("VisitKind")] = d.property("VisitKind");
            seen[QStringLiteral("followUp")] = static_cast<Tesc_gkjdxj_f&>(d).gj_btn->isEnabled();
            for (const char* f : {"lffs", "xq", "khlb", "zhjg", "jqrq", "czy", "sf"})
                seen[QLatin1String(f)] = EscText(dm2->cds_esc_gkjdxj, f);
            d.reject();
        });
        QTest::keyClick(&chooser, Qt::Key_2, Qt::ControlModifier);
    });
    list->NewAction->run();
    EXPECT_EQ(seen["EditMode"].toString(), QStringLiteral("new"));
    // lp marks a telephone prospect; a visit to the showroom uses ld, as the next test does.
    EXPECT_EQ(seen["VisitKind"].toString(), QStringLiteral("lp"));
    EXPECT_EQ(seen["lffs"].toString(), S("来电"));
    EXPECT_TRUE(seen["xq"].toString().isEmpty()); // only the showroom takes the district
    EXPECT_EQ(seen["khlb"].toString(), S("A级"));
    EXPECT_EQ(seen["zhjg"].toString(), S("待定"));
    EXPECT_EQ(seen["jqrq"].toString(), QStringLiteral("20261217"));
    // A follow-up needs a stored prospect, and this one has not been saved.
    EXPECT_FALSE(seen["followUp"].toBool());
    EXPECT_EQ(dialogs().pending(), 0);
    delete list;
}

TEST_F(UsedCars, ANewBuyerIsCheckedInOrderNumberedAndWelcomed) {
    // The failed-save test further down puts in the same setting, so the two differ in the outcome
    // of the save and not in the configuration.
    exec(QStringLiteral("insert into jxs_cssz (jxsh, fgsh, bh, mc) values ('100001', '', 'DXFS', '1')"));
    const int messages = count(QStringLiteral("select count(*) from dxjl"));
    // The record is prepared in the shared dataset before the editor is built, and the editor then
    // works on what it finds there.
    AppendNewUsedCarBuyer(S("来店"));
    ClientDataSet* xj = dm2->cds_esc_gkjdxj;
    // Shown without a modal loop, so the test can call its click methods directly, one after
    // another.
    Tesc_gkjdxj_f editor;
    editor.EditMode = QStringLiteral("new");
    editor.VisitKind = QStringLiteral("ld");
    editor.show();
    // A new prospect starts at A级; unless the level is emptied, its check could not be reached.
    put(xj, "khlb", QString());
    // The table's order is the order of the checks. Each row holds the field that is missing, the
    // value that cures it and the message expected while it is still empty.
    const struct {
        const char* field;
        const char* value;
        const char* refusal;
    } cases[] = {{"khdw", "卫先生", "客户名称不能为空。"}, {"xh", "远澜S5 1.5T 舒适型", "欲购车型不能为空。"},
                 {"lxr", "卫先生", "联系人不能为空。"},   {"lxdh", "13912000099", "联系手机不能为空。"},
                 {"khlb", "A级", "客户级别不能为空。"},   {"pjyq", "预算十万", "评价要求不能为空。"}};
    // Each save must stop at the first empty field: with khdw empty the customer name is refused,
    // and once it is filled the next save gets as far as xh. A check out of order would give a
    // message that is not expected.
    for (const auto& c : cases) {
        dialogs().expectInfo(S(c.refusal));
        editor.save_btnClick();
        put(xj, c.field, S(c.value));
    }
    editor.xbFemale->setChecked(true);
    dialogs().expectInfo(S("客户信息保存成功。"));
    editor.save_btnClick();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    // The month's next buyer number; the seller prospects of the month count apart.
    EXPECT_EQ(buyer("khdw", "G261200006"), S("卫先生"));
    EXPECT_EQ(buyer("xb", "G261200006"), S("女"));
    EXPECT_EQ(buyer("zhjg", "G261200006"), S("待定"));
    // Exactly one message is added: the six refused saves before it queued none.
    EXPECT_EQ(count(QStringLiteral("select count(*) from dxjl")), messages + 1);
}

TEST_F(UsedCars, NumbersStartAgainOnTheFirstOfAMonthAndTheSidesCountApart) {
    // Moves the server's day, from which the number takes its year and month.
    setToday(QStringLiteral("20270101"));
    // A number is G, two digits each of year and month, and a five-digit count: January 2027 gives
    // G2701 and 00001.
    EXPECT_EQ(Tesc_gkjdxj_f::getddh(), QStringLiteral("G270100001"));
    // No prospect is stored between the two calls, yet the count goes on, so a number once handed
    // out is not given again.
    EXPECT_EQ(Tesc_gkjdxj_f::getddh(), QStringLiteral("G270100002")); // reserved
    // The seller side has a counter of its own and still starts at 1, after the buyers have used
    // two numbers.
    EXPECT_EQ(NewUsedCarProspectNumber(QStringLiteral("esc_gkjd_cg")), QStringLiteral("G270100001"));
    setToday(QStringLiteral("20261217"));
    // Back in December the count resumes after the demo's fourth seller.
    EXPECT_EQ(NewUsedCarProspectNumber(QStringLiteral("esc_gkjd_cg")), QStringLiteral("G261200005"));
}

TEST_F(UsedCars, AFailedSaveQueuesNoWelcomeMessage) {
    exec(QStringLiteral("insert into jxs_cssz (jxsh, fgsh, bh, mc) values ('100001', '', 'DXFS', '1')"));
    // The trigger makes the database itself refuse the insert, after the editor's own checks have
    // passed.
    exec(QStringLiteral("create trigger esc_refuses before insert on esc_jxs_gkjd begin select raise(abort, 'refused'); end"));
    const int messages = count(QStringLiteral("select count(*) from dxjl"));
    AppendNewUsedCarBuyer(S("来电"));
    ClientDataSet* xj = dm2->cds_esc_gkjdxj;
    // Fills the fields the editor checks, apart from the level, which a new record already
    // carries. The save therefore reaches the database.
    for (const auto& [f, v] : {std::pair{"khdw", "卫先生"}, {"xh", "远澜S5"}, {"lxr", "卫先生"}, {"lxdh", "13912000099"},
                               {"pjyq", "预算十万"}})
        put(xj, f, S(v));
    Tesc_gkjdxj_f editor;
    editor.EditMode = QStringLiteral("new");
    editor.show();
    dialogs().setLenient(true); // the server's own refusal is shown first
    editor.save_btnClick();
    dialogs().setLenient(false);
    // The texts are searched because the refusal by the database comes up first and its wording is
    // not fixed here.
    EXPECT_TRUE(dialogs().texts().contains(S("客户信息保存失败。")));
    EXPECT_NE(editor.result(), QDialog::Accepted);
    // The count has not moved: a message must not go out to a customer who was never stored.
    EXPECT_EQ(count(QStringLiteral("select count(*) from dxjl")), messages);
}

TEST_F(UsedCars, AnOpenedBuyerKeepsItsSexAndRefusesWhatItsStateForbids) {
    Tesc_qzkh_f* list = openBuyers();
    // 00004 is won and hidden on the tab the list opens with; Locate would not find it there.
    list->setCurrentTab(UsedCarProspectList::All);
    // With a contract: 保存 disabled, 跟进 refused.
    ASSERT_TRUE(dm2->cds_esc_gkjd->Locate(QStringLiteral("zyh"), QStringLiteral("G261200004")));
    // The handler calls the click methods directly, which works even while their buttons are
    // disabled. The refusals inside the methods are thus tested apart from the state of the
    // buttons.
    dialogs().expectModal(QStringLiteral("esc_gkjdxj_f"), [&](QDialog& d) {
        auto& e = static_cast<Tesc_gkjdxj_f&>(d);
        EXPECT_FALSE(e.save_btn->isEnabled());
        EXPECT_FALSE(e.sh_btn->isEnabled()); // approved already
        EXPECT_TRUE(e.xbFemale->isChecked());
        dialogs().expectInfo(S("该客户已经签约购车，不能再做跟进。"));
        e.gj_btnClick();
        dialogs().expectInfo(S("该潜在客户信息已经审核."));
        e.sh_btnClick();
        d.reject();
    });
    list->OpenAction->run();
    // An open prospect: approved once, then the second approval is refused.
    ASSERT_TRUE(dm2->cds_esc_gkjd->Locate(QStringLiteral("zyh"), QStringLiteral("G261200002")));
    dialogs().expectModal(QStringLiteral("esc_gkjdxj_f"), [&](QDialog& d) {
        auto& e = static_cast<Tesc_gkjdxj_f&>(d);
        EXPECT_TRUE(e.save_btn->isEnabled());
        EXPECT_TRUE(e.sh_btn->isEnabled());
        EXPECT_TRUE(e.xbFemale->isChecked());
        // The question is answered with yes; the approval is stored by the time the success
        // message appears.
        dialogs().expectAnswer(S("提示"), S("要审核该潜在客户信息吗？"), true);
        dialogs().expectInfo(S("潜在客户信息审核成功。"));
        e.sh_btnClick();
    });
    list->OpenAction->run();
    EXPECT_EQ(buyer("qrr", "G261200002"), S("管理员"));
    // The approval time is written as fourteen digits, here 2026-12-17 at 10:00:00 on the test's
    // clock.
    EXPECT_EQ(buyer("qrsj", "G261200002"), QStringLiteral("20261217100000"));
    // The sex is shown by radio buttons, so approving the record must not lose it.
    EXPECT_EQ(buyer("xb", "G261200002"), S("女"));
    EXPECT_EQ(dialogs().pending(), 0);
    delete list;
}

// Checks that choosing a level rewrites the date of the next follow-up, whatever the earlier
// choice had put there.
TEST_F(UsedCars, TheLevelSetsTheNextFollowUpFromTheReceptionDate) {
    Tesc_qzkh_f* list = openBuyers();
    ASSERT_TRUE(dm2->cds_esc_gkjd->Locate(QStringLiteral("zyh"), QStringLiteral("G261200002")));
    dialogs().expectModal(QStringLiteral("esc_gkjdxj_f"), [&](QDialog& d) {
        auto& e = static_cast<Tesc_gkjdxj_f&>(d);
        ClientDataSet* xj = dm2->cds_esc_gkjdxj;
        // An unknown level gives 20261208; H级 falls one day after that and C级 fifteen. H级 lies
        // before the server's day 20261217, so the days cannot be counted from today.
        const std::pair<const char*, const char*> levels[] = {
            {"C级", "20261223"}, {"H级", "20261209"}, {"无此级别", "20261208"}};
        for (const auto& [level, date] : levels) {
            put(xj, "khlb", S(level));
            // Setting the field from code does not count as choosing it, so the editor's handler
            // is called by hand.
            e.levelChosen();
            EXPECT_EQ(EscText(xj, "xcgjrq"), QLatin1String(date)) << level;
        }
        // The levels were just tried out; closing without a save leaves the stored prospect as it
        // was.
        d.reject();
    });
    list->OpenAction->run();
    delete list;
}

TEST_F(UsedCars, DeletingABuyerFollowsItsState) {
    Tesc_qzkh_f* list = openBuyers();
    list->setCurrentTab(UsedCarProspectList::All);
    // 00003 is approved, and an approved prospect is refused before any question is asked.
    const struct {
        const char* zyh;
        const char* refusal;
    } refused[] = {{"G261200003", "该客户信息已经确认不能删除。"}};
    for (const auto& r : refused) {
        ASSERT_TRUE(dm2->cds_esc_gkjd->Locate(QStringLiteral("zyh"), QLatin1String(r.zyh)));
        dialogs().expectInfo(S(r.refusal));
        list->DeleteAction->run();
    }
    // 00004 is both approved and under contract. Its approval is removed so that the delete gets
    // past that check and meets the one for the contract.
    exec(QStringLiteral("update esc_jxs_gkjd set qrr = null where zyh = 'G261200004'"));
    // The list still holds the row as approved until it is read again. The tab is then set once
    // more, because a won buyer does not show among the pending ones.
    list->SearchAction->run();
    list->setCurrentTab(UsedCarProspectList::All);
    ASSERT_TRUE(dm2->cds_esc_gkjd->Locate(QStringLiteral("zyh"), QStringLiteral("G261200004")));
    dialogs().expectInfo(S("此客户信息已经形成销售订单不能删除。"));
    list->DeleteAction->run();
    // Approved on another workstation after this list read it: the delete writes nothing.
    ASSERT_TRUE(dm2->cds_esc_gkjd->Locate(QStringLiteral("zyh"), QStringLiteral("G261200002")));
    // The list has already read 00002 as unapproved, so it still asks for confirmation. The
    // refusal has to come from the delete itself, which finds the row changed.
    exec(QStringLiteral("update esc_jxs_gkjd set qrr = '李娜' where zyh = 'G261200002'"));
    dialogs().expectAnswer(S("提示"), S("确认要删除该客户信息吗？"), true);
    dialogs().expect(S("提示"), S("该客户信息删除失败。"));
    list->DeleteAction->run();
    EXPECT_EQ(count(QStringLiteral("select count(*) from esc_jxs_gkjd where zyh = 'G261200002'")), 1);
    // An open one goes; its follow-ups stay.
    list->SearchAction->run();
    ASSERT_TRUE(dm2->cds_esc_gkjd->Locate(QStringLiteral("zyh"), QStringLiteral("G261200001")));
    dialogs().expectAnswer(S("提示"), S("确认要删除该客户信息吗？"), true);
    dialogs().expectInfo(S("该客户信息删除成功。"));
    list->DeleteAction->run();
    EXPECT_EQ(count(QStringLiteral("select count(*) from esc_jxs_gkjd where zyh = 'G261200001'")), 0);
    // The two follow-ups on the sales side, marked XS, outlive their prospect.
    EXPECT_EQ(count(QStringLiteral("select count(*) from esc_jxs_gkjdnr where zyh = 'G261200001' and ss = 'XS'")), 2);
    // The row has also left the list's dataset without a new search.
    EXPECT_FALSE(dm2->cds_esc_gkjd->Locate(QStringLiteral("zyh"), QStringLiteral("G261200001")));
    EXPECT_EQ(dialogs().pending(), 0);
    delete list;
}

TEST_F(UsedCars, ANewSellerIsCheckedInOrderAskedAndNumbered) {
    Tesc_qzkh_sg_f* list = openSellers();
    dialogs().expectModal(QStringLiteral("esc_gkjdxj_sg_f"), [&](QDialog& d) {
        auto& e = static_cast<Tesc_gkjdxj_sg_f&>(d);
        ClientDataSet* ds = dm2->cds_esc_kh_sg;
        // The seller editor has its own mode names: xj for a new prospect, where the buyer editor
        // uses new, and xg after 编辑.
        EXPECT_EQ(e.EditMode, QStringLiteral("xj"));
        EXPECT_FALSE(e.edit_btn->isEnabled());
        EXPECT_TRUE(e.save_btn->isEnabled());
        // A follow-up needs a stored prospect to hang on, so it is refused before the first save.
        dialogs().expectInfo(S("请先保存记录信息！"));
        e.gj_btnClick();
        // Emptied first so that the four address checks start from empty fields, whatever a new
        // record brings along.
        for (const char* f : {"sf", "cs", "xq", "address"})
            put(ds, f, QString());
        // Listed in the order of the editor's checks, with the message for the empty field and the
        // value that lets the next save go one step further.
        const struct {
            const char* field;
            const char* value;
            const char* refusal;
        } cases[] = {{"khmc", "冯先生", "客户名称不能为空。"}, {"sf", "浙江省", "省份不能为空。"},
                     {"cs", "杭州市", "城市不能为空。"},     {"xq", "西湖区", "县区不能为空。"},
                     {"address", "浙江省杭州市西湖区", "客户地址不能为空。"},
                     {"lxr", "冯先生", "联系人不能为空。"},   {"lxdh", "13913000099", "联系电话不能为空。"},
                     {"jtfs", "自驾", "交通方式不能为空。"},   {"tzjz", "稳重", "言谈举止不能为空。"},
                     {"lffs", "来店", "客户来源不能为空。"}};
        for (const auto& c : cases) {
            dialogs().expectInfo(S(c.refusal));
            e.save_btnClick();
            put(ds, c.field, S(c.value));
        }
        // Answering no leaves the record unsaved and the editor open, so the same record can be
        // saved by the second click.
        dialogs().expectAnswer(S("提示"), S("你确定要保存吗？"), false);
        e.save_btnClick();
        dialogs().expectAnswer(S("提示"), S("你确定要保存吗？"), true);
        dialogs().expectInfo(S("保存成功！"));
        e.save_btnClick();
    });
    list->NewAction->run();
    // The demo's sellers end at G261200004. The buyers already have a G261200005, which does not
    // matter because the two sides count apart.
    EXPECT_EQ(seller("khmc", "G261200005"), S("冯先生"));
    EXPECT_EQ(seller("zhjg", "G261200005"), S("待定"));
    EXPECT_EQ(seller("bz", "G261200005"), QStringLiteral("0"));
    EXPECT_EQ(seller("jxsh", "G261200005"), QStringLiteral("100001"));
    // The new prospect is stored under the operator who is signed on.
    EXPECT_EQ(seller("jqr", "G261200005"), S("管理员"));
    EXPECT_EQ(dialogs().pending(), 0);
    delete list;
}

TEST_F(UsedCars, AnOpenedSellerIsEditedOnlyAfterEditAndApprovedAndWithdrawn) {
    Tesc_qzkh_sg_f* list = openSellers();
    ASSERT_TRUE(dm2->cds_esc_kh_sg->Locate(QStringLiteral("zyh"), QStringLiteral("G261200001")));
    dialogs().expectModal(QStringLiteral("esc_gkjdxj_sg_f"), [&](QDialog& d) {
        auto& e = static_cast<Tesc_gkjdxj_sg_f&>(d);
        // An existing seller opens for reading; saving becomes possible after 编辑.
        EXPECT_TRUE(e.edit_btn->isEnabled());
        EXPECT_FALSE(e.save_btn->isEnabled());
        EXPECT_TRUE(e.sh_btn->isEnabled());
        EXPECT_FALSE(e.cx_btn->isEnabled());
        // Controls are looked up by field name. The pointer is kept to see the same control turn
        // from read-only to editable.
        auto* name = qobject_cast<QLineEdit*>(e.control(QStringLiteral("khmc")));
        EXPECT_TRUE(name->isReadOnly());
        // Buyer G261200001 has the same number and two follow-ups of its own, so the number alone
        // would not keep the sides apart.
        EXPECT_EQ(dm2->cds_esc_gkjdgj->RecordCount(), 1); // its own side's follow-up only
        e.edit_btnClick();
        EXPECT_FALSE(name->isReadOnly());
        EXPECT_EQ(e.EditMode, QStringLiteral("xg"));
        // The confirmation comes before the check for changes, so yes is answered even though
        // there turns out to be nothing to save.
        dialogs().expectAnswer(S("提示"), S("你确定要保存吗？"), true);
        dialogs().expectInfo(S("无需要保存的记录信息！"));
        e.save_btnClick();
        // A contact of more than ten characters stays when the name is left.
        put(dm2->cds_esc_kh_sg, "lxr", S("何先生的夫人张女士本人"));
        e.khmcExit();
        EXPECT_EQ(EscText(dm2->cds_esc_kh_sg, "lxr"), S("何先生的夫人张女士本人"));
        // Three characters are within the limit, so the new customer name is copied over this
        // contact.
        put(dm2->cds_esc_kh_sg, "lxr", S("何先生"));
        put(dm2->cds_esc_kh_sg, "khmc", S("何志明"));
        e.khmcExit();
        EXPECT_EQ(EscText(dm2->cds_esc_kh_sg, "lxr"), S("何志明"));
        // Withdrawing is refused while there is no approval to withdraw.
        dialogs().expectInfo(S("该潜在客户信息未审核."));
        e.cx_btnClick();
        dialogs().expectAnswer(S("提示"), S("要审核该潜在客户信息吗？"), true);
        dialogs().expectInfo(S("潜在客户信息审核成功。"));
        e.sh_btnClick();
    });
    list->OpenAction->run();
    EXPECT_EQ(seller("qrr", "G261200001"), S("管理员"));
    // No save was clicked after the name was changed, so the approval stored the pending edit
    // along with itself.
    EXPECT_EQ(seller("khmc", "G261200001"), S("何志明"));
    // Reads the approval back into the list before the seller is opened again.
    list->SearchAction->run();
    ASSERT_TRUE(dm2->cds_esc_kh_sg->Locate(QStringLiteral("zyh"), QStringLiteral("G261200001")));
    dialogs().expectModal(QStringLiteral("esc_gkjdxj_sg_f"), [&](QDialog& d) {
        auto& e = static_cast<Tesc_gkjdxj_sg_f&>(d);
        // An approved seller is closed to changes; withdrawing the approval is what remains.
        for (FormAction* a : {e.edit_btn, e.save_btn, e.sh_btn, e.dx_btn})
            EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
        EXPECT_TRUE(e.cx_btn->isEnabled());
        dialogs().expectAnswer(S("提示"), S("要撤销该潜在客户的审核信息吗？"), true);
        dialogs().expectInfo(S("潜在客户审核信息撤销成功。"));
        e.cx_btnClick();
    });
    list->OpenAction->run();
    // Withdrawing empties the approver, which makes the seller an unapproved one again.
    EXPECT_TRUE(seller("qrr", "G261200001").isEmpty());
    EXPECT_EQ(dialogs().pending(), 0);
    delete list;
}

TEST_F(UsedCars, OnlyOpenSellersAreDeleted) {
    Tesc_qzkh_sg_f* list = openSellers();
    // 00004 is no longer open, so the tab without an outcome filter is needed to reach it.
    list->setCurrentTab(UsedCarProspectList::All);
    ASSERT_TRUE(dm2->cds_esc_kh_sg->Locate(QStringLiteral("zyh"), QStringLiteral("G261200004")));
    dialogs().expectInfo(S("该客户信息不是待定，不能删除。"));
    list->DeleteAction->run();
    ASSERT_TRUE(dm2->cds_esc_kh_sg->Locate(QStringLiteral("zyh"), QStringLiteral("G261200001")));
    dialogs().expectAnswer(S("提示"), S("确认要删除该客户信息吗？"), true);
    dialogs().expectInfo(S("该客户信息删除成功。"));
    list->DeleteAction->run();
    EXPECT_EQ(count(QStringLiteral("select count(*) from esc_jxs_gkjd_sg where zyh = 'G261200001'")), 0);
    // One of the four demo sellers is gone; the refused delete took nothing.
    EXPECT_EQ(count(QStringLiteral("select count(*) from esc_jxs_gkjd_sg")), 3);
    EXPECT_EQ(dialogs().pending(), 0);
    delete list;
}

// The count line after 检索 gives every row the search found, whichever tab's filter stands on the
// list, the first time and again.
TEST_F(UsedCars, TheSearchCountsEveryRowItFoundOnAnyTab) {
    Tesc_qzkh_sg_f* list = openSellers();
    // Counted in the table itself, so the expected line does not depend on any filter in the
    // dataset.
    const int found = count(QStringLiteral("select count(*) from esc_jxs_gkjd_sg"));
    const QString line = S("共检索到【 %1 】份客户接待纪录").arg(found);
    EXPECT_EQ(list->countLabel()->text(), line);
    list->setCurrentTab(UsedCarProspectList::Pending);
    // Without a hidden row the filtered and the full count would be equal, and the test could not
    // tell them apart.
    ASSERT_LT(dm2->cds_esc_kh_sg->RecordCount(), found) << "the fixture needs a row the tab hides";
    // The second search runs with the tab's filter standing. A count taken from the filtered
    // dataset would come out too low here.
    list->SearchAction->run();
    EXPECT_EQ(list->countLabel()->text(), line);
    EXPECT_EQ(list->currentTab(), UsedCarProspectList::Pending) << "the seller list keeps its tab";
    EXPECT_LT(dm2->cds_esc_kh_sg->RecordCount(), found) << "and its tab's filter";
    delete list;
}

// The main window's reminder counts each side's open prospects due by the server's day; Yes opens
// that side's list.
TEST_F(UsedCars, TheMainWindowRemindsOfEachSidesDueProspects) {
    // The two buyers are 00001 and 00003, the same as on the buyer list's due tab. The answers
    // differ per side so that the form opened can be traced to the yes.
    dialogs()
        .expect(S("提示"), S("今天有2位二手车销售潜在客户需要根据，现在就跟进吗？"), mbNo)
        .expect(S("提示"), S("今天有1位二手车收购潜在客户需要根据，现在就跟进吗？"), mbYes);
    mainf->Timer3Timer();
    QStringList opened;
    // The main window's own list of work forms is read. A single entry shows that the no for the
    // buyers opened nothing.
    for (WorkForm* f : mainf->workForms())
        opened << QString::fromLatin1(f->metaObject()->className());
    EXPECT_EQ(opened, QStringList{QStringLiteral("tarvik::Tesc_qzkh_sg_f")});
    // A salesperson without sharing counts his own buyers; nothing due asks nothing.
    exec(QStringLiteral("delete from jxs_cssz where bh in ('GXKH', 'QKSHGX')"));
    // Moves all sellers past the server's day 20261217, so that side has nothing to ask.
    exec(QStringLiteral("update esc_jxs_gkjd_sg set xcgjrq = '20261231'"));
    OperatorName = S("李娜");
    OperatorPosition = S("销售顾问");
    mainf->VisibleSalespeople = S("'李娜'");
    // None of the due buyers belongs to this operator yet, so no dialog is queued for this run.
    mainf->Timer3Timer();
    // Hands her one due buyer; the reminder must then count one and not the two due in the
    // dealer's whole list.
    exec(QStringLiteral("update esc_jxs_gkjd set czy = '李娜' where zyh = 'G261200003'"));
    dialogs().expect(S("提示"), S("今天有1位二手车销售潜在客户需要根据，现在就跟进吗？"), mbNo);
    mainf->Timer3Timer();
}

// The buyer list's 全部 is a read-only view with the navigator and grouping with a count under
// each group; the other tabs have neither and sort by a title click.
TEST_F(UsedCars, TheBuyerListsAllTabGroupsAndNavigates) {
    Tesc_qzkh_f* list = openBuyers();
    DataGrid* grid = list->grid();
    EXPECT_EQ(grid->navigator(), nullptr);
    list->setCurrentTab(UsedCarProspectList::All);
    ASSERT_NE(grid->navigator(), nullptr);
    EXPECT_TRUE(grid->isGroupPanelVisible());
    EXPECT_FALSE(grid->isEditable());
    // The status column stands second on this tab; on the others the customer name takes that
    // place, as the last check shows.
    EXPECT_EQ(grid->columnCaptions().mid(0, 4), (QStringList{S("流水号"), S("状态"), S("客户名称"), S("型号")}));
    // The grouping is set here and not undone by the test, so that the change of tab below has
    // something to clear.
    grid->setGroupField(QStringLiteral("zhjg"));
    const QVector<GroupSummary> groups =
        grid->groupSummaries(QStringLiteral("zhjg"), {SummaryItem(QStringLiteral("zyh"), SummaryKind::Count)});
    QStringList seen;
    for (const GroupSummary& g : groups)
        seen << g.key.toString() + QLatin1Char('=') + g.values.value(0).toString();
    // The order of the groups is not part of the check. The counts 1, 1 and 3 add up to the demo's
    // five buyers.
    seen.sort();
    EXPECT_EQ(seen, (QStringList{S("已成交=1"), S("已战败=1"), S("待定=3")}));
    list->setCurrentTab(UsedCarProspectList::Won);
    EXPECT_FALSE(grid->isGrouped());
    EXPECT_FALSE(grid->isGroupPanelVisible());
    EXPECT_EQ(grid->columnCaptions().value(1), S("客户名称"));
    delete list;
}

// The seller list's outer tab 所有 is as wide as its caption.
TEST_F(UsedCars, TheSellerListsOuterTabIsNotStretched) {
    Tesc_qzkh_sg_f* list = openSellers();
    // A window this wide makes a stretched tab bar stand out: it would come close to 1200 pixels,
    // far above the limit of 300.
    list->resize(1200, 700);
    // Lets the pending layout events run, without which the widths would still be those from
    // before the resize.
    QTest::qWait(0);
    auto* outer = list->findChild<QTabBar*>(QStringLiteral("outer_tabs"));
    ASSERT_NE(outer, nullptr);
    EXPECT_LT(outer->width(), 300);
    delete list;
}

TEST_F(UsedCars, EveryFunctionCodeOpensARegisteredList) {
    // Each function code names a registered list.
    for (const char* code : {"ESC_QZKHXS", "ESC_QZKHSG", "ESC_QZKH_SG", "ESC_QZKHSH"}) {
        const FunctionCodeRow* row = FindFunctionCode(QLatin1String(code));
        ASSERT_NE(row, nullptr) << code;
        // The form is created by its class name through the registry, as a menu call would need
        // it, but not shown. The pointer deletes it at the end of the pass.
        std::unique_ptr<QWidget> w(Forms().create(QLatin1String(row->formClass)));
        ASSERT_NE(w, nullptr) << code;
        EXPECT_TRUE(w->windowTitle().startsWith(S("二手车潜在客户"))) << code;
    }
}

// The buyer editor's lists of values already stored offer only the dealer's own.
TEST_F(UsedCars, StoredValueListsOfferOnlyTheDealersOwn) {
    exec(QStringLiteral("update esc_jxs_gkjd set ylxh = '远澜S3' where zyh = 'G261200001'"));
    // Puts a value into the same column under another dealer's code. A list that ignored the
    // dealer would offer both values.
    exec(QStringLiteral("insert into esc_jxs_gkjd (jxsh, zyh, zhjg, ylxh) values ('100002', 'G261209999', '待定', '他店车型')"));
    const QStringList offered = EscHeadOfficeList("used_former_models", {{QStringLiteral("jxsh"), DealerCode}});
    EXPECT_TRUE(offered.contains(S("远澜S3")));
    EXPECT_FALSE(offered.contains(S("他店车型")));
}

// Every buyer and seller of the demo that its editor lets be saved saves as it stands.
TEST_F(UsedCars, EveryDemoBuyerAndSellerSavesAsItStands) {
    // The numbers are copied before the loop begins, because Locate and the editors move the
    // dataset's cursor and a save may change its rows.
    auto numbersOf = [](ClientDataSet* ds) {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->FieldByName(QStringLiteral("zyh")).AsString().trimmed();
        return out;
    };
    Tesc_qzkh_f* buyers = openBuyers();
    buyers->setCurrentTab(UsedCarProspectList::All);
    int saved = 0;
    for (const QString& zyh : numbersOf(dm2->cds_esc_gkjd)) {
        // Names the prospect in any failure inside the pass.
        SCOPED_TRACE(zyh.toStdString());
        ASSERT_TRUE(dm2->cds_esc_gkjd->Locate(QStringLiteral("zyh"), zyh));
        dialogs().expectModal(QStringLiteral("esc_gkjdxj_f"), [&](QDialog& d) {
            auto& e = static_cast<Tesc_gkjdxj_f&>(d);
            if (!e.save_btn->isEnabled()) return d.reject(); // a buyer with a contract
            dialogs().expectInfo(S("客户信息保存成功。"));
            e.save_btnClick();
            ++saved;
            // A save that was refused leaves the editor open, and its modal loop would then keep
            // OpenAction from returning.
            if (d.isVisible()) d.reject();
        });
        buyers->OpenAction->run();
    }
    // Four of the five demo buyers can be saved; the one under contract cannot. The count keeps
    // the test from passing when the editor disables them all.
    EXPECT_GE(saved, 4);
    delete buyers;
    Tesc_qzkh_sg_f* sellers = openSellers();
    saved = 0;
    for (const QString& zyh : numbersOf(dm2->cds_esc_kh_sg)) {
        SCOPED_TRACE(zyh.toStdString());
        ASSERT_TRUE(dm2->cds_esc_kh_sg->Locate(QStringLiteral("zyh"), zyh));
        dialogs().expectModal(QStringLiteral("esc_gkjdxj_sg_f"), [&](QDialog& d) {
            auto& e = static_cast<Tesc_gkjdxj_sg_f&>(d);
            if (!e.edit_btn->isEnabled()) return d.reject(); // bought in or lost
            e.edit_btnClick();
            dialogs().expectAnswer(S("提示"), S("你确定要保存吗？"), true);
            // A seller opened and saved unchanged must count as having nothing to save, so opening
            // the editor or pressing 编辑 may not alter the record.
            dialogs().expectInfo(S("无需要保存的记录信息！"));
            e.save_btnClick();
            ++saved;
            if (d.isVisible()) d.reject();
        });
        sellers->OpenAction->run();
    }
    // Guards against a run in which no seller could be edited and nothing was tested.
    EXPECT_GE(saved, 1);
    EXPECT_EQ(dialogs().pending(), 0);
    delete sellers;
}
