// The two dealers' contract imports: new and known contract numbers, the outcome of each row in the
// sheet, the number cut of the brand layout, an empty number, a cell that is no date, and broken
// files told with their reasons.

#include "contracts/htimport.h"
#include "contracts/tests/htlistfixture.h"
#include "platform/office/spreadsheet.h"
#include "platform/text/utf8.h"
#include "platform/win/system.h"
#include "testing/brokenworkbooks.h"

#include <QDate>
#include <QTemporaryDir>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

using tarvik::S;

// Runs imports on real workbook files in a temporary directory and catches the request to open the
// finished workbook, so no spreadsheet program starts.
class ContractImport : public ContractListTest {
  protected:
    void SetUp() override {
        ContractListTest::SetUp();
        // The opener captures this fixture, so it must be reset in TearDown before the fixture
        // goes away.
        SetShellOpener([this](const QUrl& url) {
            opened << url.toLocalFile();
            return true;
        });
    }
    void TearDown() override {
        SetShellOpener(nullptr);
        ContractListTest::TearDown();
    }
    QString save(Workbook& wb) {
        // One fixed name, so a second save replaces the file together with the outcomes an import
        // wrote into it.
        const QString path = dir.filePath(QStringLiteral("import.xls"));
        EXPECT_TRUE(wb.save(path));
        return path;
    }
    // Loads the file again because the import writes its outcomes to the file on disk, not to the
    // workbook the test holds in memory.
    QString outcome(const QString& path, int row, const char* column) {
        Workbook wb;
        EXPECT_TRUE(wb.load(path));
        return wb.sheets.first().text(row, ColumnNumber(column));
    }
    QString contract(const QString& htbh, const QString& columns) {
        // Tests join several columns with || into one text; in standard SQL a single null column
        // makes the whole result null, so a missing value fails the comparison.
        return text(QStringLiteral("select %1 from xsht where htbh = '%2'").arg(columns, htbh));
    }
    QTemporaryDir dir;
    QStringList opened;
};

} // namespace

// Two rows, one with a known number and one with a new one, go through the same call. Both count
// in the returned 2, and the outcome column BH tells update from insert.
TEST_F(ContractImport, TheBrandListInsertsNewNumbersAndUpdatesKnownOnes) {
    Workbook wb;
    Sheet& sheet = wb.addSheet(QStringLiteral("Sheet1"));
    auto row = [&](int r, const char* g, const char* name, const QVariant& date) {
        sheet.setValue(r, ColumnNumber("C"), S("浙江省"));
        sheet.setValue(r, ColumnNumber("D"), S("杭州市"));
        sheet.setValue(r, ColumnNumber("G"), S(g));
        sheet.setValue(r, ColumnNumber("H"), date);
        sheet.setValue(r, ColumnNumber("J"), S(name));
        sheet.setValue(r, ColumnNumber("K"), QStringLiteral("13912345678"));
        sheet.setValue(r, ColumnNumber("M"), S("远澜S5"));
        // The blanks around the model name are deliberate: the inserted contract is expected to
        // keep them.
        sheet.setValue(r, ColumnNumber("N"), S(" S5 豪华型 "));
        sheet.setValue(r, ColumnNumber("Q"), 139800.0);
        sheet.setValue(r, ColumnNumber("Y"), S("张伟"));
        sheet.setValue(r, ColumnNumber("AT"), QStringLiteral("VINIMPORT01"));
    };
    // Characters 7 to 10 and 13 to 18 of G make the number: "2612" + "000002" is a demo contract.
    row(1, "ABCDEF2612XX000002ZZ", "郑先生'新", QDate(2026, 12, 5));
    // This date is text while the one above is a real date cell; both forms must be accepted and
    // are stored as yyyymmdd. The quote in the name above must likewise survive the SQL.
    row(2, "ABCDEF2612XX000777", "新客户", QStringLiteral("2026-12-06"));
    // Row 0 is the heading, and the data of this layout starts at row 1.
    sheet.setValue(0, ColumnNumber("G"), S("订单号"));
    const QString path = save(wb);
    EXPECT_EQ(ImportContractWorkbook(ContractImportKind::Brand, path, nullptr), 2);
    EXPECT_EQ(outcome(path, 1, "BH"), S("更新成功"));
    EXPECT_EQ(outcome(path, 2, "BH"), S("插入成功"));
    // The finished workbook is opened exactly once, so the operator sees the outcomes.
    EXPECT_EQ(opened, QStringList({path}));
    // The update keeps the province and city and the contract's state.
    EXPECT_EQ(contract(QStringLiteral("2612000002"),
                       QStringLiteral("yhmc || '|' || qyrq || '|' || sf || '|' || zt")),
              S("郑先生'新|20261205|浙江省|1"));
    EXPECT_EQ(contract(QStringLiteral("2612000777"),
                       QStringLiteral(
                           "yhmc || '|' || rq || '|' || sf || '|' || zt || '|' || gclx || '|' || jxsh || "
                           "'|' || xh || '|' || cast(ck as integer)")),
              S("新客户|20261206|浙江省|0|现车|100001| S5 豪华型 |139800"));
}

