/*
 * Runs the export dialog for a grid: it works out the file names, lets the operator choose format,
 * start row and row count, and writes a workbook. ExecuteExport stores the source and the names
 * and opens the dialog; FormShow then derives the template and target paths that OkClick hands on.
 * FromDBGrid decides between a dataset grid and a string grid, both read through a TableSource.
 * plainExport builds a sheet from scratch and templateExport fills a loaded template; a written
 * file ends in finishExport. The dialog counts rows from 1, the table sources from 0.
 */
#include "core/shuchu.h"

#include "core/datam.h"
#include "platform/data/clientdataset.h"
#include "platform/office/spreadsheet.h"
#include "platform/office/tableexport.h"
#include "platform/report/printerlibrary.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/gridexport.h"
#include "platform/win/safepaths.h"
#include "platform/win/system.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// This text is followed by a reason. The one for string grids below stands alone, and its users
// drop the error detail.
const QString kFailed = QStringLiteral("对不起，数据没有导出成功。   \n错误原因：");
const QString kStringGridFailed = QStringLiteral("导出数据失败,请检查设置！");

// The cells of a string grid: its header labels are the captions, its rows the data.
class StringGridTable : public TableSource {
  public:
    // The table keeps a reference, so the grid must outlive it; the uses below are temporaries
    // within one export call.
    explicit StringGridTable(const QTableWidget& grid) : grid_(grid) {}
    QVector<ExportColumn> columns() const override {
        QVector<ExportColumn> cols;
        for (int c = 0; c < grid_.columnCount(); ++c) {
            // A column without a header item keeps its place with an empty caption. The field name
            // is made from the position, "F1" for the first column.
            const QTableWidgetItem* h = grid_.horizontalHeaderItem(c);
            cols.append({QStringLiteral("F%1").arg(c + 1), h ? h->text() : QString()});
        }
        return cols;
    }
    int rowCount() const override { return grid_.rowCount(); }
    // Values are handed out as text, so templateExport finds no numbers in a string grid and
    // writes text cells.
    QVariant value(int row, int col) const override { return text(row, col); }
    QString text(int row, int col) const override {
        const QTableWidgetItem* item = grid_.item(row, col);
        return item ? item->text() : QString();
    }

  private:
    const QTableWidget& grid_;
};

QString today() {
    // The date comes from the workstation's clock, as in "20240315". A second export of the same
    // report on one day therefore gets the same file name.
    return QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
}

} // namespace

