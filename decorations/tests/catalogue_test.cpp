// The decoration catalogue: its search, the branch operator's outlet, the entry form's refusal, a
// delete, and the import's verdicts in column 15 of the workbook.
#include "decorations/tests/decorationfixture.h"
#include "decorations/zscl.h"
#include "platform/office/spreadsheet.h"
#include "platform/ui/dbcontrols.h"
#include "platform/win/system.h"
#include "testing/brokenworkbooks.h"

#include <QComboBox>
#include <QLineEdit>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Helpers for these tests: they write an import workbook to the test's desktop folder, run the
// import on it and read back the verdict it left beside each row. Sheet indexes start at 0 and the
// titles take row 0, so the entry at index r stands in sheet row r + 1, which a user sees as row r
// + 2.
class Catalogue : public DecorationTest {
  protected:
    // A catalogue file: titles, then one row per entry (code, outlet, category, name, purchase price,
    // price, ... owner).
    QString workbook(const QVector<QStringList>& rows) {
        Workbook wb;
        Sheet& sheet = wb.addSheet(QStringLiteral("sheet1"));
        const QStringList titles = CatalogueImportTitles();
        for (int c = 0; c < titles.size(); ++c)
            sheet.setValue(0, c, titles[c]);
        // Empty strings are not written, so such a cell stays absent from the sheet instead of
        // holding an empty text.
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                if (!rows[r][c].isEmpty()) sheet.setValue(r + 1, c, rows[r][c]);
        const QString path = desktop_.filePath(QStringLiteral("import.xlsx"));
        // EXPECT is used because the ASSERT macros of googletest return without a value and so do
        // not compile in a function that returns one.
        EXPECT_TRUE(wb.save(path));
        return path;
    }
    // Reads the rows below the titles; index 14 is the workbook's fifteenth column.
    QStringList verdicts(const QString& path, int rows) {
        Workbook wb;
        EXPECT_TRUE(wb.load(path));
        QStringList out;
        for (int r = 1; r <= rows; ++r)
            out << wb.sheets[0].text(r, 14);
        return out;
    }
    bool import(const CatalogueImportRun& run) {
        PrivateQuery scratch;
        return ImportCatalogue(run, *dm->cds_zscl, scratch.ds());
    }
    // Twelve cells in the order of the titles, with plausible fixed values around the ones a test
    // varies. The owner lands at index 11, under the title "所属(本店,中心)".
    static QStringList row(const char* code, const char* name, const char* price, const char* owner = "本店") {
        return {S(code), QString(), S("远澜S5"), S(name), QStringLiteral("10"), S(price), S("个"), QString(),
                QStringLiteral("1"), S("供应商甲"), QString(), S(owner)};
    }
};

