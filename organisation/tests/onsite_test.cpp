// The on-site evaluations: the dealer's evaluations by report and review date (hidden ones too),
// their count and average, the viewer's stamp and its items following 下张, and the workbook export
// read back (titles, the dealer number as text, remarks on one line, a cancelled dialog writing nothing).
#include "core/datam.h"
#include "organisation/organisationforms.h"
#include "organisation/orgsql.h"
#include "organisation/xckh.h"
#include "platform/data/clientdataset.h"
#include "platform/office/spreadsheet.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"
#include "testing/formstest.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Seeds evaluations and their items, then drives the list, the viewer opened from it and the
// workbook export. The viewer has no rows of its own: moving in it moves the list's dataset, and
// cds_xcglkhnr follows with the items. Expected dialogs are queued before the action that raises
// them, and the viewer's checks run inside such a queued handler while the dialog is open. The
// seeded dates, statuses and scores are chosen so that each filter gives a different average or
// set of rows.
class OnSite : public FormsTest {
  protected:
    void SetUp() override {
        FormsTest::SetUp();
        exec(QStringLiteral(
            "delete from xcglkhml; delete from xcglkhnr; "
            "insert into xcglkhml (fwzh, bh, fwzjc, nf, jd, rq, shrq, swdb, zt, zf, memo) values "
            "('100001', 1, '本店', '2026', '04', '20261206', '20261208', '东区', '2', 80.5, "
            "'展厅\r\n需改进'), "
            "('100001', 2, '本店', '2026', '04', '20261214', null, '东区', '0', 91, null), "
            "('100001', 3, '本店', '2026', '03', '20260910', '20261210', '东区', '3', 70, null), "
            "('100002', 1, '别家', '2026', '04', '20261206', null, '西区', '1', 60, null); "
            "insert into xcglkhnr (fwzh, bh, xmbh, qy, xmmc, pfbz, df, gsyq) values "
            "('100001', 1, '001', '展厅', '展车', 10, 9, '保持'), ('100001', 1, '002', '车间', '标识', 10, "
            "7, '补齐'), "
            "('100001', 2, '001', '展厅', '展车', 10, 10, null)"));
    }
    void registerForms(FormRegistry& r) override {
        // RegisterOrganisationForms takes no registry, so the one to fill has to be set before it
        // is called.
        SetFormRegistry(&r);
        RegisterOrganisationForms();
    }
    // Walks the whole dataset and leaves the cursor at its end; a caller that needs a certain
    // record must move there afterwards.
    static QStringList numbers(ClientDataSet* ds) {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << OrgText(ds, "bh");
        return out;
    }
    // Removed with its contents when the fixture goes, and googletest builds a new fixture for
    // each test, so exported files do not meet.
    QTemporaryDir dir_;
};

} // namespace

TEST_F(OnSite, TheDealersEvaluationsByReportAndReviewDateWithTheirAverage) {
    Txckhgl list;
    EXPECT_TRUE(list.ReportCheck->isChecked());
    EXPECT_FALSE(list.ReviewFrom->isEnabled());
    // The averages follow from the scores 80.5, 91 and 70. By report date (80.5 + 91) / 2 = 85.75,
    // with no filter 241.5 / 3 = 80.50, by review date (80.5 + 70) / 2 = 75.25. Evaluation 2 has
    // no review date, so the review filter drops it. Evaluation 3 comes first where it appears
    // because its quarter is 03.
    const struct {
        bool report;
        bool review;
        QStringList found;
        const char* average;
    } cases[] = {{true, false, {"1", "2"}, "85.75"},
                 {false, false, {"3", "1", "2"}, "80.50"},
                 {false, true, {"3", "1"}, "75.25"},
                 {true, true, {"1"}, "80.50"}};
    for (const auto& c : cases) {
        list.ReportCheck->setChecked(c.report);
        list.ReviewCheck->setChecked(c.review);
        list.SearchAction->run();
        EXPECT_EQ(numbers(list.dataSet()), c.found) << "ordered by area, dealer, year, quarter";
        EXPECT_EQ(list.CountLabel->text(), QString::number(c.found.size()));
        EXPECT_EQ(list.AverageLabel->text(), QLatin1String(c.average));
    }
    EXPECT_TRUE(list.ReviewFrom->isEnabled());
    // January 2025 lies before every seeded report date, so the result is empty; the average then
    // reads "0" and not "0.00".
    list.ReportFrom->setValue(QStringLiteral("20250101"));
    list.ReportTo->setValue(QStringLiteral("20250131"));
    list.ReviewCheck->setChecked(false);
    list.ReportCheck->setChecked(true);
    list.SearchAction->run();
    EXPECT_EQ(list.CountLabel->text(), QStringLiteral("0"));
    EXPECT_EQ(list.AverageLabel->text(), QStringLiteral("0"));
    EXPECT_EQ(list.WaitLabel->text(), S("您选择的范围内没有数据记录。"));
    EXPECT_EQ(SiteEvaluationStatus(QStringLiteral("0")), S("已隐藏"));
    // A code that no seeded row uses still gets a text instead of an empty stamp.
    EXPECT_EQ(SiteEvaluationStatus(QStringLiteral("9")), S("未知"));
}