Tshuchu_f::Tshuchu_f(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Tshuchu_f"));
    setWindowTitle(QStringLiteral("导出数据"));
    mbdyb_cds = new ClientDataSet(QStringLiteral("mbdyb_cds"), this);
    mbdyb_cds->SetProviderName(QStringLiteral("temp3_dsp"));
    // Without a data module the dataset has no server; FormShow then skips its query and offers no
    // template.
    if (dm) mbdyb_cds->SetRemoteServer(dm->SocketConnection1);

    auto* layout = new QVBoxLayout(this);
    auto* typeBox = new QGroupBox(QStringLiteral("输出类型"), this);
    // Radio buttons of one parent exclude one another. Each group has its box as parent so that
    // type, start and count stay independent choices.
    rb_excel = new QRadioButton(QStringLiteral("EXCEL"), typeBox);
    rb_access = new QRadioButton(QStringLiteral("ACCESS"), typeBox);
    rb_all = new QRadioButton(QStringLiteral("万能导出"), typeBox);
    rb_excel->setChecked(true);
    auto* typeLayout = new QHBoxLayout(typeBox);
    for (QRadioButton* b : {rb_excel, rb_access, rb_all})
        typeLayout->addWidget(b);
    layout->addWidget(typeBox);

    auto* files = new QGridLayout;
    ed_dir = new QLineEdit(this);
    // The folder and name boxes are for reading only. FormShow fills them, and OkClick relies on
    // the name being unchanged when it builds the .mdb path from it.
    ed_dir->setReadOnly(true);
    ed_file = new QLineEdit(this);
    ed_file->setReadOnly(true);
    files->addWidget(new QLabel(QStringLiteral("保存到"), this), 0, 0);
    files->addWidget(ed_dir, 0, 1);
    files->addWidget(new QLabel(QStringLiteral("文件名"), this), 1, 0);
    files->addWidget(ed_file, 1, 1);
    layout->addLayout(files);

    auto* wayBox = new QGroupBox(QStringLiteral("导出方式"), this);
    cb_template = new QCheckBox(QStringLiteral("使用模板"), wayBox);
    cb_template->setChecked(true);
    cb_preview = new QCheckBox(QStringLiteral("导出后预览"), wayBox);
    auto* wayLayout = new QHBoxLayout(wayBox);
    wayLayout->addWidget(cb_template);
    wayLayout->addWidget(cb_preview);
    layout->addWidget(wayBox);

    auto* startBox = new QGroupBox(QStringLiteral("起始位置"), this);
    rb_first = new QRadioButton(QStringLiteral("从首记录"), startBox);
    rb_current = new QRadioButton(QStringLiteral("当前记录"), startBox);
    rb_first->setChecked(true);
    auto* startLayout = new QHBoxLayout(startBox);
    startLayout->addWidget(rb_first);
    startLayout->addWidget(rb_current);
    layout->addWidget(startBox);

    auto* countBox = new QGroupBox(QStringLiteral("导出记录数"), this);
    rb_allrows = new QRadioButton(QStringLiteral("全部"), countBox);
    rb_part = new QRadioButton(QStringLiteral("部分"), countBox);
    rb_allrows->setChecked(true);
    ed_count = new QLineEdit(countBox);
    ed_count->setEnabled(false);
    ed_count->installEventFilter(this);
    auto* countLayout = new QHBoxLayout(countBox);
    countLayout->addWidget(rb_allrows);
    countLayout->addWidget(rb_part);
    countLayout->addWidget(ed_count);
    layout->addWidget(countBox);

    auto* buttons = new QHBoxLayout;
    btnTemplate = new QPushButton(QStringLiteral("修改模板"), this);
    btnOk = new QPushButton(QStringLiteral("确定（&O）"), this);
    btnCancel = new QPushButton(QStringLiteral("取消（&C）"), this);
    buttons->addWidget(btnTemplate);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    // clicked follows the operator's action and is not sent by setChecked, so choosing defaults in
    // code does not run these handlers.
    for (QRadioButton* b : {rb_excel, rb_access, rb_all})
        connect(b, &QRadioButton::clicked, this, &Tshuchu_f::TypeClick);
    for (QRadioButton* b : {rb_allrows, rb_part})
        connect(b, &QRadioButton::clicked, this, &Tshuchu_f::CountClick);
    // TemplateFile is read at the moment of the click, because FormShow has not set it yet when
    // this connection is made.
    connect(btnTemplate, &QPushButton::clicked, this, [this] { openMoban(TemplateFile); });
    connect(btnOk, &QPushButton::clicked, this, &Tshuchu_f::OkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Preview goes to the printer's view of the spreadsheet program: without a printer, none.
    if (!PrintersAvailable()) {
        cb_preview->setChecked(false);
        cb_preview->setEnabled(false);
    }
}

Tshuchu_f::~Tshuchu_f() = default;

bool Tshuchu_f::ExecuteExport(DataGrid* grid, const QString& moduleName, const QString& title) {
    // These are set before the dialog opens because FormShow reads them from the show event: the
    // module name finds the template, the title becomes the file name.
    SourceGrid = grid;
    FromDBGrid = true;
    ModuleName = moduleName;
    FilePrefix = title;
    // True means that the dialog was confirmed, not that a file exists: OkClick also accepts after
    // an export that failed or was cancelled.
    return ExecModal(*this) == QDialog::Accepted;
}

void Tshuchu_f::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void Tshuchu_f::FormShow() {
    btnOk->setFocus();
    TargetDir = GetDesktopDir();
    // The operator sees the word for the desktop, while TargetDir holds the real path.
    ed_dir->setText(QStringLiteral("桌面"));
    TemplateName.clear();
    if (mbdyb_cds->RemoteServer()) {
        mbdyb_cds->Close();
        // The module's row "1" carries the template's file name. readTemplateColumns later reads
        // the rows of the same module for the columns.
        mbdyb_cds->SetCommandText(
            QStringLiteral("select mbwjm from T_MBDYB where mkmc = :mkmc and xh = '1'"));
        mbdyb_cds->ParamByName(QStringLiteral("mkmc")).value = ModuleName;
        mbdyb_cds->Open();
        if (!mbdyb_cds->IsEmpty())
            TemplateName = mbdyb_cds->FieldByName(QStringLiteral("mbwjm")).AsString().trimmed();
        mbdyb_cds->Close();
    }
    // The name is the table's: a template and its copy stay in their folders, or there is no template.
    QString refused;
    // With TemplateName "kh" on 15 March 2024 the template is kh.xls in the xls folder under the
    // program's directory, and the target ends in kh20240315. OkClick adds the target's extension.
    TemplateFile = JoinUnderFolder(QDir(GetExeDir()).filePath(QStringLiteral("xls")),
                                   TemplateName + QStringLiteral(".xls"), &refused);
    TemplateTarget =
        TemplateFile.isEmpty() ? QString() : JoinUnderFolder(TargetDir, TemplateName + today(), &refused);
    // Both paths stand or fall together: a refused target also leaves no template, which the test
    // further down turns into disabled controls.
    if (TemplateTarget.isEmpty()) TemplateFile.clear();
    if (!refused.isEmpty())
        MessageBox(QStringLiteral("导出模板不能使用：") + refused, QStringLiteral("提示"), MsgIcon::Warning);
    // Spaces are taken out of the whole name, so the title "客户 资料" gives "客户资料20240315".
    ed_file->setText(QString(FilePrefix + today()).remove(QLatin1Char(' ')));
    TargetFile = QDir(TargetDir).filePath(ed_file->text() + QStringLiteral(".xls"));
    // An empty name would still have been joined with ".xls" above, so the name is tested as well
    // as the file.
    const bool haveTemplate = !TemplateName.isEmpty() && QFileInfo(TemplateFile).isFile();
    if (!haveTemplate) {
        cb_template->setChecked(false);
        cb_template->setEnabled(false);
        btnTemplate->setEnabled(false);
    }
}

void Tshuchu_f::setExcelOptionsEnabled(bool on) {
    // The state of btnTemplate remembers whether FormShow found a template. Switching to another
    // type and back to Excel thus does not offer one that is missing.
    cb_template->setEnabled(on && btnTemplate->isEnabled());
    cb_preview->setEnabled(on && PrintersAvailable());
    for (QRadioButton* b : {rb_first, rb_current, rb_allrows, rb_part})
        b->setEnabled(on);
}

void Tshuchu_f::TypeClick() {
    setExcelOptionsEnabled(rb_excel->isChecked());
}

void Tshuchu_f::CountClick() {
    // Going back to the full export empties the box, so an old count does not reappear when a part
    // is chosen again.
    if (rb_part->isChecked()) {
        ed_count->setEnabled(true);
        ed_count->setFocus();
        ed_count->selectAll();
    } else {
        ed_count->setEnabled(false);
        ed_count->clear();
    }
}

bool Tshuchu_f::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ed_count) {
        if (event->type() == QEvent::KeyPress) {
            // Only digits and the point are typed; other characters (backspace too) are dropped.
            const QString text = static_cast<QKeyEvent*>(event)->text();
            // Keys without text, such as the arrows, and the tab pass, so the focus can still
            // move. Returning true swallows the key before the edit sees it.
            if (!text.isEmpty() && text != QLatin1String("\t") &&
                !(text.size() == 1 && (text[0].isDigit() || text[0] == QLatin1Char('.'))))
                return true;
        } else if (event->type() == QEvent::MouseButtonPress) {
            // Since backspace is swallowed, a click empties the box and lets a mistyped count be
            // entered anew.
            ed_count->clear();
        }
    }
    return QDialog::eventFilter(watched, event);
}

