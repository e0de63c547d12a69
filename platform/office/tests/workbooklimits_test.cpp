#include "officetestutil.h"
#include "platform/office/compoundfile.h"
#include "platform/office/spreadsheet.h"
#include "platform/office/testing/bombworkbook.h"
#include "platform/office/zipfile.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <buildpaths.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

const QStringList kTitles{QStringLiteral("职员工号"), QStringLiteral("职员名称")};
const QStringList kLine{QStringLiteral("0001"), QStringLiteral("周七")};

// Limits the process's address space to what it uses now and `bytes` more, for as long as it lives.
class AddressSpaceHeadroom {
  public:
    explicit AddressSpaceHeadroom(qint64 bytes) {
        getrlimit(RLIMIT_AS, &old_);
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly)) return;
        const qint64 pages = statm.readAll().split(' ').value(0).toLongLong();
        rlimit limited = old_;
        limited.rlim_cur = rlim_t(pages * sysconf(_SC_PAGESIZE) + bytes);
        setrlimit(RLIMIT_AS, &limited);
    }
    ~AddressSpaceHeadroom() { setrlimit(RLIMIT_AS, &old_); }

  private:
    rlimit old_{};
};

class WorkbookLimitsTest : public ::testing::Test {
  protected:
    QString path(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

// A file small on disk that inflates to a gigabyte is refused, whether its entry declares its size
// honestly (refused as too large before anything inflates) or lies about it (broken off where it
// passes what it declared), and nothing of it is kept.
TEST_F(WorkbookLimitsTest, CompressionBombsAreRefusedAsTooLarge) {
    struct Case {
        const char* what;
        BombShape shape;
    };
    const Case cases[] = {
        {"a gigabyte of spaces, sizes declared", {BombShape::Spaces, qint64(1) << 30, true}},
        {"a gigabyte of spaces, a small size declared", {BombShape::Spaces, qint64(1) << 30, false}},
        {"a gigabyte of empty cells, a small size declared", {BombShape::EmptyCells, qint64(1) << 30, false}},
        {"64 MB of spaces, within the size but a thousand times its compressed size",
         {BombShape::Spaces, 64 << 20, true}},
        {"64 MB of spaces, lying, a thousand times its compressed size",
         {BombShape::Spaces, 64 << 20, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = path(QStringLiteral("bomb.xlsx"));
        ASSERT_TRUE(WriteBombWorkbook(file, kTitles, kLine, c.shape));
        EXPECT_LT(QFileInfo(file).size(), 2 << 20) << "small on disk";
        Workbook wb;
        QString error;
        EXPECT_FALSE(wb.load(file, &error));
        if (c.shape.honestSizes)
            EXPECT_TRUE(error.startsWith(QStringLiteral("文件 %1 过大，无法读取：").arg(file)))
                << error.toStdString();
        else
            EXPECT_EQ(error, QStringLiteral("文件 %1 的工作表 xl/worksheets/sheet1.xml 无法读取").arg(file));
        EXPECT_TRUE(wb.sheets.isEmpty());
    }
}

// The same bombs under limits that their blanks fit read as the workbook they are: titles and line.
TEST_F(WorkbookLimitsTest, BlanksWithinTheLimitsReadAsTheirWorkbook) {
    const QString file = path(QStringLiteral("blanks.xlsx"));
    for (const BombShape::Blanks blanks : {BombShape::Spaces, BombShape::EmptyCells}) {
        ASSERT_TRUE(WriteBombWorkbook(file, kTitles, kLine, {blanks, 4 << 20, true}));
        WorkbookLimits generous;
        generous.zip.ratio = 100000;
        Workbook wb;
        QString error;
        ASSERT_TRUE(wb.load(file, &error, generous)) << error.toStdString();
        ASSERT_EQ(wb.sheets.size(), 1);
        EXPECT_EQ(wb.sheets[0].rowTexts(0), kTitles);
        EXPECT_EQ(wb.sheets[0].rowTexts(1).mid(0, 2), kLine);
    }
}

// An entry that declares more than a limit allows is refused unopened, with the limit it passes; one
// that inflates past what it declares is broken off there (it could not pass the limits otherwise).
TEST_F(WorkbookLimitsTest, ZipEntriesStopAtEachLimit) {
    const QString honest = path(QStringLiteral("honest.xlsx"));
    ASSERT_TRUE(WriteBombWorkbook(honest, kTitles, kLine, {BombShape::Spaces, 32 << 20, true}));
    const QString lying = path(QStringLiteral("lying.xlsx"));
    ASSERT_TRUE(WriteBombWorkbook(lying, kTitles, kLine, {BombShape::Spaces, 32 << 20, false}));
    const QString sheet = QStringLiteral("xl/worksheets/sheet1.xml");
    struct Case {
        const char* what;
        ZipLimits limits;
        const char* reason;
    };
    const Case cases[] = {
        {"entry", {8 << 20, qint64(1) << 40, 1 << 30, 1 << 20}, "解压后的内容超过8MB"},
        {"total", {qint64(1) << 40, 8 << 20, 1 << 30, 1 << 20}, "解压后的内容共超过8MB"},
        {"ratio", {qint64(1) << 40, qint64(1) << 40, 100, 1 << 20}, "压缩比异常，解压后超过原来的100倍"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZipReader zip(honest, c.limits);
        ASSERT_TRUE(zip.isOpen());
        EXPECT_FALSE(zip.open(sheet));
        EXPECT_TRUE(zip.exceeded());
        EXPECT_EQ(zip.errorString(), QString::fromUtf8(c.reason));
        bool ok = true;
        EXPECT_TRUE(ZipReader(honest, c.limits).read(sheet, &ok).isEmpty());
        EXPECT_FALSE(ok);
    }
    ZipLimits wide{qint64(1) << 40, qint64(1) << 40, qint64(1) << 40, 0};
    {
        ZipReader zip(lying, wide);
        const std::unique_ptr<QIODevice> device = zip.open(sheet);
        ASSERT_TRUE(device) << "the entry declares 4 KB";
        qint64 total = 0;
        char buf[65536];
        for (qint64 got; (got = device->read(buf, sizeof buf)) > 0;)
            total += got;
        EXPECT_LE(total, 4096);
        EXPECT_TRUE(zip.failed());
        bool ok = true;
        EXPECT_TRUE(ZipReader(lying, wide).read(sheet, &ok).isEmpty());
        EXPECT_FALSE(ok);
    }
    // Within every limit the whole entry comes.
    bool ok = false;
    EXPECT_GT(ZipReader(honest, wide).read(sheet, &ok).size(), 32 << 20);
    EXPECT_TRUE(ok);
}

// The cells a workbook holds are limited too: rows, columns, and all cells together (a row holds
// its cells up to its last, so rows of empty cells kept for their look count whole).
TEST_F(WorkbookLimitsTest, CellsPastTheLimitsAreRefused) {
    const QString styled = path(QStringLiteral("styled.xlsx"));
    ASSERT_TRUE(WriteBombWorkbook(styled, kTitles, kLine, {BombShape::StyledCells, 4 << 20, true}));
    const QString far = path(QStringLiteral("far.xlsx"));
    {
        XlsxWriter w(far);
        w.addSheet(QStringLiteral("Sheet1"));
        w.write(0, 0, QStringLiteral("a"));
        w.write(5000, 30, QStringLiteral("far"));
        ASSERT_TRUE(w.close());
    }
    auto limited = [](int rows, int columns, qint64 cells) {
        WorkbookLimits l;
        l.zip.ratio = 100000;
        l.rows = rows;
        l.columns = columns;
        l.cells = cells;
        return l;
    };
    struct Case {
        const char* what;
        QString file;
        WorkbookLimits limits;
        QString reason; // empty: reads
    };
    const Case cases[] = {
        {"styled empty cells past the cells", styled, limited(1 << 20, 1 << 14, 100000),
         QStringLiteral("单元格超过100000个")},
        {"styled empty cells within", styled, limited(1 << 20, 1 << 14, 1000000), QString()},
        {"a row past the rows", far, limited(1000, 1 << 14, 1000000), QStringLiteral("工作表超过1000行")},
        {"a column past the columns", far, limited(1 << 20, 20, 1000000), QStringLiteral("工作表超过20列")},
        {"a far cell costs its row", far, limited(1 << 20, 1 << 14, 5030),
         QStringLiteral("单元格超过5030个")},
        {"a far cell within", far, limited(1 << 20, 1 << 14, 6000), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Workbook wb;
        QString error;
        const bool read = wb.load(c.file, &error, c.limits);
        if (c.reason.isEmpty()) {
            EXPECT_TRUE(read) << error.toStdString();
            continue;
        }
        EXPECT_FALSE(read);
        EXPECT_EQ(error, QStringLiteral("文件 %1 过大，无法读取：%2").arg(c.file, c.reason));
        EXPECT_TRUE(wb.sheets.isEmpty());
    }
}

// A legacy workbook whose sheets declare more cells than the limit is refused before the workbook
// library opens it (it takes room for every declared cell as it opens: three full sheets of a few
// kilobytes would take the better part of a gigabyte); within the limit it reads; a file past the
// legacy size is refused unopened.
TEST_F(WorkbookLimitsTest, LegacyWorkbooksPastTheLimitsAreRefused) {
    const QString wide = path(QStringLiteral("wide.xls")), full = path(QStringLiteral("full.xls"));
    bool ok = false;
    RunTool(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QStringLiteral(R"(
import sys, xlwt
wb = xlwt.Workbook(encoding="utf-8")
ws = wb.add_sheet("Sheet1")
ws.write(0, 0, "职员工号"); ws.write(1, 0, "0001"); ws.write(4999, 99, "far")
wb.save(sys.argv[1])
wb = xlwt.Workbook(encoding="utf-8")
for i in range(3):
    ws = wb.add_sheet("s%d" % i); ws.write(0, 0, "a"); ws.write(65535, 255, "z")
wb.save(sys.argv[2])
)"),
             wide, full},
            &ok);
    ASSERT_TRUE(ok);
    EXPECT_LT(QFileInfo(full).size(), 64 << 10) << "small on disk";
    Workbook wb;
    QString error;
    {
        // Refused before the library opens it: with no room for one full sheet the refusal is still
        // the size, not a file the library could not open.
        AddressSpaceHeadroom headroom(200 << 20);
        EXPECT_FALSE(wb.load(full, &error));
    }
    EXPECT_EQ(error, QStringLiteral("文件 %1 过大，无法读取：单元格超过8000000个").arg(full));
    EXPECT_TRUE(wb.sheets.isEmpty());
    WorkbookLimits l;
    l.cells = 100000;
    EXPECT_FALSE(wb.load(wide, &error, l));
    EXPECT_EQ(error, QStringLiteral("文件 %1 过大，无法读取：单元格超过100000个").arg(wide));
    l.cells = 1000000;
    ASSERT_TRUE(wb.load(wide, &error, l)) << error.toStdString();
    EXPECT_EQ(wb.sheets[0].text(4999, 99), QStringLiteral("far"));
    l.legacyBytes = 1024;
    EXPECT_FALSE(wb.load(wide, &error, l));
    EXPECT_EQ(error, QStringLiteral("文件 %1 过大，无法读取：文件超过0MB").arg(wide));
}

// The declared areas are read from the compound file as the workbook library would read them: a
// small workbook (its stream in the mini stream), a larger one (in whole sectors), every sheet.
TEST_F(WorkbookLimitsTest, LegacyDeclaredCellsAreTheSheetsAreas) {
    const QString small = path(QStringLiteral("small.xls")), large = path(QStringLiteral("large.xls"));
    bool ok = false;
    RunTool(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QStringLiteral(R"(
import sys, xlwt
wb = xlwt.Workbook(encoding="utf-8")
ws = wb.add_sheet("a"); ws.write(2, 3, "x")
wb.save(sys.argv[1])
wb = xlwt.Workbook(encoding="utf-8")
ws = wb.add_sheet("a")
for r in range(2000): ws.write(r, 0, "line %d" % r); ws.write(r, 4, r)
ws = wb.add_sheet("b"); ws.write(9, 9, 1)
wb.save(sys.argv[2])
)"),
             small, large},
            &ok);
    ASSERT_TRUE(ok);
    auto declared = [](const QString& file) {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return LegacyWorkbookDeclaredCells(f.readAll());
    };
    EXPECT_EQ(declared(small), std::optional<qint64>(3 * 4));
    EXPECT_EQ(declared(large), std::optional<qint64>(2000 * 5 + 10 * 10));
    EXPECT_EQ(LegacyWorkbookDeclaredCells(QByteArray("not a compound file")), std::nullopt);
    QFile f(large);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(LegacyWorkbookDeclaredCells(f.readAll().left(1024)), std::nullopt) << "cut short";
}

// Every workbook the program reads goes through Workbook::load and so through its limits: no source
// outside the office layer opens a zip package or a legacy workbook itself.
TEST(WorkbookReaders, NoSourceReadsAWorkbookPastTheLimitedReader) {
    const QRegularExpression direct(
        QStringLiteral(R"(\bZipReader\b|\bfreexl_open|\bzip_open\b|\bzip_fopen)"));
    QStringList found;
    QDirIterator it(QStringLiteral(TARVIK_SOURCE_DIR), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    int scanned = 0;
    while (it.hasNext()) {
        const QString file = it.next();
        const QString rel = QDir(QStringLiteral(TARVIK_SOURCE_DIR)).relativeFilePath(file);
        if (rel.startsWith(QLatin1String("build")) || rel.startsWith(QLatin1String("platform/office/")) ||
            rel.startsWith(QLatin1String("testing/")) || rel.contains(QLatin1String("/tests/")) ||
            rel.contains(QLatin1String("/testing/")))
            continue;
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) continue;
        ++scanned;
        for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
            if (!line.trimmed().startsWith(QLatin1String("//")) && line.contains(direct)) {
                found << rel;
                break;
            }
    }
    EXPECT_GT(scanned, 100);
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char(' ')).toStdString();
}

} // namespace
