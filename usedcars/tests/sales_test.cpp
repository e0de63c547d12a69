// The used-car sales: the order list's tabs and actions under the stored state, the contract
// editor's buttons, checks, approvals and 换车, the pickers, printing, and the sale's save through the
// socket: two workstations selling one car, a change of car failing half-way.
#include "buildpaths.h"
#include "core/datam2.h"
#include "core/pub.h"
#include "platform/data/clientdataset.h"
#include "platform/office/docxtemplate.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/formaction.h"
#include "platform/win/system.h"
#include "testing/formstest.h"
#include "testing/loggedintransport.h"
#include "testing/otherworkstation.h"
#include "testing/statementcheck.h"
#include "testing/testparams.h"
#include "usedcars/escclxs.h"
#include "usedcars/escparts.h"
#include "usedcars/escprint.h"
#include "usedcars/escxs1.h"
#include "usedcars/escxs1xj.h"
#include "usedcars/escxskh.h"
#include "usedcars/escxsparts.h"
#include "usedcars/escxssql.h"
#include "usedcars/usedcarforms.h"

#include <QDir>
#include <QLabel>
#include <QTabBar>
#include <QTemporaryDir>
#include <QUrl>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Drives the order list, the contract editor and the pickers through their click methods, then
// compares the stored rows with literal values. The forms share dm2's datasets, so the row the
// cursor stands on decides which deal a click opens, voids or prints. A modal dialog runs inside
// the click that opens it, so its script and its answers have to be queued before that click.
// Tests change stored rows by SQL between loading and clicking to imitate another workstation. The
// last two tests repeat the save over a socket server, where a clash or a failed write must leave
// the stored deals consistent.
class UsedSales : public FormsTest {
  protected:
    // The registry has to be set first: RegisterUsedCarForms takes no argument and so depends on
    // the current one.
    void registerForms(FormRegistry& r) override {
        SetFormRegistry(&r);
        RegisterUsedCarForms();
    }
    // The caller owns the list and deletes it at the end of the test or of the case.
    Tesc_xs1_f* openList() {
        auto* list = new Tesc_xs1_f;
        list->show();
        return list;
    }
    // Walks the shared dataset and leaves its cursor at the end, so a caller that needs a certain
    // row must call standOn afterwards. Values come in dataset order, duplicates included, without
    // their padding blanks.
    static QStringList column(ClientDataSet* ds, const char* field) {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->FieldByName(QLatin1String(field)).AsString().trimmed();
        return out;
    }
    // Returns with the cursor on the first match. A missing row is a non-fatal failure: the test
    // goes on with the cursor past the last row, so later failures may be mere consequences of
    // this one.
    static void standOn(ClientDataSet* ds, const char* field, const QString& value) {
        for (ds->First(); !ds->Eof(); ds->Next())
            if (ds->FieldByName(QLatin1String(field)).AsString().trimmed() == value) return;
        ADD_FAILURE() << "no row " << value.toStdString();
    }
    // The column goes into the SQL as plain text, so an expression such as substr(xjsj1, 1, 8)
    // works as well as a name.
    QString deal(const char* column, const char* zyh) {
        return text(QStringLiteral("select %1 from esc_jy where zyh = '%2'").arg(QLatin1String(column), QLatin1String(zyh)));
    }
    // The sale of a deal as "zt1:xs:buyer".
    QString sale(const char* zyh) {
        // In SQL a null joined to text makes the whole result null, hence a coalesce for each
        // part. A deal without a sale therefore reads "::" and not an empty string.
        return text(QStringLiteral("select coalesce(rtrim(zt1), '') || ':' || coalesce(rtrim(xs), '') || ':' || "
                                   "coalesce(kh_mc1, '') from esc_jy where zyh = '%1'")
                        .arg(QLatin1String(zyh)));
    }
    // Opens the contract of the deal from the list and runs the script on it.
    void openContract(Tesc_xs1_f* list, const char* zyh, const std::function<void(Tesc_xs1_xj_f&)>& script) {
        // The list opens the deal under the cursor, so the cursor must be placed before openClick.
        // The cast in the script relies on the expected form name having selected the right class.
        standOn(dm2->cds_esc_jy, "zyh", QLatin1String(zyh));
        dialogs().expectModal(QStringLiteral("esc_xs1_xj_f"),
                              [&](QDialog& d) { script(static_cast<Tesc_xs1_xj_f&>(d)); });
        list->openClick();
    }
    // The picker's choice of a car by VIN.
    static void chooseCar(QDialog& d, const char* vin) {
        // Chooses as a user would: first the cursor of the picker's dataset goes to the car, then
        // chooseCar takes the current row.
        auto& picker = static_cast<Tesc_clxs_f&>(d);
        standOn(dm2->cds_esc_clkc, "dph", QLatin1String(vin));
        picker.chooseCar();
    }
};

} // namespace

