/*
 * Tests the export dialog from its options to the written file. A test queues a script for the
 * modal dialog and the message boxes that follow, then calls ExecuteExport, which opens the
 * dialog, runs the script and exports the grid. The resulting workbook is read back with openpyxl,
 * with the platform's own Workbook, or both. The fixture supplies a template, the table that
 * describes its columns and a dataset of ten records, and points the desktop into the test's
 * folder so that exported files can be listed and checked.
 */
#include "core/shuchu.h"
#include "coretestfixture.h"
#include "platform/office/spreadsheet.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/gridexport.h"
#include "buildpaths.h"

#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Taken once, before the tests run; the expected default file names end with it.
const QString kToday = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));

// Cells of the first sheet as openpyxl reads them, with the look of the first row and the merges.
QJsonObject ReadWithOpenpyxl(const QString& file) {
    // An independent reader is used so that a mistake shared by our writer and our reader does not
    // go unnoticed.
    QProcess p;
    // The file follows the script on the command line and arrives as sys.argv[1]. The script opens
    // it itself because openpyxl refuses a path ending in .xls, while an open stream is judged by
    // its content.
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral(R"(
import json, sys, datetime, openpyxl
ws = openpyxl.load_workbook(open(sys.argv[1], "rb")).worksheets[0]
cells = {c.coordinate: c.value for row in ws.iter_rows() for c in row if c.value is not None}
a1 = ws["A1"].font
print(json.dumps({"cells": cells, "merges": sorted(str(r) for r in ws.merged_cells.ranges),
                  "font": {"name": a1.name, "size": a1.sz, "bold": bool(a1.b), "underline": a1.u, "color": str(a1.color.rgb) if a1.color else None},
                  "formats": {c.coordinate: c.number_format for row in ws.iter_rows() for c in row}}, ensure_ascii=False))
)"),
                                                 file});
    p.waitForFinished(60000);
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    // When the script fails it prints no JSON, the object stays empty, and Python's error text
    // appears in the test result.
    EXPECT_FALSE(o.isEmpty()) << p.readAllStandardError().toStdString();
    return o;
}

