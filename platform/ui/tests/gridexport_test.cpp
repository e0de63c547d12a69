/*
 * Runs the grid exports against a real DataGrid and reads back the files they write. The fixture
 * binds a five-record dataset to a grid with one hidden column and a temporary directory. A test
 * first queues the answers and messages it expects in ScriptedDialogs, then calls an export, then
 * checks the file, the dialogs asked for and what is left in the directory. The queue must be
 * filled before the export starts, because the dialogs come up inside that call.
 */
#include "platform/office/spreadsheet.h"
#include "platform/testing/ui/scripteddialogs.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/gridexport.h"
#include "platform/win/system.h"
#include "uitestutil.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tarvik;
using namespace tarvik::testing;
using namespace tarvik::uitest;

namespace {

// The grid is given a raw pointer to the dataset, so ds_ is declared before grid_: members are
// destroyed in reverse order and the grid goes first.
class GridExportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ds_ = makePeople();
        grid_.setDataSet(ds_.get());
        // Only zt gets a caption of its own; the others take the dataset's display labels, so xm
        // is exported as 姓名.
        grid_.setColumns({{QStringLiteral("xm")},
                          {QStringLiteral("je")},
                          {QStringLiteral("zt"), QStringLiteral("状态码")},
                          {QStringLiteral("rq")}});
        // With zt hidden, three columns are left to export: xm, je and rq.
        grid_.setColumnVisible(QStringLiteral("zt"), false);
    }
    QString path(const QString& name) const { return dir_.filePath(name); }
    // Hidden files are listed too, so a leftover with a hidden name also counts as a file left
    // behind.
    QStringList files() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden); }
    QString saved(const QString& file) const { return QStringLiteral("文件【%1】保存成功！").arg(file); }

    QTemporaryDir dir_;
    ScriptedDialogs dialogs_;
    std::unique_ptr<ClientDataSet> ds_;
    DataGrid grid_;
};

} // namespace

TEST_F(GridExportTest, ClosedDataSetShowsNoDialog) {
    ds_->Close();
    ExportGridToFile(&grid_); // any dialog would fail the test
    EXPECT_TRUE(dialogs_.fileDialogs().isEmpty());
}

TEST_F(GridExportTest, ShownColumnsInDisplayOrderWithCaptionsAndTypedValues) {
    grid_.horizontalHeader(); // columns as set: 姓名, 金额, (状态码 hidden), 日期
    const DataGridTable t(grid_);
    const QVector<ExportColumn> cols = t.columns();
    ASSERT_EQ(cols.size(), 3);
    EXPECT_EQ(cols[0].caption, QStringLiteral("姓名"));
    EXPECT_EQ(cols[1].kind, ColumnKind::Number);
    EXPECT_EQ(cols[2].caption, QStringLiteral("日期"));
    EXPECT_EQ(t.rowCount(), 5);
    // Rows and columns count from 0 over the shown columns, so (1, 1) is the second person's je,
    // as a number and not as text.
    EXPECT_EQ(t.value(1, 1).toDouble(), 250.5);
    EXPECT_EQ(t.text(1, 0), QStringLiteral("李四"));
    // Records 1, 3 and 5 have zt '1', so a table built after filtering has 3 rows.
    ds_->SetFilter(QStringLiteral("zt='1'"));
    ds_->SetFiltered(true);
    EXPECT_EQ(DataGridTable(grid_).rowCount(), 3);
}

