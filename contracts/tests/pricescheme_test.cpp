// The sales price schemes: the edit form's recalculations and checks, the list's search and delete,
// and the spreadsheet import with its verdicts read back from the saved workbook.
#include "contracts/tests/contractfixture.h"
#include "contracts/xsjgfa.h"
#include "contracts/xsjgfaxj.h"
#include "core/datam.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/workforms.h"
#include "pricing/tests/importworkbook.h"
#include "testing/brokenworkbooks.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Drives the scheme list, its modal edit form and the workbook import against the table xsjgfa.
// workbook() and verdicts() work together through path_: the first writes the file, the import
// marks it, and the second reads the marks back.
class PriceSchemes : public ContractTest {
  protected:
    // The tests start without the demo's schemes.
    void SetUp() override {
        // The base class must have set up the client first, as exec goes through its server.
        ContractTest::SetUp();
        exec(QStringLiteral("delete from xsjgfa"));
    }
    void exec(const QString& sql) { client().server().exec(sql); }
    // Opens the list over a span from 2024 to 2030, wide enough for the December 2026 rows of the
    // tests, and searches at once. Rows written later show only after another search.
    Txsjgfa_f* openList() {
        auto* list = new Txsjgfa_f;
        list->Dates.from->setValue(QStringLiteral("20240101"));
        list->Dates.to->setValue(QStringLiteral("20301231"));
        list->show();
        list->search();
        return list;
    }
    // Replaces a field's content the way an operator would. Selecting all and pressing Backspace
    // empties it first, so an empty value simply clears the field.
    void type(QDialog& d, const char* field, const QString& value) {
        auto* edit = qobject_cast<QLineEdit*>(static_cast<Txsjgfa_xj_f&>(d).control(QString::fromLatin1(field)));
        // An ASSERT leaves only this helper. The calling test goes on with the failure recorded.
        ASSERT_TRUE(edit) << field;
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, value);
        // Typing does not move the focus away, so leaving the field is signalled by hand. The
        // callers read the recalculated amounts right after this.
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(edit, &out);
        QApplication::processEvents();
    }
    // Writes the lines under the template's titles, leaving empty strings out so that those cells
    // are absent from the sheet. The file has a fixed name, so a second call replaces the first
    // workbook.
    QString workbook(const QList<QStringList>& lines) {
        QList<SheetLine> cells;
        for (const QStringList& l : lines) {
            SheetLine line;
            for (int c = 0; c < l.size(); ++c)
                if (!l[c].isEmpty()) line.insert(c, l[c]);
            cells << line;
        }
        path_ = dir_.path() + S("/价格方案.xlsx");
        EXPECT_TRUE(SaveImportWorkbook(path_, QStringLiteral("sheet1"), PriceSchemeImportTitles(), cells));
        return path_;
    }
    QStringList verdicts() {
        Workbook wb;
        EXPECT_TRUE(wb.load(path_));
        QStringList out;
        // Row 0 holds the titles, so the verdicts start at row 1 and come in the order of the
        // imported lines.
        for (int r = 1; r < wb.sheets[0].rowCount(); ++r)
            out << wb.sheets[0].text(r, 25);
        return out;
    }
    QString schemes() {
        return rows(S("select yf, jxsh, lb, xh, xsj, rq, zt from xsjgfa order by jxsh, xh, lb"));
    }
    // A sheet line: month, dealer, kind, series, model, then the sales price in column 12 and the date in 19.
    static QStringList line(const char* dealer, const char* kind, const char* model, const char* price,
                            const char* date = "") {
        // Indexes count from 0, so l[11] is the sheet's column 12 and l[18] its column 19. An
        // empty dealer is allowed and stands for the client's own.
        QStringList l(21);
        l[0] = QStringLiteral("202612");
        l[1] = S(dealer);
        l[2] = S(kind);
        l[3] = S("远澜S5");
        l[4] = S(model);
        l[11] = S(price);
        l[18] = S(date);
        return l;
    }
    QTemporaryDir dir_;
    QString path_;
};