TEST_F(OnSite, AFailedSearchIsToldAndClearsTheWaitText) {
    Txckhgl list;
    // The list's table gone (on SQLite without rewriting the views that name it).
    exec(byBackend(backend(), "pragma legacy_alter_table = on; alter table xcglkhml rename to xcglkhml_away",
                   "alter table xcglkhml rename to xcglkhml_away"));
    dialogs().expect(S("出错信息"), S("检索数据出错，请重试。            "));
    list.SearchAction->run();
    EXPECT_TRUE(list.WaitLabel->text().isEmpty());
    // Puts the name back for whatever uses the table next; SetUp itself begins with a delete from
    // it.
    exec(QStringLiteral("alter table xcglkhml_away rename to xcglkhml"));
}

TEST_F(OnSite, TheViewerStampsTheEvaluationAndItsItemsFollowTheMoves) {
    Txckhgl list;
    // The handler runs inside OpenAction->run(), while the viewer is open, and reject() at its end
    // lets run() return. The cast to Txckh holds only as long as the name "xckh" stands for that
    // form.
    dialogs().expectModal(QStringLiteral("xckh"), [&](QDialog& d) {
        auto& viewer = static_cast<Txckh&>(d);
        EXPECT_EQ(viewer.Stamp->text(), S("已审核"));
        EXPECT_EQ(list.cds_xcglkhnr->RecordCount(), 2);
        // From evaluation 1 (zt '2', two items) to evaluation 2 (zt '0', one item): stamp and item
        // count must both change with one move.
        viewer.Move(true);
        EXPECT_EQ(viewer.Stamp->text(), S("已隐藏"));
        EXPECT_EQ(list.cds_xcglkhnr->RecordCount(), 1) << "the items of the evaluation shown";
        viewer.Move(true); // the last: it stays
        EXPECT_EQ(OrgText(list.dataSet(), "bh"), QStringLiteral("2"));
        d.reject();
    });
    list.OpenAction->run();
}

TEST_F(OnSite, TheExportWritesTheGridToAWorkbookOnOneLinePerRow) {
    Txckhgl list;
    const QString file = dir_.filePath(QStringLiteral("考评.xls"));
    // An empty file name stands for the cancelled dialog. No message is queued for this run, as
    // nothing was saved.
    dialogs().expectSaveFile(QString());
    list.ExportAction->run();
    EXPECT_FALSE(QFile::exists(file)) << "a cancelled dialog writes nothing";
    dialogs().expectSaveFile(file);
    dialogs().expectInfo(file + S("文件保存成功！"));
    list.ExportAction->run();
    EXPECT_EQ(dialogs().fileDialogs().last().request.caption, S("导出到Excel"));
    Workbook book;
    ASSERT_TRUE(book.load(file));
    const Sheet& sheet = book.sheets.first();
    EXPECT_EQ(sheet.rowTexts(0).first(), S("区域经理"));
    const int number = sheet.columnOfTitle(0, S("经销商号")), remark = sheet.columnOfTitle(0, S("备注"));
    // A missing title would give no usable column for the reads below, so the test stops here.
    ASSERT_GE(number, 0);
    // The type is checked because the number consists of digits: its text would look the same had
    // it been stored as a number.
    EXPECT_EQ(sheet.value(1, number).typeId(), QMetaType::QString) << "the dealer number stays text";
    // The seeded remark has a carriage return and line feed between its two parts; the export
    // joins them with nothing in between.
    EXPECT_EQ(sheet.text(1, remark), S("展厅需改进"));
    // One title row and the evaluations 1 and 2; the third lies outside the default report range.
    EXPECT_EQ(sheet.rowCount(), 3);
    EXPECT_EQ(sheet.text(1, sheet.columnOfTitle(0, S("状态"))), S("已审核"));
}
