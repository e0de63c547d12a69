// The prospect imports: the template, the generic workbook written whole or not at all, a brand
// layout that updates the prospects it knows, the clipboard intake and the referral fetch.

#include "core/datam.h"
#include "core/pub.h"
#include "platform/office/spreadsheet.h"
#include "platform/win/system.h"
#include "prospects/gkjdimport.h"
#include "prospects/tests/prospectsfixture.h"
#include "testing/brokenworkbooks.h"

#include <QDir>
#include <QUrl>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Fixture for every intake path. It builds workbooks in the client's program directory, runs the
// import on them, then reads the outcome from two places: the rows in jxs_gkjd and the status
// cells written back into the saved file. Files the import hands to the shell are recorded in
// shown.
class ProspectImport : public ProspectsTest {
  protected:
    void SetUp() override {
        ProspectsTest::SetUp();
        // Nothing is launched: the path is noted and success reported. The lambda holds this, so
        // it must not outlive the fixture.
        SetShellOpener([this](const QUrl& url) {
            shown << url.toLocalFile();
            return true;
        });
    }
    // The opener and DealerBrand are globals. Left set, the opener would point at a destroyed
    // fixture and the brand would carry over into later tests.
    void TearDown() override {
        SetShellOpener(nullptr);
        DealerBrand.clear();
        ProspectsTest::TearDown();
    }
    QString path(const QString& name) { return QDir(client().programDir()).filePath(name); }
    // A generic workbook of five rows; change(row, column, value) edits a row (1 to 5) before saving.
    QString genericWorkbook(const std::function<void(Sheet&)>& change = {}) {
        Workbook wb;
        Sheet& s = wb.addSheet(QStringLiteral("Sheet1"));
        const QStringList titles = ProspectTemplateTitles();
        for (int c = 0; c < titles.size(); ++c)
            s.setValue(0, c, titles[c]);
        for (int r = 1; r <= 5; ++r) {
            s.setValue(r, 0, r);
            s.setValue(r, 1, QStringLiteral("来店"));
            // This date goes in as a date value while column 9 holds its date as text, so one
            // workbook covers both forms the import has to read.
            s.setValue(r, 2, QDate(2026, 12, r));
            s.setValue(r, 3, QStringLiteral("张伟"));
            s.setValue(r, 4, QStringLiteral("导入客户%1").arg(r));
            s.setValue(r, 5, QStringLiteral("1380000000%1").arg(r));
            s.setValue(r, 6, 2);
            s.setValue(r, 9, QStringLiteral("2026-12-2%1").arg(r));
            s.setValue(r, 10, QStringLiteral("远澜S5"));
            s.setValue(r, 13, QStringLiteral("A级"));
        }
        // Runs after the rows are filled and before the save, so a test can overwrite any good
        // cell with a bad one.
        if (change) change(s);
        const QString file = path(QStringLiteral("import.xls"));
        EXPECT_TRUE(wb.save(file));
        return file;
    }
    // Loads the file again from disk, so it sees what the import saved into it and not the
    // workbook the test built.
    QString status(const QString& file, int row, int column) {
        Workbook wb;
        EXPECT_TRUE(wb.load(file));
        return wb.sheets.first().text(row, column);
    }
    // Counts by the name prefix that genericWorkbook gives its rows, which keeps the demo
    // prospects out of the figure.
    int imported() {
        return count(QStringLiteral("select count(*) from jxs_gkjd where khdw like '导入客户%'"));
    }
    QStringList shown;
};

} // namespace

TEST_F(ProspectImport, TheTemplateHoldsTheTitlesOfTheLayout) {
    dialogs().expectInfo(QStringLiteral("潜在客户模板已经保存到您的桌面上！ "));
    const QString file = WriteProspectTemplate(client().programDir());
    ASSERT_EQ(file, path(QStringLiteral("潜在客户模板.xls")));
    Workbook wb;
    ASSERT_TRUE(wb.load(file));
    EXPECT_EQ(wb.sheets.first().rowTexts(0), ProspectTemplateTitles());
    // Eighteen titles take columns 0 to 17, which is why the tests look for a row's outcome in
    // column 18.
    EXPECT_EQ(ProspectTemplateTitles().size(), 18);
}