class ExportDialogTest : public CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        // The old values are kept so that TearDown can restore them; the environment belongs to
        // the whole test process.
        oldHome_ = qgetenv("HOME");
        oldConfig_ = qgetenv("XDG_CONFIG_HOME");
        // Qt finds the desktop on Linux through the user folders file in the config folder, and
        // falls back to Desktop under HOME. Both variables must therefore point into the test's
        // folder, or exports could land on the real desktop.
        qputenv("HOME", dir_.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (dir_.path() + QStringLiteral("/.config")).toUtf8());
        QDir().mkpath(desktop());
        module();
        // One row per template column: xh is its position, e_name the dataset field and hj marks a
        // column to total.
        ts_.exec(QStringLiteral("create table if not exists T_MBDYB (mkmc varchar(40), xh varchar(10), mbwjm "
                                "varchar(100), e_name varchar(50), hj char(1))"));
        // Position, field and total flag; ysje is the only column totalled. The template name is
        // stored with blanks around it, so it has to be trimmed before it can serve as a file
        // name.
        const char* cols[][3] = {{"1", "khxm", "0"}, {"2", "dh", "0"},   {"3", "cx", "0"},
                                 {"4", "xsy", "0"},  {"5", "djrq", "0"}, {"6", "ysje", "1"}};
        // Inserted out of order: the columns follow their position.
        for (int i : {5, 0, 3, 1, 4, 2})
            ts_.exec(QStringLiteral("insert into T_MBDYB values ('qzkh', '%1', ' qzkhmb ', '%2', '%3')")
                         .arg(QString::fromUtf8(cols[i][0]), QString::fromUtf8(cols[i][1]),
                              QString::fromUtf8(cols[i][2])));
        QDir().mkpath(binDir() + QStringLiteral("/xls"));
        // QFile::copy does not overwrite, so this fails if the template is already there. A failed
        // assertion here ends SetUp and skips the test body, but TearDown still runs and restores
        // the environment.
        ASSERT_TRUE(QFile::copy(QStringLiteral(TARVIK_RESOURCES "/xls/qzkhmb.xls"),
                                binDir() + QStringLiteral("/xls/qzkhmb.xls")));

        ds_ = std::make_unique<ClientDataSet>(QStringLiteral("cds_gkjd"));
        const char* fields[][2] = {{"khxm", "客户姓名"}, {"dh", "联系电话"},   {"cx", "意向车型"},
                                   {"xsy", "销售顾问"},  {"djrq", "登记日期"}, {"clh", "车辆号"}};
        for (const auto& f : fields)
            ds_->AddFieldDef(QString::fromUtf8(f[0]), FieldType::String, 30);
        ds_->AddFieldDef(QStringLiteral("ysje"), FieldType::Bcd, 18);
        // The scale belongs to the field definition, so it is set before CreateDataSet uses the
        // definitions.
        ds_->FieldDefs().last().scale = 2;
        ds_->CreateDataSet();
        // The display labels are what the exports write as captions.
        for (const auto& f : fields)
            ds_->FieldByName(QString::fromUtf8(f[0])).SetDisplayLabel(QString::fromUtf8(f[1]));
        ds_->FieldByName(QStringLiteral("ysje")).SetDisplayLabel(QStringLiteral("预算金额"));
        // The values follow the record number so that a wrong row shows at once: record 1 has
        // phone 13800000001 and amount 101000.5. The names end in a blank, which tells apart
        // exports that trim from those that do not.
        for (int i = 1; i <= 10; ++i) {
            ds_->Append();
            ds_->FieldByName(QStringLiteral("khxm")).SetAsString(QStringLiteral("客户%1 ").arg(i));
            ds_->FieldByName(QStringLiteral("dh"))
                .SetAsString(QStringLiteral("1380000%1").arg(i, 4, 10, QLatin1Char('0')));
            ds_->FieldByName(QStringLiteral("cx")).SetAsString(QStringLiteral("朗逸"));
            ds_->FieldByName(QStringLiteral("xsy")).SetAsString(QStringLiteral("张伟"));
            ds_->FieldByName(QStringLiteral("djrq"))
                .SetAsString(QStringLiteral("202405%1").arg(i, 2, 10, QLatin1Char('0')));
            // Seventeen digits with leading zeros: stored as a number this would lose the zeros
            // and the last digits.
            ds_->FieldByName(QStringLiteral("clh"))
                .SetAsString(QStringLiteral("0001234567890123%1").arg(i % 10));
            ds_->FieldByName(QStringLiteral("ysje")).SetAsFloat(100000 + i * 1000.5);
            ds_->Post();
        }
        ds_->MergeChangeLog();
        // The cursor returns to the first record; the tests that need another position move it
        // themselves.
        ds_->First();
        grid_.setDataSet(ds_.get());
    }
    void TearDown() override {
        qputenv("HOME", oldHome_);
        // qgetenv returns an empty value for a variable that is not set, so an empty copy is
        // restored by removing the variable.
        if (oldConfig_.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig_);
        CoreFixture::TearDown();
    }
    QString desktop() const { return dir_.path() + QStringLiteral("/Desktop"); }
    // Hidden files are listed too, so a temporary file left behind would also be noticed.
    QStringList desktopFiles() const { return QDir(desktop()).entryList(QDir::Files | QDir::Hidden); }
    QString exported(const QString& name) { return QStringLiteral("数据已导出到桌面 [ %1 ]。").arg(name); }

    QByteArray oldHome_, oldConfig_;
    // The grid refers to this dataset without owning it. Members are destroyed in reverse order,
    // so the grid, declared after it, goes first.
    std::unique_ptr<ClientDataSet> ds_;
    DataGrid grid_;
};

} // namespace

