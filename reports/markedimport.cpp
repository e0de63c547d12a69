#include "reports/markedimport.h"

#include "core/pub.h"
#include "platform/text/utf8.h"
#include "platform/ui/dialogs.h"
#include "platform/win/system.h"

#include <QDir>
#include <QFileInfo>

namespace tarvik {

bool MarkedImport::open(const QString& caption) {
    path_ = OpenFileDialog(S("Excel文件(*.xls;*.xlsx)|*.xls;*.xlsx"), caption);
    if (path_.isEmpty()) return false;
    QString error;
    if (!book_.load(path_, &error) || book_.sheets.isEmpty()) {
        MessageBox(error.isEmpty() ? S("文件无法打开！") : error, S("提示"), MsgIcon::Warning);
        return false;
    }
    return true;
}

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
    book_.sheets[0].setValue(row, 6, text);
}

void MarkedImport::showMarked() {
    const QString dir = DesktopDir.isEmpty() ? GetDesktopDir() : DesktopDir;
    QDir().mkpath(dir);
    const QString target = QDir(dir).filePath(QFileInfo(path_).completeBaseName() + S("（导入结果）.xlsx"));
    QString error;
    if (!book_.save(target, &error)) {
        MessageBox(error, S("提示"), MsgIcon::Warning);
        return;
    }
    ShellOpen(target);
}

QString UpdateMark(bool ok) {
    return ok ? S("更新成功") : S("更新失败！");
}

} // namespace tarvik
