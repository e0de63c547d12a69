/*
 * Loads a workbook, replaces the formula cells of its marked range with values from the server,
 * and saves the result. The workbook in book_ holds the data and the table widget is a copy of its
 * first sheet, redrawn by showSheet() after a change. openBook() has to succeed before run() or
 * saveBook() does anything, and a successful save closes the workbook again. ReadTemplateRange()
 * turns the text of A1 into the range run() walks through.
 */
#include "reports/zdybb.h"

#include "core/datam2.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"
#include "platform/win/system.h"
#include "reports/figuresql.h"
#include "reports/reportfun.h"

#include <QDate>
#include <QDir>
#include <QHeaderView>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {

const QString kTemplateMarker = QStringLiteral("@");

// A reference split into its row (its digits) and its column letters (everything else).
bool splitTemplateReference(const QString& ref, int* row, int* col) {
    // Digits and letters are gathered wherever they stand, so "B3" gives "3" and "B". A reference
    // lacking either kind is refused.
    QString digits, letters;
    for (const QChar ch : ref)
        (ch.isDigit() ? digits : letters) += ch;
    if (digits.isEmpty() || letters.isEmpty()) return false;
    const int c = ColumnNumber(letters);
    bool ok = false;
    const int r = digits.toInt(&ok);
    // ColumnNumber counts from 0 and is negative for letters it can't read, while the result
    // counts from 1: "B3" becomes row 3, column 2. A row of 0, or one too large for an int, is
    // refused too.
    if (c < 0 || !ok || r < 1) return false;
    *row = r;
    *col = c + 1;
    return true;
}

// A cell's value as the sheet takes a returned text: a number when the text is one.
QVariant formulaResultValue(const QString& text) {
    // "12.50" is stored as the number 12.5; "合计", an empty text or "1,234" with its separator
    // doesn't parse and stays text.
    bool ok = false;
    const double d = text.toDouble(&ok);
    return ok ? QVariant(d) : QVariant(text);
}

} // namespace

// Upper-cases the text and reads the first two references; further ones are ignored. "b3,d5@"
// gives rows 3 to 5 and columns 2 to 4. The caller's range is written only when both references
// can be read, so it must not be used after another result.
TemplateMark ReadTemplateRange(const QString& a1, TemplateRange* range) {
    QString text = a1.trimmed();
    if (!text.endsWith(kTemplateMarker)) return TemplateMark::NoTemplate;
    text.remove(kTemplateMarker);
    const QStringList refs = text.toUpper().split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (refs.size() < 2) return TemplateMark::NoTemplate;
    TemplateRange r;
    if (!splitTemplateReference(refs[0].trimmed(), &r.firstRow, &r.firstCol) ||
        !splitTemplateReference(refs[1].trimmed(), &r.lastRow, &r.lastCol))
        return TemplateMark::Incomplete;
    *range = r;
    return TemplateMark::Range;
}

