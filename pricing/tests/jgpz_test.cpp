// The price maintenance: its list and tree, stopping and restarting, the record editor's refusals,
// the two server procedures, the template and the import from their buttons, and the contract
// rebate marking it opens.
#include "core/dispatch.h"
#include "platform/office/spreadsheet.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "pricing/jgpz.h"
#include "pricing/pricelistimport.h"
#include "pricing/pricingforms.h"
#include "pricing/tests/formtest.h"
#include "pricing/xsht_fl.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTreeWidget>
#include <QWheelEvent>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Runs the price list form, the dialogs it opens and the rebate marking form on the demo database.
// A test first queues the boxes and modal scripts in the order they will appear and then runs the
// action, which returns once they are answered. The record editor works on the list's own dataset,
// so a value set in its script is an edit of the list's current row. Most outcomes are read back
// from the server by SQL, which tells saved values from those only shown.
class PriceMaintenance : public PricingFormTest {
  protected:
    std::unique_ptr<Tjgpzf> open() { return std::make_unique<Tjgpzf>(); }
    // Gives the status and the stop date as one text, such as 1| for a row in use and 0|20240517
    // for a stopped one. coalesce is needed because a null date would otherwise make the whole
    // text null.
    QString row(const char* wlh) {
        return value(S("select zt || '|' || coalesce(tcrq, '') from pzjg where wlh = '%1'").arg(S(wlh)));
    }
};

TEST_F(PriceMaintenance, OpensFromTheTreeWithRowsOfEveryStatusAndTheirSeries) {
    FormRegistry registry;
    SetFormRegistry(&registry);
    RegisterPricingForms();
    EXPECT_TRUE(registry.contains(S("Tjgpzf")));
    EXPECT_TRUE(registry.contains(S("Txsclmlf")));
    std::unique_ptr<QWidget> picker(registry.create(S("Tpzjgf"))); // the prospect forms open it by name
    ASSERT_TRUE(picker);
    // setProperty answers true only for a property the class declares, so this fails if CallerForm
    // could not be set by name.
    EXPECT_TRUE(picker->setProperty("CallerForm", S("gkbjnrf")));
    // The registry is a local object, so the global pointer to it must be cleared before the test
    // ends.
    SetFormRegistry(nullptr);
    // The function code must lead to the same class name that was registered above, and the
    // dealer's function table must hold it as a menu entry.
    EXPECT_EQ(S(FindFunctionCode(S("PZJG"))->formClass), S("Tjgpzf"));
    EXPECT_EQ(count(S("select count(*) from xtgn_jxs where gnpy = 'PZJG' and sfcd = '1'")), 1);

    auto form = open();
    EXPECT_EQ(form->dataSet()->RecordCount(), 9); // the discontinued configuration included
    EXPECT_EQ(form->countLabel()->text(), S("共检索到<9>条数据"));
    ASSERT_EQ(form->tree->topLevelItemCount(), 2);
    // value(0) gives null when nothing is found, which the next line reports instead of failing on
    // an empty list.
    QTreeWidgetItem* e3 = form->tree->findItems(S("远澜E3"), Qt::MatchExactly).value(0);
    ASSERT_TRUE(e3);
    form->TreeClick(e3);
    EXPECT_EQ(form->dataSet()->RecordCount(), 5);

    // A criterion that matches nothing says so.
    form->wlh_cmb->setText(S("NOSUCH"));
    expectBox("提示", "检索完毕，找不到相关记录！");
    form->SearchAction->run();
    EXPECT_EQ(form->countLabel()->text(), S("共检索到<0>条数据"));
}

TEST_F(PriceMaintenance, StopStampsTheServerDateAndRestartClearsIt) {
    auto form = open();
    // Stop and restart act on the current row, so the cursor is moved there first.
    moveTo(form->dataSet(), "wlh", S("YLE3015LMT26SSXRED"));
    expectBox("提示！", "确定物料【YLE3015LMT26SSXRED】已经停产吗？", mbNo);
    form->StopAction->run();
    // Answering No raises no second box and leaves both fields untouched.
    EXPECT_EQ(row("YLE3015LMT26SSXRED"), S("1|"));

    expectBox("提示！", "确定物料【YLE3015LMT26SSXRED】已经停产吗？", mbYes);
    expectBox("提示", "   信息保存成功！  ");
    form->StopAction->run();
    EXPECT_EQ(row("YLE3015LMT26SSXRED"), S("0|20240517"));

    expectBox("提示！", "确定启用物料【YLE3015LMT26SSXRED】吗？", mbYes);
    expectBox("提示", "   信息保存成功！  ");
    form->EnableAction->run();
    EXPECT_EQ(row("YLE3015LMT26SSXRED"), S("1|"));
}

