// The invoice change requests, a paid contract's decoration and other items with the contract's
// actual amounts, and the accessories of a stock vehicle.
#include "decorations/decorationforms.h"
#include "decorations/fpxgml.h"
#include "decorations/htzhxz.h"
#include "decorations/kcclzs.h"
#include "decorations/tests/decorationfixture.h"
#include "decorations/xszs.h"
#include "decorations/xszsbj.h"
#include "decorations/zsrules.h"
#include "core/datam2.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/report/reportpreview.h"
#include "platform/report/tests/reportfixture.h"
#include "platform/ui/formaction.h"
#include "platform/win/system.h"
#include "stock/kcgl.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include "buildpaths.h"

#include <QComboBox>
#include <QLineEdit>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// --- invoice change requests

class InvoiceChanges : public DecorationTest {
  protected:
    // Gives each request as contract number and request number, such as 2612000002/1, in the order
    // of the list, so one comparison checks content and sorting. It leaves the data set at its
    // end; a test that acts on a row has to position it again.
    QStringList listed(Tfpxgmlf& list) {
        QStringList rows;
        ClientDataSet* ds = list.dataSet();
        for (ds->First(); !ds->Eof(); ds->Next())
            rows << ds->FieldByName(QStringLiteral("htbh")).AsString().trimmed() + QLatin1Char('/') +
                        ds->FieldByName(QStringLiteral("bh")).AsString();
        return rows;
    }
};

// Walks one list form through its filters and then through three deletes: an approved request,
// which is turned away, one the database refuses, and one that succeeds.
TEST_F(InvoiceChanges, OpensOnThisMonthFiltersByStateAndDeletesOnlyUnapprovedRequests) {
    // Adds an unapproved request dated within the month the list opens on. The two requests of
    // contract 2612000001 fall outside that month and appear only once the dates are widened.
    exec(S("insert into fpxg (jxsh, htbh, bh, dph, rq, zt) values ('100001', '2612000002', 1, "
           "'LYLS5CA26TK000102', '20240510', '1')"));
    Tfpxgmlf list;
    list.show();
    EXPECT_EQ(listed(list), QStringList{"2612000002/1"}) << "the current month of the server's day";
    list.rq1->setValue(QStringLiteral("20240101"));
    list.rq2->setValue(QStringLiteral("20261231"));
    list.search();
    EXPECT_EQ(listed(list), (QStringList{"2612000001/2", "2612000001/1", "2612000002/1"})) << "newest first";
    list.zt_cmb->setCurrentText(S("已审核"));
    list.search();
    EXPECT_EQ(listed(list), QStringList{"2612000001/1"});
    list.zt_cmb->setCurrentText(S("未审核"));
    list.search();
    EXPECT_EQ(listed(list).size(), 2);
    // Back to the first entry, which does not filter by state, so the next search narrows by dph
    // alone.
    list.zt_cmb->setCurrentIndex(0);
    // Part of the number is enough: 000102 finds LYLS5CA26TK000102.
    list.dph_edit->setText(QStringLiteral("000102"));
    list.search();
    EXPECT_EQ(listed(list), QStringList{"2612000002/1"});

    list.dph_edit->clear();
    list.zt_cmb->setCurrentText(S("已审核"));
    list.search();
    // Only the warning is scripted, so an approved request must be turned away before the question
    // whether to delete is asked.
    expectBox("警告信息", "对不起，该单据已审核不能删除！           ");
    list.DeleteClick();
    EXPECT_EQ(count(QStringLiteral("select count(*) from fpxg where htbh = '2612000001' and bh = 1")), 1);

    // A refused delete comes back with its message; an accepted one is gone.
    list.zt_cmb->setCurrentText(S("未审核"));
    list.search();
    moveTo(list.dataSet(), "htbh", QStringLiteral("2612000002"));
    // The trigger makes the database itself refuse the delete, after the form has let it through
    // and the operator has agreed.
    exec(S("create trigger keep_request before delete on fpxg begin select raise(abort, 'injected failure'); end"));
    dialogs().setLenient(true);
    // Answers the question before the delete, which is not scripted separately in lenient mode.
    dialogs().answer(mbYes);
    list.DeleteClick();
    EXPECT_TRUE(dialogs().texts().contains(S("单据删除出错，请重试。            ")));
    EXPECT_EQ(listed(list).size(), 2) << "the refused request is listed again";
    // With the trigger dropped, the recorded texts cleared and strict mode back, the same delete
    // is repeated. From here each box must again match its script.
    exec(QStringLiteral("drop trigger keep_request"));
    dialogs().clear();
    dialogs().setLenient(false);
    // Needed again because listed has just walked the data set to its end.
    moveTo(list.dataSet(), "htbh", QStringLiteral("2612000002"));
    expectBox("警告信息", "确认要删除选中的单据吗？                ", mbYes);
    expectBox("提示信息", "单据删除成功！            ");
    list.DeleteClick();
    EXPECT_EQ(count(QStringLiteral("select count(*) from fpxg where htbh = '2612000002'")), 0);
}

