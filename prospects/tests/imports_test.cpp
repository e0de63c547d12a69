// The spreadsheet templates and imports of the showroom traffic and call lists: the general
// layouts stored all or nothing, the first maker's export updating the rows a second import
// matches, the second maker's times as fractions of a day, the cell conversions, and broken files of
// the general layouts refused with their reasons.

#include "core/datam.h"
#include "core/pub.h"
#include "core/sharedroutines.h"
#include "platform/office/spreadsheet.h"
#include "platform/win/system.h"
#include "prospects/dhjlml.h"
#include "prospects/klimport.h"
#include "prospects/klml.h"
#include "testing/brokenworkbooks.h"
#include "testing/loggedinclient.h"

#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <QUrl>

using namespace tarvik;
using namespace tarvik::testing;

// Each text goes through both conversions, so a row of the table carries two expectations. What a
// conversion cannot read comes back unchanged: 9:05:30 stays as it is when read as a date, and
// 2026-12-05 when read as a time. A cell with both parts gives each conversion its own half.
TEST(ImportCells, DatesTimesAndFractionsOfADay) {
    struct Case {
        const char *text, *date, *time;
    } cases[] = {{"2026-12-05", "20261205", "2026-12-05"},
                 {"2026-1-5", "20260105", "2026-1-5"},
                 {"20261205", "20261205", "20261205"},
                 {"9:05:30", "9:05:30", "090530"},
                 {"17:45", "17:45", "174500"},
                 {"2026-12-05 08:00:00", "20261205", "080000"},
                 {"不是日期-", "不是日期-", "不是日期-"}};
    for (const Case& c : cases) {
        // The cell value and its displayed text are the same here, as for a cell typed as text.
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(ImportDate(QVariant(text), text), QString::fromUtf8(c.date)) << c.text;
        EXPECT_EQ(ImportTime(QVariant(text), text), QString::fromUtf8(c.time)) << c.text;
    }
    // With the third argument true the seconds are dropped, so 17:45:10 gives 1745. The cell value
    // is empty, so the result can only come from the text.
    EXPECT_EQ(ImportTime(QVariant(), QStringLiteral("17:45:10"), true), QStringLiteral("1745"));
    // A cell holding a real date must give the same eight digits as one holding the date as text.
    EXPECT_EQ(ImportDate(QVariant(QDate(2026, 12, 5)), QStringLiteral("2026-12-05")),
              QStringLiteral("20261205"));
    QString time;
    // Half of 24 hours is 12:00:00. The call must succeed before the output is compared, hence the
    // ASSERT.
    ASSERT_TRUE(DayFractionTime(QStringLiteral("0.5"), false, &time));
    EXPECT_EQ(time, QStringLiteral("120000"));
    // 0.75 of 24 hours is 18:00; with the second argument true only hours and minutes are written.
    ASSERT_TRUE(DayFractionTime(QStringLiteral("0.75"), true, &time));
    EXPECT_EQ(time, QStringLiteral("1800"));
    // Text that is no number is reported through the return value, which is what lets an import
    // stop with a message.
    EXPECT_FALSE(DayFractionTime(QStringLiteral("下午"), false, &time));
}

