// The contract decoration list with its three pages, the centre lines' approval, and the change form:
// its totals, the centre sales it takes and its save in one transaction.
#include "decorations/htzhxz.h"
#include "decorations/tests/decorationfixture.h"
#include "decorations/xshtzh.h"
#include "decorations/xszsbj.h"
#include "decorations/zsrules.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"

#include <QCheckBox>
#include <QLabel>
#include <QTabBar>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Every test here starts at the centre site, because the centre page is hidden at other sites; the
// visibility test changes the site itself.
class ContractDecoration : public DecorationTest {
  protected:
    void SetUp() override {
        DecorationTest::SetUp();
        setSite(S(kCentreSite));
    }
    // Selects the page and opens both date ranges to the whole of December 2026. It doesn't
    // search, so a test can narrow a range first and must call SearchClick itself.
    void showCentrePage(Txshtzhf& list) {
        list.Tabs->setCurrentIndex(Txshtzhf::CentreAccessories);
        list.qyrq1->setValue(QStringLiteral("20261201"));
        list.qyrq2->setValue(QStringLiteral("20261231"));
        list.jsrq1->setValue(QStringLiteral("20261201"));
        list.jsrq2->setValue(QStringLiteral("20261231"));
    }
};

TEST_F(ContractDecoration, ListsContractsAndTheMakersAccessories) {
    Txshtzhf list;
    list.show();
    list.qyrq1->setValue(QStringLiteral("20261201"));
    list.qyrq2->setValue(QStringLiteral("20261231"));
    list.SearchClick();
    // The column is compared unsorted, so this checks the order of the contracts as well as the
    // selection.
    EXPECT_EQ(column(dm->cds_xsht, "htbh"), (QStringList{"2612000001", "2612000002", "2612000003"}));
    EXPECT_EQ(list.countLabel()->text(), S("共计[ 3 ]份记录"));
    list.zt_cmb->setCurrentText(S("已交车"));
    list.SearchClick();
    EXPECT_EQ(column(dm->cds_xsht, "htbh"), QStringList{"2612000001"});
    list.Tabs->setCurrentIndex(Txshtzhf::MakerAccessories);
    // Qt reports a widget as visible only when its parents are shown too, so this check relies on
    // the list.show() above.
    EXPECT_TRUE(list.makerGrid->isVisible()) << "each page shows its own grid";
    EXPECT_FALSE(list.grid()->isVisible());
    list.SearchClick();
    // SearchClick follows the current page: the contract page fills dm->cds_xsht, this one
    // dm->cds_pub, and the centre page the form's own cds_tj.
    ASSERT_EQ(column(dm->cds_pub, "zsdm"), QStringList{"YC-RACK-01"});
    EXPECT_DOUBLE_EQ(dm->cds_pub->FieldByName(QStringLiteral("ml")).AsFloat(), 700);
    EXPECT_DOUBLE_EQ(dm->cds_pub->FieldByName(QStringLiteral("zdcj")).AsFloat(), 100);
    list.Tabs->setCurrentIndex(Txshtzhf::CentreAccessories);
    EXPECT_TRUE(list.centreGrid->isVisible());
}

TEST_F(ContractDecoration, OnlyTheCentreSiteSeesTheCentrePage) {
    {
        Txshtzhf list;
        EXPECT_TRUE(list.Tabs->isTabVisible(Txshtzhf::CentreAccessories));
    }
    // The page's visibility is settled when the form is constructed, so the site must be changed
    // before the second form is built. Neither form needs to be shown for this.
    setSite(QStringLiteral("Orlesk"));
    Txshtzhf list;
    EXPECT_FALSE(list.Tabs->isTabVisible(Txshtzhf::CentreAccessories));
}

