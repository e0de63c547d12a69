// Rebates: the list's filters, tabs and statistics, the editor's save, approval, undo and refusals,
// deletion, the workbook import with its refusals and its failure half-way, the batch entry, and
// the vehicle query's rebate record and customer information.
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/testing/ui/widgetfinders.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"
#include "pricing/tests/importworkbook.h"
#include "stock/clcx.h"
#include "stock/clflcx.h"
#include "stock/clflxx.h"
#include "stock/flgl.h"
#include "stock/flimport.h"
#include "stock/flsql.h"
#include "stock/flxx.h"
#include "stock/khxxl.h"
#include "stock/stockforms.h"
#include "stock/tests/stockfixture.h"
#include "testing/brokenworkbooks.h"
#include "testing/statementcheck.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Drives the rebate forms against the test database, with the clock set to 17 December 2026 and
// the generated rebates removed. The forms keep their rows in the shared datasets of dm, so the
// cases press a button and then read the dataset, the label or the table itself. Message boxes and
// modal editors are queued through dialogs() or expectBox before the click that raises them,
// because a modal call does not return until its handler has dealt with it.
class Rebates : public StockFormTest {
  protected:
    void SetUp() override {
        StockFormTest::SetUp();
        RegisterStockForms();
        // The day is held in two spellings that must name the same date. It also decides what the
        // list's opening date range covers, so the December rebates expected below depend on it.
        ServerDate = QStringLiteral("2026-12-17");
        ServerDateCompact = QStringLiteral("20261217");
        // These cases are about the demo's own rebates: those of the order statistics' generated
        // contracts (their vehicles "LYLD…", October 2025 to October 2026) stay out.
        exec("delete from jxsfl where jxsh = '100001' and dph like 'LYLD%'");
    }
    // Gives one "dph|fllx|zt|je" string per rebate, sorted so that two snapshots compare equal
    // only if nothing changed. No rows give an empty list. The condition goes in through a single
    // arg, so a pattern such as '%26TK%' survives; a second chained arg would take its %26 for a
    // place marker.
    QStringList rebateRows(const char* where = "1 = 1") {
        return rows(S("select dph, fllx, zt, je from jxsfl where %1 order by dph, fllx")
                        .arg(QString::fromUtf8(where)))
            .split(u',', Qt::SkipEmptyParts);
    }
    static void openTab(Tflgl_f& form, Tflgl_f::Tab tab) { form.PageControl1->setCurrentIndex(tab); }
    // The list shown and searched over every date.
    static void showEveryDate(Tflgl_f& form) {
        form.show();
        // The date condition is on when the form opens, so it has to be switched off before the
        // search for older rebates to appear.
        form.rq_chk->setChecked(false);
        form.search_btnClick();
    }
    QTemporaryDir dir_;
    // Each line is a set of column and value pairs counted from 0: chassis number, type, date,
    // amount, memo. A column left out is an empty cell. The file name is fixed, so a second call
    // replaces the first workbook.
    QString workbook(const QList<SheetLine>& lines) {
        const QString path = dir_.filePath(QStringLiteral("fl.xls"));
        EXPECT_TRUE(SaveImportWorkbook(path, QStringLiteral("Sheet1"), RebateImportHeadings(), lines));
        return path;
    }
};

TEST(RebateStatements, PrepareOnEveryBackend) {
    ExpectStatementsPrepare(RebateStatements());
}