namespace {

// Turns the two outward effects of an import or template into something a test can read: files
// meant for the desktop land in the temporary folder, and the workbook handed to the shell is only
// noted in shown_, from which results() loads it.
class ImportsTest : public LoggedInTest {
  protected:
    void SetUp() override {
        LoggedInTest::SetUp();
        DesktopDir = dir_.path();
        // The opener captures this fixture and answers true, as if the file had been opened, so no
        // office program starts during a test.
        SetShellOpener([this](const QUrl& url) {
            shown_ = url.toLocalFile();
            return true;
        });
    }
    void TearDown() override {
        // The opener still points at this fixture. Left in place, a later call would write into a
        // shown_ that no longer exists.
        SetShellOpener(nullptr);
        LoggedInTest::TearDown();
    }
    QVariant scalar(const QString& sql) { return client().server().scalar(sql); }
    // The condition is appended behind the dealer's with "and". A top-level "or" in it needs its
    // own brackets, otherwise rows of other dealers would be counted too.
    int count(const QString& table, const QString& where) {
        return scalar(
                   QStringLiteral("select count(*) from %1 where jxsh = '100001' and %2").arg(table, where))
            .toInt();
    }
    // A workbook of rows (row 1 the headers) in the temporary folder.
    QString workbook(const QString& name, const QVector<QStringList>& rows) {
        Workbook book;
        Sheet& sheet = book.addSheet(QStringLiteral("Sheet1"));
        // Empty strings are skipped, so the file has no cell there at all. A row of nothing but
        // empty strings therefore leaves no trace in the workbook.
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                if (!rows[r][c].isEmpty()) sheet.setValue(r, c, rows[r][c]);
        const QString path = QDir(dir_.path()).filePath(name);
        EXPECT_TRUE(book.save(path));
        return path;
    }
    // The result column of the shown workbook.
    QStringList results(int column) {
        // Works only after an import has shown its workbook; with shown_ empty the load fails and
        // the test reports it.
        Workbook book;
        EXPECT_TRUE(book.load(shown_)) << shown_.toStdString();
        QStringList out;
        // Row 0 holds the headers. The column is counted from zero as well, so 24 means the
        // twenty-fifth.
        for (int r = 1; r < book.sheets.first().rowCount(); ++r)
            out << book.sheets.first().text(r, column);
        return out;
    }
    // Removes itself with its contents when the fixture is destroyed, so templates and workbooks
    // do not pass from one test to the next.
    QTemporaryDir dir_;
    // Path of the last file given to the shell opener, empty as long as none was.
    QString shown_;
};

// Builds a showroom row whose indexes count from zero and match ShowroomImportTitles(): 2 is the
// arrival time, 4 the leaving time, 13 the class, 14 the name and 19 the phone. The cells not set
// stay empty and are missing in the workbook. The fixed 10:30 is what the first import test
// expects as ldsj 1030.
QStringList generalRow(const QString& date, const QString& arrival, const QString& kind,
                       const QString& name) {
    QStringList row(20);
    row[0] = date;
    row[1] = QStringLiteral("李四");
    row[2] = arrival;
    row[4] = QStringLiteral("10:30");
    row[13] = kind;
    row[14] = name;
    row[19] = QStringLiteral("13900000000");
    return row;
}

// Takes column numbers counted from one, unlike generalRow: the pair {17, name} fills row[16].
// Numbers must lie between 1 and columns, since the index is not tested.
QStringList makerRow(int columns, const QVector<QPair<int, QString>>& cells) {
    QStringList row(columns);
    for (const auto& c : cells)
        row[c.first - 1] = c.second;
    return row;
}

} // namespace

TEST_F(ImportsTest, TheTemplatesCarryTheHeadersOfTheGeneralLayouts) {
    // The expected message is queued before the call because the dialog appears while the call
    // runs. The blank at the end belongs to the text.
    dialogs().expectInfo(QStringLiteral("来店客流导入模板已经保存到您的桌面上！ "));
    WriteShowroomTemplate();
    Workbook book;
    ASSERT_TRUE(book.load(QDir(dir_.path()).filePath(QStringLiteral("来店客流导入模板.xls"))));
    // These positions are the ones generalRow fills, so a header moved in the template would show
    // up here and not only as a failing import.
    EXPECT_EQ(book.sheets.first().text(0, 13), QStringLiteral("类别(首次到店,再次到店)"));
    EXPECT_EQ(book.sheets.first().text(0, 19), QStringLiteral("电话"));
    dialogs().expectInfo(QStringLiteral("电话记录导入模板已经保存到您的桌面上！ "));
    WriteCallTemplate();
    ASSERT_TRUE(book.load(QDir(dir_.path()).filePath(QStringLiteral("电话记录导入模板.xls"))));
    // Index 15 is the class cell that the call import test fills and later empties.
    EXPECT_EQ(book.sheets.first().text(0, 15), QStringLiteral("类别(首次,再次)"));
}