// Follows one scheme through its life: the sums while typing, the key checks on saving, the stored
// row, then opening it approved and deleting it.
TEST_F(PriceSchemes, GiftsAndProfitAreRecomputedAndTheSaveChecksItsKey) {
    Txsjgfa_f* list = openList();
    // This handler runs inside newScheme() further down, which does not return until the dialog is
    // closed.
    dialogs().expectModal(QStringLiteral("xsjgfa_xj_f"), [&](QDialog& d) {
        auto& f = static_cast<Txsjgfa_xj_f&>(d);
        type(d, "zsbxf", QStringLiteral("10"));
        type(d, "zszhf", QStringLiteral("5"));
        type(d, "zsqtf", QString());
        // The gifts add up to 10 + 5 = 15, with the emptied third field counting as 0.
        EXPECT_DOUBLE_EQ(list->dataSet()->FieldByName(QStringLiteral("dczscb")).AsFloat(), 15);
        type(d, "xsj", QStringLiteral("120"));
        type(d, "jj", QStringLiteral("90"));
        type(d, "dcfl", QStringLiteral("2"));
        // The profit is sales price less purchase price plus rebate less gifts: 120 - 90 + 2 - 15
        // = 17.
        EXPECT_DOUBLE_EQ(list->dataSet()->FieldByName(QStringLiteral("dcml")).AsFloat(), 17);
        ClientDataSet* ds = list->dataSet();
        struct Check {
            const char* field;
            const char* value;
            const char* message;
        };
        // The entries come in pairs: the first empties a key field and expects its message, the
        // second, without a message, fills it so that the next save reaches the following check.
        for (const Check& c : {Check{"yf", "", "月份不能为空。"}, Check{"yf", "202612", nullptr},
                               Check{"lb", "", "计划类型不能为空。"}, Check{"lb", "上半月计划", nullptr},
                               Check{"cx", "", "车系不能为空。"}, Check{"cx", "远澜S5", nullptr},
                               Check{"xh", "", "型号不能为空。"}, Check{"xh", "S5 1.5T 自动旗舰型", nullptr}}) {
            ds->Edit();
            ds->FieldByName(QString::fromLatin1(c.field)).SetAsString(S(c.value));
            if (!c.message) continue;
            dialogs().expectInfo(S(c.message));
            f.save_btn->run();
        }
        dialogs().expectInfo(S("信息保存成功。"));
        f.save_btn->run();
        // No question about discarding changes is expected here, because the save has left nothing
        // open.
        d.reject();
    });
    list->newScheme();
    EXPECT_EQ(dialogs().pending(), 0);
    // Dealer, operator and state 0 were not entered by the test, so they come from the program.
    EXPECT_EQ(text(S("select jxsh || '|' || czy || '|' || zt || '|' || cast(dcml as integer) from xsjgfa")),
              S("100001|管理员|0|17"));
    EXPECT_EQ(list->dataSet()->RecordCount(), 1);
    EXPECT_EQ(list->countLabel()->text(), S("共检索到【 1 】条销售价格方案"));

    // An approved scheme opens without 保存; any scheme may be deleted.
    exec(S("update xsjgfa set zt = '1'"));
    // The state was changed directly in the database, so the list has to search again before it
    // opens the scheme.
    list->search();
    dialogs().expectModal(QStringLiteral("xsjgfa_xj_f"), [](QDialog& d) {
        EXPECT_FALSE(static_cast<Txsjgfa_xj_f&>(d).save_btn->isEnabled());
        d.reject();
    });
    list->openScheme();
    dialogs().expect(S("警告信息"), S("确认要删除选中的单据吗？                "), mbYes);
    dialogs().expect(S("提示信息"), S("单据删除成功！            "));
    list->deleteScheme();
    EXPECT_EQ(text(S("select count(*) from xsjgfa")), "0");
    list->close();
}

// The form stays open after a save; another workstation deletes the scheme meanwhile and the next
// save is refused, told by the refused row and then in the form's own words, nothing written.
TEST_F(PriceSchemes, ASchemeDeletedMeanwhileIsRefusedInItsOwnWordsAndTheFormStaysOpen) {
    Txsjgfa_f* list = openList();
    dialogs().expectModal(QStringLiteral("xsjgfa_xj_f"), [&](QDialog& d) {
        auto& f = static_cast<Txsjgfa_xj_f&>(d);
        ClientDataSet* ds = list->dataSet();
        ds->Edit();
        for (const auto& [field, value] : {std::pair{"yf", "202612"}, std::pair{"lb", "上半月计划"},
                                           std::pair{"cx", "远澜S5"}, std::pair{"xh", "S5 1.5T 自动旗舰型"}})
            ds->FieldByName(QString::fromLatin1(field)).SetAsString(S(value));
        dialogs().expectInfo(S("信息保存成功。"));
        f.save_btn->run();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(text(S("select count(*) from xsjgfa")), "1");
        // Removes the stored row while the form still holds it. The edit of the memo after it
        // gives the next save something to write.
        exec(S("delete from xsjgfa"));
        ds->Edit();
        ds->FieldByName(QStringLiteral("memo")).SetAsString(S("再次保存"));
        dialogs()
            .expect(ApplicationTitle(), S("该记录已被其他用户修改或删除，请重新读取后再保存。"))
            .expectInfo(S("信息保存失败。"));
        f.save_btn->run();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(dialogs().pending(), 0);
        // The refused change is still unsaved, so closing now asks whether to discard it, and the
        // answer is yes.
        dialogs().expect(S("警告信息"), S("确实要放弃修改吗？"), mbYes);
        d.reject();
    });
    list->newScheme();
    EXPECT_EQ(text(S("select count(*) from xsjgfa")), "0");
    list->close();
}