TEST_F(ContractDecoration, ApprovesAndUndoesOnlyMarkedLinesAndKeepsTheSettlementsLastDay) {
    Txshtzhf list;
    list.show();
    showCentrePage(list);
    // Settled on 2026-12-06 at nine: a range ending on that day lists them.
    list.jsrq2->setValue(QStringLiteral("20261206"));
    list.SearchClick();
    ASSERT_EQ(list.cds_tj->RecordCount(), 2);
    // With the end one day earlier the same lines vanish, so the bound is a real one. Nine o'clock
    // on the 6th lies after the bare date 20261206, and a plain comparison with that date would
    // lose the lines settled during the last day.
    list.jsrq2->setValue(QStringLiteral("20261205"));
    list.SearchClick();
    EXPECT_EQ(list.cds_tj->RecordCount(), 0);
    list.jsrq2->setValue(QStringLiteral("20261231"));
    list.SearchClick();

    // Nothing is marked yet. The confirmation comes first and the complaint about the missing
    // selection only after the yes, so the boxes are queued in that order.
    expectBox("提示", "中心精品信息审核后将不能修改,确认要审核选中的信息吗？", mbYes);
    expectBox("提示", "   信息没有选中!   ");
    list.ApproveClick();
    // The one approved line comes from the test data, so the unmarked approval added none.
    EXPECT_EQ(count(QStringLiteral("select count(*) from xshtzh where zt = '2'")), 1);

    moveTo(list.cds_tj, "zsdm", QStringLiteral("JP-G001"));
    // The mark is the sign √ written into the fgsh field of the current row, the same field that
    // can carry an outlet code.
    list.ToggleMark();
    EXPECT_EQ(list.cds_tj->FieldByName(QStringLiteral("fgsh")).AsString(), S("√"));
    expectBox("提示", "中心精品信息审核后将不能修改,确认要审核选中的信息吗？", mbYes);
    list.ApproveClick();
    EXPECT_EQ(value(QStringLiteral("select zt || shr from xshtzh where zsdm = 'JP-G001'")), S("2管理员"));
    // The time of approval differs on every run, so only its length is checked: 14 characters, as
    // in 20261213150000.
    EXPECT_EQ(value(QStringLiteral("select length(shsj) from xshtzh where zsdm = 'JP-G001'")).toInt(), 14);

    list.all_chk->setChecked(true);
    expectBox("提示", "确认要撤销选中的中心精品信息吗？", mbYes);
    list.UndoClick();
    // Both lines are back at state 1 with approver and time emptied, including the one that was
    // approved before the test began.
    EXPECT_EQ(count(QStringLiteral("select count(*) from xshtzh where zt = '1' and shr = '' and shsj = ''")), 2);

    // A line carrying an outlet code is marked only by 全选.
    exec(QStringLiteral("update xshtzh set fgsh = '10000101' where zsdm = 'JP-C001'"));
    // The code was written directly to the database, so the list must be read again before the row
    // shows it.
    list.SearchClick();
    moveTo(list.cds_tj, "zsdm", QStringLiteral("JP-C001"));
    list.ToggleMark();
    EXPECT_EQ(list.cds_tj->FieldByName(QStringLiteral("fgsh")).AsString().trimmed(), "10000101");
}

TEST_F(ContractDecoration, TheStatementUpdateFillsOnlyEmptyNumbers) {
    exec(QStringLiteral("update xshtzh set dzdh = 'KEEP' where zsdm = 'JP-G001'"));
    Txshtzhf list;
    // The form is neither shown nor searched: the update works on the stored lines, not on rows
    // loaded into a grid.
    list.UpdateClick();
    EXPECT_EQ(value(QStringLiteral("select dzdh from xshtzh where zsdm = 'JP-C001'")), "DZ2612-01");
    EXPECT_EQ(value(QStringLiteral("select dzdh from xshtzh where zsdm = 'JP-G001'")), "KEEP");
}