TEST_F(ImportsTest, TheGeneralShowroomLayoutStoresAllRowsOrNone) {
    // The brand decides how the same import action reads a file; the tests here use three brands
    // to reach three layouts of the showroom list.
    DealerBrand = QStringLiteral("上海大众");
    Tklmlf list;
    const QStringList headers = ShowroomImportTitles();
    // The third row consists of empty cells only, which workbook() does not write. The import has
    // to end after two rows without complaining about a missing date or time.
    const QString good = workbook(QStringLiteral("good.xlsx"),
                                  {headers, generalRow("2026-12-05", "9:05:30", "首次到店", "甲"),
                                   generalRow("2026-12-05", "9:10:00", "再次到店", "乙"), QStringList(20)});
    dialogs().expectOpenFile(good);
    list.importAction->run();
    EXPECT_EQ(count(QStringLiteral("klb"), QStringLiteral("khdw in ('甲', '乙') and rq = '20261205'")), 2);
    // Follows one row into its columns: 9:05:30 becomes 090530, padded and with seconds, while the
    // leaving time 10:30 becomes 1030 without them. The pch of this row equals its own zyh.
    EXPECT_EQ(count(QStringLiteral("klb"),
                    QStringLiteral("khdw = '甲' and sj = '090530' and ldsj = '1030' and pch = zyh")),
              1);
    // Two outcomes for two filled rows; the empty third row gets none.
    EXPECT_EQ(results(24), (QStringList{QStringLiteral("插入成功"), QStringLiteral("插入成功")}));

    // A row without an arrival time ends the import: nothing of the file is stored.
    const QString bad =
        workbook(QStringLiteral("bad.xlsx"), {headers, generalRow("2026-12-06", "9:05:30", "首次到店", "丙"),
                                              generalRow("2026-12-06", "", "首次到店", "丁")});
    // The good row 丙 stands before the faulty one, so its absence below shows that a row already
    // accepted is given up as well.
    dialogs().expectOpenFile(bad);
    dialogs().expect(QStringLiteral("提示"), QStringLiteral("进店时间不能为空！"));
    list.importAction->run();
    EXPECT_EQ(count(QStringLiteral("klb"), QStringLiteral("khdw in ('丙', '丁')")), 0);
}

TEST_F(ImportsTest, TheFirstMakersExportUpdatesTheRowsASecondImportMatches) {
    DealerBrand = QStringLiteral("比亚迪");
    Tklmlf list;
    // The headers are mere fillers and the import still succeeds: this layout goes by the position
    // of the columns, not by their titles.
    const QStringList headers(36, QStringLiteral("h"));
    // Column 6 holds date and time in one cell and is split into rq 20261205 and sj 102030. Column
    // 29 is kept whole, as czsj for a visit and as thsj for a call. Column 28, the kind, decides
    // which table the row goes to.
    auto row = [](const QString& kind, const QString& name, const QString& phone) {
        return makerRow(36, {{6, QStringLiteral("2026-12-05 10:20:30")},
                             {8, QStringLiteral("秦")},
                             {17, name},
                             {18, phone},
                             {28, kind},
                             {29, QStringLiteral("2026-12-05 10:25:00")},
                             {30, QStringLiteral("管理员")},
                             {32, QStringLiteral("李四")}});
    };
    // One row for each outcome: 到店 is stored in klb, 来电 in dhjl, and 其他 belongs to neither and
    // fails.
    const QString path =
        workbook(QStringLiteral("maker1.xlsx"),
                 {headers, row(QStringLiteral("到店"), QStringLiteral("欧阳先生的名字很长"), "13911112222"),
                  row(QStringLiteral("来电"), QStringLiteral("钱女士"), "13933334444"),
                  row(QStringLiteral("其他"), QStringLiteral("孙"), "1")});
    dialogs().expectOpenFile(path);
    list.importAction->run();
    // A failed row does not undo the others here, in contrast to the general layout, where one bad
    // row keeps the whole file out.
    EXPECT_EQ(results(35), (QStringList{QStringLiteral("插入成功"), QStringLiteral("插入成功"),
                                        QStringLiteral("导入失败！")}));
    EXPECT_EQ(count(QStringLiteral("klb"),
                    QStringLiteral("dh = '13911112222' and rq = '20261205' and sj = '102030' and "
                                   "lb is null and czsj = '20261205102500'")),
              1)
        << "a visit of the export stays unclassified";
    // Ten bytes hold five of these characters at two bytes each, so the last four of the nine are
    // lost. The cut must fall between characters, never inside one.
    EXPECT_EQ(scalar(QStringLiteral("select khdw from klb where dh = '13911112222'")).toString(),
              QStringLiteral("欧阳先生的"))
        << "the name cut to ten bytes";
    EXPECT_EQ(count(QStringLiteral("dhjl"), QStringLiteral("dh = '13933334444' and thsj = '20261205102500'")),
              1);

    // The same export again: the rows are updated, not added.
    dialogs().expectOpenFile(path);
    list.importAction->run();
    // The unknown kind fails again, since nothing was stored for it that a second run could match.
    EXPECT_EQ(results(35), (QStringList{QStringLiteral("更新成功"), QStringLiteral("更新成功"),
                                        QStringLiteral("导入失败！")}));
    // The outcome text alone would not prove an update; the count shows that no second row stands
    // beside the first.
    EXPECT_EQ(count(QStringLiteral("klb"), QStringLiteral("dh = '13911112222'")), 1);
    EXPECT_EQ(count(QStringLiteral("dhjl"), QStringLiteral("dh = '13933334444'")), 1);
}