// One run covers each outcome: a new code, a code repeated within the file, an update, a common
// code and an unreadable price. The bad price is the fifth entry, so the message names row 6. The
// import still returns true, because a failed row does not fail the run.
TEST_F(Catalogue, TheImportWritesAVerdictForEveryRow) {
    const QString path = workbook({
        row("NEW-01", "新件", "100"),
        row("NEW-01", "新件重复", "120"),
        row("ZH-FILM-01", "前挡太阳膜改价", "1900"),
        row("TY-MAT-01", "通用件成为自有", "320"), // a common code becomes the dealer's own row
        row("BAD-01", "价格错误", "abc"),
    });
    dialogs().expect(S("提示"), S("以下1行未导入：\n第6行：“销售价”不是数字：abc"));
    ASSERT_TRUE(import({path, QStringLiteral("100001"), true}));
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(verdicts(path, 5), (QStringList{S("插入成功"), S("该条数据有重复"), S("更新成功"), S("插入成功"),
                                              S("导入失败！")}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from b_zscl where zsdm = 'NEW-01'")), 1);
    // The first of the two rows with this code wins; the repeated one changes neither name nor
    // price.
    EXPECT_EQ(value(QStringLiteral("select mc from b_zscl where zsdm = 'NEW-01'")), S("新件"));
    EXPECT_EQ(number(QStringLiteral("select xsj from b_zscl where zsdm = 'ZH-FILM-01'")), 1900);
    EXPECT_EQ(number(QStringLiteral("select xsj from b_zscl where zsdm = 'TY-MAT-01' and jxsh = ''")), 300)
        << "common rows are never updated";
    EXPECT_EQ(count(QStringLiteral("select count(*) from b_zscl where zsdm = 'TY-MAT-01' and jxsh = '100001'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from b_zscl where zsdm = 'BAD-01'")), 0);

    // Skipping keeps the stored row.
    const QString again = workbook({row("ZH-FILM-01", "不应写入", "1")});
    // The last argument is false here, so an existing code is skipped: the price stays at the 1900
    // written by the first run, not 1.
    ASSERT_TRUE(import({again, QStringLiteral("100001"), false}));
    EXPECT_EQ(verdicts(again, 1), QStringList{S("系统中已存在,跳过更新")});
    EXPECT_EQ(number(QStringLiteral("select xsj from b_zscl where zsdm = 'ZH-FILM-01'")), 1900);
}

// The trigger makes the database refuse an update of one code. That entry is the second of three,
// reported as row 3, and the third is still written, which shows that the run goes on after a
// refusal.
TEST_F(Catalogue, AnOverwriteTheDatabaseRefusesFailsOnlyItsOwnRow) {
    exec(S("create trigger refuse_alarm before update on b_zscl when new.zsdm = 'ZH-ALRM-01' "
           "begin select raise(abort, 'injected failure'); end"));
    const QString path = workbook({row("ZH-FILM-01", "太阳膜", "1700"), row("ZH-ALRM-01", "报警器", "700"),
                                   row("ZH-DVR-01", "记录仪", "990")});
    dialogs().expect(S("提示"), S("以下1行未导入：\n第3行：更新失败，数据库未接受这一行。"));
    ASSERT_TRUE(import({path, QStringLiteral("100001"), true}));
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(verdicts(path, 3), (QStringList{S("更新成功"), S("导入失败！"), S("更新成功")}));
    EXPECT_EQ(number(QStringLiteral("select xsj from b_zscl where zsdm = 'ZH-FILM-01'")), 1700);
    // The refused row keeps its stored price of 680 instead of the 700 in the file.
    EXPECT_EQ(number(QStringLiteral("select xsj from b_zscl where zsdm = 'ZH-ALRM-01'")), 680);
    EXPECT_EQ(number(QStringLiteral("select xsj from b_zscl where zsdm = 'ZH-DVR-01'")), 990);
}

// The only entry has text in its second column but no code, and counts as no data at all. The file
// is opened afterwards all the same.
TEST_F(Catalogue, AFileWhoseSecondRowHasNoCodeImportsNothingAndIsStillOpened) {
    const QString path = workbook({{QString(), QStringLiteral("x")}});
    Tzsclf list;
    QStringList opened;
    // Stands in for the system's file opener, so the test records the path and starts no program.
    SetShellOpener([&](const QUrl& url) {
        opened << url.toLocalFile();
        return true;
    });
    dialogs().expectOpenFile(path);
    dialogs().expect(S("提示"), S("导入文件的标题下没有数据，未导入任何数据。"));
    list.ImportClick();
    // The opener holds a reference to the local list, so it must be removed before the test ends.
    SetShellOpener(nullptr);
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(opened, QStringList{path});
    // The table holds the same 8 rows as before the import.
    EXPECT_EQ(count(QStringLiteral("select count(*) from b_zscl")), 8);
}

// Files that are no catalogue of the template: refused with the reason before any row is read and
// not opened; a row whose cells do not fit their columns fails and is told; nothing is stored.
TEST_F(Catalogue, BrokenFilesAreRefusedWithTheirReasons) {
    const QHash<BrokenKind, QString> messages{
        {BrokenKind::OtherTitles,
         S("导入文件的标题与模板不符：第1列应为“编号”，文件中为“a”。请按模板填写后再导入，未导入任何数据。")},
        {BrokenKind::ReversedTitles,
         S("导入文件的标题与模板不符：第1列应为“编号”，文件中为“所属(本店,中心)”。请按模板填写后再导入，未导入任何数据。")},
        {BrokenKind::TitlesOnly, S("导入文件的标题下没有数据，未导入任何数据。")},
        {BrokenKind::HugeCells, S("以下1行未导入：\n第2行：“编号”有100000个字符，最多20个。")},
    };
    const int before = count(QStringLiteral("select count(*) from b_zscl"));
    const auto broken = WriteBrokenWorkbooks(desktop_.path(), QStringLiteral("sheet1"), CatalogueImportTitles());
    // Guards the loop: with fewer files some kinds would go untested without notice.
    ASSERT_EQ(broken.size(), 4);
    for (const BrokenWorkbook& b : broken) {
        SCOPED_TRACE(b.what);
        Tzsclf list;
        QStringList opened;
        SetShellOpener([&](const QUrl& url) {
            opened << url.toLocalFile();
            return true;
        });
        dialogs().expectOpenFile(b.path);
        dialogs().expect(S("提示"), messages.value(b.kind));
        list.ImportClick();
        SetShellOpener(nullptr);
        EXPECT_EQ(dialogs().pending(), 0);
        // Only the two files with wrong titles stay closed. The one with titles alone and the one
        // with oversized cells are opened after the message.
        EXPECT_EQ(opened.isEmpty(), b.kind == BrokenKind::OtherTitles || b.kind == BrokenKind::ReversedTitles)
            << "a refused file shows no outcomes";
        EXPECT_EQ(count(QStringLiteral("select count(*) from b_zscl")), before);
    }
}

// Walks through the list form and its entry form: filtering, a refused and then an accepted save,
// and a deletion. Each expected dialog is registered before the call that raises it.
TEST_F(Catalogue, SearchesByUsageAndSavesOnlyWithAnOwner) {
    Tzsclf list;
    list.show();
    list.search();
    // With no filter set, 6 rows are listed.
    EXPECT_EQ(list.dataSet()->RecordCount(), 6);
    list.yt_cmb->setCurrentText(S("通用"));
    list.search();
    EXPECT_EQ(list.dataSet()->RecordCount(), 2);
    list.yt_cmb->setCurrentText(S("专用"));
    list.bh_edit->setText(QStringLiteral("ZH-FILM"));
    list.search();
    // The beginning of a code finds nothing; only the full ZH-FILM-01 does.
    EXPECT_EQ(list.dataSet()->RecordCount(), 0) << "the code filter compares whole codes";
    list.bh_edit->setText(QStringLiteral("ZH-FILM-01"));
    list.search();
    EXPECT_EQ(list.dataSet()->RecordCount(), 1);

    // Clears the code filter left over from the search above.
    list.bh_edit->clear();
    // This runs while NewClick is blocked in the modal form, so both saves happen inside that
    // call.
    dialogs().expectModal([this](QDialog& d) {
        auto& entry = *qobject_cast<Tzsclnrf*>(&d);
        type(qobject_cast<QLineEdit*>(entry.control(QStringLiteral("zsdm"))), QStringLiteral("NEW-02"));
        type(qobject_cast<QLineEdit*>(entry.control(QStringLiteral("mc"))), S("座椅套"));
        dialogs().expectInfo(S("所属不能为空，请重输。"));
        entry.SaveClick();
        // The owner is written straight into the shared record set that the form edits, and the
        // second save then goes through.
        dm->cds_zscl->FieldByName(QStringLiteral("clss")).SetAsString(S("本店"));
        dialogs().expectInfo(S("信息保存成功。"));
        entry.SaveClick();
    });
    list.NewClick();
    EXPECT_EQ(value(QStringLiteral("select clss from b_zscl where zsdm = 'NEW-02' and jxsh = '100001'")), S("本店"));

    // The new row has to be found first, because the deletion acts on the list's current row.
    list.bh_edit->setText(QStringLiteral("NEW-02"));
    list.search();
    expectBox("提示", "确认要删除该装潢材料吗？", mbYes);
    expectBox("提示", "该该装潢材料信息删除成功。");
    list.DeleteClick();
    EXPECT_EQ(count(QStringLiteral("select count(*) from b_zscl where zsdm = 'NEW-02'")), 0);
}

// Loads the saved template and checks the title at index 11, the column where the import rows
// above carry their owner.
TEST_F(Catalogue, TheTemplateGoesToTheDesktop) {
    Tzsclf list;
    dialogs().expectInfo(S("装饰材料导入模板已经保存到您的桌面上！ "));
    list.TemplateClick();
    Workbook wb;
    ASSERT_TRUE(wb.load(desktop_.filePath(S("装饰材料导入模板.xls"))));
    EXPECT_EQ(wb.sheets[0].text(0, 11), S("所属(本店,中心)"));
}

} // namespace