TEST(UsedSaleStatements, EveryStatementPrepares) {
    // Needs no form and no fixture: the statements are handed over as a list and checked for
    // preparing, without a sale being made.
    ExpectStatementsPrepare(EscSaleStatements());
}

TEST_F(UsedSales, TheListShowsTheMonthsSalesAndItsTabsFilterTheLoadedRows) {
    Tesc_xs1_f* list = openList();
    EXPECT_EQ(list->currentTab(), Tesc_xs1_f::All);
    EXPECT_EQ(list->countLabel()->text(), S("共检索到【 6 】份二手车销售单信息"));
    EXPECT_EQ(list->HeadOfficeApproval, QStringLiteral("0"));
    // The sample deals carry their state as the last digit, so 2026120903 is the approved one.
    // 2026120905 belongs to two tabs, handed over and settled. All comes last to show that the
    // narrower filters before it leave nothing behind.
    const std::pair<Tesc_xs1_f::Tab, QStringList> tabs[] = {
        {Tesc_xs1_f::Unconfirmed, {"2026120901"}}, {Tesc_xs1_f::Confirmed, {"2026120902"}},
        {Tesc_xs1_f::Approved, {"2026120903"}},    {Tesc_xs1_f::Refused, {"2026120904"}},
        {Tesc_xs1_f::HandedOver, {"2026120905"}},  {Tesc_xs1_f::Voided, {"2026120906"}},
        {Tesc_xs1_f::Settled, {"2026120905"}},
        {Tesc_xs1_f::All, {"2026120901", "2026120902", "2026120903", "2026120904", "2026120905", "2026120906"}},
    };
    // Changes the stored state behind the loaded rows. A tab that queried again would now show
    // 2026120901 under Confirmed and leave Unconfirmed empty.
    exec(QStringLiteral("update esc_jy set zt1 = '2' where zyh = '2026120901'")); // not searched again
    for (const auto& [tab, expected] : tabs) {
        list->setCurrentTab(tab);
        EXPECT_EQ(column(dm2->cds_esc_jy, "zyh"), expected) << tab;
    }
    // 未建档: approved buyers who have not bought, by reception date.
    list->setCurrentTab(Tesc_xs1_f::NotFiled);
    EXPECT_EQ(list->DateCaption->text(), S("接洽日期"));
    // This tab shows receptions from another dataset, cds_esc_gkjd, so the search is run before
    // its rows are compared.
    list->SearchAction->run();
    EXPECT_EQ(column(dm2->cds_esc_gkjd, "zyh"), QStringList{"G261200003"});
    EXPECT_EQ(list->countLabel()->text(), S("共检索到【 1 】份客户接待纪录"));
    delete list;
}