// Walks the three demo rebates through the conditions one at a time, then through the tabs. Two
// are dated 12 and 15 December 2026 and one 20 April 2025, which gives each filter a different
// expected set.
TEST_F(Rebates, TheListFiltersByDateChassisAndTypeAndItsTabsByState) {
    Tflgl_f form;
    form.show();
    form.search_btnClick();
    // This month's rebates only, both ends of the range included.
    EXPECT_EQ(column(dm->cds_jxsfl, "dph"), (QStringList{"LYLS5CA26TK000101", "LYLE3CA26TK000201"}));
    EXPECT_EQ(form.count_label->text(), S("共计[ 2 ]条记录"));
    // Moving the end of the range to the 12th keeps the rebate of that very day and drops the one
    // of the 15th.
    form.jsrq->setValue("20261212");
    form.search_btnClick();
    EXPECT_EQ(column(dm->cds_jxsfl, "dph"), QStringList{"LYLS5CA26TK000101"});

    form.rq_chk->setChecked(false);
    form.search_btnClick();
    EXPECT_EQ(dm->cds_jxsfl->RecordCount(), 3);
    // The entry for all types must give the same three rows as an empty type, not look for a type
    // of that name.
    form.fllx_cmb->setText(S("所有"));
    form.search_btnClick();
    EXPECT_EQ(dm->cds_jxsfl->RecordCount(), 3);
    form.fllx_cmb->setText(S("库存补贴"));
    form.search_btnClick();
    EXPECT_EQ(column(dm->cds_jxsfl, "dph"), QStringList{"LYLE3CA26TK000201"});
    form.fllx_cmb->lineEdit()->clear();
    // The chassis condition matches a part of the number: "26TK" is in two of the three and not in
    // LYLS5CA25TK000051.
    form.dph_edt->setText("26TK");
    form.search_btnClick();
    EXPECT_EQ(dm->cds_jxsfl->RecordCount(), 2);
    form.dph_edt->clear();
    // Clears the last condition before the tabs are opened, so that their counts, 2 unapproved and
    // 1 approved, add up to the three rebates.
    form.search_btnClick();

    openTab(form, Tflgl_f::Unapproved);
    EXPECT_EQ(form.count_label->text(), S("共计[ 2 ]条记录"));
    openTab(form, Tflgl_f::Approved);
    EXPECT_EQ(column(dm->cds_jxsfl, "dph"), QStringList{"LYLS5CA25TK000051"});
    // DisplayText gives the words shown for the state, while AsString, used further down, gives
    // the stored code.
    EXPECT_EQ(dm->cds_jxsfl->FieldByName("zt").DisplayText(), S("已审核"));

    openTab(form, Tflgl_f::ByMonth);
    EXPECT_EQ(column(dm->cds_fltj, "c1"), (QStringList{"2025-04", "2026-12"}));
    EXPECT_EQ(column(dm->cds_fltj, "c2"), (QStringList{"1", "2"}));
    EXPECT_EQ(column(dm->cds_fltj, "c4"), (QStringList{"1", "2"}));
    // The months come in ascending order, so the last row is December 2026: 1200 for
    // LYLS5CA26TK000101 and 500 for LYLE3CA26TK000201 make 1700.
    dm->cds_fltj->Last();
    EXPECT_DOUBLE_EQ(dm->cds_fltj->FieldByName("c3").AsFloat(), 1700);
    openTab(form, Tflgl_f::ByDay);
    EXPECT_EQ(column(dm->cds_fltj, "c1"), (QStringList{"2025-04-20", "2026-12-12", "2026-12-15"}));
    // This tab fills a dataset of its own, cds_fltj1, with the type in c5. The April type
    // therefore comes first, ahead of the two of December.
    openTab(form, Tflgl_f::ByMonthAndType);
    EXPECT_EQ(column(dm->cds_fltj1, "c5"), (QStringList{S("厂家政策返利"), S("季度销量返利"), S("库存补贴")}));
}