int Tshuchu_f::currentRow() const {
    // The result counts from 1. A RecNo below 1 is raised to 1, and the string grid's index gets
    // one added, so that no current row (-1) ends at 1 as well.
    if (FromDBGrid) return SourceGrid && SourceGrid->dataSet() ? qMax(1, SourceGrid->dataSet()->RecNo()) : 1;
    return SourceStringGrid ? qMax(1, SourceStringGrid->currentRow() + 1) : 1;
}

int Tshuchu_f::availableRows(int start) const {
    int total = 0;
    if (FromDBGrid)
        total = SourceGrid && SourceGrid->dataSet() ? SourceGrid->dataSet()->RecordCount() : 0;
    else
        total = SourceStringGrid ? SourceStringGrid->rowCount() : 0;
    // The start row itself is included: 10 rows from row 4 on leave 7. An empty source gives 0.
    return qMax(0, total - start + 1);
}

void Tshuchu_f::OkClick() {
    // This stays null for a string grid, which turns the rewind in the Access branch into nothing.
    ClientDataSet* ds = FromDBGrid && SourceGrid ? SourceGrid->dataSet() : nullptr;
    if (rb_all->isChecked()) {
        // The dialog leaves the screen, and pending events are handled, before the work begins;
        // otherwise its picture could remain while the export keeps the thread busy.
        hide();
        QApplication::processEvents();
        if (FromDBGrid)
            ExportToAll(SourceGrid, TargetFile);
        else
            ExportToAllStg(SourceStringGrid, TargetFile);
        accept();
        return;
    }
    if (rb_access->isChecked()) {
        hide();
        QApplication::processEvents();
        const QString file = QDir(TargetDir).filePath(ed_file->text() + QStringLiteral(".mdb"));
        if (FromDBGrid)
            ExportToAccess(SourceGrid, file);
        else
            ExportToAccessStg(SourceStringGrid, file);
        if (ds && ds->Active() && ds->Eof()) ds->First();
        accept();
        return;
    }
    const int start = rb_first->isChecked() ? 1 : currentRow();
    const int available = availableRows(start);
    int count = available;
    if (rb_part->isChecked()) {
        if (ed_count->text().isEmpty()) {
            // Yes leaves count at the available rows. No closes the dialog without exporting.
            if (MessageBox(QStringLiteral("没有填写输出记录的数量？将导出全部数据"), QStringLiteral("提示"),
                           MsgIcon::Question, {mbYes, mbNo}, mbYes) != mbYes) {
                accept();
                return;
            }
        } else {
            // A count beyond the rows that follow the start is refused; the operator corrects it.
            bool ok = false;
            // toInt refuses "2.5" although the point can be typed. With 7 rows available, 8 is
            // refused and 0 passes. The dialog has not been hidden yet, so returning here leaves
            // it open for a correction.
            count = ed_count->text().toInt(&ok);
            if (!ok || count < 0 || count > available) {
                MessageBox(QStringLiteral("填写输出记录的数量超过了范围！"), QStringLiteral("提示"),
                           MsgIcon::Warning);
                ed_count->setFocus();
                return;
            }
        }
    }
    hide();
    QApplication::processEvents();
    const bool preview = cb_preview->isChecked();
    // A disabled box counts as off, whatever its check mark says.
    const bool useTemplate = cb_template->isChecked() && cb_template->isEnabled();
    if (FromDBGrid) {
        if (useTemplate)
            sqlControl(start, count, preview, TemplateTarget + QStringLiteral(".xls"));
        else
            ExcelControl(start, count, preview, TargetFile);
    } else {
        if (useTemplate)
            sqlControlStg(start, count, preview, TemplateTarget + QStringLiteral(".xls"));
        else
            ExcelControlStg(start, count, preview, TargetFile);
    }
    accept();
}