TEST_F(UsedSales, ANewSaleTakesAStockCarNoSaleHoldsAndAnApprovedBuyer) {
    Tesc_xs1_f* list = openList();
    // The picker offers the cars no sale holds (the voided sale's car is still held); closed without a
    // choice, no contract opens.
    dialogs().expectModal(QStringLiteral("esc_clxs_f"), [&](QDialog& d) {
        QStringList cars = column(dm2->cds_esc_clkc, "dph");
        // Sorted so that the check rests on which cars are offered and not on the order in which
        // the query returns them.
        cars.sort();
        EXPECT_EQ(cars, (QStringList{"LSGUC84A9RK001205", "LSYUC85A1TK000907", "LSYUC85A3TK000908", "LSYUC85A5TK000909"}));
        static_cast<Tesc_clxs_f&>(d).chooseCar(); // stands on a car: chooses it only when asked below
        d.reject();
    });
    list->newClick();
    // One modal is the picker alone; a contract opened after the rejected choice would make it
    // two.
    EXPECT_EQ(dialogs().modals().size(), 1);
    // The car without a deal gets a new deal; the buyer comes from 提取.
    dialogs().expectModal(QStringLiteral("esc_clxs_f"), [&](QDialog& d) { chooseCar(d, "LSYUC85A5TK000909"); });
    // Both dialogs belong to the one newClick below: the picker closes with a car, then the
    // contract opens for it. They are queued in that order.
    dialogs().expectModal(QStringLiteral("esc_xs1_xj_f"), [&](QDialog& d) {
        auto& editor = static_cast<Tesc_xs1_xj_f&>(d);
        EXPECT_TRUE(editor.save_btn->isEnabled());
        EXPECT_FALSE(editor.confirm_btn->isEnabled());
        EXPECT_FALSE(editor.approve_btn->isVisible());
        EXPECT_EQ(EscText(dm2->cds_esc_jy, "bj"), QStringLiteral("30000"));
        // Queued from within the contract's script, because the buyer picker opens on top of the
        // contract during takeClick. It also offers G261200004, which the 未建档 tab leaves out.
        dialogs().expectModal(QStringLiteral("xs_kh_f"), [&](QDialog& picker) {
            EXPECT_EQ(column(dm2->cds_esc_gkjd, "zyh"), (QStringList{"G261200003", "G261200004"}));
            standOn(dm2->cds_esc_gkjd, "zyh", QStringLiteral("G261200003"));
            static_cast<Txs_kh_f&>(picker).chooseBuyer();
        });
        editor.takeClick();
        // The buyer is already in the contract's row at this point, before anything is saved.
        EXPECT_EQ(EscText(dm2->cds_esc_jy, "kh_mc1"), S("周先生"));
        dialogs().expectAnswer(S("提示"), S("你确定要保存吗？"), true);
        dialogs().expectInfo(S("保存成功！"));
        editor.saveClick();
    });
    list->newClick();
    // Reading by VIN finds the deal without knowing its number beforehand. The joined string
    // checks in one go that the deal was numbered 2026120911, is unconfirmed (1), holds a sale (xs
    // 1) and keeps the link to the reception it was taken from.
    EXPECT_EQ(text(QStringLiteral("select zyh || ':' || zt1 || ':' || xs || ':' || kh_mc1 || ':' || kh_zyh1 || ':' || "
                                  "xjczy1 || ':' || zyh1 from esc_jy where dph = 'LSYUC85A5TK000909'")),
              S("2026120911:1:1:周先生:G261200003:管理员:000000"));
    // Cut to eight characters so that the time of day does not matter, just the day 20261217.
    EXPECT_EQ(deal("substr(xjsj1, 1, 8)", "2026120911"), QStringLiteral("20261217"));
    delete list;
}

TEST_F(UsedSales, TheContractOffersItsButtonsByStateAndTheDealersApprovalSwitch) {
    // State 1 allows editing, confirming and changing the car. State 2 allows approval while the
    // switch is "0" or has no row; with "1" approval disappears but revocation stays. State 5
    // offers none of these.
    const struct {
        const char* zyh;
        const char* param; // ESCZBSH: nullptr for no row
        bool edit, approve, revoke;
    } cases[] = {
        {"2026120901", "0", true, false, false},     {"2026120902", "0", false, true, true},
        {"2026120902", nullptr, false, true, true},  {"2026120902", "1", false, false, true},
        {"2026120903", "1", false, false, true},     {"2026120905", "0", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zyh) + " " + (c.param ? c.param : "none"));
        // Clears the previous case's row first, so that the nullptr case really runs without one.
        // The row is written before the list is built, so the forms see this case's value.
        exec(QStringLiteral("delete from jxs_cssz where jxsh = '100001' and bh = 'ESCZBSH'"));
        if (c.param)
            exec(QStringLiteral("insert into jxs_cssz (jxsh, fgsh, bh, mc) values ('100001', '', 'ESCZBSH', '%1')")
                     .arg(QLatin1String(c.param)));
        Tesc_xs1_f* list = openList();
        openContract(list, c.zyh, [&](Tesc_xs1_xj_f& e) {
            EXPECT_EQ(e.edit_btn->isEnabled(), c.edit);
            EXPECT_EQ(e.confirm_btn->isEnabled(), c.edit);
            EXPECT_EQ(e.change_btn->isEnabled(), c.edit);
            // The editing buttons stay in place and are greyed, while approval and revocation are
            // hidden, hence isEnabled above and isVisible here.
            EXPECT_EQ(e.approve_btn->isVisible(), c.approve);
            EXPECT_EQ(e.revoke_btn->isVisible(), c.revoke);
            // An opened contract is read-only at first: saving is not offered until editing or a
            // change of car begins.
            EXPECT_FALSE(e.save_btn->isEnabled());
            e.reject();
        });
        delete list;
    }
}