// While the list is open the wheel steps through its rows like the arrow keys, in every window; once
// it is gone the wheel is a wheel again.
TEST_F(PriceMaintenance, TheWheelStepsThroughRowsWhileTheListIsOpen) {
    // The filter returns false, so key presses are counted but still reach the window.
    struct KeyCounter : QObject {
        int presses = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::KeyPress) ++presses;
            return false;
        }
    } keys;
    QWidget other;
    other.installEventFilter(&keys);
    auto turn = [](QWidget* at, int delta) {
        const QPointF p(10, 10);
        // One notch is 120 units; the negative value turns the wheel towards the user, which steps
        // down the list.
        QWheelEvent wheel(p, at->mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(at, &wheel);
    };
    {
        auto form = open();
        form->show();
        // Starting on the first row, two notches down lead to row 3 and one up leads back to row
        // 2.
        form->grid()->setCurrentIndex(form->grid()->model()->index(0, 0));
        turn(form->grid()->viewport(), -120);
        turn(form->grid()->viewport(), -120);
        EXPECT_EQ(form->dataSet()->RecNo(), 3);
        turn(form->grid()->viewport(), 120);
        EXPECT_EQ(form->dataSet()->RecNo(), 2);
        // This window has nothing to do with the form, so the key press it receives shows that the
        // wheel is handled for the whole application.
        turn(&other, -120);
        EXPECT_EQ(keys.presses, 1) << "another window gets the arrow key too";
    }
    turn(&other, -120);
    EXPECT_EQ(keys.presses, 1) << "the list is closed";
}

TEST_F(PriceMaintenance, EditorRefusesInOrderThenSavesANewRowForTheDealer) {
    auto form = open();
    ClientDataSet* ds = form->dataSet();
    dialogs().expectModal(S("jgpzxbf"), [&](QDialog& d) {
        auto& editor = static_cast<Tjgpzxbf&>(d);
        EXPECT_FALSE(editor.AddAction->isEnabled());
        EXPECT_TRUE(editor.SaveAction->isEnabled());
        // No call of Edit is needed: the dataset is already on the new row, and each refusal below
        // leaves it there, so the next value simply carries on.
        ds->FieldByName(S("cx")).SetValue(S("远澜E3"));
        expectBox("提示", "物料号不能为空。");
        editor.SaveAction->run();
        ds->FieldByName(S("wlh")).SetValue(S("YLE3015LMT26SSXRED")); // another row holds it
        expectBox("提示", "此物料号已存在，请重输！");
        editor.SaveAction->run();
        ds->FieldByName(S("wlh")).SetValue(S("YLE3015LMT27SSXRED"));
        ds->FieldByName(S("cx")).SetValue(QString());
        expectBox("提示", "车系不能为空。");
        editor.SaveAction->run();
        ds->FieldByName(S("cx")).SetValue(S("远澜E3"));
        ds->FieldByName(S("xsj")).SetValue(80800);
        expectBox("信息", "   价格配置信息保存成功！    ");
        editor.SaveAction->run();
        EXPECT_FALSE(editor.SaveAction->isEnabled());
        EXPECT_TRUE(editor.AddAction->isEnabled());
        // Nothing is pending after the save, so closing asks no question.
        editor.reject();
    });
    form->AddAction->run();
    // Neither the dealer code nor yswd was typed in the script; the form supplies both.
    EXPECT_EQ(value(S("select jxsh || '|' || yswd || '|' || cx from pzjg where wlh = 'YLE3015LMT27SSXRED'")),
              S("100001|0|远澜E3"));
    EXPECT_EQ(ds->RecordCount(), 10);
}