void Tshuchu_f::ExportToAll(DataGrid* grid, const QString&) {
    // The general export: the operator chooses the format and the file.
    if (grid) ExportGridToFile(grid);
}

void Tshuchu_f::ExportToAccess(DataGrid*, const QString&) {
    MessageBox(AccessExportMessage(), QStringLiteral("提示"), MsgIcon::Information);
}

void Tshuchu_f::ExportToAllStg(QTableWidget* grid, const QString&) {
    if (!grid) return;
    // The path passed in is not used: the operator picks the file, and an empty answer means that
    // none was chosen.
    const QString file = SaveFileDialog(ExportGridFilter(GridKind::TableView), QString(), QStringLiteral("xlsx"));
    if (file.isEmpty()) return;
    // The extension runs from the last point, so "a.b.xml" gives ".xml". A name whose ending is
    // not in the table below is not exported.
    const QString ext = file.mid(file.lastIndexOf(QLatin1Char('.')));
    const QHash<QString, ExportFormat> formats{{QStringLiteral(".xlsx"), ExportFormat::Xlsx},
                                               {QStringLiteral(".xls"), ExportFormat::Xlsx},
                                               {QStringLiteral(".xml"), ExportFormat::Xml},
                                               {QStringLiteral(".txt"), ExportFormat::Csv},
                                               {QStringLiteral(".html"), ExportFormat::Html}};
    if (!formats.contains(ext)) return;
    QString error;
    // A status that is neither Ok nor Failed, such as a cancel, ends without a box.
    const ExportStatus status =
        ExportWithProgress(StringGridTable(*grid), formats.value(ext), file, {}, &error);
    if (status == ExportStatus::Ok)
        MessageBox(QStringLiteral("文件【%1】保存成功！").arg(file), QStringLiteral("提示"),
                   MsgIcon::Information);
    else if (status == ExportStatus::Failed)
        MessageBox(kStringGridFailed, QStringLiteral("提示"), MsgIcon::Information);
}