// The extension is compared with its case: "a.PDF" is written but "a.pdf" is not, and "a.xls" is
// written but "a.XLS" is not. The grid kind matters as well, since "doc" and "PDF" are written for
// DataGrid and refused for TableView.
TEST_F(GridExportTest, ExtensionChoosesTheWriterExactly) {
    struct Case {
        GridKind kind;
        const char* name;
        bool written;
        // The .xls cases expect "PK" like the .xlsx ones: both names get a zip-based workbook. It
        // is null where no file is expected.
        const char* magic; // start of the file
    } cases[] = {
        {GridKind::DataGrid, "a.xlsx", true, "PK"},
        {GridKind::DataGrid, "a.xls", true, "PK"},
        {GridKind::DataGrid, "a.txt", true, "\xEF\xBB\xBF"},
        {GridKind::DataGrid, "a.html", true, "<!DOCTYPE"},
        {GridKind::DataGrid, "a.xml", true, "<?xml"},
        {GridKind::DataGrid, "a.PDF", true, "%PDF"},
        {GridKind::DataGrid, "a.DBF", true, "\x03"},
        {GridKind::DataGrid, "a.doc", true, "{\\rtf1"},
        {GridKind::DataGrid, "a.pdf", false, nullptr},
        {GridKind::DataGrid, "a.XLS", false, nullptr},
        {GridKind::DataGrid, "a.csv", false, nullptr},
        {GridKind::DataGrid, "noextension", false, nullptr},
        {GridKind::TableView, "b.xlsx", true, "PK"},
        {GridKind::TableView, "b.xls", true, "PK"},
        {GridKind::TableView, "b.txt", true, "\xEF\xBB\xBF"},
        {GridKind::TableView, "b.doc", false, nullptr},
        {GridKind::TableView, "b.PDF", false, nullptr},
    };
    for (const Case& c : cases) {
        const QString file = path(QString::fromUtf8(c.name));
        dialogs_.expectSaveFile(file);
        // A refused extension gets no saved message, so only the file dialog is queued for it.
        if (c.written) dialogs_.expect(QStringLiteral("提示"), saved(file));
        ExportGridToFile(ds_.get(), &grid_, c.kind);
        EXPECT_EQ(QFile::exists(file), c.written) << c.name;
        if (c.written) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_TRUE(f.readAll().startsWith(c.magic)) << c.name;
            EXPECT_EQ(dialogs_.boxes().last().icon, MsgIcon::Information);
        }
        // Nothing may stay queued, or an unused answer would be taken by the next case.
        EXPECT_EQ(dialogs_.pending(), 0) << c.name;
    }
    // The workbook is offered first, under the extension of what it holds.
    EXPECT_TRUE(dialogs_.fileDialogs().first().request.filter.startsWith(
        QStringLiteral("Excel文档（*.xlsx）|*.xlsx|")));
    // The first case is a DataGrid and the last a TableView, so first() and last() show the filter
    // of each kind. The order of the cases matters here, and so does checking before the cancelled
    // export below adds another dialog.
    EXPECT_TRUE(dialogs_.fileDialogs().last().request.filter.startsWith(
        QStringLiteral("Excel文件 (*.xlsx)|*.xlsx|XML")));
    EXPECT_EQ(dialogs_.fileDialogs().first().request.defaultExt, QStringLiteral("xlsx"));
    // Cancelling the save dialog ends the export.
    dialogs_.expectSaveFile(QString());
    ExportGridToFile(&grid_);
}

// The path is passed in directly, so no file dialog is queued, only the saved message.
TEST_F(GridExportTest, SpreadsheetHoldsTheShownColumnsAndRows) {
    const QString file = path(QStringLiteral("客户.xls"));
    dialogs_.expect(QStringLiteral("提示"), saved(file));
    ASSERT_TRUE(ExportDBGridToXls(ds_.get(), &grid_, file));
    Workbook wb;
    ASSERT_TRUE(wb.load(file));
    const Sheet& s = wb.sheets[0];
    EXPECT_EQ(s.rowTexts(0),
              (QStringList{QStringLiteral("姓名"), QStringLiteral("金额"), QStringLiteral("日期")}));
    // Sheet row 0 holds the captions, so row 2 is the second person.
    EXPECT_EQ(s.rowTexts(2),
              (QStringList{QStringLiteral("李四"), QStringLiteral("250.5"), QStringLiteral("20240101")}));
    // One caption row and five records.
    EXPECT_EQ(s.rowCount(), 6);
}

TEST_F(GridExportTest, AccessFilesAreRefusedWithAMessage) {
    const QString file = path(QStringLiteral("a.mdb"));
    dialogs_.expectSaveFile(file).expect(QStringLiteral("提示"), AccessExportMessage());
    ExportGridToFile(&grid_);
    EXPECT_FALSE(QFile::exists(file));
}