TEST_F(ImportsTest, TheSecondMakersExportReadsTimesAsFractionsOfADayAndAddsAgain) {
    DealerBrand = QStringLiteral("一汽丰田");
    Tklmlf list;
    const QStringList headers(25, QStringLiteral("h"));
    // Columns 8 and 9 carry times as parts of a day: 0.5 is stored as 120000 with seconds, 0.75 as
    // 1800 without. Columns 14 and 15 are joined into one phone, 139 and 0571 with two blanks
    // between them.
    const QStringList visit = makerRow(25, {{1, QStringLiteral("1")},
                                            {6, QStringLiteral("2026-12-05")},
                                            {7, QStringLiteral("到店")},
                                            {8, QStringLiteral("0.5")},
                                            {9, QStringLiteral("0.75")},
                                            {11, QStringLiteral("李四")},
                                            {12, QStringLiteral("吴先生")},
                                            {13, QStringLiteral("首次到店")},
                                            {14, QStringLiteral("139")},
                                            {15, QStringLiteral("0571")},
                                            {16, QStringLiteral("秦")},
                                            {20, QStringLiteral("是")}});
    const QString path = workbook(QStringLiteral("maker2.xlsx"), {headers, visit});
    for (int run = 0; run < 2; ++run) {
        dialogs().expectOpenFile(path);
        list.importAction->run();
    }
    // Unlike a visit in the first maker's export, this one keeps its class from column 13 as lb.
    EXPECT_EQ(count(QStringLiteral("klb"),
                    QStringLiteral("khdw = '吴先生' and sj = '120000' and ldsj = '1800' and "
                                   "dh = '139  0571' and lb = '首次到店' and jxsjc is not null")),
              2)
        << "no duplicate test: the second import adds the row again";

    // A time that is no number ends the import.
    QStringList broken = visit;
    // Index 7 is column 8, the arrival time, as makerRow counts columns from one.
    broken[7] = QStringLiteral("中午");
    dialogs().expectOpenFile(workbook(QStringLiteral("maker2b.xlsx"), {headers, broken}));
    // This refusal carries the application's title, while the general layouts use 提示; the test
    // must name the right one for the dialog to match.
    dialogs().expect(ApplicationTitle(), QStringLiteral("时间来 格式错误"));
    list.importAction->run();
}

TEST_F(ImportsTest, TheGeneralCallLayout) {
    DealerBrand = QStringLiteral("上海大众");
    Tdhjlmlf list;
    const QStringList headers = CallImportTitles();
    // Starts as 18 empty cells with indexes counted from zero; 14 is the direction of the call and
    // 15 its class.
    QStringList row(18);
    row[0] = QStringLiteral("2026-12-07");
    row[1] = QStringLiteral("14:20:00");
    row[2] = QStringLiteral("冯先生");
    row[3] = QStringLiteral("88776655");
    row[14] = QStringLiteral("呼出");
    row[15] = QStringLiteral("首次");
    // The same row is given twice on purpose: the general call layout does not look for
    // duplicates, so both are stored, which also yields two serials to compare.
    dialogs().expectOpenFile(workbook(QStringLiteral("calls.xlsx"), {headers, row, row}));
    list.importAction->run();
    ASSERT_EQ(count(QStringLiteral("dhjl"),
                    QStringLiteral("khmc = '冯先生' and rq = '20261207' and sj = '142000'")),
              2);
    // With exactly two rows, ensured by the ASSERT above, the smallest and largest zyh are the
    // first and second serial.
    const QStringList numbers{
        scalar(QStringLiteral("select min(zyh) from dhjl where khmc = '冯先生'")).toString(),
        scalar(QStringLiteral("select max(zyh) from dhjl where khmc = '冯先生'")).toString()};
    QString next;
    // Writes the successor of its first argument into the second, so the expected number comes
    // from the same rule the program uses and not from a literal.
    NextSerialNo(numbers[0], next);
    EXPECT_EQ(numbers[1], next) << "the second row takes the next serial";

    // Only the class is emptied, so the refusal can have no other cause.
    row[15].clear();
    dialogs().expectOpenFile(workbook(QStringLiteral("calls2.xlsx"), {headers, row}));
    dialogs().expect(QStringLiteral("提示"), QStringLiteral("类别不能为空！"));
    list.importAction->run();
    // Still the two rows of the first file; the refused one added nothing.
    EXPECT_EQ(count(QStringLiteral("dhjl"), QStringLiteral("khmc = '冯先生'")), 2);
}