void Tshuchu_f::ExportToAccessStg(QTableWidget*, const QString&) {
    MessageBox(AccessExportMessage(), QStringLiteral("提示"), MsgIcon::Information);
}

void Tshuchu_f::finishExport(bool preview, const QString& file) {
    // Preview: the workbook opens in the desktop's spreadsheet program.
    if (preview) ShellOpen(file);
    // The name is shown without folder and extension: a path ending in "客户资料20240315.xls" reads
    // "客户资料20240315".
    MessageBox(QStringLiteral("数据已导出到桌面 [ %1 ]。").arg(QFileInfo(file).completeBaseName()),
               QStringLiteral("提示"), MsgIcon::Information);
    // A dataset standing at its end goes back to its first row; one standing elsewhere keeps its
    // position.
    if (FromDBGrid && SourceGrid && SourceGrid->dataSet()) {
        ClientDataSet* ds = SourceGrid->dataSet();
        if (ds->Active() && ds->Eof()) ds->First();
    }
}

bool Tshuchu_f::plainExport(const TableSource& table, int start, int count, bool preview, const QString& file,
                            QString* error) {
    ExportOptions options;
    options.title = FilePrefix; // the sheet is named after the report
    CellFormat head;
    head.fontName = QStringLiteral("宋书");
    head.fontColor = Qt::blue;
    head.bold = true;
    head.underline = true;
    options.headerFormat = head;
    // start counts from 1 and the range from 0: start 4 with count 7 takes the rows at index 3 to
    // 9.
    const ExportStatus status =
        ExportWithProgress(TableRange(table, start - 1, count), ExportFormat::Xlsx, file, options, error);
    if (status == ExportStatus::Ok) finishExport(preview, file);
    // A cancel is not a failure. The callers show their error box on false, and an operator who
    // stopped the export needs none.
    return status != ExportStatus::Failed;
}

void Tshuchu_f::ExcelControl(int start, int count, bool preview, const QString& file) {
    if (!SourceGrid || !SourceGrid->dataSet()) return;
    QString error;
    if (!plainExport(DataGridTable(*SourceGrid), start, count, preview, file, &error))
        MessageBox(kFailed + error, QStringLiteral("提示"), MsgIcon::Information);
}

void Tshuchu_f::ExcelControlStg(int start, int count, bool preview, const QString& file) {
    if (!SourceStringGrid) return;
    QString error;
    if (!plainExport(StringGridTable(*SourceStringGrid), start, count, preview, file, &error))
        MessageBox(kStringGridFailed, QStringLiteral("提示"), MsgIcon::Information);
}