// Follows the state code zt through its life: "0" in a new unsaved rebate, "1" once saved, "2"
// when approved and "1" again after the undo. The table is read after each editor closes, so the
// checks concern what was stored and not what the form shows.
TEST_F(Rebates, TheEditorSavesApprovesAndUndoes) {
    Tflgl_f form;
    showEveryDate(form);

    dialogs().expectModal(QStringLiteral("flxx_f"), [&](QDialog& d) {
        auto& e = static_cast<Tflxx_f&>(d);
        // A rebate not yet stored shows neither button; for a stored one both exist and the state
        // decides which is enabled.
        EXPECT_FALSE(e.approve_btn->isVisible());
        EXPECT_FALSE(e.undo_btn->isVisible());
        EXPECT_EQ(dm->cds_jxsfl->FieldByName("zt").AsString(), QStringLiteral("0"));
        QString today;
        GetServerDate(&today, nullptr);
        EXPECT_EQ(dm->cds_jxsfl->FieldByName("flrq").AsString(), today);
        // The refusals come in a fixed order: type, amount, then vehicle and type together. Each
        // step below mends just the one complained of, so the next click reaches the next check.
        dialogs().expect(S("警告"), S("返利类型不能为空！"));
        e.save_btnClick();
        typeText(e.control("fllx"), S("季度销量返利"));
        dialogs().expect(S("警告"), S("请输入返利金额！"));
        e.save_btnClick();
        typeText(e.control("je"), "-300");
        // This vehicle already holds a rebate of the type typed above, which is what makes the
        // save a duplicate.
        typeText(e.control("dph"), "LYLS5CA26TK000101");
        expectBox("该车辆该种返利类型已存在，请核查！");
        e.save_btnClick();
        // A rebate without a vehicle can be booked; a negative amount too.
        typeText(e.control("dph"), "");
        expectBox("数据保存成功！");
        e.save_btnClick();
    });
    form.new_btn->run();
    // Finding the row with dph = '' also shows that the missing vehicle is stored as an empty
    // string and not as null. The cast drops any decimals, so the amount compares as plain -300.
    EXPECT_EQ(value("select zt || '|' || tcbz || '|' || cast(je as integer) || '|' || czy from jxsfl where dph = ''"),
              S("1|0|-300|管理员"));

    // The unapproved rebate of LYLE3CA26TK000201 approved, then set back.
    moveTo(dm->cds_jxsfl, "dph", "LYLE3CA26TK000201");
    dialogs().expectModal(QStringLiteral("flxx_f"), [&](QDialog& d) {
        auto& e = static_cast<Tflxx_f&>(d);
        EXPECT_TRUE(e.approve_btn->isEnabled());
        EXPECT_FALSE(e.undo_btn->isEnabled());
        expectBox("审核保存成功！");
        e.approve_btnClick();
    });
    form.open_btn->run();
    // The approval time is stored as fourteen digits, so the stamp is stripped of its separators
    // and cut: 2026-12-17 09:05:07 would become 20261217090507.
    EXPECT_EQ(value("select zt || '|' || shr || '|' || shsj from jxsfl where dph = 'LYLE3CA26TK000201'"),
              S("2|管理员|") + value("select replace(replace(replace(sys_stamp(), '-', ''), ' ', ''), ':', '')").left(14));

    // The editor opens on the current row of cds_jxsfl, so the row is sought again before each
    // opening.
    moveTo(dm->cds_jxsfl, "dph", "LYLE3CA26TK000201");
    dialogs().expectModal(QStringLiteral("flxx_f"), [&](QDialog& d) {
        auto& e = static_cast<Tflxx_f&>(d);
        EXPECT_FALSE(e.save_btn->isEnabled());
        EXPECT_TRUE(e.undo_btn->isEnabled());
        EXPECT_TRUE(static_cast<QLineEdit*>(e.control("memo"))->isReadOnly());
        // mbYes is the answer given to the question; the undo is saved only after it, which the
        // second box confirms.
        dialogs().expect(S("提示"), S("确认要撤销该返利信息的审核状态吗？"), mbYes);
        expectBox("数据保存成功！");
        e.undo_btnClick();
    });
    form.open_btn->run();
    // The undo puts the state back to 1 but shr is still filled, so a name in shr does not mean
    // the rebate is approved. Only zt tells that.
    EXPECT_EQ(value("select zt || '|' || shr from jxsfl where dph = 'LYLE3CA26TK000201'"), S("1|管理员"));

    // A state set elsewhere ("3") counts as approved.
    exec("update jxsfl set zt = '3' where dph = 'LYLE3CA26TK000201'");
    // The state was changed in the table behind the dataset's back, so the list must be read again
    // before the editor can see it.
    form.search_btnClick();
    moveTo(dm->cds_jxsfl, "dph", "LYLE3CA26TK000201");
    dialogs().expectModal(QStringLiteral("flxx_f"), [&](QDialog& d) {
        auto& e = static_cast<Tflxx_f&>(d);
        EXPECT_FALSE(e.save_btn->isEnabled());
        EXPECT_TRUE(e.undo_btn->isEnabled());
        d.reject();
    });
    form.open_btn->run();
    // The current row is still the one with state "3". It is refused outright, without the
    // question that an unapproved rebate brings up.
    dialogs().expect(S("警告"), S("已审核的返利信息不能删除！"));
    form.delete_btnClick();

    moveTo(dm->cds_jxsfl, "dph", "LYLS5CA26TK000101");
    dialogs().expect(S("提示"), S("确认要删除该返利信息吗？"), mbNo);
    form.delete_btnClick();
    dialogs().expect(S("提示"), S("确认要删除该返利信息吗？"), mbYes);
    form.delete_btnClick();
    // Counted in the table and not in the dataset, which shows that the confirmed deletion was
    // stored at once with no separate save.
    EXPECT_EQ(count("select count(*) from jxsfl where dph = 'LYLS5CA26TK000101'"), 0);
}

// A stored rebate whose type is changed to one the vehicle already has is refused by the server: its
// words, then the editor's, the editor stays open and both rebates stay as they were.
TEST_F(Rebates, ARebateChangedToATypeTheVehicleHasIsRefusedInItsOwnWordsAndTheEditorStaysOpen) {
    // Gives the vehicle a second rebate, so that changing the type of the first one runs into it.
    exec(S("insert into jxsfl (jxsh, dph, fllx, zt, tcbz, je, flrq, czy, rq) values "
           "('100001', 'LYLS5CA26TK000101', '库存补贴', '1', '0', 800, '20261213', '管理员', '20261213')"));
    const QStringList before = rebateRows("dph = 'LYLS5CA26TK000101'");
    Tflgl_f form;
    showEveryDate(form);
    // The vehicle now has two rebates, so the chassis number alone could stop at the wrong one;
    // both key fields are needed.
    ASSERT_TRUE(dm->cds_jxsfl->Locate(QStringLiteral("dph;fllx"),
                                      QVariantList{QStringLiteral("LYLS5CA26TK000101"), S("季度销量返利")}));
    dialogs().expectModal(QStringLiteral("flxx_f"), [&](QDialog& d) {
        auto& e = static_cast<Tflxx_f&>(d);
        // Here the duplicate comes from changing a stored rebate, and the words that refuse it
        // differ from the editor's own check on a new one.
        typeText(e.control("fllx"), S("库存补贴"));
        dialogs()
            .expect(ApplicationTitle(), S("已有“底盘号”、“返利类型”相同的记录，不能重复保存，请修改“底盘号”、"
                                          "“返利类型”后再保存。"))
            .expect(S("提示"), S("数据保存失败！"));
        e.save_btnClick();
        EXPECT_TRUE(d.isVisible());
        // Both boxes must have been shown by now. The editor is still open, so the handler has to
        // reject it, which also gives up the changed type.
        EXPECT_EQ(dialogs().pending(), 0);
        d.reject();
    });
    form.open_btn->run();
    EXPECT_EQ(rebateRows("dph = 'LYLS5CA26TK000101'"), before);
}

