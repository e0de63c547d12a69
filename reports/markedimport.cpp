/*
 * Carries one import workbook from the file dialog to the marked copy on the desktop. open has to
 * succeed first, because the other methods work on the first sheet it loaded. The caller then
 * walks the rows, marking or refusing each, and showMarked saves the result under a new name and
 * tells the collected reasons.
 */
#include "reports/markedimport.h"

#include "core/importchecks.h"
#include "core/pub.h"
#include "platform/text/utf8.h"
#include "platform/ui/dialogs.h"
#include "platform/win/system.h"

#include <QDir>
#include <QFileInfo>

namespace tarvik {

bool MarkedImport::open(const QString& caption, const QStringList& titles) {
    path_ = OpenFileDialog(S("Excel文件(*.xls;*.xlsx)|*.xls;*.xlsx"), caption);
    if (path_.isEmpty()) return false;
    titles_ = titles;
    // The titles can be compared only once the workbook is loaded, hence the order.
    return LoadImportWorkbook(path_, &book_) && SheetMatchesTemplate(book_.sheets[0], titles);
}

// Row 0 holds the titles, so counting starts at row 1: with rows 1 to 3 filled and row 4 blank in
// its first cell the result is 3, whatever follows below.
int MarkedImport::rowCount() const {
    const Sheet& s = book_.sheets[0];
    int n = 0;
    while (!s.text(n + 1, 0).trimmed().isEmpty())
        ++n;
    return n;
}

QString MarkedImport::cell(int row, int col) const {
    return book_.sheets[0].text(row, col).trimmed();
}

void MarkedImport::mark(int row, const QString& text) {
    // Columns count from 0, so 6 is the sheet's seventh column.
    book_.sheets[0].setValue(row, 6, text);
}

QString MarkedImport::tooWide(int row, const ImportColumnWidths& widths,
                              const QList<std::pair<const char*, int>>& cells) const {
    for (const auto& [field, col] : cells)
        if (const QString r = widths.refusal(QLatin1String(field), titles_.value(col), cell(row, col)); !r.isEmpty())
            return r;
    return {};
}

void MarkedImport::refuse(int row, const QString& reason) {
    mark(row, UpdateMark(false));
    refused_ << ImportLinePrefix(row) + reason;
}

bool MarkedImport::tellRefused() const {
    TellRefusedLines(refused_);
    return !refused_.isEmpty();
}

void MarkedImport::showMarked() {
    const QString dir = DesktopDir.isEmpty() ? GetDesktopDir() : DesktopDir;
    QDir().mkpath(dir);
    const QString target = QDir(dir).filePath(QFileInfo(path_).completeBaseName() + S("（导入结果）.xlsx"));
    QString error;
    if (book_.save(target, &error))
        ShellOpen(target);
    else
        MessageBox(error, S("提示"), MsgIcon::Warning);
    // Told even when the copy could not be saved.
    tellRefused();
}

QString UpdateMark(bool ok) {
    return ok ? S("更新成功") : S("更新失败！");
}

} // namespace tarvik