class DecorationChange : public ContractDecoration {
  protected:
    // The change form over a contract of the list, as 打开 opens it.
    void openChange(Txshtzhf& list, const char* htbh, std::function<void(Txshtzhxgf&)> script) {
        list.show();
        list.qyrq1->setValue(QStringLiteral("20261201"));
        list.qyrq2->setValue(QStringLiteral("20261231"));
        list.SearchClick();
        // OpenClick takes no argument; the cursor of dm->cds_xsht decides which contract is
        // opened.
        moveTo(dm->cds_xsht, "htbh", QLatin1String(htbh));
        // The script runs while OpenClick is still inside the modal form. Code after openChange
        // therefore sees the database as it is once the form has closed.
        dialogs().expectModal([script](QDialog& d) { script(*qobject_cast<Txshtzhxgf*>(&d)); });
        list.OpenClick();
        // Without this check a form that never opened would leave the script unrun and its
        // expectations silently skipped.
        EXPECT_EQ(dialogs().pending(), 0);
    }
    // The operator adds the safety package and saves; the save is refused whole and the form stays.
    void addPackageAndExpectRefusal(Txshtzhxgf& form) {
        // The chooser is never shown. It shares the data module's datasets with the open change
        // form, and CallerForm tells it on whose behalf it adds the package.
        Thtzhxzf chooser;
        chooser.CallerForm = QStringLiteral("xshtzhxgf");
        chooser.lbmc_cmb->setText(S("安全礼包"));
        chooser.AddPackageClick();
        // Lenient, because the failed save may show other messages too; the one that matters is
        // looked up among all the recorded texts.
        dialogs().setLenient(true);
        form.SaveClick();
        EXPECT_TRUE(dialogs().texts().contains(S("信息保存失败。"))) << dialogs().texts().join(u'|').toStdString();
        EXPECT_TRUE(form.isVisible());
        // A refused save leaves the modal form open, so it must be closed here or OpenClick would
        // not return. After a successful save the form closes by itself.
        form.reject();
    }
};

TEST_F(DecorationChange, TotalsCostAndGivenValueAndSavesContractLinesAndCentreSalesTogether) {
    Txshtzhf list;
    openChange(list, "2612000002", [this](Txshtzhxgf& form) {
        // A package, then a centre sale found by the contract's VIN.
        Thtzhxzf chooser;
        chooser.CallerForm = QStringLiteral("xshtzhxgf");
        chooser.lbmc_cmb->setText(S("新车精品礼包"));
        chooser.AddPackageClick();
        // Recomputes the totals from the current lines into the contract row: cost 920 and given
        // value 300 for this package. The result is true because each line is complete.
        EXPECT_TRUE(ChangeDecorationTotals());
        EXPECT_DOUBLE_EQ(dm->cds_xsht->FieldByName(QStringLiteral("zsfhjcb")).AsFloat(), 920);
        EXPECT_DOUBLE_EQ(dm->cds_xsht->FieldByName(QStringLiteral("zszsf")).AsFloat(), 300);
        form.QueryCentreClick();
        ASSERT_EQ(column(dm->cds_pub, "销售单号"), QStringList{"XS2612002"}); // repairs are left out
        // QueryCentreClick puts the matching sales into dm->cds_pub, and TakeCentreSale copies the
        // current one into centreLines. The second take of the same sale only brings the message,
        // so one line remains.
        form.TakeCentreSale();
        dialogs().expectInfo(S(kDecorationExists));
        form.TakeCentreSale();
        ASSERT_EQ(form.centreLines->RecordCount(), 1);
        EXPECT_EQ(form.centreLines->FieldByName(QStringLiteral("lb")).AsString(), S("购买"));
        EXPECT_EQ(form.centreLines->FieldByName(QStringLiteral("xssj")).AsString(), "20261213150000");
        dialogs().expectInfo(S("信息保存成功。"));
        form.SaveClick();
    });
    // The single save has to reach three tables: the two package lines in xszs, the centre sale in
    // xshtzh and the new cost in the contract row.
    EXPECT_EQ(count(QStringLiteral("select count(*) from xszs where htbh = '2612000002'")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from xshtzh where htbh = '2612000002' and xsdh = 'XS2612002'")), 1);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select zsfhjcb from xsht where htbh = '2612000002'")), 920);
}