// A search that found nothing, then a rebate booked that the search finds: the count tells it.
TEST_F(Rebates, TheCountTellsTheRebateANewSaveAdds) {
    Tflgl_f form;
    form.show();
    form.rq_chk->setChecked(false);
    // The conditions name exactly the vehicle and type booked below, so the list goes from 0 to 1
    // rows without another search.
    form.dph_edt->setText("LYLS5CA26TK000101");
    form.fllx_cmb->setText(S("库存补贴"));
    form.search_btnClick();
    EXPECT_EQ(dm->cds_jxsfl->RecordCount(), 0);
    EXPECT_EQ(form.count_label->text(), S("共计[ 0 ]条记录"));
    dialogs().expectModal(QStringLiteral("flxx_f"), [&](QDialog& d) {
        auto& e = static_cast<Tflxx_f&>(d);
        typeText(e.control("fllx"), S("库存补贴"));
        typeText(e.control("je"), "500");
        typeText(e.control("dph"), "LYLS5CA26TK000101");
        expectBox("数据保存成功！");
        e.save_btnClick();
    });
    form.new_btn->run();
    EXPECT_EQ(dm->cds_jxsfl->RecordCount(), 1);
    EXPECT_EQ(form.count_label->text(), S("共计[ 1 ]条记录"));
    EXPECT_EQ(count("select count(*) from jxsfl where dph = 'LYLS5CA26TK000101' and fllx = '库存补贴'"), 1);
    // A new rebate given up leaves the count as it was.
    dialogs().expectModal(QStringLiteral("flxx_f"), [&](QDialog& d) { d.reject(); });
    form.new_btn->run();
    EXPECT_EQ(form.count_label->text(), S("共计[ 1 ]条记录"));
}

