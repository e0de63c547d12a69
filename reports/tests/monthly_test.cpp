/*
 * Tests the rebuild, computation and target import of the daily control, and the generation,
 * budget import, editing, year view and deletion of the monthly report. The form tests share one
 * fixture, which points the desktop folder at a temporary one and records the files that the forms
 * ask the shell to open. Each test queues the dialogs it expects, and the file to pick, before the
 * click that raises them, then compares the database rows through SQL. Imports are judged twice:
 * by the values stored and by the marks in the workbook that was opened.
 */
#include "core/datam.h"
#include "core/pub.h"
#include "platform/data/clientdataset.h"
#include "platform/office/spreadsheet.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/win/system.h"
#include "reports/funnelparts.h"
#include "reports/jyyb.h"
#include "reports/tests/funnelfixture.h"
#include "reports/xsrgk.h"
#include "testing/brokenworkbooks.h"
#include "testing/testparams.h"

#include <QApplication>
#include <QHash>

#include <functional>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QUrl>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

TEST(DailyControl, RatesOfWholeNumbers) {
    // Both numbers lose their fraction before the division: 2.9 of 5.9 is taken as 2 of 5 and
    // gives 40, where the unrounded numbers would give about 49.15. The rate keeps two decimals (1
    // of 3 is 33.33), and a divisor of 0 gives 0.
    const struct {
        double n, d, rate;
    } cases[] = {{2, 5, 40.0}, {1, 3, 33.33}, {5, 0, 0}, {0, 4, 0}, {2.9, 5.9, 40.0}, {7, 7, 100}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(KpiRateValue(c.n, c.d), c.rate) << c.n << "/" << c.d;
}

// The titles of the target and budget templates.
const QStringList kTargetTitles{S("月份（如20140101）"), S("KPI代码"), S("KPI项"), S("目标值(输入百分比时，直接输入数值部分)")};
// The order of the titles matters: the rows given to sheet() follow it by position, and the
// messages expected for broken files name the first and the last title.
const QStringList kBudgetTitles{S("月份(如201401)"), S("编号"), S("项目"), S("本月预算"), S("本年预算")};

// Fixture for both forms. It owns the form made by open(), and collects in opened_ the local paths
// of the files handed to the shell.
class MonthlyForms : public FunnelOnBackend {
  protected:
    void SetUp() override {
        FunnelOnBackend::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be asked for here
        // before the rest of the setup goes on.
        if (IsSkipped()) return;
        ASSERT_TRUE(dir_.isValid());
        DesktopDir = dir_.path();
        // The opener returns true, so the form takes the file as opened while no program starts.
        // It captures this, which is why TearDown must take it away again.
        SetShellOpener([this](const QUrl& url) {
            opened_ << url.toLocalFile();
            return true;
        });
    }
    void TearDown() override {
        // The form goes before the base TearDown, so it does not outlive what the base class set
        // up for it. Without an opened form this deletes null, which does nothing.
        delete form_;
        SetShellOpener(nullptr);
        FunnelOnBackend::TearDown();
    }
    // Meant for one call per test: form_ holds a single form, and TearDown deletes only that one.
    // A test needing a second form keeps it itself, as the test of the broken files does.
    template <class Form> Form* open() {
        auto* f = new Form;
        form_ = f;
        f->show();
        QApplication::processEvents();
        return f;
    }
    // A sheet of import rows under the titles of the import's template, saved in the test folder.
    QString sheet(const QStringList& titles, const QList<QStringList>& rows) {
        Workbook book;
        Sheet& s = book.addSheet(QStringLiteral("Sheet1"));
        for (int c = 0; c < titles.size(); ++c)
            s.setValue(0, c, titles[c]);
        // Row 0 holds the titles, so data row r lands in sheet row r + 1. The file name is fixed,
        // so a second sheet in the same test goes to the same path.
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                s.setValue(r + 1, c, rows[r][c]);
        const QString path = dir_.filePath(QStringLiteral("import.xlsx"));
        EXPECT_TRUE(book.save(path));
        return path;
    }
    // Reads the result column, index 6, of the workbook the form opened, one text for each row
    // below the titles. Exactly one file must have been opened since opened_ was last empty; a row
    // the import never reached gives an empty text.
    QStringList marks() {
        Workbook book;
        EXPECT_EQ(opened_.size(), 1);
        if (opened_.isEmpty() || !book.load(opened_.last())) return {};
        QStringList out;
        for (int r = 1; r < book.sheets[0].rowCount(); ++r)
            out << book.sheets[0].text(r, 6);
        return out;
    }
    QString value(const QString& sql) { return text(sql); }
    QTemporaryDir dir_;
    QStringList opened_;
    QWidget* form_ = nullptr;
};

TEST_P(MonthlyForms, TheDailyControlRebuildKeepsTargetsAndComputesRates) {
    auto* form = open<Txsrgkf>();
    form->MaskEdit1->setMonth(QStringLiteral("202612"));
    dialogs().expectInfo(S("数据保存成功！"));
    form->rebuildClick();
    // The expected number of rows comes from the item table itself, so the test holds however many
    // items that table has: a rebuild makes one row for each.
    const int kpis = count(QStringLiteral("select count(*) from xsrgk_bzk"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from xsrgk where jxsh = '100001' and yf = '202612'")), kpis);
    // a target, and a day of 5 first visits and 2 registrations
    exec(QStringLiteral("update xsrgk set mbz = 30 where jxsh = '100001' and yf = '202612' and kpi_code = 'A03'"));
    exec(QStringLiteral("update xsrgk set mbz = 0, jd = 7 where jxsh = '100001' and yf = '202612' and kpi_code = 'A01'"));
    dialogs().expectInfo(S("数据保存成功！"));
    form->rebuildClick();
    EXPECT_EQ(value(QStringLiteral("select mbz from xsrgk where jxsh = '100001' and yf = '202612' and kpi_code = 'A03'")),
              QStringLiteral("30"));
    // These figures are written after the second rebuild and straight into the table, so
    // computeClick must read them from there. A03 for day 28 is then A02 over A01, 2 / 5 = 40.
    exec(QStringLiteral("update xsrgk set rq28 = 5, hj = 5, sjz = 5, jd = 7 where jxsh = '100001' and yf = '202612' and kpi_code = 'A01'"));
    exec(QStringLiteral("update xsrgk set rq28 = 2, hj = 2, sjz = 2 where jxsh = '100001' and yf = '202612' and kpi_code = 'A02'"));
    dialogs().expectInfo(S("计算成功。"));
    form->computeClick();
    ClientDataSet* ds = form->cds_xsrgk;
    ASSERT_TRUE(ds->Locate(QStringLiteral("kpi_code"), QStringLiteral("A03")));
    EXPECT_DOUBLE_EQ(ds->FieldByName(QStringLiteral("rq28")).AsFloat(), 40.0);
    // a rate's progress is the difference to its target in points
    EXPECT_DOUBLE_EQ(ds->FieldByName(QStringLiteral("jd")).AsFloat(), ds->FieldByName(QStringLiteral("sjz")).AsFloat() - 30);
    // a target of 0 keeps the progress it had
    ASSERT_TRUE(ds->Locate(QStringLiteral("kpi_code"), QStringLiteral("A01")));
    EXPECT_DOUBLE_EQ(ds->FieldByName(QStringLiteral("jd")).AsFloat(), 7.0);
    // a month without rows cannot be computed
    form->MaskEdit1->setMonth(QStringLiteral("203001"));
    // Only 202612 was rebuilt, so 203001 has no rows. This message comes under the application
    // title, not under 提示, and the click runs through RunGuarded.
    dialogs().expect(ApplicationTitle(), S("该月的KPI数据不存在，请先刷新数据。"));
    RunGuarded([&] { form->computeClick(); });
}

TEST_P(MonthlyForms, TargetImportMarksEachRowAndStopsAtANonNumber) {
    auto* form = open<Txsrgkf>();
    form->MaskEdit1->setMonth(QStringLiteral("202612"));
    dialogs().expectInfo(S("数据保存成功！"));
    form->rebuildClick();
    // Five rows for five outcomes: a number is stored, an unknown code fails, an empty target
    // counts as updated, "abc" ends the import with a message, and the row after it is not
    // reached.
    dialogs().expectOpenFile(sheet(kTargetTitles, {{"202612", "A01", "x", "12"}, {"202612", "Z99", "x", "3"},
                                    {"202612", "A02", "x", ""}, {"202612", "A04", "x", "abc"}, {"202612", "A06", "x", "9"}}));
    dialogs().expect(S("提示"), S("目标值只能输入数值！"));
    form->importClick();
    // The rows before the stop keep their marks and A01 keeps its 12. The row with "abc" and the
    // one after it have no mark, and A06 still has 0 instead of 9.
    EXPECT_EQ(marks(), (QStringList{S("更新成功"), S("更新失败！"), S("更新成功"), QString(), QString()}));
    EXPECT_EQ(value(QStringLiteral("select mbz from xsrgk where jxsh = '100001' and yf = '202612' and kpi_code = 'A01'")), QStringLiteral("12"));
    EXPECT_EQ(value(QStringLiteral("select mbz from xsrgk where jxsh = '100001' and yf = '202612' and kpi_code = 'A06'")), QStringLiteral("0"));
    EXPECT_EQ(form->MaskEdit1->digits(), QStringLiteral("202612"));
}

TEST_P(MonthlyForms, TheMonthlyReportKeepsBudgetsWhenGeneratedAgain) {
    auto* form = open<Tjyybf>();
    form->MaskEdit1->setMonth(QStringLiteral("202611"));
    form->new_btnClick();
    const int items = count(QStringLiteral("select count(*) from jyybbzk"));
    EXPECT_EQ(form->cds_jyyb->RecordCount(), items);
    // One value typed by the user and one computed by the report are changed together. Generating
    // again must keep the budget 10 and replace the 999.
    exec(QStringLiteral("update jyyb set byys = 10, bysj = 999 where jxsh = '100001' and yf = '202611' and xmbh = 'A'"));
    dialogs().expect(S("提示"), S("该月份经营月报已经生成，确认要重新生成吗？"), mbYes);
    form->new_btnClick();
    EXPECT_EQ(value(QStringLiteral("select byys from jyyb where jxsh = '100001' and yf = '202611' and xmbh = 'A'")), QStringLiteral("10"));
    EXPECT_NE(value(QStringLiteral("select bysj from jyyb where jxsh = '100001' and yf = '202611' and xmbh = 'A'")), QStringLiteral("999"));
    // the achievement of a budget of 0 stays empty
    ClientDataSet* ds = form->cds_jyyb;
    ASSERT_TRUE(ds->Locate(QStringLiteral("xmbh"), QStringLiteral("B")));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("bydcl")).AsString(), QString());
    // the budget import: a row of no report item and a budget that is no number fail
    dialogs().expectOpenFile(sheet(kBudgetTitles, {{"202611", "B", "x", "100", "1200"}, {"202611", "ZZ", "x", "1", "1"},
                                    {"202611", "C", "x", "abc", "1"}}));
    // Unlike the target import, a budget that is no number raises no message here: its row is just
    // marked as failed. The fifth column of the sheet goes to bnys, hence 1200 for B.
    form->import_btnClick();
    EXPECT_EQ(marks(), (QStringList{S("更新成功"), S("更新失败！"), S("更新失败！")}));
    EXPECT_EQ(value(QStringLiteral("select bnys from jyyb where jxsh = '100001' and yf = '202611' and xmbh = 'B'")), QStringLiteral("1200"));
    // the editor saves a typed budget; the year view shows the month
    ASSERT_TRUE(ds->Locate(QStringLiteral("xmbh"), QStringLiteral("C")));
    // The handler runs while edit_btnClick is inside the modal editor, so it has to be queued
    // before that click. The message of the save is queued within it, just before saveClick raises
    // it.
    dialogs().expectModal(QStringLiteral("jyybnrf"), [&](QDialog& d) {
        auto& editor = static_cast<Tjyybnrf&>(d);
        editor.ed_byys->setText(QStringLiteral("50"));
        // QLineEdit emits textEdited for typing but not for setText, so the test emits it itself
        // to stand for a user's input.
        emit editor.ed_byys->textEdited(QStringLiteral("50"));
        dialogs().expectInfo(S("信息保存成功。"));
        editor.saveClick();
    });
    form->edit_btnClick();
    EXPECT_EQ(value(QStringLiteral("select byys from jyyb where jxsh = '100001' and yf = '202611' and xmbh = 'C'")), QStringLiteral("50"));
    form->PageControl1->setCurrentIndex(Tjyybf::Year);
    form->search_spbtnClick();
    ASSERT_TRUE(form->cds_jyybfx->Locate(QStringLiteral("xmbh"), QStringLiteral("A")));
    // The year view has a column for each month; yf11 must show the same bysj that the report of
    // 202611 stored.
    EXPECT_EQ(form->cds_jyybfx->FieldByName(QStringLiteral("yf11")).AsString(),
              value(QStringLiteral("select bysj from jyyb where jxsh = '100001' and yf = '202611' and xmbh = 'A'")));
    // deleting the month
    form->PageControl1->setCurrentIndex(Tjyybf::Month);
    // Two dialogs follow one click, the question and then the success message, so both are queued
    // in that order.
    dialogs().expect(S("提示"), S("确认要删除该月份经营月报吗？"), mbYes);
    dialogs().expect(S("提示"), S("该月份经营月报删除成功。"));
    form->del_spbtnClick();
    EXPECT_EQ(count(QStringLiteral("select count(*) from jyyb where jxsh = '100001' and yf = '202611'")), 0);
}

// Files that are no target or budget sheet of the templates: refused with the reason before a row is
// read; a row whose cells do not fit their columns is refused, marked failed and told; no target
// or budget changes.
TEST_P(MonthlyForms, BrokenTargetAndBudgetFilesAreRefusedWithTheirReasons) {
    auto* form = open<Txsrgkf>();
    form->MaskEdit1->setMonth(QStringLiteral("202612"));
    dialogs().expectInfo(S("数据保存成功！"));
    form->rebuildClick();
    Tjyybf budgets;
    budgets.show();
    QApplication::processEvents();
    const QString notTemplate = S("导入文件的标题与模板不符：第1列应为“%1”，文件中为“%2”。请按模板填写后再导入，未导入任何数据。");
    const QString noLines = S("导入文件的标题下没有数据，未导入任何数据。");
    const QString tooWide = S("以下1行未导入：\n第2行：“%1”有100000个字符，最多%2个。");
    const struct {
        const char* name;
        QStringList titles;
        std::function<void()> run;
        QHash<BrokenKind, QString> messages;
    } imports[] = {
        {"targets", kTargetTitles, [form] { form->importClick(); },
         {{BrokenKind::OtherTitles, notTemplate.arg(kTargetTitles[0], QStringLiteral("a"))},
          {BrokenKind::ReversedTitles, notTemplate.arg(kTargetTitles[0], kTargetTitles[3])},
          {BrokenKind::TitlesOnly, noLines},
          {BrokenKind::HugeCells, tooWide.arg(kTargetTitles[0]).arg(10)}}},
        {"budgets", kBudgetTitles, [&budgets] { budgets.import_btnClick(); },
         {{BrokenKind::OtherTitles, notTemplate.arg(kBudgetTitles[0], QStringLiteral("a"))},
          {BrokenKind::ReversedTitles, notTemplate.arg(kBudgetTitles[0], kBudgetTitles[4])},
          {BrokenKind::TitlesOnly, noLines},
          {BrokenKind::HugeCells, tooWide.arg(kBudgetTitles[0]).arg(6)}}},
    };
    // Puts the row counts and the sums of targets and budgets into one text, so a single
    // comparison shows a change in either table. The sum of an empty table is null, and without
    // coalesce that null would swallow the whole text in standard SQL.
    const QString values = QStringLiteral(
        "select (select count(*) || ':' || coalesce(sum(mbz), 0) from xsrgk) || '/' || "
        "(select count(*) || ':' || coalesce(sum(byys), 0) || ':' || coalesce(sum(bnys), 0) from jyyb)");
    const QString before = value(values);
    for (const auto& import : imports) {
        QTemporaryDir files;
        const auto broken = WriteBrokenFiles(files.path(), QStringLiteral("Sheet1"), import.titles);
        ASSERT_EQ(broken.size(), 5);
        for (const BrokenWorkbook& b : broken) {
            SCOPED_TRACE(std::string(import.name) + ": " + b.what);
            // Emptied for each file, since the checks below ask what this one import opened: one
            // marked copy, or nothing.
            opened_.clear();
            dialogs().expectOpenFile(b.path);
            // The message for a file that is no workbook contains its path, known only here; the
            // other four kinds take theirs from the table above.
            dialogs().expect(S("提示"), b.kind == BrokenKind::NotAWorkbook
                                            ? S("文件 %1 不是电子表格，未导入任何数据。").arg(b.path)
                                            : import.messages.value(b.kind));
            import.run();
            EXPECT_EQ(dialogs().pending(), 0);
            EXPECT_EQ(value(values), before);
            // Only the targets show the marked copy of a file whose every row was refused.
            if (b.kind == BrokenKind::HugeCells && import.titles == kTargetTitles)
                EXPECT_EQ(marks(), QStringList{S("更新失败！")});
            else
                EXPECT_TRUE(opened_.isEmpty());
        }
    }
}

// The TEST_P bodies above run only once their suite is instantiated with parameters, which this
// line does for the test backends.
TARVIK_ON_EVERY_BACKEND(MonthlyForms);

} // namespace