TEST_F(DecorationChange, OrderNumbersFindTheirSalesAndAGiftCategoryBecomesAGift) {
    Txshtzhf list;
    openChange(list, "2612000002", [this](Txshtzhxgf& form) {
        // Order numbers, separated by commas, replace the search by VIN. Three orders give three
        // items here, since one of the two sales has two items and the repair gives none.
        form.jpxsdh->setText(QStringLiteral("XS2612001,XS2612002,XS2612003")); // the last is a repair
        form.QueryCentreClick();
        QStringList orders = column(dm->cds_pub, "商品编号");
        orders.sort();
        EXPECT_EQ(orders, (QStringList{"JP-C001", "JP-C002", "JP-G001"}));
        // The sale's category decides the line's: 新车赠送 becomes 赠送, while the sale taken in the
        // test above became 购买.
        moveTo(dm->cds_pub, "销售类别", S("新车赠送"));
        form.TakeCentreSale();
        EXPECT_EQ(form.centreLines->FieldByName(QStringLiteral("lb")).AsString(), S("赠送"));
        form.jpxsdh->setText(QStringLiteral("XS9999"));
        dialogs().expectInfo(S("根据销售单号无法匹配精品中心装潢单，请检查销售单号。"));
        form.QueryCentreClick();
        form.reject();
    });
}

TEST_F(DecorationChange, AnApprovedCentreLineDisablesSaveAndDeleteAllEmptiesTheLines) {
    Txshtzhf list;
    openChange(list, "2612000001", [](Txshtzhxgf& form) {
        EXPECT_FALSE(form.SaveAction->isEnabled()) << "its first centre line is approved";
        EXPECT_EQ(dm->cds_xszs->RecordCount(), 4);
        form.DeleteAllClick();
        // The lines are removed from the form's dataset even though saving is disabled. The form
        // is then rejected, so the deletion is not saved.
        EXPECT_TRUE(dm->cds_xszs->IsEmpty());
        form.reject();
    });
}

TEST_F(DecorationChange, AnIncompleteLineKeepsThePreviousTotalsAndTheContractStillSaves) {
    Txshtzhf list;
    openChange(list, "2612000002", [this](Txshtzhxgf& form) {
        // The line is appended directly, not through the editor, so the key fields must be filled
        // by hand and the quantity sl can be left out.
        dm->cds_xszs->Append();
        dm->cds_xszs->FieldByName(QStringLiteral("zsdm")).SetAsString(QStringLiteral("X1"));
        dm->cds_xszs->FieldByName(QStringLiteral("htbh")).SetAsString(QStringLiteral("2612000002"));
        dm->cds_xszs->FieldByName(QStringLiteral("jxsh")).SetAsString(QStringLiteral("100001"));
        dm->cds_xszs->FieldByName(QStringLiteral("mc")).SetAsString(S("无数量"));
        dm->cds_xszs->FieldByName(QStringLiteral("zkj")).SetAsFloat(10);
        dm->cds_xszs->FieldByName(QStringLiteral("lb")).SetAsString(S("购买"));
        dm->cds_xszs->Post();
        // The order matters: the totals complain about the missing quantity first, then the save
        // goes through, so the complaint is only a warning.
        dialogs().expectInfo(S("装潢数量不能为空，请核对。"));
        dialogs().expectInfo(S("信息保存成功。"));
        form.SaveClick();
    });
    EXPECT_EQ(count(QStringLiteral("select count(*) from xszs where htbh = '2612000002'")), 1);
}

// The saves below go through the real socket server.
using DecorationChangeOverSocket = OverSocket<DecorationChange>;

TEST_F(DecorationChangeOverSocket, ASaveFailingAtTheCentreLinesWritesNothing) {
    // The trigger lets the lines in xszs pass and aborts the first insert into xshtzh, so the
    // failure comes from the centre lines alone.
    exec(S("create trigger refuse_centre_line before insert on xshtzh "
           "begin select raise(abort, 'injected failure'); end"));
    const QString stamp = value(QStringLiteral("select UpdateRQ from xsht where htbh = '2612000002'"));
    Txshtzhf list;
    openChange(list, "2612000002", [this](Txshtzhxgf& form) {
        Thtzhxzf chooser;
        chooser.CallerForm = QStringLiteral("xshtzhxgf");
        chooser.lbmc_cmb->setText(S("安全礼包"));
        chooser.AddPackageClick();
        form.QueryCentreClick();
        // Without a taken centre sale nothing would be inserted into xshtzh, and the trigger would
        // never fire.
        form.TakeCentreSale();
        dialogs().setLenient(true);
        form.SaveClick();
        EXPECT_TRUE(dialogs().texts().contains(S("信息保存失败。")));
        EXPECT_TRUE(form.isVisible());
        form.reject();
    });
    EXPECT_EQ(count(QStringLiteral("select count(*) from xszs where htbh = '2612000002'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from xshtzh where htbh = '2612000002'")), 0);
    // An unchanged stamp shows that the contract row was rolled back together with the lines.
    EXPECT_EQ(value(QStringLiteral("select UpdateRQ from xsht where htbh = '2612000002'")), stamp);
}