// Runs each bad file against the same starting rows, then a good file whose rows cover what is
// skipped and what is rewritten, and last a file that ends before its first rebate.
TEST_F(Rebates, TheImportStopsAtTheFirstBadRowWritingNothing) {
    const QStringList before = rebateRows();
    struct Case {
        const char* name;
        QList<SheetLine> lines;
        const char* refusal;
    };
    // The headings fill row 1, so the first line is sheet row 2 and the second is row 3, as the
    // messages count them. The first case puts a good row before the bad one, which shows that V1
    // is not stored either.
    const Case cases[] = {
        {"empty amount", {{{0, "V1"}, {1, S("库存补贴")}, {3, 100}}, {{0, "V2"}, {1, S("库存补贴")}}},
         "第3行返利金额为空，请核查！"},
        {"amount not a number", {{{0, "V1"}, {1, S("库存补贴")}, {3, "12a"}}}, "第2行返利金额格式有误，请核查！"},
        {"amount 0", {{{0, "V1"}, {1, S("库存补贴")}, {3, 0}}}, "第2行返利金额为0，请核查！"},
        {"bad date", {{{0, "V1"}, {1, S("库存补贴")}, {2, "2026-13-01"}, {3, 5}}},
         "第2行日期格式有误，请核查！\n\n日期格式：2013-12-31"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs().expect(S("警告"), S(c.refusal));
        EXPECT_FALSE(ImportRebates(workbook(c.lines)));
        EXPECT_EQ(rebateRows(), before);
        // Rows left waiting in the shared dataset would go out with the next save, so a refused
        // import must leave none behind.
        EXPECT_EQ(dm->cds_jxsfl->ChangeCount(), 0);
    }

    // A row whose vehicle and type are booked is left out; dates with "-" are rewritten, eight
    // digits kept; a negative amount is taken.
    expectBox("返利信息导入完毕！");
    // Of four rows two are stored. LYLS5CA26TK000101 already has the type, so its 1200 is not
    // replaced by 999, and the second V2 row repeats the first within the same file, so -50.5
    // stands and 70 is dropped. Skipped rows do not make the import fail.
    EXPECT_TRUE(ImportRebates(workbook({{{0, "LYLS5CA26TK000101"}, {1, S("季度销量返利")}, {3, 999}},
                                        {{0, "V1"}, {1, S("库存补贴")}, {2, "2026-1-5"}, {3, 100}, {4, S("备注一")}},
                                        {{0, "V2"}, {1, S("库存补贴")}, {2, "20261206"}, {3, -50.5}},
                                        {{0, "V2"}, {1, S("库存补贴")}, {2, "20261207"}, {3, 70}}})));
    EXPECT_EQ(value("select flrq || '|' || memo || '|' || zt || '|' || czy from jxsfl where dph = 'V1'"),
              S("20260105|备注一|1|管理员"));
    // Multiplying by 10 keeps the half when cast to an integer: -50.5 becomes -505.
    EXPECT_EQ(value("select flrq || '|' || cast(je * 10 as integer) from jxsfl where dph = 'V2'"), S("20261206|-505"));
    EXPECT_EQ(value("select cast(je as integer) from jxsfl where dph = 'LYLS5CA26TK000101'"), S("1200"));

    // An empty chassis number in row 2 ends the file at once: nothing is imported, and it is not told
    // imported.
    dialogs().expect(S("提示"), S("导入文件的标题下没有数据，未导入任何数据。"));
    EXPECT_FALSE(ImportRebates(workbook({{{1, S("库存补贴")}, {3, 1}}, {{0, "V3"}, {1, S("库存补贴")}, {3, 1}}})));
    EXPECT_EQ(count("select count(*) from jxsfl where dph = 'V3'"), 0);
    EXPECT_EQ(dialogs().pending(), 0);
}

// Files that are no rebate list of the template: refused with the reason before any row is read,
// nothing written.
TEST_F(Rebates, BrokenFilesAreRefusedWithTheirReasons) {
    // The expected title and words for each kind of broken file. A new kind needs an entry here,
    // because value() gives a null title and an empty text for a key it does not hold.
    const QHash<BrokenKind, std::pair<const char*, QString>> messages{
        {BrokenKind::OtherTitles,
         {"警告", S("导入文件的标题与模板不符：第1列应为“底盘号”，文件中为“a”。请按模板填写后再导入，未导入任何数据。")}},
        {BrokenKind::ReversedTitles,
         {"警告", S("导入文件的标题与模板不符：第1列应为“底盘号”，文件中为“备注”。请按模板填写后再导入，未导入任何数据。")}},
        {BrokenKind::TitlesOnly, {"提示", S("导入文件的标题下没有数据，未导入任何数据。")}},
        {BrokenKind::HugeCells, {"警告", S("第2行返利金额格式有误，请核查！")}},
    };
    const int before = count("select count(*) from jxsfl");
    const auto broken = WriteBrokenWorkbooks(dir_.path(), QStringLiteral("Sheet1"), RebateImportHeadings());
    // Stops the case if the number of files no longer matches the four messages above.
    ASSERT_EQ(broken.size(), 4);
    for (const BrokenWorkbook& b : broken) {
        SCOPED_TRACE(b.what);
        dialogs().expect(S(messages.value(b.kind).first), messages.value(b.kind).second);
        EXPECT_FALSE(ImportRebates(b.path));
        // Checked inside the loop, so a box that never came is blamed on its own file and not on
        // the next.
        EXPECT_EQ(dialogs().pending(), 0);
        EXPECT_EQ(count("select count(*) from jxsfl"), before);
        EXPECT_EQ(dm->cds_jxsfl->ChangeCount(), 0);
    }
    // A good amount beside a chassis number wider than its column.
    dialogs().expect(S("警告"), S("第2行：“底盘号”有1000个字符，最多20个。未导入任何数据。"));
    EXPECT_FALSE(ImportRebates(workbook({{{0, QString(1000, u'V')}, {1, S("库存补贴")}, {3, 1}}})));
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(count("select count(*) from jxsfl"), before);
}

TEST_F(Rebates, AnImportRefusedByTheServerAtRowThreeWritesNothing) {
    // The trigger fails the insert of V3 inside the database, past the import's own checks. V1 and
    // V2 come before it, so the unchanged rows show that nothing inserted ahead of the failure
    // remains.
    exec("create trigger refuse_rebate before insert on jxsfl when new.dph = 'V3' "
         "begin select raise(abort, 'injected failure'); end");
    const QStringList before = rebateRows();
    // The boxes are not spelled out beforehand here; the texts collected are searched afterwards
    // for the success message, which must be missing.
    dialogs().setLenient(true);
    EXPECT_FALSE(ImportRebates(workbook({{{0, "V1"}, {1, S("库存补贴")}, {3, 1}},
                                         {{0, "V2"}, {1, S("库存补贴")}, {3, 2}},
                                         {{0, "V3"}, {1, S("库存补贴")}, {3, 3}},
                                         {{0, "V4"}, {1, S("库存补贴")}, {3, 4}}})));
    EXPECT_EQ(rebateRows(), before);
    EXPECT_FALSE(dialogs().texts().contains(S("返利信息导入完毕！")));
    EXPECT_EQ(dm->cds_jxsfl->ChangeCount(), 0);
}

TEST_F(Rebates, TheTemplateHoldsTheFiveHeadings) {
    expectBox("返利处理导入模板已经保存到您的桌面上！ ");
    // The folder is a parameter, so the file goes to the test's own directory although the message
    // speaks of the desktop. It is then loaded back to compare the first row with the headings the
    // import checks.
    const QString path = WriteRebateImportTemplate(dir_.path());
    Workbook book;
    ASSERT_TRUE(book.load(path));
    for (int c = 0; c < 5; ++c) EXPECT_EQ(book.sheets[0].text(0, c), RebateImportHeadings()[c]);
}

// Meets the refusals one by one, in the order type, amount, date, no vehicle marked, then books a
// percentage for three marked vehicles, first answering No and then Yes.
TEST_F(Rebates, TheBatchBooksAPercentageOfTheGuidePriceOrTheLinesPolicyAmount) {
    Tclflcx_f batch;
    batch.show();
    batch.PageControl1->setCurrentIndex(Tclflcx_f::Vehicles);
    batch.dph_edt->setText("TK000101");
    batch.search_btnClick();
    batch.dph_edt->setText("");
    batch.cx_cmb->setText(S("远澜S5"));
    batch.jls_cmb->setCurrentText(S("全部"));
    batch.search_btnClick();
    EXPECT_EQ(batch.count_label->text(), S("共检索到<13>条记录。")); // three of them on a waybill on its way
    dialogs().expect(S("警告"), S("返利类型不能为空！"));
    batch.ok_btnClick();
    batch.fllx_cmb->setText(S("季度销量返利"));
    batch.je_edt->setText("0");
    dialogs().expect(S("警告"), S("请输入返利金额！"));
    batch.ok_btnClick();
    batch.je_edt->setText("5");
    // The date limits are taken from the machine's current date and not from the fixture's. Eight
    // days either way is refused, while exactly seven passes, as the next refusal is about the
    // vehicles.
    batch.flrq_edt->setText(QDate::currentDate().addDays(8).toString("yyyyMMdd"));
    dialogs().expect(S("警告"), S("返利日期不能设置成7天之后，或7天之前，请核查！"));
    batch.ok_btnClick();
    batch.flrq_edt->setText(QDate::currentDate().addDays(-8).toString("yyyyMMdd"));
    dialogs().expect(S("警告"), S("返利日期不能设置成7天之后，或7天之前，请核查！"));
    batch.ok_btnClick();
    batch.flrq_edt->setText(QDate::currentDate().addDays(7).toString("yyyyMMdd"));
    dialogs().expect(S("警告"), S("请选择返利车辆！"));
    batch.ok_btnClick();

    // With this choice the 5 typed earlier is no longer an amount but a percentage of each
    // vehicle's guide price, xsj.
    batch.jefs_cmb->setCurrentText(S("指导价的百分比"));
    EXPECT_EQ(batch.je_label->text(), S("百分比(%)"));
    // Removes the guide price before the search, so the row is loaded without one.
    exec("update clmxzk set xsj = null where dph = 'LYLS5CA25TK000054'");
    batch.search_btnClick();
    // A mark is set on the current row, so each vehicle is sought before it is toggled.
    for (const char* vin : {"LYLS5CA26TK000101", "LYLS5CA26TK000103", "LYLS5CA25TK000054"}) {
        moveTo(dm->cds_clcx, "dph", vin);
        batch.toggleMark(Tclflcx_f::Vehicles);
    }
    moveTo(dm->cds_clcx, "dph", "LYLS5CA26TK000103");
    // Toggled off and on again, 103 ends up marked and must be counted once.
    batch.toggleMark(Tclflcx_f::Vehicles);
    batch.toggleMark(Tclflcx_f::Vehicles);
    // 101 holds this type already; 103 at 5% of 159800; 054 without a guide price gets 0.
    expectBox("车辆: LYLS5CA26TK000101 返利类型: 季度销量返利 在数据库中已存在，请核查！");
    // The skipped 101 leaves two vehicles: 159800 * 5 / 100 = 7990 for 103 and 0 for 054, in total
    // 7990.
    dialogs().expect(S("提示"), S("您选择了2辆车进行返利\n\n共计金额7990元\n\n需要继续操作吗？"), mbNo);
    batch.ok_btnClick();
    // The one rebate of this type is the one 101 had before. After a No nothing is stored and
    // nothing is left waiting in the dataset.
    EXPECT_EQ(count("select count(*) from jxsfl where fllx = '季度销量返利'"), 1);
    EXPECT_EQ(dm->cds_jxsfl->ChangeCount(), 0);

    // The same boxes with the same total come again without new marks, so the No kept the
    // selection.
    expectBox("车辆: LYLS5CA26TK000101 返利类型: 季度销量返利 在数据库中已存在，请核查！");
    dialogs().expect(S("提示"), S("您选择了2辆车进行返利\n\n共计金额7990元\n\n需要继续操作吗？"), mbYes);
    expectBox("数据保存成功！");
    batch.ok_btnClick();
    // 054 is booked with 0 although a typed amount of 0 is refused: that check looks at the input
    // box, not at the amount worked out for each vehicle. 101 keeps its 1200.
    EXPECT_EQ(rebateRows("fllx = '季度销量返利'"),
              (QStringList{S("LYLS5CA25TK000054|季度销量返利|1|0"), S("LYLS5CA26TK000101|季度销量返利|1|1200"),
                           S("LYLS5CA26TK000103|季度销量返利|1|7990")}));
    EXPECT_EQ(value("select tcbz from jxsfl where dph = 'LYLS5CA26TK000103'"), QStringLiteral("0"));
}

// A type typed by hand stays in its box to the last character; choosing one from the list moves
// on to the amount.
TEST_F(Rebates, ATypedTypeKeepsTheFocusAndAChosenOneMovesToTheAmount) {
    Tclflcx_f batch;
    batch.show();
    batch.fllx_cmb->setItems({S("库存补贴")});
    batch.fllx_cmb->setFocus();
    typeKeys(batch.fllx_cmb->lineEdit(), S("厂家返利"));
    EXPECT_EQ(batch.fllx_cmb->currentText(), S("厂家返利"));
    // The focus may be reported on the combo box or on the line edit inside it, and both mean that
    // typing has not moved it on.
    EXPECT_TRUE(batch.focusWidget() == batch.fllx_cmb || batch.focusWidget() == batch.fllx_cmb->lineEdit());
    // Qt sends activated for a choice by the user and not for text set by the program, so the
    // signal is raised by hand to stand for picking the first entry.
    emit batch.fllx_cmb->activated(0);
    EXPECT_EQ(batch.focusWidget(), batch.je_edt);
}

// Stays on the page the form opens with, whose search fills cds_htxscl, and types no amount: each
// rebate takes the 3000 of its own policy line.
TEST_F(Rebates, TheBatchOnPolicyLinesBooksEachLinesAmount) {
    // The manufacturer policy on the two S5 contracts.
    exec("insert into htxscl (htbh, jxsh, zcbh, clmc, dph, cllb, lb, rqlx, xsj, jj, zc1, zcje1, bz) values "
         "('2612000001', '100001', 'ZC2612001', '厂家政策返利', 'LYLS5CA26TK000101', '厂家政策', '厂家', "
         "'开票日期', 139800, 125000, 3000, 3000, ''), ('2612000002', '100001', 'ZC2612001', '厂家政策返利', "
         "'LYLS5CA26TK000102', '厂家政策', '厂家', '开票日期', 139800, 125000, 3000, 3000, '')");
    Tclflcx_f batch;
    batch.show();
    batch.fllx_cmb->setText(S("厂家政策返利"));
    batch.search_btnClick();
    EXPECT_EQ(dm->cds_htxscl->RecordCount(), 2);
    // The vehicle conditions count only with a date switch on.
    batch.cx_cmb->setText(S("远澜E3"));
    batch.search_btnClick();
    EXPECT_EQ(dm->cds_htxscl->RecordCount(), 2);
    // Once the switch is on, both conditions count. No line of the other model is left, and of the
    // two S5 lines only that of 000101 falls in December.
    batch.kp_chk->setChecked(true);
    batch.kprq1->setDate(QDate(2026, 12, 1));
    batch.kprq2->setDate(QDate(2026, 12, 31));
    batch.search_btnClick();
    EXPECT_EQ(dm->cds_htxscl->RecordCount(), 0);
    batch.cx_cmb->setText(S("远澜S5"));
    batch.search_btnClick();
    EXPECT_EQ(column(dm->cds_htxscl, "dph"), QStringList{"LYLS5CA26TK000101"});
    // With the switch off both lines are found again, so marking all gives 2 * 3000 = 6000.
    batch.kp_chk->setChecked(false);
    batch.search_btnClick();
    batch.all1_chk->setChecked(true);
    dialogs().expect(S("提示"), S("您选择了2辆车进行返利\n\n共计金额6000元\n\n需要继续操作吗？"), mbYes);
    expectBox("数据保存成功！");
    batch.ok_btnClick();
    // The pattern leaves out LYLS5CA25TK000051, which already had a rebate of this type before the
    // batch ran.
    EXPECT_EQ(rebateRows("fllx = '厂家政策返利' and dph like '%26TK%'"),
              (QStringList{S("LYLS5CA26TK000101|厂家政策返利|1|3000"), S("LYLS5CA26TK000102|厂家政策返利|1|3000")}));
}

// Opens dialogs from the vehicle query's current row, with the rebate editor nested in the
// vehicle's rebate record. The inner handler is queued inside the outer one, before the button
// that opens the editor is run.
TEST_F(Rebates, TheVehicleQueryShowsAVehiclesRebatesAndItsBuyer) {
    Tclcxf query;
    // The form is not shown here, so its FormShow is called by hand ahead of the first search.
    query.FormShow();
    query.search_spbClick();
    moveTo(dm->cds_clcx, "dph", "LYLS5CA26TK000101");
    dialogs().expectModal(QStringLiteral("clflxx_f"), [&](QDialog& d) {
        EXPECT_EQ(column(dm->cds_jxsfl, "fllx"), QStringList{S("季度销量返利")});
        dialogs().expectModal(QStringLiteral("flxx_f"), [&](QDialog& e) {
            auto& editor = static_cast<Tflxx_f&>(e);
            EXPECT_EQ(dm->cds_jxsfl->FieldByName("dph").AsString(), QStringLiteral("LYLS5CA26TK000101"));
            // The vehicle is filled in from the query and locked, so a rebate booked from here
            // cannot go to another one.
            EXPECT_TRUE(static_cast<QLineEdit*>(editor.control("dph"))->isReadOnly());
            typeText(editor.control("fllx"), S("库存补贴"));
            typeText(editor.control("je"), "800");
            expectBox("数据保存成功！");
            editor.save_btnClick();
        });
        static_cast<Tclflxx_f&>(d).new_btn->run();
        EXPECT_EQ(dm->cds_jxsfl->RecordCount(), 2);
        d.reject();
    });
    query.rebate_spd->run();
    // The record, the editor and the rebate list share cds_jxsfl, and the query must close it
    // again when the record is left.
    EXPECT_FALSE(dm->cds_jxsfl->Active());

    dialogs().expectModal(QStringLiteral("khxxlf"), [&](QDialog& d) {
        auto& info = static_cast<Tkhxxlf&>(d);
        EXPECT_EQ(info.dph_edt->text(), QStringLiteral("LYLS5CA26TK000101"));
        EXPECT_EQ(column(dm->cds_khda, "dph"), QStringList{"LYLS5CA26TK000101"});
        EXPECT_EQ(column(dm->cds_htsk, "htbh"), QStringList{"2612000001"});
        // A name must match exactly.
        info.dph_edt->clear();
        // The blank added at the end must not prevent the match, whereas the first character alone
        // finds nobody: unlike the chassis filter of the list, a part of the name is not enough.
        info.khmc_edt->setText(dm->cds_khda->FieldByName("yhmc").AsString().trimmed() + QStringLiteral(" "));
        info.search_btnClick();
        EXPECT_EQ(dm->cds_khda->RecordCount(), 1);
        info.khmc_edt->setText(info.khmc_edt->text().left(1));
        info.search_btnClick();
        EXPECT_EQ(dm->cds_khda->RecordCount(), 0);
        d.reject();
    });
    query.xsxx_btn->run();
}

} // namespace