TEST_F(UsedSales, ApprovalAndRevocationChangeOnlyTheStateStored) {
    // Approval has three answers: Yes moves 2 to 3, No refuses and moves 2 to 4, Cancel leaves 2.
    // Revocation goes one step back, 2 to 1 or 3 to 2, on Yes alone. In the stale cases the other
    // workstation's state must survive: approving with Yes over a stored 1 leaves 1, not 3.
    const struct {
        const char* zyh;
        const char* action;  // approve / revoke
        MsgButton answer;
        const char* storedMeanwhile; // another workstation's state, or nullptr
        const char* after;
        bool stale;
    } cases[] = {
        {"2026120902", "approve", mbYes, nullptr, "3", false},
        {"2026120902", "approve", mbNo, nullptr, "4", false},
        {"2026120902", "approve", mbCancel, nullptr, "2", false},
        {"2026120902", "approve", mbYes, "1", "1", true},
        {"2026120902", "revoke", mbYes, nullptr, "1", false},
        {"2026120903", "revoke", mbYes, nullptr, "2", false},
        {"2026120904", "revoke", mbNo, nullptr, "4", false},
        {"2026120903", "revoke", mbYes, "5", "5", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zyh) + " " + c.action + " " + std::to_string(c.answer));
        // Puts the three deals back to their starting states, since the cases share one database.
        // The tenth character of the number is that state: 2026120904 gives '4'.
        exec(QStringLiteral("update esc_jy set zt1 = substr(zyh, 10, 1) where zyh in ('2026120902', "
                            "'2026120903', '2026120904')"));
        Tesc_xs1_f* list = openList();
        openContract(list, c.zyh, [&](Tesc_xs1_xj_f& e) {
            // Runs after the contract has loaded its row and before the click, so the form still
            // believes the old state while the stored one differs.
            if (c.storedMeanwhile)
                exec(QStringLiteral("update esc_jy set zt1 = '%1' where zyh = '%2'")
                         .arg(QLatin1String(c.storedMeanwhile), QLatin1String(c.zyh)));
            dialogs().answer(c.answer);
            if (c.stale) dialogs().expect(S("提示"), S("该销售单的状态已经改变，请重新检索。"));
            // The question's wording differs between approval and revocation and is not checked
            // here, so dialogs are tolerated leniently for the length of the click alone.
            dialogs().setLenient(true);
            if (QLatin1String(c.action) == QLatin1String("approve"))
                e.approveClick();
            else
                e.revokeClick();
            dialogs().setLenient(false);
            // 审核's Cancel keeps the form open, so does any answer but Yes to 撤销.
            const bool approve = QLatin1String(c.action) == QLatin1String("approve");
            // A stale state does not keep the form open: approving with Yes closes it even when
            // the write was refused, as the user has to search again anyway.
            EXPECT_EQ(e.isVisible(), approve ? c.answer == mbCancel : c.answer != mbYes);
            if (e.isVisible()) e.reject();
        });
        EXPECT_EQ(deal("zt1", c.zyh), QLatin1String(c.after));
        delete list;
    }
}

