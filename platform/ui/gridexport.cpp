/*
 * Turns a grid's visible columns into a table and writes it to a file the operator picks.
 * ExportGridToFile asks for the name and chooses a writer by its extension; the writers, except
 * the Access one, go through runWriter, which wraps the grid in a DataGridTable, runs
 * ExportWithProgress and tells of success or failure. Cells are read from the dataset when asked
 * for, not copied beforehand, so the dataset and its fields must outlive the table.
 */
#include "platform/ui/gridexport.h"

#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/workforms.h"
#include "platform/win/system.h"

#include <QApplication>
#include <QDate>
#include <QFileInfo>
#include <QProgressDialog>
#include <charconv>
#include <cmath>

namespace tarvik {

namespace {

// A field with a decoder is text whatever its type: an Integer field that shows a word for its
// code is exported as that word. Types not listed become text too.
ColumnKind kindOf(const Field& f) {
    if (f.HasDisplayDecoder()) return ColumnKind::Text;
    switch (f.DataType()) {
    case FieldType::Integer:
    case FieldType::LargeInt:
        return ColumnKind::Integer;
    case FieldType::Float:
    case FieldType::Bcd:
        return ColumnKind::Number;
    case FieldType::DateTime:
        return ColumnKind::DateTime;
    case FieldType::Boolean:
        return ColumnKind::Boolean;
    default:
        return ColumnKind::Text;
    }
}

// What the grid reports: the caption of the form it stands in (a work form inside the main window
// has one of its own; the main window's is the program's title, which names no report).
QString exportTitle(const DataGrid& grid) {
    for (const QWidget* w = &grid; w; w = w->parentWidget()) {
        if (qobject_cast<const MainFrame*>(w)) break;
        if (!w->windowTitle().trimmed().isEmpty()) return w->windowTitle().trimmed();
        if (w->isWindow()) break;
    }
    // Reached when no titled widget was found on the way up; the dataset's object name then stands
    // in, or an empty title without a dataset.
    return grid.dataSet() ? grid.dataSet()->objectName() : QString();
}

// Rows and columns come from the grid's own dataset; the dataSet argument serves only for
// CheckBrowseMode and may be null. Answers true only once the file is written and announced.
bool runWriter(ClientDataSet* dataSet, DataGrid* grid, const QString& file, ExportFormat format) {
    if (!grid || !grid->dataSet()) return false;
    if (dataSet) dataSet->CheckBrowseMode();
    const DataGridTable table(*grid);
    QString error;
    ExportOptions options;
    options.title = exportTitle(*grid);
    const ExportStatus status = ExportWithProgress(table, format, file, options, &error);
    if (status == ExportStatus::Cancelled) return false;
    if (status == ExportStatus::Failed) {
        ShowError(QStringLiteral("文件【%1】保存失败！%2").arg(file, error));
        return false;
    }
    MessageBox(QStringLiteral("文件【%1】保存成功！").arg(file), QStringLiteral("提示"),
               MsgIcon::Information);
    return true;
}

} // namespace

DataSetTable::DataSetTable(const ClientDataSet& dataSet, const QStringList& fieldNames,
                           const QStringList& captions)
    : ds_(dataSet) {
    // The caption is looked up by i, the place in fieldNames, not by the place in columns_: with
    // names A, X, B and X missing, B still gets the third caption. columns_ and fields_ grow
    // together, so one col index serves both.
    for (int i = 0; i < fieldNames.size(); ++i) {
        const Field* f = dataSet.FindField(fieldNames[i]);
        if (!f) {
            missing_ << fieldNames[i];
            continue;
        }
        ExportColumn c;
        c.name = f->FieldName();
        c.caption = i < captions.size() ? captions[i] : f->DisplayLabel();
        c.kind = kindOf(*f);
        if (f->DataType() == FieldType::Bcd && f->Scale() > 0) c.decimals = f->Scale();
        c.keepAsText = f->FieldName().compare(QLatin1String("CLH"), Qt::CaseInsensitive) == 0;
        columns_ << c;
        fields_ << f;
    }
}

int DataSetTable::rowCount() const {
    return ds_.Active() ? ds_.viewRowCount() : 0;
}

QVariant DataSetTable::value(int row, int col) const {
    if (columns_[col].kind == ColumnKind::Text) return text(row, col);
    const QVariant v = ds_.valueAt(row, *fields_[col]);
    // Dates without a time of day are dates.
    if (v.typeId() == QMetaType::QDateTime && v.toDateTime().time() == QTime(0, 0))
        return v.toDateTime().date();
    return v;
}

QString DataSetTable::text(int row, int col) const {
    const Field& f = *fields_[col];
    if (columns_[col].kind == ColumnKind::Number) {
        // The grid shows numbers with up to 15 significant digits; the shortest exact form is the
        // same text whenever it is that short and needs no exponent, and is much cheaper to make.
        const QVariant v = ds_.valueAt(row, f);
        if (v.typeId() == QMetaType::Double) {
            const double d = v.toDouble();
            const double a = std::abs(d);
            char buf[64];
            // Zero and very small or large magnitudes are left to displayTextAt. Within these
            // bounds the fixed form has at most 15 digits before the point and few zeros after it,
            // so it fits in buf.
            if (a >= 1e-4 && a < 1e15) {
                const auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
                // Counts significant digits: sign, point and leading zeros are skipped, so 0.0125
                // gives 3 and 1200 gives 4. The sum 0.1 + 0.2 comes out as 0.30000000000000004, 17
                // digits, and goes to displayTextAt instead.
                int digits = 0;
                bool leading = true;
                for (const char* p = buf; p < res.ptr; ++p) {
                    if (*p < '0' || *p > '9') continue;
                    if (leading && *p == '0') continue;
                    leading = false;
                    ++digits;
                }
                if (res.ec == std::errc() && digits <= 15)
                    return QString::fromLatin1(buf, int(res.ptr - buf));
            }
        }
    }
    return ds_.displayTextAt(row, f);
}

namespace {

QStringList shownCaptions(const DataGrid& grid) {
    QStringList out;
    for (const QString& name : grid.visibleFieldNames())
        out << grid.captionOf(name);
    return out;
}

} // namespace

// The grid must have a dataset, since it is dereferenced here; runWriter tests for that first.
DataGridTable::DataGridTable(const DataGrid& grid)
    : DataSetTable(*grid.dataSet(), grid.visibleFieldNames(), shownCaptions(grid)) {}

ExportProgress::ExportProgress(int total) {
    // 3000 rows get no dialog, 3001 do. Without a QApplication no widget may be made; dialog_ then
    // stays null, which step and callback take as nothing to show.
    if (total <= kExportProgressRows || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    dialog_ = std::make_unique<QProgressDialog>(QStringLiteral("正在导出数据……"), QStringLiteral("取消"), 0,
                                                total, QApplication::activeWindow());
    dialog_->setWindowTitle(QStringLiteral("导出数据"));
    dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->setMinimumDuration(0);
    // With Qt's defaults, reaching the maximum would reset and hide the dialog; this way it stays
    // until the object is destroyed.
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->show();
}

// Defined here because the header only forward-declares QProgressDialog, and unique_ptr needs the
// complete type to delete it.
ExportProgress::~ExportProgress() = default;

// Only multiples of 256 move the bar and process events, which is what lets a press of the cancel
// button arrive; other counts just answer whether it was pressed before.
bool ExportProgress::step(int done) {
    if (!dialog_) return true;
    if (done % 256 == 0) {
        dialog_->setValue(done);
        QCoreApplication::processEvents();
    }
    return !dialog_->wasCanceled();
}

// Rounds down to a multiple of 256, so 700 becomes 512 and each call passes the test in step,
// whatever counts are reported. The function holds this and must not be called once the object is
// gone.
std::function<bool(int, int)> ExportProgress::callback() {
    if (!dialog_) return {};
    return [this](int done, int) { return step(done - done % 256); };
}

// options is a copy because its progress is replaced here; a callback set by the caller is not
// used.
ExportStatus ExportWithProgress(const TableSource& table, ExportFormat format, const QString& file,
                                ExportOptions options, QString* error) {
    ExportProgress progress(table.rowCount());
    options.progress = progress.callback();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ExportStatus status = ExportTable(table, format, file, options, error);
    QApplication::restoreOverrideCursor();
    return status;
}

// Blanks are removed last, so those inside the title go too: a title "A B" gives AB followed by
// the eight digits of the date.
QString ExportFileName(const DataGrid& grid) {
    return SafeFileName(exportTitle(grid) + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")))
        .remove(QLatin1Char(' '));
}

QString ExportSheetName(const DataGrid& grid) {
    return exportTitle(grid);
}

QString ExportGridFilter(GridKind kind) {
    if (kind == GridKind::TableView)
        return QStringLiteral(
            "Excel文件 (*.xlsx)|*.xlsx|XML文件 (*.xml)|*.xml|文本文件 (*.txt)|*.txt|网页文件 (*.html)|*.html");
    return QStringLiteral(
        "Excel文档（*.xlsx）|*.xlsx|文本文档（*.txt）|*.txt|网页格式（*.html）|*.html|Xml格式（*.xml）|*.xml|"
        "PDF文档格式（*.PDF）|*.PDF|DBF文档格式（*.DBF）|*.DBF|Word文档格式（*.doc）|*.doc|"
        "Access格式（*.mdb）|*.mdb|更多自定义格式（*.*）|*.*");
}

void ExportGridToFile(ClientDataSet* dataSet, DataGrid* grid, GridKind kind) {
    if (!grid) return;
    if (!dataSet) dataSet = grid->dataSet();
    if (!dataSet || !dataSet->Active()) return;
    // The workbook written is an xlsx one: offered under its own extension, which strict readers
    // insist on (a name typed with ".xls" is still written as before). As the export dialog does,
    // the file goes to the desktop under the report's name and today's date.
    const QString file =
        SaveFileDialog(ExportGridFilter(kind), ExportFileName(*grid) + QStringLiteral(".xlsx"),
                       QStringLiteral("xlsx"), QString(), GetDesktopDir());
    if (file.isEmpty()) return;
    // The extension runs from the last dot on, dot included: list.v2.xlsx gives .xlsx. Without a
    // dot it is empty and matches no entry.
    const int dot = file.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : file.mid(dot);
    using Writer = bool (*)(ClientDataSet*, DataGrid*, const QString&);
    struct Entry {
        const char* ext;
        Writer writer;
    };
    static const Entry dataGrid[] = {{".xlsx", ExportDBGridToXls},   {".xls", ExportDBGridToXls},
                                     {".txt", ExportDBGridToText},
                                     {".xml", ExportDBGridToXml},    {".html", ExportDBGridToHtml},
                                     {".mdb", ExportDBGridToAccess}, {".DBF", ExportDBGridToDbf},
                                     {".PDF", ExportDBGridToPdf},    {".doc", ExportDBGridToRtf}};
    static const Entry tableView[] = {{".xlsx", ExportDBGridToXls},
                                      {".xls", ExportDBGridToXls},
                                      {".xml", ExportDBGridToXml},
                                      {".txt", ExportDBGridToText},
                                      {".html", ExportDBGridToHtml}};
    const Entry* begin = kind == GridKind::DataGrid ? std::begin(dataGrid) : std::begin(tableView);
    const Entry* end = kind == GridKind::DataGrid ? std::end(dataGrid) : std::end(tableView);
    for (const Entry* e = begin; e != end; ++e)
        if (ext == QLatin1String(e->ext)) {
            e->writer(dataSet, grid, file);
            return;
        }
}

void ExportGridToFile(DataGrid* grid, GridKind kind) {
    ExportGridToFile(nullptr, grid, kind);
}

bool ExportDBGridToXls(ClientDataSet* ds, DataGrid* grid, const QString& file) {
    return runWriter(ds, grid, file, ExportFormat::Xlsx);
}
// Written in the CSV format, though the save dialog offers it as .txt.
bool ExportDBGridToText(ClientDataSet* ds, DataGrid* grid, const QString& file) {
    return runWriter(ds, grid, file, ExportFormat::Csv);
}
bool ExportDBGridToXml(ClientDataSet* ds, DataGrid* grid, const QString& file) {
    return runWriter(ds, grid, file, ExportFormat::Xml);
}
bool ExportDBGridToHtml(ClientDataSet* ds, DataGrid* grid, const QString& file) {
    return runWriter(ds, grid, file, ExportFormat::Html);
}
bool ExportDBGridToDbf(ClientDataSet* ds, DataGrid* grid, const QString& file) {
    return runWriter(ds, grid, file, ExportFormat::Dbf);
}
bool ExportDBGridToPdf(ClientDataSet* ds, DataGrid* grid, const QString& file) {
    return runWriter(ds, grid, file, ExportFormat::Pdf);
}
bool ExportDBGridToRtf(ClientDataSet* ds, DataGrid* grid, const QString& file) {
    return runWriter(ds, grid, file, ExportFormat::Rtf);
}

QString AccessExportMessage() {
    return QStringLiteral(
        "本系统不能写入Access数据库文件（*.mdb），请选择Excel、文本、网页、Xml、PDF、DBF或Word格式。");
}

// Has the writers' signature so that it can stand in the extension table; the arguments are
// ignored.
bool ExportDBGridToAccess(ClientDataSet*, DataGrid*, const QString&) {
    MessageBox(AccessExportMessage(), QStringLiteral("提示"), MsgIcon::Information);
    return false;
}

} // namespace tarvik
