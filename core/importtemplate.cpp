/*
 * Builds a one-sheet workbook in memory, puts the titles into its first row and saves it, telling
 * the operator the outcome either way.
 */
#include "core/importtemplate.h"

#include "platform/office/spreadsheet.h"
#include "platform/ui/dialogs.h"

#include <QDir>

namespace tarvik {

QString WriteImportTemplate(const QString& folder, const QString& name, const QString& sheetName,
                            const QStringList& titles) {
    Workbook book;
    Sheet& sheet = book.addSheet(sheetName);
    for (int i = 0; i < titles.size(); ++i)
        sheet.setValue(0, i, titles[i]);
    // The extension is added here: name "a" in folder "d" gives "d/a.xls".
    const QString path = QDir(folder).filePath(name + QStringLiteral(".xls"));
    if (!book.save(path)) {
        ShowInfo(
            QStringLiteral("创建 Excel 对象出错，请检查你的系统是否安装了 Microsoft Excel 2000以上版本！"));
        return QString();
    }
    ShowInfo(name + QStringLiteral("已经保存到您的桌面上！ "));
    return path;
}

} // namespace tarvik