TEST_F(UsedSales, VoidUndoAndHandOverActFromTheirStatesOnly) {
    // The cases build on each other and must keep this order: 2026120901 is voided in the second
    // and is still "0:1" when its handover is refused in the fifth. Voiding keeps xs at 1, so the
    // car stays held; undoing clears both values and gives ":".
    const struct {
        const char* zyh;
        void (Tesc_xs1_f::*action)();
        const char* refusal; // nullptr: asked and done
        const char* done;
        const char* after; // zt1:xs
    } cases[] = {
        {"2026120902", &Tesc_xs1_f::voidClick, "只能作废未确认的销售单。", nullptr, "2:1"},
        {"2026120901", &Tesc_xs1_f::voidClick, nullptr, "该销售单作废成功。", "0:1"},
        {"2026120902", &Tesc_xs1_f::undoClick, "只能删除未确认的销售单。", nullptr, "2:1"},
        {"2026120906", &Tesc_xs1_f::undoClick, nullptr, "该销售单删除成功。", ":"},
        {"2026120901", &Tesc_xs1_f::handOverClick, "只能交车审核通过的销售单。", nullptr, "0:1"},
        {"2026120903", &Tesc_xs1_f::handOverClick, nullptr, "该销售单交车成功。", "5:1"},
    };
    Tesc_xs1_f* list = openList();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zyh);
        // Loads the states left by the previous case, because the clicks first judge the loaded
        // row. The search moves the cursor, so standOn has to follow it.
        list->SearchAction->run();
        standOn(dm2->cds_esc_jy, "zyh", QLatin1String(c.zyh));
        // A refusal comes without a question, so no answer is queued for it. The other cases ask
        // first and then report success.
        if (c.refusal) {
            dialogs().expectInfo(S(c.refusal));
        } else {
            dialogs().answer(mbYes);
            dialogs().expectInfo(S(c.done));
        }
        dialogs().setLenient(true);
        (list->*c.action)();
        dialogs().setLenient(false);
        EXPECT_EQ(text(QStringLiteral("select coalesce(rtrim(zt1), '') || ':' || coalesce(rtrim(xs), '') from esc_jy "
                                      "where zyh = '%1'")
                           .arg(QLatin1String(c.zyh))),
                  QLatin1String(c.after));
    }
    // The handover took the car out of stock, its record sold and its buyer won.
    EXPECT_EQ(count(QStringLiteral("select count(*) from esc_clkc where dph = 'LSYUC85A4TK000903'")), 0);
    // The car leaves the stock table, but its record stays and is marked with zt 3.
    EXPECT_EQ(text(QStringLiteral("select zt from esc_clmxzk where dph = 'LSYUC85A4TK000903'")), QStringLiteral("3"));
    EXPECT_EQ(text(QStringLiteral("select zhjg from esc_jxs_gkjd where zyh = 'G261200004'")), S("已成交"));
    // The undone sale's car may be sold again; a voided sale changed meanwhile is not voided.
    dialogs().expectModal(QStringLiteral("esc_clxs_f"), [&](QDialog& d) {
        // This is the car of 2026120906, the sale undone above. While that sale was merely voided
        // the picker did not offer it.
        EXPECT_TRUE(column(dm2->cds_esc_clkc, "dph").contains(QStringLiteral("LSYUC85AXTK000906")));
        d.reject();
    });
    list->newClick();
    list->SearchAction->run();
    exec(QStringLiteral("update esc_jy set zt1 = '1' where zyh = '2026120904'"));
    list->SearchAction->run();
    standOn(dm2->cds_esc_jy, "zyh", QStringLiteral("2026120904"));
    // The loaded row still says 1, which passes the first check and brings up the question. The
    // stored 2 then makes the write itself fail, and it must stay 2.
    exec(QStringLiteral("update esc_jy set zt1 = '2' where zyh = '2026120904'"));
    dialogs().expectAnswer(S("提示"), S("确认要作废该销售单吗？"), true);
    dialogs().expect(S("提示"), S("该销售单作废失败。"));
    list->voidClick();
    EXPECT_EQ(deal("zt1", "2026120904"), QStringLiteral("2"));
    // A car taken out of stock meanwhile is not handed over.
    exec(QStringLiteral("update esc_jy set zt1 = '3' where zyh = '2026120904'"));
    // The sale remains in the list without its stock row, and the question is still asked. The
    // missing car is reported after the Yes, and the state stays at 3.
    exec(QStringLiteral("delete from esc_clkc where dph = 'LSYUC85A6TK000904'"));
    list->SearchAction->run();
    standOn(dm2->cds_esc_jy, "zyh", QStringLiteral("2026120904"));
    dialogs().expectAnswer(S("提示"), S("确认要进行交车处理吗？"), true);
    dialogs().expect(S("提示"), S("此车辆未在库存中，请检查。"));
    list->handOverClick();
    EXPECT_EQ(deal("zt1", "2026120904"), QStringLiteral("3"));
    delete list;
}