TEST_F(PriceMaintenance, EditorBrowsesWithTheMaterialNumberReadOnlyAndAsksBeforeDroppingTyping) {
    auto form = open();
    ClientDataSet* ds = form->dataSet();
    ds->First();
    dialogs().expectModal(S("jgpzxbf"), [&](QDialog& d) {
        auto& editor = static_cast<Tjgpzxbf&>(d);
        // The cursor stands on the first row, so there is nothing before it to step to.
        EXPECT_FALSE(editor.PriorAction->isEnabled());
        EXPECT_TRUE(editor.NextAction->isEnabled());
        EXPECT_FALSE(editor.SaveAction->isEnabled());
        EXPECT_TRUE(static_cast<QLineEdit*>(editor.control(S("wlh")))->isReadOnly());
        EXPECT_TRUE(static_cast<QLineEdit*>(editor.control(S("sqcx")))->isReadOnly());
        EXPECT_EQ(editor.yswd_cmb->currentText(), S("否"));
        ds->Edit();
        ds->FieldByName(S("memo")).SetValue(S("改过"));
        expectBox("警告", "你已对此记录做了一些修改，要放弃修改吗？", mbNo);
        // Answering No cancels the closing and keeps the change pending, which is why the second
        // attempt asks again.
        editor.reject();
        EXPECT_EQ(editor.result(), 0);
        expectBox("警告", "你已对此记录做了一些修改，要放弃修改吗？", mbYes);
        editor.reject();
    });
    form->OpenAction->run();
    EXPECT_EQ(count(S("select count(*) from pzjg where memo = '改过'")), 0);
}

TEST_F(PriceMaintenance, ProceduresCarryThePriceListIntoStockAndTellTheOutcome) {
    // Only the price list changes here. The stock and the model tables keep their old values until
    // the two procedures carry the new ones over.
    exec(S("update pzjg set dj = 120000, ys = '曜石黑2' where wlh = 'YLS5015TAT26HHXBLK'"));
    auto form = open();
    expectBox("提示", "确认要把库存车辆的进价调整为配置价格的最新进价吗？", mbNo);
    form->PurchasePriceAction->run();
    expectBox("提示", "确认要把库存车辆的进价调整为配置价格的最新进价吗？", mbYes);
    expectBox("提示", "进价调整成功。");
    form->PurchasePriceAction->run();
    // Counts the rows that still differ from the new price, so 0 means that none was left behind.
    EXPECT_EQ(count(S("select count(*) from jxs_clkc where wlh = 'YLS5015TAT26HHXBLK' and jj <> 120000")), 0);

    expectBox("提示", "确认要把业务模块信息调整为配置价格的信息吗？", mbYes);
    expectBox("提示", "车型信息调整成功。");
    form->NamesAction->run();
    EXPECT_EQ(count(S("select count(*) from clmxzk where wlh = 'YLS5015TAT26HHXBLK' and ys <> '曜石黑2'")),
              0);
}

TEST_F(PriceMaintenance, TemplateAndImportRunFromTheirButtons) {
    auto form = open();
    expectBox("提示", "配置价格导入模板已经保存到您的桌面上！ ");
    form->TemplateAction->run();
    const QString path = desktop_.filePath(S("配置价格导入模板.xls"));
    ASSERT_TRUE(QFile::exists(path));

    // The template filled in: one new configuration, one discontinued one taken back.
    Workbook wb;
    ASSERT_TRUE(wb.load(path));
    Sheet& sheet = *wb.sheetByName(S("sheet1"));
    // Finds a column by its title, so the test does not depend on the order of the 28 columns; an
    // unknown title gives -1.
    const auto col = [](const char* title) {
        for (int i = 0; i < 28; ++i)
            if (S(kPriceImportColumns[i].title) == S(title)) return i;
        return -1;
    };
    // Row 0 holds the titles, so the lines start at 1.
    sheet.setValue(1, col("物料号"), S("YLE3015LMT27NEWRED"));
    sheet.setValue(1, col("车系"), S("远澜E3"));
    sheet.setValue(1, col("销售价"), 81800.0);
    sheet.setValue(2, col("物料号"), S("YLE3015LMT25SSXBLU"));
    sheet.setValue(2, col("车系"), S("远澜E3"));
    const QString filled = desktop_.filePath(S("价格.xls"));
    ASSERT_TRUE(wb.save(filled));
    // Stands in for the file dialog that the import opens, and must be queued before the action
    // runs.
    dialogs().expectOpenFile(filled);
    expectBox("信息", "   价格配置信息保存成功！    ");
    form->ImportAction->run();
    EXPECT_EQ(value(S("select jxsh || '|' || zt from pzjg where wlh = 'YLE3015LMT27NEWRED'")), S("100001|1"));
    EXPECT_EQ(row("YLE3015LMT25SSXBLU").left(1), S("1"));
    // Two lines were imported, but the second one named a known configuration and only set its
    // status back to 1.
    EXPECT_EQ(form->dataSet()->RecordCount(), 1); // the list shows the rows this run added
    EXPECT_TRUE(form->progress->text().isEmpty());
}