bool Tshuchu_f::readTemplateColumns(QStringList* fields, QVector<bool>* totals) {
    mbdyb_cds->Close();
    // Template columns by their position, "1" first (positions are text: "10" after "9").
    mbdyb_cds->SetCommandText(
        QStringLiteral("select e_name, hj from T_MBDYB where mkmc = :mkmc order by length(xh), xh"));
    mbdyb_cds->ParamByName(QStringLiteral("mkmc")).value = ModuleName;
    mbdyb_cds->Open();
    // Both lists grow by one entry per row, so an index means the same column in fields and in
    // totals. templateExport relies on this when it adds up.
    for (mbdyb_cds->First(); !mbdyb_cds->Eof(); mbdyb_cds->Next()) {
        *fields << mbdyb_cds->FieldByName(QStringLiteral("e_name")).AsString().trimmed();
        *totals << (mbdyb_cds->FieldByName(QStringLiteral("hj")).AsString().trimmed() == QLatin1String("1"));
    }
    mbdyb_cds->Close();
    return !fields->isEmpty();
}

bool Tshuchu_f::templateExport(const TableSource& table, const QVector<bool>& totals, bool captionsInRow3,
                               int start, int count, bool preview, const QString& file, QString* error) {
    // The file was there when the dialog opened but may have gone since. Declining the plain
    // export returns true, because false would make the callers report a failure.
    if (!QFileInfo(TemplateFile).isFile()) {
        if (MessageBox(QStringLiteral("系统暂无此模板，是否普通导出？"), QStringLiteral("询问"),
                       MsgIcon::Question, {mbYes, mbNo}, mbYes) == mbYes)
            return plainExport(table, start, count, preview, file, error);
        return true;
    }
    Workbook wb;
    // This failure has its own box, and true keeps the callers from showing a second one.
    if (!wb.load(TemplateFile, error) || wb.sheets.isEmpty()) {
        MessageBox(QStringLiteral("创建模板对象出错，请检查你的系统是否已经有此模板！"),
                   QStringLiteral("提示"), MsgIcon::Information);
        return true;
    }
    Sheet& sheet = wb.sheets[0];
    const int cols = table.columns().size();
    // The export date, as text.
    sheet.setValue(1, 1, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    // Row index 2 is the sheet's third row. String grids bring their captions along; for a dataset
    // the template's own captions stay.
    if (captionsInRow3) {
        const QVector<ExportColumn> c = table.columns();
        for (int j = 0; j < cols; ++j)
            sheet.setValue(2, j, c[j].caption);
    }
    // The footer rows 4 to 6 (signature lines and the like) move below the data and the totals.
    constexpr int kFooterRow = 3, kFooterRows = 3;
    QVector<QVector<const SheetCell*>> footerRefs;
    QVector<QVector<SheetCell>> footer(kFooterRows);
    bool anyFooter = false;
    // A template may be wider than the data, and its footer has to move in full width.
    const int width = qMax(cols, sheet.columnCount());
    for (int r = 0; r < kFooterRows; ++r)
        for (int c = 0; c < width; ++c) {
            // Cells are copied by value because clearRow below empties the originals. A cell that
            // does not exist is stored as an empty one, so that the index still equals the column.
            const SheetCell* cell = sheet.cell(kFooterRow + r, c);
            footer[r].append(cell ? *cell : SheetCell());
            if (cell && !sheet.text(kFooterRow + r, c).trimmed().isEmpty()) anyFooter = true;
        }
    QVector<CellRange> footerMerges;
    // A merge belongs to the footer when it lies wholly within these rows; one that reaches in
    // from above stays where it is.
    for (const CellRange& m : sheet.merges)
        if (m.firstRow >= kFooterRow && m.lastRow < kFooterRow + kFooterRows) footerMerges.append(m);
    // Clearing precedes the data: with fewer than three rows exported, old footer lines would
    // otherwise remain below them.
    for (int r = 0; r < kFooterRows; ++r)
        sheet.clearRow(kFooterRow + r);
    // The merges at the old place go too, or they would join cells of the data rows. Their copies
    // are put back, shifted, at the end.
    sheet.merges.erase(std::remove_if(sheet.merges.begin(), sheet.merges.end(),
                                      [](const CellRange& m) {
                                          return m.firstRow >= kFooterRow &&
                                                 m.lastRow < kFooterRow + kFooterRows;
                                      }),
                       sheet.merges.end());

    ExportProgress progress(count);
    QVector<double> sums(cols, 0.0);
    for (int i = 0; i < count; ++i) {
        if (!progress.step(i)) return true; // cancelled: nothing written
        const int row = start - 1 + i;
        for (int j = 0; j < cols; ++j) {
            const QVariant v = table.value(row, j);
            // Double, int and long long values become numeric cells. Other types, dates among
            // them, are written as trimmed text.
            const bool number = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int ||
                                v.typeId() == QMetaType::LongLong;
            if (number)
                sheet.setValue(kFooterRow + i, j, v.toDouble());
            else
                sheet.setValue(kFooterRow + i, j, table.text(row, j).trimmed());
            // totals is empty for a string grid and may be shorter than the columns, hence the
            // test of its size.
            if (j < totals.size() && totals[j]) {
                // An empty amount counts as nothing; any other text that is no number stops the export.
                const QString t = table.text(row, j).trimmed();
                bool ok = true;
                const double d = number ? v.toDouble() : (t.isEmpty() ? 0.0 : t.toDouble(&ok));
                if (!ok) {
                    *error = QStringLiteral("'%1' 不是有效的数值").arg(t);
                    return false;
                }
                sums[j] += d;
            }
        }
    }
    // With count 5 the data fills index 3 to 7 and after is 8. The totals go to index 9 and the
    // footer starts at 11, leaving a blank row before each.
    const int after = kFooterRow + count; // the first row after the data
    if (totals.contains(true)) {
        for (int j = 0; j < cols && j < totals.size(); ++j)
            if (totals[j]) sheet.setValue(after + 1, j, sums[j]);
        sheet.setValue(after + 1, 0, QStringLiteral("合计："));
    }
    // The footer returns only if one of its cells held text; formats or merges alone do not bring
    // it back.
    if (anyFooter) {
        for (int r = 0; r < kFooterRows; ++r)
            for (int c = 0; c < footer[r].size(); ++c)
                if (!footer[r][c].value.isNull() || !footer[r][c].format.isDefault())
                    sheet.setCell(after + 3 + r, c, footer[r][c].value, footer[r][c].format);
        for (CellRange m : footerMerges) {
            // For count 5 this is 8 + 3 - 3 = 8, so a merge at index 3 moves to 11, together with
            // the cells written above.
            const int shift = after + 3 - kFooterRow;
            m.firstRow += shift;
            m.lastRow += shift;
            sheet.merges.append(m);
        }
    }
    // A failed save returns before finishExport, so no success is announced and the caller shows
    // the error.
    if (!wb.save(file, error)) return false;
    finishExport(preview, file);
    return true;
}

void Tshuchu_f::sqlControl(int start, int count, bool preview, const QString& file) {
    if (!SourceGrid || !SourceGrid->dataSet()) return;
    QStringList fields;
    QVector<bool> totals;
    readTemplateColumns(&fields, &totals);
    QString error;
    // The template's rows decide which fields are written and in which order, not the columns of
    // the grid on screen.
    const DataSetTable table(*SourceGrid->dataSet(), fields);
    // Fields the dataset lacks are named together in one box, before the template is loaded.
    if (!table.missing().isEmpty()) {
        MessageBox(kFailed + QStringLiteral("字段 %1 不存在").arg(table.missing().join(QStringLiteral("、"))),
                   QStringLiteral("提示"), MsgIcon::Information);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = templateExport(table, totals, false, start, count, preview, file, &error);
    // The normal cursor is back before the error box opens.
    QApplication::restoreOverrideCursor();
    if (!ok) MessageBox(kFailed + error, QStringLiteral("提示"), MsgIcon::Information);
}

void Tshuchu_f::sqlControlStg(int start, int count, bool preview, const QString& file) {
    if (!SourceStringGrid) return;
    QString error;
    // A string grid has no column rows to consult, so it goes without totals and its header labels
    // are written as captions.
    if (!templateExport(StringGridTable(*SourceStringGrid), {}, true, start, count, preview, file, &error))
        MessageBox(kStringGridFailed, QStringLiteral("提示"), MsgIcon::Information);
}

void Tshuchu_f::openMoban(const QString& file) {
    // The file is tested first, so a missing template brings the message without an attempt to
    // open it.
    if (!QFileInfo(file).isFile() || !ShellOpen(file))
        MessageBox(QStringLiteral("模板文件打开失败，请检查对应模板文件"), QStringLiteral("提示"),
                   MsgIcon::Information);
}

} // namespace tarvik