// The rebate editor as the demo has it: its 返利类型 offers the demo's strategies, and its 金额, which
// starts at 0, takes the amount typed over Ctrl+A as it stands (500, not 0500).
TEST_F(Rebates, TheDemoOffersItsStrategiesAsRebateTypesAndTheAmountTypedOverItsZero) {
    Tflgl_f form;
    showEveryDate(form);
    dialogs().expectModal(QStringLiteral("flxx_f"), [&](QDialog& d) {
        auto& e = static_cast<Tflxx_f&>(d);
        auto* types = qobject_cast<DBComboBox*>(e.control("fllx"));
        // A failed ASSERT leaves only this handler, not the whole test, but it keeps the null
        // pointer from being used below.
        ASSERT_NE(types, nullptr);
        // The entries are read while the popup is open, so a list filled on opening is already
        // there.
        types->showPopup();
        QStringList offered;
        for (int i = 0; i < types->count(); ++i)
            offered << types->itemText(i);
        types->hidePopup();
        EXPECT_TRUE(offered.contains(S("年终冲量奖励"))) << offered.join(QLatin1Char(',')).toStdString();
        EXPECT_TRUE(offered.contains(S("区域市场支持"))) << offered.join(QLatin1Char(',')).toStdString();
        typeText(types, S("年终冲量奖励"));
        auto* amount = qobject_cast<QLineEdit*>(e.control("je"));
        ASSERT_NE(amount, nullptr);
        amount->setFocus();
        EXPECT_EQ(amount->text().trimmed(), QStringLiteral("0"));
        // Selects the 0 so that the keys replace it; without the selection they would be added to
        // it.
        QTest::keyClick(amount, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(amount, QStringLiteral("500"));
        EXPECT_EQ(amount->text(), QStringLiteral("500"));
        // This vehicle's existing rebate is of another type, so the new one is no duplicate.
        typeText(e.control("dph"), "LYLE3CA26TK000201");
        expectBox("数据保存成功！");
        e.save_btnClick();
    });
    form.new_btn->run();
    EXPECT_EQ(value("select cast(je as integer) from jxsfl where dph = 'LYLE3CA26TK000201' and fllx = '年终冲量奖励'"),
              QStringLiteral("500"));
    Tclflcx_f batch;
    batch.show();
    batch.fllx_cmb->showPopup();
    // findText gives -1 for a missing entry, so 0 or more means that the batch form offers the
    // strategy too.
    EXPECT_GE(batch.fllx_cmb->findText(S("区域市场支持")), 0);
    batch.fllx_cmb->hidePopup();
}