// The five lines cover the outcomes of an import that may not overwrite: two inserts, one repeated
// key, one scheme already stored and one line of another dealer.
TEST_F(PriceSchemes, TheImportInsertsOverwritesOrSkipsAndMarksEveryLine) {
    exec(S("insert into xsjgfa (yf, jxsh, lb, cx, xh, xsj, rq, czy, zt, shr) values "
           "('202612', '100001', '上半月计划', '远澜S5', '已有', 100, '20261201', '张伟', '1', '李娜')"));
    const QString today = ContractToday();
    // The first line names no dealer and is taken as 100001, which is why the second line counts
    // as the same key. It has no date either and gets today's.
    workbook({line("", "上半月计划", "新甲", "150000"),
              line("100001", "上半月计划", "新甲", "150001"), // the same key again
              line("100001", "下半月计划", "新甲", "150002", "2026-12-03"),
              line("100001", "上半月计划", "已有", "160000"),
              line("200002", "上半月计划", "他家", "1")});
    auto* list = openList();
    // The sheet row is counted with the title row, so the fifth line is reported as row 6.
    dialogs().expect(S("提示"), S("以下1行未导入：\n第6行：“经销商号(不必填)”200002不是本店的经销商号。"));
    // One failed line does not make the import as a whole fail: it still returns true and keeps
    // the good lines.
    EXPECT_TRUE(ImportPriceSchemes(path_, false, *list->dataSet(), *dm->cds_tmp));
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(verdicts(), (QStringList{S("插入成功"), S("该条数据有重复"), S("插入成功"), S("系统中已存在,跳过更新"),
                                       S("导入失败！")}));
    // The stored scheme keeps its price of 100, the repeated line did not change 150000, and the
    // date 2026-12-03 is stored as 20261203.
    EXPECT_EQ(schemes(), S("202612|100001|上半月计划|已有|100|20261201|1,"
                           "202612|100001|上半月计划|新甲|150000|%1|0,"
                           "202612|100001|下半月计划|新甲|150002|20261203|0")
                             .arg(today));

    // Overwriting keeps the state and the review of the stored scheme.
    workbook({line("", "上半月计划", "已有", "160000", "20261205")});
    // With true, the stored scheme is updated with the line's price and date.
    EXPECT_TRUE(ImportPriceSchemes(path_, true, *list->dataSet(), *dm->cds_tmp));
    EXPECT_EQ(verdicts(), QStringList{S("更新成功")});
    EXPECT_EQ(text(S("select cast(xsj as integer) || '|' || rq || '|' || zt || '|' || shr from xsjgfa where xh = '已有'")),
              S("160000|20261205|1|李娜"));
    list->close();
}

// Files that are no scheme list of the template: refused with the reason before any line is read; a
// line whose cells do not fit their columns fails and is told; nothing is stored.
TEST_F(PriceSchemes, BrokenFilesAreRefusedWithTheirReasons) {
    const QStringList titles = PriceSchemeImportTitles();
    const QHash<BrokenKind, QString> messages{
        {BrokenKind::OtherTitles,
         S("导入文件的标题与模板不符：第1列应为“月份”，文件中为“a”。请按模板填写后再导入，未导入任何数据。")},
        {BrokenKind::ReversedTitles,
         S("导入文件的标题与模板不符：第1列应为“月份”，文件中为“备注”。请按模板填写后再导入，未导入任何数据。")},
        {BrokenKind::TitlesOnly, S("导入文件的标题下没有数据，未导入任何数据。")},
        {BrokenKind::HugeCells, S("以下1行未导入：\n第2行：“月份”有100000个字符，最多6个。")},
    };
    auto* list = openList();
    const auto broken = WriteBrokenWorkbooks(dir_.path(), QStringLiteral("sheet1"), titles);
    // One file for each message above. A kind without an entry would be looked up as an empty
    // message.
    ASSERT_EQ(broken.size(), 4);
    for (const BrokenWorkbook& b : broken) {
        SCOPED_TRACE(b.what);
        dialogs().expect(S("提示"), messages.value(b.kind));
        // Only a mismatch of the titles makes the import return false. A file with titles alone,
        // or with a line that fails, returns true, and its message tells that nothing or not
        // everything was imported.
        EXPECT_EQ(ImportPriceSchemes(b.path, true, *list->dataSet(), *dm->cds_tmp),
                  b.kind != BrokenKind::OtherTitles && b.kind != BrokenKind::ReversedTitles);
        EXPECT_EQ(dialogs().pending(), 0);
        EXPECT_EQ(text(S("select count(*) from xsjgfa")), "0");
    }
    list->close();
}