// Two workstations change one contract's decoration at once: the other one saves first, turning the
// gift mat into a bought one; the operator's save, which removes that mat and adds a package, finds
// the line changed and writes nothing at all, neither lines nor the contract.
TEST_F(DecorationChangeOverSocket, TheLaterOfTwoChangesOfOneLineIsRefusedWhole) {
    const QString stamp = value(QStringLiteral("select UpdateRQ from xsht where htbh = '2612000001'"));
    Txshtzhf list;
    OtherWorkstation other(client().server());
    openChange(list, "2612000001", [this, &other](Txshtzhxgf& form) {
        // This runs after the form has read its lines, so the form still holds the old category.
        // The answer 1 is the number of rows changed and proves that the mat line existed.
        ASSERT_EQ(other.run(S("update xszs set lb = '购买' where htbh = '2612000001' and zsdm = 'TY-MAT-01'")),
                  QStringLiteral("1"));
        moveTo(dm->cds_xszs, "zsdm", QStringLiteral("TY-MAT-01"));
        dm->cds_xszs->Delete();
        addPackageAndExpectRefusal(form);
    });
    // The contract had four lines at the start, so the mat was not deleted; the next checks show
    // the other station's category kept and no package line added.
    EXPECT_EQ(count(QStringLiteral("select count(*) from xszs where htbh = '2612000001'")), 4);
    EXPECT_EQ(value(S("select lb from xszs where htbh = '2612000001' and zsdm = 'TY-MAT-01'")), S("购买"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from xszs where htbh = '2612000001' and zsdm = 'ZH-ALRM-01'")),
              0);
    EXPECT_EQ(value(QStringLiteral("select UpdateRQ from xsht where htbh = '2612000001'")), stamp);
}

// Two workstations add different new lines to one contract's decoration at once: the other one saves
// first (its line, the contract's new total and change stamp); the operator's save, which adds a
// package, finds the contract changed since it was read and writes nothing.
TEST_F(DecorationChangeOverSocket, TheLaterOfTwoSavesAddingNewLinesIsRefusedWhole) {
    Txshtzhf list;
    OtherWorkstation other(client().server());
    openChange(list, "2612000002", [this, &other](Txshtzhxgf& form) {
        ASSERT_EQ(other.run(S("insert into xszs (jxsh, htbh, zsdm, mc, sl, zkj, xsj, lb, clss) values "
                              "('100001', '2612000002', 'ZH-FILM-01', '太阳膜', 1, 1800, 1800, '购买', '本店')")),
                  QStringLiteral("1"));
        // The other station's line is new, so no line the operator read has changed. Only the new
        // stamp on the contract row can reveal the conflict, which is why this update belongs to
        // the scenario.
        ASSERT_EQ(other.run(S("update xsht set zsfhj = 1800, UpdateRQ = '2026-12-18 09:00:00' "
                              "where htbh = '2612000002' and jxsh = '100001'")),
                  QStringLiteral("1"));
        addPackageAndExpectRefusal(form);
    });
    // The contract had no lines before, so the single one is the other station's, and the stamp
    // below is still the one it wrote.
    EXPECT_EQ(count(QStringLiteral("select count(*) from xszs where htbh = '2612000002'")), 1);
    EXPECT_EQ(value(QStringLiteral("select UpdateRQ from xsht where htbh = '2612000002'")),
              QStringLiteral("2026-12-18 09:00:00"));
}

} // namespace