TEST_F(ExportDialogTest, TemplateExportFillsTenRowsWithTotalsAndMovesTheFooterBelow) {
    // The script runs while the dialog is open, and the cast relies on the class name given here.
    // It has to end by closing the dialog, or ExecuteExport would not return.
    dialogs_.expectModal(QStringLiteral("Tshuchu_f"), [this](QDialog& d) {
        auto& f = static_cast<Tshuchu_f&>(d);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("导出数据"));
        EXPECT_EQ(f.ed_dir->text(), QStringLiteral("桌面"));
        // The blank in the title passed below is dropped from the suggested file name.
        EXPECT_EQ(f.ed_file->text(), QStringLiteral("全部潜在客户接待信息") + kToday);
        EXPECT_EQ(f.TemplateName, QStringLiteral("qzkhmb"));
        // This is the target of the plain export. With the template ticked, the file is named
        // after the template instead, as the message below shows.
        EXPECT_EQ(f.TargetFile, QDir(desktop()).filePath(f.ed_file->text() + QStringLiteral(".xls")));
        EXPECT_TRUE(f.rb_excel->isChecked());
        EXPECT_TRUE(f.cb_template->isChecked());
        EXPECT_TRUE(f.cb_template->isEnabled());
        EXPECT_TRUE(f.btnTemplate->isEnabled());
        EXPECT_TRUE(f.rb_first->isChecked());
        EXPECT_TRUE(f.rb_allrows->isChecked());
        EXPECT_FALSE(f.ed_count->isEnabled());
        f.btnOk->click();
    });
    dialogs_.expect(QStringLiteral("提示"), exported(QStringLiteral("qzkhmb") + kToday));
    ds_->Last();
    ds_->Next(); // past the end: the export moves to the first row afterwards
    Tshuchu_f dialog;
    EXPECT_TRUE(
        dialog.ExecuteExport(&grid_, QStringLiteral("qzkh"), QStringLiteral("全部潜在客户 接待信息")));
    EXPECT_EQ(ds_->RecNo(), 1);
    const QString file = QDir(desktop()).filePath(QStringLiteral("qzkhmb") + kToday + QStringLiteral(".xls"));
    EXPECT_EQ(desktopFiles(), QStringList{QFileInfo(file).fileName()});

    const QJsonObject book = ReadWithOpenpyxl(file);
    const QJsonObject cells = book["cells"].toObject();
    EXPECT_EQ(cells["A1"].toString(), QStringLiteral("潜在客户接待信息"));
    // The template's look stays.
    EXPECT_EQ(book["font"].toObject()["size"].toDouble(), 16);
    EXPECT_TRUE(book["font"].toObject()["bold"].toBool());
    EXPECT_EQ(cells["B2"].toString(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(cells["F3"].toString(), QStringLiteral("预算金额"));
    double total = 0;
    // Title, date and captions take rows 1 to 3, so record i stands in row 3 + i and the ten
    // records fill rows 4 to 13.
    for (int i = 1; i <= 10; ++i) {
        const QString row = QString::number(3 + i);
        EXPECT_EQ(cells["A" + row].toString(), QStringLiteral("客户%1").arg(i)) << i; // trimmed
        EXPECT_EQ(cells["B" + row].toString(), QStringLiteral("1380000%1").arg(i, 4, 10, QLatin1Char('0')));
        EXPECT_EQ(cells["E" + row].toString(), QStringLiteral("202405%1").arg(i, 2, 10, QLatin1Char('0')));
        EXPECT_DOUBLE_EQ(cells["F" + row].toDouble(), 100000 + i * 1000.5);
        total += 100000 + i * 1000.5;
    }
    // One row stays empty between the last record in row 13 and the totals in row 15. The cells
    // around the footer are checked to catch leftovers of its old position.
    for (const char* empty : {"A14", "F14", "B15", "A16", "A20"})
        EXPECT_FALSE(cells.contains(QLatin1String(empty))) << empty;
    EXPECT_EQ(cells["A15"].toString(), QStringLiteral("合计："));
    // The ten amounts add up to 1055027.5, that is ten times 100000 plus 55 times 1000.5.
    EXPECT_DOUBLE_EQ(cells["F15"].toDouble(), total);
    EXPECT_EQ(cells["A17"].toString(), QStringLiteral("制表人："));
    EXPECT_EQ(cells["D17"].toString(), QStringLiteral("审核人："));
    EXPECT_EQ(cells["A18"].toString(), QStringLiteral("销售经理签字："));
    EXPECT_EQ(cells["A19"].toString(), QStringLiteral("本表由系统导出，数据以系统为准。"));
    // The merged cells of the footer must move down with their text while the title's merge stays.
    // The list is sorted as text, which puts A18 before A1:F1, because a digit sorts before the
    // colon.
    EXPECT_EQ(book["merges"].toArray(),
              (QJsonArray{QStringLiteral("A18:B18"), QStringLiteral("A19:F19"), QStringLiteral("A1:F1")}));

    // Our own reader sees the same.
    Workbook wb;
    ASSERT_TRUE(wb.load(file));
    // Rows and columns count from 0 here, so (14, 5) is F15 and (3, 0) is A4.
    EXPECT_EQ(wb.sheets[0].text(14, 5), QString::number(total, 'g', 15));
    EXPECT_EQ(wb.sheets[0].text(3, 0), QStringLiteral("客户1"));
}

TEST_F(ExportDialogTest, WithoutATemplateThePlainExportWritesCaptionsAndRows) {
    // Without rows in the template table the dialog has no template to offer, even though the
    // template file is still in its folder.
    ts_.exec(QStringLiteral("delete from T_MBDYB"));
    grid_.setColumnVisible(QStringLiteral("dh"), false);
    dialogs_.expectModal(QStringLiteral("Tshuchu_f"), [](QDialog& d) {
        auto& f = static_cast<Tshuchu_f&>(d);
        EXPECT_FALSE(f.cb_template->isChecked());
        EXPECT_FALSE(f.cb_template->isEnabled());
        EXPECT_FALSE(f.btnTemplate->isEnabled());
        // ACCESS and the general export switch the spreadsheet options off; EXCEL on again.
        f.rb_access->click();
        EXPECT_FALSE(f.rb_first->isEnabled());
        EXPECT_FALSE(f.rb_part->isEnabled());
        f.rb_excel->click();
        EXPECT_TRUE(f.rb_part->isEnabled());
        EXPECT_FALSE(f.cb_template->isEnabled()); // still no template
        f.btnOk->click();
    });
    dialogs_.expect(QStringLiteral("提示"), exported(QStringLiteral("客户清单") + kToday));
    Tshuchu_f dialog;
    // The file is named after the title passed here, followed by the day.
    EXPECT_TRUE(dialog.ExecuteExport(&grid_, QStringLiteral("qzkh"), QStringLiteral("客户清单")));
    const QJsonObject book = ReadWithOpenpyxl(
        QDir(desktop()).filePath(QStringLiteral("客户清单") + kToday + QStringLiteral(".xls")));
    const QJsonObject cells = book["cells"].toObject();
    EXPECT_EQ(cells["A1"].toString(), QStringLiteral("客户姓名"));
    EXPECT_EQ(cells["B1"].toString(), QStringLiteral("意向车型")); // the hidden column is left out
    // With dh hidden the later columns move up by one, so the vehicle number is in E and the
    // amount in F.
    EXPECT_EQ(cells["E1"].toString(), QStringLiteral("车辆号"));
    EXPECT_EQ(cells["F1"].toString(), QStringLiteral("预算金额"));
    EXPECT_EQ(book["font"].toObject()["name"].toString(), QStringLiteral("宋书"));
    EXPECT_TRUE(book["font"].toObject()["bold"].toBool());
    EXPECT_EQ(book["font"].toObject()["underline"].toString(), QStringLiteral("single"));
    EXPECT_EQ(book["font"].toObject()["color"].toString(), QStringLiteral("FF0000FF"));
    EXPECT_EQ(cells["E2"].toString(), QStringLiteral("00012345678901231")); // vehicle numbers stay text
    // "@" is the spreadsheet format for text; it keeps the leading zeros when the cell is edited
    // later.
    EXPECT_EQ(book["formats"].toObject()["E2"].toString(), QStringLiteral("@"));
    // Captions in row 1 put the tenth record in row 11, with 100000 + 10 * 1000.5. Nothing follows
    // it: the plain export has no totals row.
    EXPECT_DOUBLE_EQ(cells["F11"].toDouble(), 110005.0);
    EXPECT_FALSE(cells.contains(QStringLiteral("A12")));
}

TEST_F(ExportDialogTest, PartialCountsFromTheCurrentRecord) {
    // From the fourth of ten records seven are left, 4 to 10, which is the upper limit for the
    // count below.
    ds_->SetRecNo(4);
    dialogs_.expectModal(QStringLiteral("Tshuchu_f"), [](QDialog& d) {
        auto& f = static_cast<Tshuchu_f&>(d);
        f.cb_template->setChecked(false);
        f.rb_current->click();
        f.rb_part->click();
        EXPECT_TRUE(f.ed_count->isEnabled());
        // Only digits and the point are typed; backspace and letters are dropped; a click empties.
        QTest::keyClicks(f.ed_count, QStringLiteral("2a0"));
        QTest::keyClick(f.ed_count, Qt::Key_Backspace);
        EXPECT_EQ(f.ed_count->text(), QStringLiteral("20"));
        // More than the seven records from the fourth: refused, the dialog stays.
        f.btnOk->click();
        EXPECT_TRUE(f.isVisible());
        // Since backspace does nothing, the click is how the user clears the refused 20 before
        // typing again.
        QTest::mouseClick(f.ed_count, Qt::LeftButton);
        EXPECT_TRUE(f.ed_count->text().isEmpty());
        QTest::keyClicks(f.ed_count, QStringLiteral("3"));
        f.btnOk->click();
    });
    // The boxes are queued in the order they appear: the refusal while the dialog is still open,
    // then the success message after the second OK.
    dialogs_.expect(QStringLiteral("提示"), QStringLiteral("填写输出记录的数量超过了范围！"))
        .expect(QStringLiteral("提示"), exported(QStringLiteral("部分") + kToday));
    Tshuchu_f dialog;
    EXPECT_TRUE(dialog.ExecuteExport(&grid_, QStringLiteral("qzkh"), QStringLiteral("部分")));
    Workbook wb;
    ASSERT_TRUE(wb.load(QDir(desktop()).filePath(QStringLiteral("部分") + kToday + QStringLiteral(".xls"))));
    const Sheet& s = wb.sheets[0];
    EXPECT_EQ(s.name, QStringLiteral("部分")); // the sheet bears the report's name
    // One caption row and three records, numbers 4 to 6.
    EXPECT_EQ(s.rowCount(), 4);
    // The trailing blank is still there: the plain export writes the text as it is, while the
    // template export trims it.
    EXPECT_EQ(s.text(1, 0), QStringLiteral("客户4 "));
    EXPECT_EQ(s.text(3, 0), QStringLiteral("客户6 "));
}

TEST_F(ExportDialogTest, EmptyPartialCountAnsweredNoWritesNothing) {
    dialogs_.expectModal(QStringLiteral("Tshuchu_f"), [](QDialog& d) {
        auto& f = static_cast<Tshuchu_f&>(d);
        f.rb_part->click();
        f.btnOk->click();
    });
    // An empty count is not refused but asked about; false answers the question with No.
    dialogs_.expectAnswer(QStringLiteral("提示"), QStringLiteral("没有填写输出记录的数量？将导出全部数据"),
                          false);
    Tshuchu_f dialog;
    // The result is true although nothing is written: it tells that the dialog was confirmed, not
    // that a file exists.
    EXPECT_TRUE(dialog.ExecuteExport(&grid_, QStringLiteral("qzkh"), QStringLiteral("全部")));
    EXPECT_TRUE(desktopFiles().isEmpty());
    EXPECT_EQ(dialogs_.boxes().last().buttons, (MsgButtons{mbYes, mbNo}));
}

TEST_F(ExportDialogTest, AccessAndTheGeneralExport) {
    dialogs_.expectModal(QStringLiteral("Tshuchu_f"), [](QDialog& d) {
        auto& f = static_cast<Tshuchu_f&>(d);
        f.rb_access->click();
        f.btnOk->click();
    });
    // For ACCESS the dialog only shows this message; no file name is asked for.
    dialogs_.expect(QStringLiteral("提示"), AccessExportMessage());
    Tshuchu_f access;
    EXPECT_TRUE(access.ExecuteExport(&grid_, QStringLiteral("qzkh"), QStringLiteral("全部")));

    // The general export asks for the file, so its name comes from the scripted save dialog and
    // not from the title and day.
    const QString file = QDir(desktop()).filePath(QStringLiteral("任意.html"));
    dialogs_.expectModal(QStringLiteral("Tshuchu_f"), [](QDialog& d) {
        auto& f = static_cast<Tshuchu_f&>(d);
        f.rb_all->click();
        f.btnOk->click();
    });
    dialogs_.expectSaveFile(file).expect(QStringLiteral("提示"),
                                         QStringLiteral("文件【%1】保存成功！").arg(file));
    Tshuchu_f all;
    EXPECT_TRUE(all.ExecuteExport(&grid_, QStringLiteral("qzkh"), QStringLiteral("全部")));
    EXPECT_TRUE(QFile::exists(file));
    // Cancel ends the dialog without OK.
    dialogs_.expectModal(QStringLiteral("Tshuchu_f"),
                         [](QDialog& d) { static_cast<Tshuchu_f&>(d).btnCancel->click(); });
    Tshuchu_f cancelled;
    // Only Cancel gives false; compare the two confirmed exports above.
    EXPECT_FALSE(cancelled.ExecuteExport(&grid_, QStringLiteral("qzkh"), QStringLiteral("全部")));
}

TEST_F(ExportDialogTest, TotalOverTextThatIsNoNumberStopsWithoutAFile) {
    // This marks the text column cx for totals, and '朗逸' cannot be added up.
    ts_.exec(QStringLiteral("update T_MBDYB set hj = '1' where e_name = 'cx'"));
    dialogs_.expectModal(QStringLiteral("Tshuchu_f"),
                         [](QDialog& d) { static_cast<Tshuchu_f&>(d).btnOk->click(); });
    dialogs_.expect(QStringLiteral("提示"),
                    QStringLiteral("对不起，数据没有导出成功。   \n错误原因：'朗逸' 不是有效的数值"));
    Tshuchu_f dialog;
    dialog.ExecuteExport(&grid_, QStringLiteral("qzkh"), QStringLiteral("全部"));
    // The failure must not leave a half-filled copy of the template on the desktop.
    EXPECT_TRUE(desktopFiles().isEmpty());
}

TEST_F(ExportDialogTest, StringGridTwinsUseTheHeaderAsCaptions) {
    // Three rows with the counts 5, 6 and 7, so a row can be recognised by either column.
    QTableWidget sg(3, 2);
    sg.setHorizontalHeaderLabels({QStringLiteral("车型"), QStringLiteral("台数")});
    for (int r = 0; r < 3; ++r) {
        sg.setItem(r, 0, new QTableWidgetItem(QStringLiteral("车型%1").arg(r + 1)));
        sg.setItem(r, 1, new QTableWidgetItem(QString::number(r + 5)));
    }
    Tshuchu_f dialog;
    // The dialog is not run here. The fields that ExecuteExport would otherwise prepare are set by
    // hand, and FormShow is called before the export methods are used directly.
    dialog.SourceStringGrid = &sg;
    dialog.FromDBGrid = false;
    dialog.ModuleName = QStringLiteral("qzkh");
    dialog.FormShow();
    const QString plain = QDir(desktop()).filePath(QStringLiteral("sg.xls"));
    dialogs_.expect(QStringLiteral("提示"), exported(QStringLiteral("sg")));
    // The first number is the starting row, counted from 1, and the second the number of rows: (2,
    // 2) exports 车型2 and 车型3.
    dialog.ExcelControlStg(2, 2, false, plain);
    Workbook wb;
    ASSERT_TRUE(wb.load(plain));
    EXPECT_EQ(wb.sheets[0].rowTexts(0), (QStringList{QStringLiteral("车型"), QStringLiteral("台数")}));
    EXPECT_EQ(wb.sheets[0].rowTexts(1), (QStringList{QStringLiteral("车型2"), QStringLiteral("6")}));
    // The caption row and the two exported rows.
    EXPECT_EQ(wb.sheets[0].rowCount(), 3);

    const QString templ = QDir(desktop()).filePath(QStringLiteral("sgt.xls"));
    dialogs_.expect(QStringLiteral("提示"), exported(QStringLiteral("sgt")));
    // Starting at row 1 with three rows, the records take indexes 3 to 5 below the captions at
    // index 2.
    dialog.sqlControlStg(1, 3, false, templ);
    Workbook t;
    ASSERT_TRUE(t.load(templ));
    EXPECT_EQ(t.sheets[0].text(2, 0), QStringLiteral("车型")); // captions in row 3
    EXPECT_EQ(t.sheets[0].text(5, 0), QStringLiteral("车型3"));
    // Index 7 is where a totals row would stand, two below the last record. It stays empty, but
    // the footer keeps its distance and begins at index 9.
    EXPECT_TRUE(t.sheets[0].text(7, 0).isEmpty()); // no totals
    EXPECT_EQ(t.sheets[0].text(9, 0), QStringLiteral("制表人："));
}

// A template name in the table that climbs out of the template folder is refused with the reason:
// no template outside "xls" is read and no copy is written outside the desktop; the plain export
// goes to the desktop as without a template.
TEST_F(ExportDialogTest, ATemplateNameLeavingItsFolderIsRefusedAndNothingIsWrittenOutside) {
    ts_.exec(QStringLiteral("update T_MBDYB set mbwjm = '../qzkhmb'"));
    // A real template is placed where the climbing name leads, so the refusal cannot come from the
    // file simply being missing.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TARVIK_RESOURCES "/xls/qzkhmb.xls"),
                            binDir() + QStringLiteral("/qzkhmb.xls")));
    // The desktop is a folder inside dir_, so the same name joined to the desktop path would put
    // the copy here, one level up.
    const QString outside = dir_.filePath(QStringLiteral("qzkhmb") + kToday + QStringLiteral(".xls"));
    dialogs_.expectModal(QStringLiteral("Tshuchu_f"), [](QDialog& d) {
        auto& f = static_cast<Tshuchu_f&>(d);
        // The refused name leaves the template paths empty and the option disabled, so OK can only
        // run the plain export.
        EXPECT_TRUE(f.TemplateFile.isEmpty());
        EXPECT_TRUE(f.TemplateTarget.isEmpty());
        EXPECT_FALSE(f.cb_template->isChecked());
        EXPECT_FALSE(f.cb_template->isEnabled());
        EXPECT_FALSE(f.btnTemplate->isEnabled());
        f.btnOk->click();
    });
    // Told as the dialog is shown.
    dialogs_.expect(QStringLiteral("提示"),
                    QStringLiteral("导出模板不能使用：文件名“../qzkhmb.xls”指向文件夹 %1 之外，不能使用。")
                        .arg(QDir(binDir()).filePath(QStringLiteral("xls"))));
    dialogs_.expect(QStringLiteral("提示"), exported(QStringLiteral("客户清单") + kToday));
    Tshuchu_f dialog;
    EXPECT_TRUE(dialog.ExecuteExport(&grid_, QStringLiteral("qzkh"), QStringLiteral("客户清单")));
    // Both boxes were shown: the refusal and the success message of the plain export.
    EXPECT_EQ(dialogs_.pending(), 0);
    EXPECT_FALSE(QFile::exists(outside));
    EXPECT_EQ(desktopFiles(), QStringList{QStringLiteral("客户清单") + kToday + QStringLiteral(".xls")});
}