TEST_F(UsedSales, AChangeOfCarMovesTheSaleOnlyWhenTheContractIsSaved) {
    Tesc_xs1_f* list = openList();
    // Closed without saving: both deals stay as they were.
    openContract(list, "2026120901", [&](Tesc_xs1_xj_f& e) {
        // 2026120907 is the deal of this car. It exists already but holds no sale, so the change
        // moves the sale into an existing row.
        dialogs().expectModal(QStringLiteral("esc_clxs_f"), [&](QDialog& d) { chooseCar(d, "LSYUC85A1TK000907"); });
        e.changeCarClick();
        // The editor now shows the new car with the buyer carried over, while the database still
        // has the sale on the old deal. Confirming is blocked until this pending move is saved.
        EXPECT_EQ(EscText(dm2->cds_esc_jy, "kh_mc1"), S("周先生"));
        EXPECT_EQ(EscText(dm2->cds_esc_jy, "dph"), QStringLiteral("LSYUC85A1TK000907"));
        EXPECT_TRUE(e.save_btn->isEnabled());
        EXPECT_FALSE(e.confirm_btn->isEnabled());
        EXPECT_EQ(sale("2026120901"), S("1:1:周先生"));
        dialogs().expect(S("警告信息"), S("确实要放弃修改吗？"), mbYes);
        // Closing with pending changes asks before dropping them; the reject used for untouched
        // contracts elsewhere expects no question.
        e.close();
    });
    EXPECT_EQ(sale("2026120901"), S("1:1:周先生"));
    EXPECT_EQ(sale("2026120907"), QStringLiteral("::"));
    // Saved: the old deal released, the new one holds the sale.
    list->SearchAction->run();
    openContract(list, "2026120901", [&](Tesc_xs1_xj_f& e) {
        dialogs().expectModal(QStringLiteral("esc_clxs_f"), [&](QDialog& d) { chooseCar(d, "LSYUC85A1TK000907"); });
        e.changeCarClick();
        dialogs().expectAnswer(S("提示"), S("你确定要保存吗？"), true);
        dialogs().expectInfo(S("保存成功！"));
        e.saveClick();
    });
    // The old deal's row is kept, not deleted: state, sale mark and buyer are emptied and zyh1
    // reads 000000.
    EXPECT_EQ(sale("2026120901"), QStringLiteral("::"));
    EXPECT_EQ(deal("zyh1", "2026120901"), QStringLiteral("000000"));
    EXPECT_EQ(sale("2026120907"), S("1:1:周先生"));
    // The salesperson moves with the sale, not just the buyer.
    EXPECT_EQ(deal("xsy1", "2026120907"), S("张伟"));
    // Refusals: a confirmed contract, unsaved edits.
    list->SearchAction->run();
    // No picker is queued here, because the refusal has to come before one would open.
    openContract(list, "2026120902", [&](Tesc_xs1_xj_f& e) {
        dialogs().expectInfo(S("该状态的销售合同不能换车！"));
        e.changeCarClick();
        e.reject();
    });
    openContract(list, "2026120907", [&](Tesc_xs1_xj_f& e) {
        e.editClick();
        // Writes to the dataset directly, as a bound control would, so the contract has unsaved
        // edits. This deal can be opened for editing because the saved change above put the sale
        // on it.
        dm2->cds_esc_jy->Edit();
        dm2->cds_esc_jy->FieldByName(QStringLiteral("memo1")).SetAsString(QStringLiteral("x"));
        dialogs().expectInfo(S("请先保存信息！"));
        e.changeCarClick();
        dialogs().expect(S("警告信息"), S("确实要放弃修改吗？"), mbYes);
        e.close();
    });
    delete list;
}

TEST_F(UsedSales, TheContractChecksItsValuesAndSaysWhenNothingChanged) {
    Tesc_xs1_f* list = openList();
    openContract(list, "2026120901", [&](Tesc_xs1_xj_f& e) {
        e.editClick();
        // The question is asked even though nothing was edited; that there is nothing to save
        // comes out after the Yes.
        dialogs().expectAnswer(S("提示"), S("你确定要保存吗？"), true);
        dialogs().expectInfo(S("无需要保存的记录信息！"));
        e.saveClick();
        // The channel customer box follows the customer kind and is emptied when it opens.
        auto* kind = qobject_cast<DBComboBox*>(e.control(QStringLiteral("khlx")));
        // Fills the channel customer first, otherwise the emptying could not be seen. The signal
        // is emitted by hand because it stands for the user's choice in the box, to which the form
        // reacts.
        dm2->cds_esc_jy->Edit();
        dm2->cds_esc_jy->FieldByName(QStringLiteral("qdkh")).SetAsString(S("杭州易车二手车行"));
        emit kind->valueChosen(S("渠道客户"));
        EXPECT_TRUE(e.control(QStringLiteral("qdkh"))->isEnabled());
        EXPECT_EQ(EscText(dm2->cds_esc_jy, "qdkh"), QString());
        emit kind->valueChosen(S("终端客户"));
        EXPECT_FALSE(e.control(QStringLiteral("qdkh"))->isEnabled());
        dialogs().expect(S("警告信息"), S("确实要放弃修改吗？"), mbYes);
        e.close();
    });
    // The site that asks more: the salesperson first.
    SiteCompanyName = S("Pellaton一分公司");
    openContract(list, "2026120901", [&](Tesc_xs1_xj_f& e) {
        EXPECT_TRUE(e.control(QStringLiteral("zgpmj"))->isVisibleTo(&e));
        EXPECT_FALSE(e.control(QStringLiteral("scj"))->isVisibleTo(&e));
        e.editClick();
        dm2->cds_esc_jy->Edit();
        dm2->cds_esc_jy->FieldByName(QStringLiteral("xsy1")).SetAsString(QString());
        // The save question is not queued: the empty salesperson must stop the save before the
        // user is asked.
        dialogs().expectInfo(S("请输入销售员！"));
        e.saveClick();
        dialogs().expect(S("警告信息"), S("确实要放弃修改吗？"), mbYes);
        e.close();
    });
    SiteCompanyName.clear();
    // 提取 of a confirmed sale does nothing.
    openContract(list, "2026120902", [&](Tesc_xs1_xj_f& e) {
        // No buyer picker is queued, so a confirmed contract must not open one.
        e.takeClick();
        e.reject();
    });
    delete list;
}