// --- a paid contract's items

class PaidContract : public DecorationTest {
  protected:
    // Appends a posted line to the loaded contract without going through a chooser. A contract
    // must be loaded, as its number and vehicle are copied into the line. The code also serves as
    // the name, and one price fills both zkj and xsj.
    void addLine(const char* code, double quantity, double price, const char* kind) {
        ClientDataSet* lines = dm->cds_xszs;
        lines->Append();
        lines->FieldByName(QStringLiteral("jxsh")).SetAsString(QStringLiteral("100001"));
        lines->FieldByName(QStringLiteral("htbh")).SetAsString(CurrentContractText("htbh"));
        lines->FieldByName(QStringLiteral("dph")).SetAsString(CurrentContractText("dph"));
        lines->FieldByName(QStringLiteral("zsdm")).SetAsString(QLatin1String(code));
        lines->FieldByName(QStringLiteral("mc")).SetAsString(QLatin1String(code));
        lines->FieldByName(QStringLiteral("sl")).SetAsFloat(quantity);
        lines->FieldByName(QStringLiteral("zkj")).SetAsFloat(price);
        lines->FieldByName(QStringLiteral("xsj")).SetAsFloat(price);
        lines->FieldByName(QStringLiteral("lb")).SetAsString(S(kind));
        lines->Post();
    }
    // Reads the amount from the database, not from the data module. A null counts as 0, so a
    // contract whose amounts were never written can be compared like any other.
    double stored(const char* field, const char* htbh) {
        return number(QStringLiteral("select coalesce(%1, 0) from xsht where htbh = '%2'")
                          .arg(QLatin1String(field), QLatin1String(htbh)));
    }
    // Saves a form that the test already has open; saveItems opens one of its own.
    void saveItemsOf(Txszsf& form, const char* message) {
        dialogs().expectInfo(S(message));
        form.SaveClick();
        EXPECT_EQ(dialogs().pending(), 0);
    }
    // Saves the decoration items form in its settling mode with the total it was opened with.
    void saveItems(double previous, const char* message = "装饰项目保存成功。") {
        Txszsf form;
        form.SettleMode = QStringLiteral("js");
        // The form measures the change in decoration against this figure. With 4090 before and
        // 2590 left after a line is removed, the difference is -1500.
        form.PreviousDecorationTotal = previous;
        form.show();
        dialogs().expectInfo(S(message));
        form.SaveClick();
        EXPECT_EQ(dialogs().pending(), 0);
    }
};