TEST_F(ProspectImport, AGoodWorkbookGoesInWholeWithServerNumbers) {
    const QString file = genericWorkbook();
    EXPECT_EQ(ImportProspectWorkbook(file), 5);
    EXPECT_EQ(imported(), 5);
    // Five distinct numbers mean that no two rows share one. The outcome, the 近期 value and the
    // dealer number are nowhere in the workbook, so the import has to supply them.
    EXPECT_EQ(count(QStringLiteral(
                  "select count(distinct zyh) from jxs_gkjd where khdw like '导入客户%' and zyh like "
                  "'G2612%' and zhjg = '待定' and gcyq = '近期' and jxsh = '100001'")),
              5);
    // Row 3 holds the date value 2026-12-03 and the text 2026-12-23. Both must end up as eight
    // digits, 20261203 and 20261223, followed by the count of 2.
    EXPECT_EQ(text(QStringLiteral(
                  "select jqrq || '/' || xcgjrq || '/' || sxrs from jxs_gkjd where khdw = '导入客户3'")),
              QStringLiteral("20261203/20261223/2"));
    for (int r = 1; r <= 5; ++r)
        EXPECT_EQ(status(file, r, 18), QStringLiteral("插入成功"));
    EXPECT_EQ(shown, QStringList({file}));
}