// Files that are no list of a general layout's template: refused with the reason before any row is
// read and not shown; a row whose cells do not fit their columns is refused and told; nothing stored.
TEST_F(ImportsTest, BrokenFilesOfTheGeneralLayoutsAreRefusedWithTheirReasons) {
    DealerBrand = QStringLiteral("上海大众");
    // Both general layouts run through the same checks; the table name also selects which form
    // imports the file.
    const struct {
        const char* what;
        QStringList titles;
        const char* table;
    } layouts[] = {
        {"showroom", ShowroomImportTitles(), "klb"},
        {"calls", CallImportTitles(), "dhjl"},
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.what);
        QTemporaryDir folder;
        // The reason depends on how the file is broken. With reversed titles the last title of the
        // layout stands in column 1, so the message has to quote it. HugeCells has no entry
        // because the loop skips it.
        const QHash<BrokenKind, QString> messages{
            {BrokenKind::OtherTitles,
             QStringLiteral("导入文件的标题与模板不符：第1列应为“日期”，文件中为“a”。请按模板填写后再导入，未导入任何数据。")},
            {BrokenKind::ReversedTitles,
             QStringLiteral("导入文件的标题与模板不符：第1列应为“日期”，文件中为“%1”。请按模板填写后再导入，未导入任何数据。")
                 .arg(layout.titles.last())},
            {BrokenKind::TitlesOnly, QStringLiteral("导入文件的标题下没有数据，未导入任何数据。")},
        };
        // Compared with the count after each file, so rows already in the table do not matter.
        const int before = scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(layout.table))).toInt();
        const auto broken = WriteBrokenWorkbooks(folder.path(), QStringLiteral("Sheet1"), layout.titles);
        // Three kinds with a message above and HugeCells. A further kind would stop the test here
        // until it gets a message of its own.
        ASSERT_EQ(broken.size(), 4);
        for (const BrokenWorkbook& b : broken) {
            if (b.kind == BrokenKind::HugeCells) continue; // below, with a row that passes the required cells
            SCOPED_TRACE(b.what);
            // Emptied for each file; otherwise a path left from an earlier import could pass for a
            // workbook shown by this one.
            shown_.clear();
            Tklmlf showroom;
            Tdhjlmlf calls;
            dialogs().expectOpenFile(b.path);
            dialogs().expect(QStringLiteral("提示"), messages.value(b.kind));
            if (QLatin1String(layout.table) == QLatin1String("klb"))
                showroom.importAction->run();
            else
                calls.importAction->run();
            // Nothing left in the queue means that both the file dialog and the refusal really
            // appeared.
            EXPECT_EQ(dialogs().pending(), 0);
            EXPECT_TRUE(shown_.isEmpty()) << "a refused file shows no outcomes";
            EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(layout.table))).toInt(), before);
        }
    }
    // A name of 1,000 characters in an otherwise good row.
    Tklmlf showroom;
    // The titles and required cells are right, so the file gets past the title check and the
    // length of one cell, 1000 against a limit of 40, is the only fault.
    QStringList row = generalRow("2026-12-08", "9:05:30", "首次到店", QString(1000, QLatin1Char('x')));
    dialogs().expectOpenFile(workbook(QStringLiteral("wide.xlsx"), {ShowroomImportTitles(), row}));
    // The message counts rows as the spreadsheet does: the headers are row 1, so the only data row
    // is row 2.
    dialogs().expect(QStringLiteral("提示"), QStringLiteral("以下1行未导入：\n第2行：“客户姓名”有1000个字符，最多40个。"));
    showroom.importAction->run();
    EXPECT_EQ(dialogs().pending(), 0);
    // Unlike a file refused for its titles, this one was read row by row, so the workbook with its
    // outcomes is shown.
    EXPECT_EQ(results(24), QStringList{QStringLiteral("导入失败！")});
    EXPECT_EQ(count(QStringLiteral("klb"), QStringLiteral("rq = '20261208'")), 0);
}
