#pragma once

// The empty workbooks the import functions hand out as templates: one sheet whose first row holds
// the column titles, saved as "<name>.xls" (normally on the desktop).

#include <QString>
#include <QStringList>

namespace tarvik {

// Saves the template and tells the operator where it went; answers its path. When it cannot be
// written the operator is told so and the answer is empty.
QString WriteImportTemplate(const QString& folder, const QString& name, const QString& sheetName,
                            const QStringList& titles);

} // namespace tarvik