// Rows 1 and 2 are good and come before the bad one, so a row-by-row write would leave them
// behind. Zero imported rows shows that the failure in row 3 holds back the whole file.
TEST_F(ProspectImport, ARowFailingAtThreeOfFiveWritesNothing) {
    struct Case {
        const char* what;
        std::function<void(Sheet&)> change;
        QStringList boxes;
    };
    // A fraction such as 1.5 is refused like a word, not rounded. The long name has 21 Chinese
    // characters and still breaks a limit of 40, so the width is not a plain character count; at
    // two units each it comes to 42.
    const Case cases[] = {
        {"a count that is no integer",
         [](Sheet& s) { s.setValue(3, 6, QStringLiteral("两个")); },
         {"请输入数值！！", "第4行的人数不是整数，全部数据都没有导入。"}},
        {"a fraction",
         [](Sheet& s) { s.setValue(3, 6, 1.5); },
         {"请输入数值！！", "第4行的人数不是整数，全部数据都没有导入。"}},
        {"a name too wide for its column",
         [](Sheet& s) { s.setValue(3, 4, QStringLiteral("一二三四五六七八九十一二三四五六七八九十一")); },
         {"第4行的“客户名称”超过40个字符。全部数据都没有导入。"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = genericWorkbook(c.change);
        dialogs().setLenient(true);
        // Drops the boxes of the previous case, since texts() is compared with this case's list in
        // full.
        dialogs().clear();
        EXPECT_EQ(ImportProspectWorkbook(file), 0);
        EXPECT_EQ(dialogs().texts(), c.boxes);
        EXPECT_EQ(imported(), 0);
        // The failing row is marked in the file, while row 1 stays blank: it was good but not
        // written, so it must not claim success.
        EXPECT_EQ(status(file, 3, 18), QStringLiteral("插入失败"));
        EXPECT_TRUE(status(file, 1, 18).isEmpty());
    }
}

TEST_F(ProspectImport, AnEmptyFirstRowWritesNothingAndShowsTheWorkbook) {
    // Only the second cell of the first data row is emptied. Its first cell and rows 2 to 5 still
    // hold data, yet the import reports that there is none below the titles.
    const QString file = genericWorkbook([](Sheet& s) { s.setValue(1, 1, QVariant()); });
    dialogs().expect(QStringLiteral("提示"), QStringLiteral("导入文件的标题下没有数据，未导入任何数据。"));
    EXPECT_EQ(ImportProspectWorkbook(file), 0);
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(imported(), 0);
    EXPECT_EQ(shown, QStringList({file}));
}

// Files that are no prospect list of the template: refused with the reason before any row is read and
// not shown; a row whose cells do not fit their columns refuses the file with its reason.
TEST_F(ProspectImport, BrokenFilesAreRefusedWithTheirReasons) {
    const QHash<BrokenKind, QStringList> messages{
        {BrokenKind::OtherTitles,
         {QStringLiteral("导入文件的标题与模板不符：第1列应为“%1”，文件中为“a”。请按模板填写后再导入，未导入任何数据。")
              .arg(ProspectTemplateTitles().first())}},
        {BrokenKind::ReversedTitles,
         {QStringLiteral("导入文件的标题与模板不符：第1列应为“%1”，文件中为“%2”。请按模板填写后再导入，未导入任何数据。")
              .arg(ProspectTemplateTitles().first(), ProspectTemplateTitles().last())}},
        {BrokenKind::TitlesOnly, {QStringLiteral("导入文件的标题下没有数据，未导入任何数据。")}},
        {BrokenKind::HugeCells, {QStringLiteral("请输入数值！！"), QStringLiteral("第2行的人数不是整数，全部数据都没有导入。")}},
    };
    const auto broken = WriteBrokenWorkbooks(client().programDir(), QStringLiteral("Sheet1"), ProspectTemplateTitles());
    // One file for each entry of the map. A kind without an entry would be compared with an empty
    // list of messages.
    ASSERT_EQ(broken.size(), 4);
    for (const BrokenWorkbook& b : broken) {
        SCOPED_TRACE(b.what);
        shown.clear();
        dialogs().setLenient(true);
        dialogs().clear();
        EXPECT_EQ(ImportProspectWorkbook(b.path), 0);
        EXPECT_EQ(dialogs().texts(), messages.value(b.kind));
        // Wrong titles stop the import before it has outcomes to show. The other two kinds have
        // the right titles, so their workbook is opened for the operator even though nothing was
        // imported.
        EXPECT_EQ(shown.isEmpty(), b.kind == BrokenKind::OtherTitles || b.kind == BrokenKind::ReversedTitles)
            << "a refused file shows no outcomes";
        // Looks for names the broken files could have left behind, as their rows do not carry the
        // prefix that imported() counts.
        EXPECT_EQ(count(QStringLiteral("select count(*) from jxs_gkjd where khdw like 'x%' or khdw = '1'")), 0);
    }
    // Cells too wide with a count that is a number.
    const QString file = genericWorkbook([](Sheet& s) { s.setValue(2, 4, QString(1000, QLatin1Char('x'))); });
    dialogs().clear();
    EXPECT_EQ(ImportProspectWorkbook(file), 0);
    EXPECT_EQ(dialogs().texts(), QStringList{QStringLiteral("第3行的“客户名称”超过40个字符。全部数据都没有导入。")});
    EXPECT_EQ(imported(), 0);
}

TEST_F(ProspectImport, ABrandWorkbookUpdatesTheProspectsItKnowsAndAddsTheOthers) {
    // With the brand set, the same entry point reads the brand's own columns instead of the
    // template's.
    DealerBrand = QStringLiteral("比亚迪");
    Workbook wb;
    Sheet& s = wb.addSheet(QStringLiteral("Sheet1"));
    s.setValue(0, ColumnNumber("AL"), QStringLiteral("商机标识"));
    // The first key is a prospect of the demo data and must be updated; the second is unknown and
    // must be inserted under the number it brings.
    const char* const keys[2] = {"G261200001", "BYD0000002"};
    for (int r = 1; r <= 2; ++r) {
        s.setValue(r, ColumnNumber("AL"), QString::fromLatin1(keys[r - 1]));
        s.setValue(r, ColumnNumber("L"), QStringLiteral("1370000000%1").arg(r));
        s.setValue(r, ColumnNumber("T"), QStringLiteral("王芳"));
        // One cell feeds two columns: for row 1, 2026-12-11 09:30:00 becomes the date 20261211 and
        // the time 093000.
        s.setValue(r, ColumnNumber("W"), QStringLiteral("2026-12-1%1 09:30:00").arg(r));
        s.setValue(r, ColumnNumber("AC"), QStringLiteral("B级"));
        s.setValue(r, ColumnNumber("AV"), QStringLiteral("比亚迪客户联系人姓名%1").arg(r));
        s.setValue(r, ColumnNumber("G"), QStringLiteral("一二三四五六七八九十十一"));
    }
    const QString file = path(QStringLiteral("byd.xls"));
    ASSERT_TRUE(wb.save(file));
    EXPECT_EQ(ImportProspectWorkbook(file), 2);
    // Salesperson, phone, level and time come from the workbook, but the name in column AV must
    // not replace the one already stored.
    EXPECT_EQ(text(QStringLiteral(
                  "select czy || '/' || lxdh || '/' || khlb || '/' || jqrq || jqsj || '/' || khdw from "
                  "jxs_gkjd where zyh = 'G261200001'")),
              QStringLiteral("王芳/13700000001/B级/20261211093000/周先生")); // the name stays
    // The 11-character name fits khdw whole, while lxr keeps its first five characters and xxly
    // the first five of twelve. Long texts are shortened here, where the template import refuses
    // the file.
    EXPECT_EQ(text(QStringLiteral(
                  "select khdw || '/' || lxr || '/' || xxly from jxs_gkjd where zyh = 'BYD0000002'")),
              QStringLiteral("比亚迪客户联系人姓名2/比亚迪客户/一二三四五")); // cut to the columns' widths
    // This layout reports its outcome in column 91, with a different word for an updated row than
    // for an inserted one.
    EXPECT_EQ(status(file, 1, 91), QStringLiteral("更新成功"));
    EXPECT_EQ(status(file, 2, 91), QStringLiteral("插入成功"));
}

TEST_F(ProspectImport, TheClipboardIntakeReplacesProspectsOfTheSameNumber) {
    // Builds one clipboard line of 70 tab-separated cells. Cells not named stay empty but keep
    // their place, so the column letters still point at the right cell.
    auto line = [](QMap<QString, QString> cells) {
        QStringList l(70);
        for (auto it = cells.begin(); it != cells.end(); ++it)
            l[ColumnNumber(it.key())] = it.value();
        return l.join(QLatin1Char('\t'));
    };
    const QString text =
        QStringLiteral("titles\n") +
        line({{"B", "BMW0000001"}, {"G", "先生"}, {"H", "赵"}, {"Z", "张伟(销售)"}, {"BL", "2026-12-15"}}) +
        QStringLiteral("\n") +
        line({{"B", "BMW0000002"}, {"G", "女士"}, {"H", "孙"}, {"Z", "无名"}, {"BL", "2026-12-16"}}) +
        QStringLiteral("\n");
    dialogs().expect(QStringLiteral("信息"), QStringLiteral("   潜在客户信息保存成功！    "));
    // The first line holds titles and is not counted, which leaves two prospects.
    EXPECT_EQ(ReceiveProspectText(text), 2);
    // The surname and the form of address join to 赵先生, and 先生 also gives the sex 男. The bracketed
    // part of 张伟(销售) is dropped, and a date without a time gets midnight in zhgjsj. The local text
    // hides the fixture's method, hence this->.
    EXPECT_EQ(this->text(QStringLiteral(
                  "select khdw || '/' || xb || '/' || czy || '/' || jqrq || '/' || zhgjsj from "
                  "jxs_gkjd where zyh = 'BMW0000001'")),
              QStringLiteral("赵先生/男/张伟/20261215/20261215000000"));
    // The name 无名 leaves the salesperson empty. Without coalesce a null there would turn the whole
    // joined value into null.
    EXPECT_EQ(this->text(QStringLiteral(
                  "select xb || '/' || coalesce(czy, '') from jxs_gkjd where zyh = 'BMW0000002'")),
              QStringLiteral("女/"));
    dialogs().expect(QStringLiteral("信息"), QStringLiteral("   潜在客户信息保存成功！    "));
    // The same text again still reports two prospects, but the table keeps two rows: a known
    // number is replaced, not added a second time.
    EXPECT_EQ(ReceiveProspectText(text), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxs_gkjd where zyh like 'BMW%'")), 2);
}

TEST_F(ProspectImport, ReferralsBecomeProspectsAndAreMarkedTaken) {
    dialogs().expect(QStringLiteral("提示"), QStringLiteral("微网站没有新介绍客户!"));
    FetchReferrals();
    // Only the first referral qualifies. The second already has flag_xs '1', and the third differs
    // in its khlb of '02'.
    exec(QStringLiteral("insert into t_khjs (fwzh, lsh, khmc, khlxfs, jsrq, jssj, khxb, jsrmc, khly, khlb, "
                        "flag_xs) values "
                        "('%1', 1, '介绍客户甲', '13600000001', '20261216', '10:20:30', '男', '老客户', "
                        "'微网站', '01', null),"
                        "('%1', 2, '介绍客户乙', '13600000002', '20261216', '11:00:00', '女', '老客户', "
                        "'微网站', '01', '1'),"
                        "('%1', 3, '介绍客户丙', '13600000003', '20261216', '12:00:00', '女', '老客户', "
                        "'微网站', '02', '0')")
             .arg(ServiceStationNo));
    dialogs().expect(QStringLiteral("提示"), QStringLiteral("微网站介绍客户获取成功。"));
    FetchReferrals();
    // The time 10:20:30 loses its colons, and date and time join to 20261216102030. The prospect
    // goes to the operator, not to the person who made the referral.
    EXPECT_EQ(text(QStringLiteral(
                  "select khdw || '/' || jqsj || '/' || zhgjsj || '/' || czy from jxs_gkjd where lxdh = "
                  "'13600000001'")),
              QStringLiteral("介绍客户甲/102030/20261216102030/管理员"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxs_gkjd where lxdh like '136%'")), 1);
    // The flag written back is what keeps the next fetch from taking the same referral again, so
    // that fetch must report nothing new.
    EXPECT_EQ(text(QStringLiteral("select flag_xs from t_khjs where lsh = 1")), QStringLiteral("1"));
    dialogs().expect(QStringLiteral("提示"), QStringLiteral("微网站没有新介绍客户!"));
    FetchReferrals();
}