TEST_F(PriceMaintenance, ConfigurationItemsAreKeptInPlace) {
    auto form = open();
    dialogs().expectModal(S("pzxmf"), [&](QDialog& d) {
        auto& items = static_cast<Tpzxmf&>(d);
        items.AddAction->run();
        // The new row is not saved yet, so there is nothing to delete until SaveAction has run.
        EXPECT_FALSE(items.DeleteAction->isEnabled());
        // The dialog edits the shared dataset dm->cds_pub, so the script types into that directly.
        dm->cds_pub->FieldByName(S("pzdm")).SetValue(S("01"));
        dm->cds_pub->FieldByName(S("pzmc")).SetValue(S("天窗"));
        expectBox("提示", "您确定要保存您所做的修改吗？", mbYes);
        expectBox("信息", "   信息保存成功！    ");
        items.SaveAction->run();
        EXPECT_TRUE(items.DeleteAction->isEnabled());
        expectBox("提示", "您确定要删除记录【天窗】吗？", mbYes);
        expectBox("信息", "   信息删除成功！    ");
        items.DeleteAction->run();
        items.EditAction->run(); // nothing to edit: no row
        items.AddAction->run();
        // A newly added row counts as a change even with nothing typed, so closing asks first.
        expectBox("警告", "你已对此记录做了一些修改，要放弃修改吗？", mbYes);
        items.reject();
    });
    form->ItemsAction->run();
    EXPECT_EQ(count(S("select count(*) from b_pzxm")), 0);
}

// --- rebate marking

class RebateMarking : public PricingFormTest {};

TEST_F(RebateMarking, TickedContractsTakeTheCostsOfTheirConfigurationOnly) {
    // Gives one configuration known costs, which the adjustment must then copy into the ticked
    // contract that uses it.
    exec(S("update pzjg set cbj = 127000, hbbt = 500, tx = 300 where wlh = 'YLS5015TAT26HHXWHT'"));
    Txsht_flf form;
    form.FormShow();
    // The range starts out as the first of the current month up to today, with the server's date
    // standing at 20240517.
    EXPECT_EQ(form.kprq1->value(), S("20240501"));
    EXPECT_EQ(form.kprq2->value(), S("20240517"));
    EXPECT_TRUE(form.kprq_chk->isChecked());
    form.SearchAction->run();
    EXPECT_EQ(dm->cds_xsht->RecordCount(), 0);
    form.kprq_chk->setChecked(false); // both ranges off: every date
    form.SearchAction->run();
    // The demo's five current contracts and the 156 of its thirteen earlier months.
    EXPECT_EQ(form.count_label->text(), S("共检索到【 161 】条纪录."));

    // Without a tick the action only tells so and changes nothing.
    expectBox("提示", "没有选中的信息。");
    form.AdjustAction->run();

    moveTo(dm->cds_xsht, "htbh", S("2612000001"));
    form.GridDblClick();
    moveTo(dm->cds_xsht, "htbh", S("2612000003"));
    form.GridDblClick();
    form.GridDblClick(); // ticked and unticked again
    expectBox("提示", "返利调整成功。");
    form.AdjustAction->run();
    // The ticked contract gets flzt 1 and the three costs set at the start of the test.
    EXPECT_EQ(value(S("select flzt || '|' || cast(cbj as integer) || '|' || cast(hbbt as integer) || '|' || "
                      "cast(tx as integer) from xsht where htbh = '2612000001'")),
              S("1|127000|500|300"));
    // Contract 2612000003 was unticked again, so it must not be counted here.
    EXPECT_EQ(count(S("select count(*) from xsht where flzt = '1'")), 1);
    EXPECT_FALSE(dm->cds_xsht->Active()); // the marks went with the form

    // Only new-car and virtual contracts are listed.
    Txsht_flf again;
    again.FormShow();
    again.kprq_chk->setChecked(false);
    again.ywlx_cmb->setCurrentText(S("装潢"));
    again.flzt_cmb->setCurrentText(S("已返利"));
    again.SearchAction->run();
    EXPECT_EQ(dm->cds_xsht->RecordCount(), 0);
    // The first entry lifts the restriction by type while 已返利 stays chosen, so the one contract
    // adjusted above is found.
    again.ywlx_cmb->setCurrentIndex(0);
    again.SearchAction->run();
    EXPECT_EQ(dm->cds_xsht->RecordCount(), 1);
    again.qx_chk->setChecked(true);
    again.SelectAllClick();
    // The tick is kept in the dataset's url field, which is what the grid's double click and this
    // box both set.
    EXPECT_EQ(dm->cds_xsht->FieldByName(S("url")).AsString(), S("√"));
}

} // namespace