TEST_F(UsedSales, ThePrintsAreNamedAfterTheSellerAndTheHandoverNoteGivesTheMileageInWords) {
    // The zeros at the end of 100000 are not spelled out, giving 壹拾万. "0" still yields a word,
    // while an empty mileage stays empty and gets no unit.
    const std::pair<const char*, const char*> mileages[] = {
        {"45678", "肆万伍仟陆佰柒拾捌公里"}, {"0", "零公里"}, {"", ""}, {"100000", "壹拾万公里"}};
    for (const auto& [km, words] : mileages)
        EXPECT_EQ(MileageInWords(QLatin1String(km)), S(words)) << km;

    QTemporaryDir desk;
    const QString oldDesk = DesktopDir;
    // The directory is used as a prefix, hence the slash at the end. The old value is put back
    // below because the variable is global.
    DesktopDir = desk.path() + QLatin1Char('/');
    QStringList opened;
    // Records the files instead of starting an office program. The function refers to the local
    // list, so it must be taken out again before this test returns.
    SetShellOpener([&](const QUrl& u) {
        opened << u.toLocalFile();
        return true;
    });
    Tesc_xs1_f* list = openList();
    // print takes just the kind of document, so the deal has to come from the dataset's current
    // row.
    standOn(dm2->cds_esc_jy, "zyh", QStringLiteral("2026120903"));
    SetExeDir(QStringLiteral(TARVIK_RESOURCES));
    Tescprintf print;
    const struct {
        Tescprintf::Document document;
        const char* file;
        QStringList expected;
    } cases[] = {
        {Tescprintf::Consignment, "二手车寄售合同(吴敏).docx", {S("吴敏"), S("肆万壹仟元整"), S("远澜汽车杭州销售服务有限公司")}},
        {Tescprintf::Transfer, "车籍迁移服务合同(吴敏).docx", {S("2026120903"), S("郑女士"), S("浙A·7G903")}},
        {Tescprintf::Handover, "二手车销售验车交接书(吴敏).docx", {S("零公里"), S("郑女士"), S("2026年12月12日")}},
    };
    for (const auto& c : cases) {
        const QString file = print.print(c.document);
        EXPECT_EQ(QFileInfo(file).fileName(), S(c.file));
        DocxTemplate doc;
        ASSERT_TRUE(doc.open(file));
        // A placeholder left over would be printed as such, so a field without a value has to be
        // replaced as well.
        EXPECT_TRUE(doc.placeholders().isEmpty()) << doc.placeholders().join(QLatin1Char(',')).toStdString();
    }
    // One opening for each of the three prints.
    EXPECT_EQ(opened.size(), 3);
    SetShellOpener(nullptr);
    SetExeDir(QString());
    DesktopDir = oldDesk;
    delete list;
}

// The sale's saves through the real socket server.
class UsedSalesOverSocket : public OnBackend<OverSocket<UsedSales>> {};