// A cancelled export must leave nothing behind, neither the target nor a partial file under
// another name, and must not report success.
TEST_F(GridExportTest, LongExportShowsProgressAndCancelLeavesNoFile) {
    QVector<Person> many;
    for (int i = 0; i < 6000; ++i)
        many.append({i, "客户", double(i), "1"});
    ds_ = makePeople(many);
    grid_.setDataSet(ds_.get());
    int shown = 0;
    QTimer poll;
    // The export call blocks this test, so the cancel has to come from a timer that fires while
    // the export lets events run.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible()) {
                // Cancelling hides the dialog, so later ticks skip it and each export adds one: 3
                // for the three files.
                ++shown;
                EXPECT_EQ(p->labelText(), QStringLiteral("正在导出数据……"));
                EXPECT_EQ(p->maximum(), 6000);
                p->cancel();
            }
    });
    poll.start(0);
    for (const char* name : {"big.xls", "big.txt", "big.PDF"}) {
        const QString file = path(QString::fromUtf8(name));
        dialogs_.expectSaveFile(file); // no saved message may follow
        ExportGridToFile(&grid_);
        EXPECT_FALSE(QFile::exists(file)) << name;
    }
    // The timer has to stop here, or it would cancel the export below as well.
    poll.stop();
    EXPECT_EQ(shown, 3);
    EXPECT_TRUE(files().isEmpty()) << files().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(dialogs_.boxes().isEmpty());

    // Not cancelled, the same export completes.
    const QString file = path(QStringLiteral("big.txt"));
    dialogs_.expect(QStringLiteral("提示"), saved(file));
    ASSERT_TRUE(ExportDBGridToText(ds_.get(), &grid_, file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // One caption line and 6000 records, each ended by a line break.
    EXPECT_EQ(f.readAll().count('\n'), 6001);
}

// The exported text of a number has to equal what the dataset displays for it, cell by cell.
TEST(DataSetTableTexts, NumbersReadAsTheGridShowsThem) {
    ClientDataSet ds(QStringLiteral("cds_numbers"));
    ds.AddFieldDef(QStringLiteral("je"), FieldType::Bcd, 18);
    ds.AddFieldDef(QStringLiteral("f"), FieldType::Float);
    ds.CreateDataSet();
    // The values cover a binary rounding remainder (0.1 + 0.2), magnitudes where plain formatting
    // tends to switch to an exponent (1e20, 2.5e-7), many digits, a negative and zero.
    const double values[] = {0.1 + 0.2, 1e20, 125000.5,         3.0,    -0.00001, 123456789012345.6, 0.0001,
                             -7.25,     1e15, 99999999999999.9, 2.5e-7, 0.0};
    for (double v : values) {
        ds.Append();
        ds.FieldByName(QStringLiteral("je")).SetAsFloat(v);
        ds.FieldByName(QStringLiteral("f")).SetAsFloat(v);
        ds.Post();
    }
    ds.Append();
    ds.Post(); // nulls
    // The unknown name is reported by missing() and gets no column, so column c of the table still
    // matches ds.Fields(c) below.
    const DataSetTable t(ds, {QStringLiteral("je"), QStringLiteral("f"), QStringLiteral("nosuch")});
    EXPECT_EQ(t.missing(), QStringList{QStringLiteral("nosuch")});
    ASSERT_EQ(t.columns().size(), 2);
    for (int r = 0; r < t.rowCount(); ++r)
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(t.text(r, c), ds.displayTextAt(r, ds.Fields(c))) << r << " " << c;
}

// The quick export of a grid in a form proposes the report's name with today's date on the
// desktop, as the export dialog does, and names the workbook's sheet after the report: the form's
// caption, not the title of the window it stands in.
TEST_F(GridExportTest, TheQuickExportProposesTheReportOnTheDesktopAndNamesTheSheetAfterIt) {
    QWidget program;
    program.setWindowTitle(QStringLiteral("Vornel演示--经销商客户端"));
    auto* form = new QWidget(&program);
    form->setWindowTitle(QStringLiteral("客户 清单"));
    auto* grid = new DataGrid(form);
    grid->setDataSet(ds_.get());
    // The path answered is not the name proposed, which carries the date: the proposal is checked
    // in the request, the workbook at this path.
    const QString file = path(QStringLiteral("客户清单.xlsx"));
    dialogs_.expectSaveFile(file).expect(QStringLiteral("提示"), saved(file));
    ExportGridToFile(grid);
    ASSERT_FALSE(dialogs_.fileDialogs().isEmpty());
    const FileDialogRequest asked = dialogs_.fileDialogs().last().request;
    EXPECT_EQ(asked.initialDir, GetDesktopDir());
    // The space in the caption 客户 清单 is dropped from the file name, while the sheet name below
    // keeps it.
    EXPECT_EQ(asked.fileName, QStringLiteral("客户清单") +
                                  QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                                  QStringLiteral(".xlsx"));
    Workbook wb;
    ASSERT_TRUE(wb.load(file));
    ASSERT_FALSE(wb.sheets.isEmpty());
    EXPECT_EQ(wb.sheets[0].name, QStringLiteral("客户 清单"));
}