// The list shows a scheme's review state in words, as the demo's two December schemes stand.
TEST_F(PriceSchemes, TheListShowsTheReviewStateInWords) {
    exec(QStringLiteral("insert into xsjgfa (yf, jxsh, lb, cx, xh, rq, czy, zt) values "
                        "('202612', '100001', '上半月计划', 'S5', 'A', '20261201', '张伟', '1'), "
                        "('202612', '100001', '下半月计划', 'S5', 'B', '20261215', '张伟', '0'), "
                        "('202612', '100001', '下半月计划', 'S5', 'C', '20261215', '张伟', '7')"));
    Txsjgfa_f* list = openList();
    QStringList shown;
    DataGrid* grid = list->grid();
    // The column is looked up by field name, so the test does not depend on the order of the
    // grid's columns.
    const int column = grid->modelColumnOf(QStringLiteral("zt"));
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        shown << grid->model()->index(r, column).data().toString();
    // Sorting removes the dependence on row order and puts the empty text first.
    shown.sort();
    EXPECT_EQ(shown, (QStringList{QString(), S("已审核"), S("未审核")}));
    list->close();
}

} // namespace

namespace {

// Amounts show with two decimals, and the wait text covers the grid while the list searches.
TEST_F(PriceSchemes, TheListShowsAmountsWithTwoDecimalsAndTheWaitTextWhileItSearches) {
    exec(QStringLiteral("insert into xsjgfa (yf, jxsh, lb, cx, xh, rq, czy, zt, jj, xsj, dcml, kcl) values "
                        "('202612', '100001', '上半月计划', 'S5', 'A', '20261201', '张伟', '0', 90000, 120000.5, 30000.5, 3)"));
    Txsjgfa_f* list = openList();
    // The wait text is painted by a cover over the whole grid while the statement runs.
    const QList<QWidget*> before = list->grid()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    // Stays at -1 if the dataset is not opened at all, which tells that case apart from an opening
    // without a cover, where it becomes 0.
    int covers = -1;
    // BeforeOpen fires in the middle of the search, the one moment at which the cover can be seen
    // from a test that runs in the same thread. A widget counts when it is new, visible, exactly
    // as large as the grid and a BusyScope is active.
    list->dataSet()->BeforeOpen.connect([&](ClientDataSet&) {
        covers = 0;
        for (QWidget* w : list->grid()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (!before.contains(w) && w->isVisible() && w->geometry() == list->grid()->rect() &&
                BusyScope::depth() > 0)
                ++covers;
    });
    list->searchAction->run();
    EXPECT_GE(covers, 1);
    DataGrid* grid = list->grid();
    auto cell = [&](const char* field) {
        return grid->model()->index(0, grid->modelColumnOf(QString::fromLatin1(field))).data().toString();
    };
    EXPECT_EQ(cell("jj"), QStringLiteral("90000.00"));
    EXPECT_EQ(cell("xsj"), QStringLiteral("120000.50"));
    EXPECT_EQ(cell("dcml"), QStringLiteral("30000.50"));
    EXPECT_EQ(cell("kcl"), QStringLiteral("3")) << "a count is no amount";
    list->close();
}

// Every caption of the edit form shows whole, the longest ones too ("三个月以上库存车").
TEST_F(PriceSchemes, TheEditFormShowsEveryCaptionWhole) {
    Txsjgfa_f* list = openList();
    dialogs().expectModal(QStringLiteral("xsjgfa_xj_f"), [this](QDialog& d) {
        auto& f = static_cast<Txsjgfa_xj_f&>(d);
        // Lets the pending layout events run, as the labels have their final widths only after
        // that.
        QApplication::processEvents();
        QLabel* stock = f.label(QStringLiteral("kcl3"));
        ASSERT_TRUE(stock);
        EXPECT_EQ(stock->text(), S("三个月以上库存车"));
        for (const auto& declared : f.fields()) {
            QLabel* l = f.label(declared.field);
            // Fields without a caption, or with one that is not visible, have no width worth
            // measuring.
            if (!l || !l->isVisible()) continue;
            EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text())) << l->text().toStdString();
        }
        // Closing the new, unsaved scheme brings the question about discarding it, which must be
        // expected before reject() is called.
        dialogs().expect(S("警告信息"), S("确实要放弃修改吗？"), mbYes);
        d.reject();
    });
    list->newScheme();
    // So does every title of the list.
    DataGrid* grid = list->grid();
    QHeaderView* header = grid->horizontalHeader();
    for (int c = 0; c < header->count(); ++c) {
        // Qt reports a size of 0 for a hidden section, so it would fail the comparison although
        // nobody sees its title.
        if (header->isSectionHidden(c)) continue;
        const QString title = grid->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_GE(header->sectionSize(c), header->fontMetrics().horizontalAdvance(title)) << title.toStdString();
    }
    list->close();
}

} // namespace