Tzdybbf::Tzdybbf(QWidget* parent) : WorkForm(parent) {
    setObjectName(QStringLiteral("zdybbf"));
    setWindowTitle(S("自定义报表操作"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    layout->addWidget(bar);
    auto action = [this, bar](const char* caption, const char* right, std::function<void()> body) {
        auto* a = new FormAction({.caption = S(caption), .rightCode = QLatin1String(right)}, std::move(body), this);
        a->addTo(bar);
        return a;
    };
    open_btn = action("打开", "R04020401", [this] { openBook(); });
    run_btn = action("运行", "R04020402", [this] { run(); });
    save_btn = action("保存", "R04020403", [this] { saveBook(); });
    functions_btn = action("自定义函数", "R04020404", [this] { functions(); });
    help_btn = action("帮助", "", [] {});
    close_btn = action("关闭", "", [this] { close(); });

    OleContainer_Excel = new QTableWidget(this);
    OleContainer_Excel->setObjectName(QStringLiteral("OleContainer_Excel"));
    // The widget only mirrors the workbook: text typed into it would not reach book_ and so would
    // be missing from the saved file.
    OleContainer_Excel->setEditTriggers(QAbstractItemView::NoEditTriggers);
    OleContainer_Excel->setEnabled(false);
    layout->addWidget(OleContainer_Excel, 1);
    // The dataset belongs to dm2 and outlives this form, so its last result is closed along with
    // the form.
    releaseWhenClosed([] { dm2->cds_excel->Close(); });
}

Tzdybbf::~Tzdybbf() = default;

void Tzdybbf::openBook() {
    FileDialogRequest request;
    request.filter = QStringLiteral("excel|*.xls");
    request.initialDir = QDir(GetExeDir()).filePath(QStringLiteral("excel"));
    const QString path = OpenFileDialog(request);
    if (path.isEmpty()) return;
    // Cancelling the dialog keeps the open workbook, but once a file is chosen the old one is
    // dropped before loading. After a failed load nothing is open and the view stays empty and
    // disabled.
    closeBook();
    auto book = std::make_unique<Workbook>();
    QString error;
    if (!book->load(path, &error) || book->sheets.isEmpty()) {
        ShowError(error.isEmpty() ? S("文件 %1 不是电子表格").arg(path) : error);
        return;
    }
    // Only a loaded workbook with at least one sheet gets here, which is why run() and showSheet()
    // can take sheets[0] after checking no more than book_.
    book_ = std::move(book);
    showSheet();
}

void Tzdybbf::run() {
    if (!book_) return;
    Sheet& sheet = book_->sheets[0];
    TemplateRange range;
    switch (ReadTemplateRange(sheet.text(0, 0), &range)) {
    case TemplateMark::NoTemplate:
        MessageBox(S("该Excel不是模版!"), S("提示"), MsgIcon::Information);
        return;
    case TemplateMark::Incomplete:
        return;
    case TemplateMark::Range:
        break;
    }
    // The range counts from 1 and includes both ends, the sheet counts from 0: "B3,H40@" visits 38
    // rows of 7 columns, starting at (2, 1). A range whose end lies before its start visits
    // nothing.
    for (int r = range.firstRow; r <= range.lastRow; ++r)
        for (int c = range.firstCol; c <= range.lastCol; ++c) {
            const QString text = sheet.text(r - 1, c - 1).trimmed();
            if (!text.startsWith(QLatin1String("QIRN"), Qt::CaseInsensitive)) continue;
            // The formula as the cell holds it; the server reads its arguments.
            OpenWith(*dm2->cds_excel, FigureSql("excel_formula"), {{QStringLiteral("gs"), text}});
            // The value takes the formula's place in the workbook itself, so the saved file holds
            // results, and a formula can be evaluated again only after reopening the template.
            sheet.setValue(r - 1, c - 1, formulaResultValue(dm2->cds_excel->FieldByName(QStringLiteral("s")).AsString()));
            showSheet();
        }
}

void Tzdybbf::saveBook() {
    if (!book_) return;
    FileDialogRequest request;
    request.filter = QStringLiteral("excel|*.xls");
    request.fileName = QStringLiteral("mb_") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    request.initialDir = DesktopDir.isEmpty() ? GetDesktopDir() : DesktopDir;
    QString path = SaveFileDialog(request);
    if (path.isEmpty()) return;
    // A name typed without the extension gets it, "mb_x" becoming "mb_x.xls"; "mb_x.XLS" is kept
    // as typed.
    if (!path.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive)) path += QStringLiteral(".xls");
    QString error;
    if (!book_->save(path, &error)) {
        ShowError(error);
        return;
    }
    // Reached only after a successful save; a cancelled dialog or a failed save leaves the filled
    // workbook open for another try.
    closeBook();
}

void Tzdybbf::functions() {
    TreportFunf library(this);
    ExecModal(library);
}

void Tzdybbf::closeBook() {
    book_.reset();
    OleContainer_Excel->clear();
    OleContainer_Excel->setRowCount(0);
    OleContainer_Excel->setColumnCount(0);
    OleContainer_Excel->setEnabled(false);
}

// Needs an open workbook. Spans of the previous drawing are cleared first, as the table would
// otherwise keep them.
void Tzdybbf::showSheet() {
    const Sheet& sheet = book_->sheets[0];
    QTableWidget* view = OleContainer_Excel;
    view->clearSpans();
    // A small sheet is padded to 30 rows and 10 columns so that the view still looks like a sheet.
    view->setRowCount(qMax(sheet.rowCount(), 30));
    view->setColumnCount(qMax(sheet.columnCount(), 10));
    QStringList letters;
    for (int c = 0; c < view->columnCount(); ++c)
        letters << ColumnLetters(c);
    view->setHorizontalHeaderLabels(letters);
    for (int r = 0; r < view->rowCount(); ++r)
        for (int c = 0; c < view->columnCount(); ++c) {
            const QString text = sheet.text(r, c);
            QTableWidgetItem* item = view->item(r, c);
            // Blank cells get no item, but an existing item is still set to the empty text, or its
            // old content would stay visible.
            if (text.isEmpty() && !item) continue;
            if (!item) view->setItem(r, c, item = new QTableWidgetItem);
            item->setText(text);
        }
    // Both ends of a merge are included, so rows 0 to 2 make a span of 3. Merges reaching beyond
    // the table are left out.
    for (const CellRange& m : sheet.merges)
        if (m.lastRow < view->rowCount() && m.lastCol < view->columnCount())
            view->setSpan(m.firstRow, m.firstCol, m.lastRow - m.firstRow + 1, m.lastCol - m.firstCol + 1);
    // Eight pixels per unit of sheet width: 10.5 becomes 84.
    for (auto it = sheet.columnWidths.begin(); it != sheet.columnWidths.end(); ++it)
        if (it.key() < view->columnCount()) view->setColumnWidth(it.key(), int(it.value() * 8));
    view->setEnabled(true);
}

} // namespace tarvik