TEST_P(UsedSalesOverSocket, TwoWorkstationsSellingOneCarOneSucceeds) {
    OtherWorkstation other(client().server());
    Tesc_xs1_f* list = openList();
    dialogs().expectModal(QStringLiteral("esc_clxs_f"), [&](QDialog& d) { chooseCar(d, "LSYUC85A1TK000907"); });
    dialogs().expectModal(QStringLiteral("esc_xs1_xj_f"), [&](QDialog& d) {
        // This contract has already loaded the deal as unsold, so the other session's save comes
        // between its reading and its writing. The "1" reports that the other save succeeded.
        auto& editor = static_cast<Tesc_xs1_xj_f&>(d);
        // The other workstation sells the same car first.
        EXPECT_EQ(other.run(QStringLiteral("exec sp_esc_xs_bc :doc"),
                            {{QStringLiteral("doc"),
                              QStringLiteral("{\"jxsh\":\"100001\",\"zyh\":\"2026120907\",\"dph\":\"LSYUC85A1TK000907\","
                                             "\"action\":\"save\",\"row\":{\"kh_mc1\":\"郑女士\"}}")}}),
                  QStringLiteral("1"));
        dm2->cds_esc_jy->Edit();
        dm2->cds_esc_jy->FieldByName(QStringLiteral("kh_mc1")).SetAsString(S("钱先生"));
        dialogs().expectAnswer(S("提示"), S("你确定要保存吗？"), true);
        // Answers the error box that comes before the failure notice. Its full text is not fixed
        // here; the part that matters is looked for among the collected texts below.
        dialogs().answer(mbOk);
        dialogs().expectInfo(S("保存失败！"));
        dialogs().setLenient(true);
        editor.saveClick();
        dialogs().setLenient(false);
        EXPECT_TRUE(dialogs().texts().join(QLatin1Char('|')).contains(S("该销售单的状态已经改变")));
        EXPECT_TRUE(editor.isVisible()) << "the contract stays open";
        // The rejected buyer is still an unsaved edit, so closing asks about it.
        dialogs().expect(S("警告信息"), S("确实要放弃修改吗？"), mbYes);
        editor.close();
    });
    list->newClick();
    // The first save wins with its buyer intact, and the second attempt has not added another deal
    // for the same car.
    EXPECT_EQ(sale("2026120907"), S("1:1:郑女士"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from esc_jy where dph = 'LSYUC85A1TK000907'")), 1);
    delete list;
}

TEST_P(UsedSalesOverSocket, AChangeOfCarFailingAtTheNewDealLeavesBothDealsAsTheyWere) {
    // The new deal's write fails after the old deal was released in the same transaction.
    if (GetParam() == TestBackend::Postgres) {
        exec(QStringLiteral("create function refuse_new_deal() returns trigger language plpgsql as $$ begin if "
                            "rtrim(new.dph) = 'LSYUC85A1TK000907' then raise exception 'injected failure'; end if; "
                            "return new; end $$"));
        exec(QStringLiteral("create trigger refuse_new_deal before update on esc_jy for each row execute function "
                            "refuse_new_deal()"));
    } else {
        // In SQLite, raise(abort) undoes the failing statement but leaves the transaction open, so
        // the release of the old deal disappears only if the save rolls back.
        exec(QStringLiteral("create trigger refuse_new_deal before update on esc_jy when rtrim(new.dph) = "
                            "'LSYUC85A1TK000907' begin select raise(abort, 'injected failure'); end"));
    }
    Tesc_xs1_f* list = openList();
    openContract(list, "2026120901", [&](Tesc_xs1_xj_f& e) {
        dialogs().expectModal(QStringLiteral("esc_clxs_f"), [&](QDialog& d) { chooseCar(d, "LSYUC85A1TK000907"); });
        e.changeCarClick();
        dialogs().expectAnswer(S("提示"), S("你确定要保存吗？"), true);
        dialogs().answer(mbOk);
        dialogs().expectInfo(S("保存失败！"));
        dialogs().setLenient(true);
        e.saveClick();
        dialogs().setLenient(false);
        dialogs().expect(S("警告信息"), S("确实要放弃修改吗？"), mbYes);
        e.close();
    });
    // Without a common transaction the old deal would read "::" here and the sale would be lost
    // from both deals.
    EXPECT_EQ(sale("2026120901"), S("1:1:周先生"));
    EXPECT_EQ(deal("xsy1", "2026120901"), S("张伟"));
    EXPECT_EQ(sale("2026120907"), QStringLiteral("::"));
    delete list;
}

// A TEST_P body runs only when its suite is instantiated, which this does for the backends.
TARVIK_ON_EVERY_BACKEND(UsedSalesOverSocket);