TEST_F(ContractImport, TheDealerListStopsAtAnEmptyNumberAndABadDateStopsTheImport) {
    // The dealer list is the import of the dealer ZOLT, whose contracts it writes.
    client().server().exec(
        "create temporary table zolt_dealer as select * from jxsk where jxsh = '100001';"
        "update zolt_dealer set jxsh = 'ZOLT'; insert into jxsk select * from zolt_dealer;"
        "create temporary table zolt_admin as select * from czy_jxs where jxsh = '100001' and czymc = "
        "'管理员';"
        "update zolt_admin set jxsh = 'ZOLT'; insert into czy_jxs select * from zolt_admin");
    // The login needs a dealer and an operator under the new number, which is why both rows were
    // copied above with only jxsh changed.
    LoginAs zolt;
    zolt.dealer = QStringLiteral("ZOLT");
    client().logInAgainAs(zolt);
    Workbook wb;
    Sheet& sheet = wb.addSheet(QStringLiteral("Sheet1"));
    auto row = [&](int r, const QVariant& date, const char* number) {
        sheet.setValue(r, ColumnNumber("A"), date);
        sheet.setValue(r, ColumnNumber("C"), S("王芳"));
        sheet.setValue(r, ColumnNumber("D"), S("导入客户"));
        sheet.setValue(r, ColumnNumber("K"), S(number));
        sheet.setValue(r, ColumnNumber("W"), QDate(2026, 12, 9));
    };
    // This layout has its first data in row 2, one row lower than the brand list.
    row(2, QDate(2026, 12, 1), "Z000000001");
    row(3, QDate(2026, 12, 2), "");
    row(4, QDate(2026, 12, 3), "Z000000003");
    const QString path = save(wb);
    dialogs().expect(ApplicationTitle(), S("订单号不能为空"));
    // Row 2 is imported and stays so; the empty number in row 3 ends the run, and row 4 is never
    // reached although it is valid.
    EXPECT_EQ(ImportContractWorkbook(ContractImportKind::Dealer, path, nullptr), 1);
    EXPECT_EQ(outcome(path, 2, "AD"), S("插入成功"));
    // Column A gives the signing date, and the single date in column W fills both kprq and jcrq.
    EXPECT_EQ(contract(QStringLiteral("Z000000001"),
                       QStringLiteral("jxsh || '|' || zt || '|' || qyrq || '|' || kprq || "
                                      "'|' || jcrq")),
              S("ZOLT|4|20261201|20261209|20261209"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from xsht where htbh = 'Z000000003'")), 0);

    // Gives row 3 a number, so the run gets past the earlier stop and meets the unreadable date
    // instead.
    sheet.setValue(3, ColumnNumber("K"), S("Z000000002"));
    sheet.setValue(3, ColumnNumber("A"), S("不是日期"));
    save(wb);
    EXPECT_THROW(ImportContractWorkbook(ContractImportKind::Dealer, path, nullptr), Error);
    // A file that cannot be read is told in a dialog and returns 0, unlike a bad date, which
    // throws.
    dialogs().expect(ApplicationTitle(), S("读取Excel出错！！"));
    EXPECT_EQ(
        ImportContractWorkbook(ContractImportKind::Dealer, dir.filePath(QStringLiteral("none.xls")), nullptr),
        0);
}

// Files that are no delivery list: one without lines is told so; a row whose cells do not fit their
// columns is refused and told, never cut; a cell that is no date stops the import naming its row and
// column in the operator's words. Nothing of them is written.
TEST_F(ContractImport, BrokenFilesOfTheBrandListAreRefusedWithTheirReasons) {
    QStringList titles;
    // Sixty titles reach exactly to column BH (2 x 26 + 8), where the outcomes go.
    for (int c = 0; c < 60; ++c)
        titles << QStringLiteral("t%1").arg(c + 1);
    const int before = count(QStringLiteral("select count(*) from xsht"));
    const auto broken = WriteBrokenWorkbooks(dir.path(), QStringLiteral("Sheet1"), titles);
    ASSERT_EQ(broken.size(), 4);
    for (const BrokenWorkbook& b : broken) {
        SCOPED_TRACE(b.what);
        switch (b.kind) {
        case BrokenKind::OtherTitles:
        case BrokenKind::TitlesOnly:
            dialogs().expect(S("提示"), S("导入文件的标题下没有数据，未导入任何数据。"));
            EXPECT_EQ(ImportContractWorkbook(ContractImportKind::Brand, b.path, nullptr), 0);
            break;
        case BrokenKind::ReversedTitles:
            try {
                ImportContractWorkbook(ContractImportKind::Brand, b.path, nullptr);
                ADD_FAILURE() << "a cell that is no date stops the import";
            } catch (const Error& e) {
                // Messages count rows from 1 as the operator sees them, so sheet row 1 is told as
                // row 2.
                EXPECT_EQ(e.message(), S("第2行：H列“R8”不是日期，导入停止。"));
            }
            break;
        case BrokenKind::HugeCells:
            dialogs().expect(S("提示"), S("以下1行未导入：\n第2行：“C列”有100000个字符，最多20个。"));
            // The returned 1 includes the refused row; the failure shows only in the dialog and in
            // column BH.
            EXPECT_EQ(ImportContractWorkbook(ContractImportKind::Brand, b.path, nullptr), 1);
            EXPECT_EQ(outcome(b.path, 1, "BH"), S("导入失败！"));
            break;
        case BrokenKind::NotAWorkbook:
            break;
        }
        // Checks for every kind of file that each expected dialog really appeared and that the
        // number of contracts has not changed.
        EXPECT_EQ(dialogs().pending(), 0);
        EXPECT_EQ(count(QStringLiteral("select count(*) from xsht")), before);
    }
}