// Of three lines only A1 counts, 3 x 100 = 300. The gift G1 is stored but adds nothing, and BLANK
// is dropped for want of a quantity, so two lines remain. All three contract amounts end at 300.
TEST_F(PaidContract, ActualAmountsTakeTheBoughtLinesTimesTheirQuantityOnAPreReceivedContract) {
    loadContract("2612000002"); // cwzt 2
    addLine("A1", 3, 100, "购买");
    addLine("G1", 1, 50, "赠送");
    addLine("BLANK", 1, 10, "购买");
    // BLANK was posted last and is still the current line, so this edits that one.
    dm->cds_xszs->Edit();
    dm->cds_xszs->FieldByName(QStringLiteral("sl")).Clear(); // a line without a quantity goes
    dm->cds_xszs->Post();
    saveItems(0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from xszs where htbh = '2612000002'")), 2);
    EXPECT_DOUBLE_EQ(stored("sjzsf", "2612000002"), 300);
    EXPECT_DOUBLE_EQ(stored("sjzje", "2612000002"), 300);
    EXPECT_DOUBLE_EQ(stored("tkje", "2612000002"), 300);
    // Saving the unchanged lines again changes nothing.
    loadContract("2612000002");
    // The total now stored is passed as the previous one, so the difference is 0 and the amounts
    // must stay at 300. Passing 0 again would describe a contract that had no decoration before.
    saveItems(stored("zsfhj", "2612000002"));
    EXPECT_DOUBLE_EQ(stored("sjzsf", "2612000002"), 300);
    EXPECT_DOUBLE_EQ(stored("sjzje", "2612000002"), 300);
}

// Removing the film takes 1500 off the total, from 4090 to 2590. On this contract the change goes
// into tkje, which ends at -1500, while sjzje keeps its value. In the test before, sjzje moved as
// well.
TEST_F(PaidContract, OnASettledContractOnlyTheBalanceMoves) {
    loadContract("2612000001"); // cwzt 3, decoration 4090
    // Read before the save, so the check does not depend on what the demo contract holds.
    const double actual = stored("sjzje", "2612000001");
    moveTo(dm->cds_xszs, "zsdm", QStringLiteral("ZH-FILM-01"));
    dm->cds_xszs->Delete();
    saveItems(4090);
    EXPECT_DOUBLE_EQ(stored("zsfhj", "2612000001"), 2590);
    EXPECT_DOUBLE_EQ(stored("tkje", "2612000001"), -1500);
    EXPECT_DOUBLE_EQ(stored("sjzje", "2612000001"), actual);
}

// The saves below go through the real socket server.
using PaidContractOverSocket = OverSocket<PaidContract>;

TEST_F(PaidContractOverSocket, ASaveFailingAtTheLinesWritesNeitherLinesNorAmounts) {
    // Refuses the insert of lines only. The contract's amounts would be accepted on their own, so
    // zeros below mean the whole save was undone.
    exec(S("create trigger refuse_line before insert on xszs begin select raise(abort, 'injected failure'); end"));
    loadContract("2612000002");
    addLine("A1", 2, 100, "购买");
    // Lenient, because the test asks only that the failure message is among the boxes, whatever
    // else is shown.
    dialogs().setLenient(true);
    Txszsf form;
    form.SettleMode = QStringLiteral("js");
    form.show();
    form.SaveClick();
    EXPECT_TRUE(dialogs().texts().contains(S("装饰项目保存失败，请重试。")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from xszs where htbh = '2612000002'")), 0);
    EXPECT_DOUBLE_EQ(stored("sjzsf", "2612000002"), 0);
    EXPECT_DOUBLE_EQ(stored("tkje", "2612000002"), 0);
}

// Two workstations settle one paid contract's decoration at once: the other one removes the film
// first; the operator's save, which removes the same film, finds it gone and moves no amount.
TEST_F(PaidContractOverSocket, TheLaterOfTwoSettlementsOfOneLineMovesNoAmount) {
    loadContract("2612000001");
    // Both amounts are noted before either side changes anything; they are the values the refused
    // save must leave behind.
    const double balance = stored("tkje", "2612000001"), total = stored("zsfhj", "2612000001");
    OtherWorkstation other(client().server());
    // Runs after the contract was loaded, so the client's copy still has the film and can delete
    // it a second time.
    ASSERT_EQ(other.run(S("delete from xszs where htbh = '2612000001' and zsdm = 'ZH-FILM-01'")), QStringLiteral("1"));
    moveTo(dm->cds_xszs, "zsdm", QStringLiteral("ZH-FILM-01"));
    dm->cds_xszs->Delete();
    // The operator learns why, then that the save failed.
    dialogs().expect(ApplicationTitle(), S("该记录已被其他用户修改或删除，请重新读取后再保存。"));
    // The form is told the true earlier total of 4090. A save that ignored the missing line would
    // therefore move the balance by the film's 1500.
    saveItems(4090, "装饰项目保存失败，请重试。");
    // Three lines are left after the other workstation's delete. The operator's save removed
    // nothing further and brought nothing back.
    EXPECT_EQ(count(QStringLiteral("select count(*) from xszs where htbh = '2612000001'")), 3);
    EXPECT_DOUBLE_EQ(stored("tkje", "2612000001"), balance);
    EXPECT_DOUBLE_EQ(stored("zsfhj", "2612000001"), total);
}

// Two workstations add different new items to one paid contract at once: the other one saves first
// (its line and the contract's new amounts); the operator's save finds the contract changed since
// it was read, says so and writes nothing.
TEST_F(PaidContractOverSocket, TheLaterOfTwoSavesAddingNewItemsIsRefusedWhole) {
    loadContract("2612000002");
    OtherWorkstation other(client().server());
    // The other workstation's save is played as two statements, the line and then the amounts of
    // the contract, each touching one row.
    ASSERT_EQ(other.run(S("insert into xszs (jxsh, htbh, zsdm, mc, sl, zkj, xsj, lb, clss) values "
                          "('100001', '2612000002', 'B1', 'B1', 1, 200, 200, '购买', '本店')")),
              QStringLiteral("1"));
    // This is the change that stops the operator's save. A1 and B1 are different items and do not
    // collide as lines; only the contract's own record shows that someone else was there.
    ASSERT_EQ(other.run(S("update xsht set zsfhj = 200, sjzsf = 200, sjzje = 200, tkje = 200 "
                          "where htbh = '2612000002' and jxsh = '100001'")),
              QStringLiteral("1"));
    addLine("A1", 1, 100, "购买");
    dialogs().setLenient(true);
    Txszsf form;
    form.SettleMode = QStringLiteral("js");
    form.show();
    form.SaveClick();
    dialogs().setLenient(false);
    EXPECT_TRUE(dialogs().texts().contains(S("该记录已被其他用户修改或删除，请重新读取后再保存。"))) << dialogs().texts().join(u'|').toStdString();
    EXPECT_TRUE(dialogs().texts().contains(S("装饰项目保存失败，请重试。")));
    // The one line is B1, and the amounts stay at its 200. Had A1 been saved from the old reading,
    // B1's share would have been lost from the total.
    EXPECT_EQ(count(QStringLiteral("select count(*) from xszs where htbh = '2612000002'")), 1);
    EXPECT_DOUBLE_EQ(stored("zsfhj", "2612000002"), 200);
    EXPECT_DOUBLE_EQ(stored("tkje", "2612000002"), 200);
}

// Goes from 增加 in the items form through the chooser and the line editor to the stored amount,
// with the contract starting without decoration.
TEST_F(PaidContract, AddTakesItemsFromTheDealersCatalogue) {
    // A dealer that sells decoration from its catalogue, not from the parts stock (the demo does).
    exec(S("update jxs_cssz set mc = '0' where jxsh = '100001' and bh = 'ZHCL'"));
    loadContract("2612000002");
    OpenWith(*dm->cds_zscl, QStringLiteral("select * from b_zscl where 1 = 2")); // reopened by 增加
    Txszsf form;
    form.SettleMode = QStringLiteral("js");
    form.show();
    dialogs().expectModal([this](QDialog& d) {
        auto& chooser = *qobject_cast<Thtzhxzf*>(&d);
        // The items form opens the chooser in the same mode as a contract does, so picks land in
        // the contract lines of the data module.
        EXPECT_EQ(chooser.CallerForm, QStringLiteral("xszsf"));
        moveTo(dm->cds_zscl, "zsdm", QStringLiteral("ZH-ALRM-01"));
        dialogs().expectModal([](QDialog& e) { qobject_cast<Txszsbjf*>(&e)->okClick(); });
        chooser.TakeCatalogueItem();
        // The chooser does not close after a pick; AddClick returns only when it is dismissed.
        chooser.reject();
    });
    form.AddClick();
    ASSERT_EQ(column(dm->cds_xszs, "zsdm"), QStringList{"ZH-ALRM-01"});
    // The line was added through this form, so this form is saved, rather than a new one as
    // saveItems would open.
    saveItemsOf(form, "装饰项目保存成功。");
    // One alarm at its catalogue price of 680.
    EXPECT_DOUBLE_EQ(stored("sjzsf", "2612000002"), 680);
}

// Putting the line into edit mode is enough to bring up the question, even though no field was
// changed. Answering no keeps the form open, and yes closes it.
TEST_F(PaidContract, ClosingWithALineInEditAsksFirst) {
    loadContract("2612000001");
    Txszsf form;
    form.show();
    dm->cds_xszs->Edit();
    expectBox("提示！", "你已对此做了一些修改，要放弃修改吗？", mbNo);
    form.reject();
    EXPECT_TRUE(form.isVisible());
    expectBox("提示！", "你已对此做了一些修改，要放弃修改吗？", mbYes);
    form.reject();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(PaidContract, ThePrintShowsTheContractWithItsDecorationLinesOnly) {
    // The shipped template in the report folder beside the program.
    const QString folder = GetExeDir() + QStringLiteral("/report");
    QDir().mkpath(folder);
    // QFile::copy does not overwrite, so a template left by an earlier run has to go first or the
    // copy would fail.
    QFile::remove(folder + QStringLiteral("/xszs.rmf"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TARVIK_REPORT_RESOURCES "/xszs.rmf"), folder + QStringLiteral("/xszs.rmf")));
    loadContract("2612000001");
    // Opened without rows, so the report has no other items to print and their band can be checked
    // as hidden.
    OpenWith(*dm->cds_shxm, QStringLiteral("select * from shxm where 1 = 2"));
    Txszsf form;
    form.show();
    form.PrintClick();
    // Printing opens its preview as a separate window and hands nothing back, so the preview is
    // looked for among the visible top-level windows. Exactly one may be there.
    QList<report::ReportPreview*> previews;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<report::ReportPreview*>(w); p && p->isVisible()) previews << p;
    ASSERT_EQ(previews.size(), 1);
    const QString pdf = desktop_.filePath(QStringLiteral("xszs.pdf"));
    previews[0]->ExportToPdf(pdf);
    // The pages are joined and runs of white space collapsed, so the layout of the PDF does not
    // affect the search for the words.
    const QString text = report::testing::PdfPages(pdf).join(QString()).simplified();
    previews[0]->close();
    // Lets the closing of the preview be processed before the test goes on.
    QApplication::processEvents();
    for (const char* shown : {"2612000001", "吴女士", "ZH-FILM-01", "原厂行李架", "材料编码"})
        EXPECT_TRUE(text.contains(S(shown))) << shown;
    EXPECT_FALSE(text.contains(S("项目编码"))) << "the other items' band stays hidden";
}

// The sum is the deposit typed into sjyajin plus the bought items: 500 + 2 x 150 = 800. The 9999
// typed into sjqtf must be replaced by it, first in the data module and, after the save, in the
// database.
TEST_F(PaidContract, OtherItemsReplaceTheTypedOtherFeeWithItsSum) {
    loadContract("2612000002");
    ClientDataSet* items = dm->cds_shxm;
    items->Append();
    for (const auto& [f, v] : QVector<QPair<const char*, QVariant>>{
             {"jxsh", "100001"}, {"htbh", "2612000002"}, {"xmdm", "Q1"}, {"mc", "Q1"}, {"sl", 2},
             {"zkj", 150}, {"xsj", 150}, {"lb", S("购买")}})
        items->FieldByName(QLatin1String(f)).SetValue(v);
    items->Post();
    Txsshxmf form;
    form.SettleMode = QStringLiteral("js");
    form.show();
    type(form.sjyajin, QStringLiteral("500"));
    // Deliberately far from the right sum, so a field that was left alone is noticed.
    type(form.sjqtf, QStringLiteral("9999"));
    form.Recompute();
    EXPECT_DOUBLE_EQ(dm->cds_xsht->FieldByName(QStringLiteral("sjqtf")).AsFloat(), 800);
    // tkje is compared with sjzje as it stands after the recomputation, so the check holds
    // whatever the contract's total is.
    EXPECT_DOUBLE_EQ(dm->cds_xsht->FieldByName(QStringLiteral("tkje")).AsFloat(),
                     dm->cds_xsht->FieldByName(QStringLiteral("sjzje")).AsFloat() - 30000);
    dialogs().expectInfo(S("订单其它项目保存成功。"));
    form.SaveClick();
    EXPECT_DOUBLE_EQ(stored("sjqtf", "2612000002"), 800);
    EXPECT_EQ(count(QStringLiteral("select count(*) from shxm where htbh = '2612000002'")), 1);
}

// --- a stock vehicle's accessories

class StockAccessories : public DecorationTest {
  protected:
    // The accessories form takes its vehicle from the current stock record of the data module, so
    // this has to run before the form is shown.
    void openVehicle(const char* dph) {
        OpenWith(*dm->cds_kcgl, QStringLiteral("select * from jxs_clkc where dph = '%1'").arg(QLatin1String(dph)));
    }
};

// Starts from a vehicle with two accessories. One new item is added and a repeated one refused,
// which gives three after the save; a delete then brings it back to two.
TEST_F(StockAccessories, AddsSavesAndDeletesAtOnce) {
    openVehicle("LYLE3CA26TK000201");
    Tkcclzsf form;
    form.show();
    EXPECT_EQ(form.dph->text(), "LYLE3CA26TK000201");
    EXPECT_EQ(form.cds_kcclzs->RecordCount(), 2);
    dialogs().expectModal([this](QDialog& d) {
        auto& chooser = *qobject_cast<Thtzhxzf*>(&d);
        moveTo(dm->cds_zscl, "zsdm", QStringLiteral("ZH-ALRM-01"));
        dialogs().expectModal([](QDialog& e) {
            auto& editor = *qobject_cast<Txszsbjf*>(&e);
            EXPECT_FALSE(editor.CheckBox1->isChecked());
            editor.okClick();
        });
        chooser.TakeCatalogueItem();
        // This mat is already among the vehicle's accessories, so the refusal has to come from
        // lines read from the database, not only from those picked in this session.
        moveTo(dm->cds_zscl, "zsdm", QStringLiteral("TY-MAT-01"));
        dialogs().expectInfo(S(kDecorationExists));
        chooser.TakeCatalogueItem();
        chooser.reject();
    });
    form.AddClick();
    dialogs().expectInfo(S("精品明细保存成功。 "));
    form.SaveClick();
    EXPECT_EQ(count(QStringLiteral("select count(*) from kcclzs where dph = 'LYLE3CA26TK000201'")), 3);

    // A second form reads the accessories afresh, so the delete acts on a stored row.
    Tkcclzsf again;
    again.show();
    moveTo(again.cds_kcclzs, "zsdm", QStringLiteral("TY-MAT-01"));
    expectBox("提示", "确认要删除该精品信息吗？", mbYes);
    expectBox("提示", "该精品信息删除成功。");
    again.DeleteClick();
    // No SaveClick comes after the delete, so the lower count shows that it was written at once.
    EXPECT_EQ(count(QStringLiteral("select count(*) from kcclzs where dph = 'LYLE3CA26TK000201'")), 2);
}

// The database refuses the delete although the operator agreed to it. The form must put the row
// back, so that list and database both still show two accessories.
TEST_F(StockAccessories, ARefusedDeleteKeepsTheAccessoryInTheList) {
    exec(S("create trigger keep_accessory before delete on kcclzs begin select raise(abort, 'injected failure'); end"));
    openVehicle("LYLE3CA26TK000201");
    Tkcclzsf form;
    form.show();
    moveTo(form.cds_kcclzs, "zsdm", QStringLiteral("TY-MAT-01"));
    expectBox("提示", "确认要删除该精品信息吗？", mbYes);
    dialogs().setLenient(true);
    form.DeleteClick();
    EXPECT_TRUE(dialogs().texts().contains(S("该精品信息删除失败。")));
    EXPECT_EQ(form.cds_kcclzs->RecordCount(), 2);
    EXPECT_EQ(form.cds_kcclzs->ChangeCount(), 0) << "no delete waits for the next save";
    EXPECT_EQ(count(QStringLiteral("select count(*) from kcclzs where dph = 'LYLE3CA26TK000201'")), 2);
}

TEST_F(StockAccessories, TheStockListOpensTheCurrentVehiclesAccessories) {
    // Registers the decoration forms, so that the stock list can open the accessories form, which
    // the test then expects by its name kcclzsf.
    RegisterDecorationForms();
    Tkcglf list;
    list.show();
    list.FormShow();
    // The vehicle is chosen after the list has loaded its rows. The form that opens must show this
    // one, not the first of the list.
    moveTo(dm->cds_kcgl, "dph", QStringLiteral("LYLE3CA26TK000201"));
    dialogs().expectModal(QStringLiteral("kcclzsf"), [](QDialog& d) {
        auto& form = *qobject_cast<Tkcclzsf*>(&d);
        EXPECT_EQ(form.dph->text(), "LYLE3CA26TK000201");
        EXPECT_EQ(form.cds_kcclzs->RecordCount(), 2);
        form.reject();
    });
    list.AccessoryAction->run();
    // Shows that the accessories form did open; the checks inside its handler would otherwise
    // never have run.
    EXPECT_EQ(dialogs().pending(), 0);
}

// Saving an empty list brings the request to choose a decoration first, and no message of success
// is expected.
TEST_F(StockAccessories, AVehicleWithoutAccessoriesHasNothingToSave) {
    openVehicle("LYLE3CA26TK000202");
    Tkcclzsf form;
    form.show();
    EXPECT_TRUE(form.cds_kcclzs->IsEmpty());
    expectBox("提示", "请选择装饰。");
    form.SaveClick();
}

} // namespace
