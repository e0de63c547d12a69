#pragma once

// The staff list's spreadsheet import and its template: new sales staff numbered on the server,
// staff numbers the dealer has already overwritten ("覆盖导入", keeping the ethnic group, state,
// code and photo) or skipped ("跳过导入"), and the outcome of every line in column 20 of a copy of
// the workbook, which is shown.

#include <QString>
#include <QStringList>

namespace tarvik {

class ClientDataSet;
struct KeyedImportLayout;

// The seventeen column titles of the template.
QStringList StaffImportTitles();
KeyedImportLayout StaffImportLayout();
// "员工导入模板.xls" on the desktop; answers its path (empty when it could not be written).
QString WriteStaffImportTemplate();
// Imports the workbook into the staff (the new rows collected in `staff`, the look-ups and overwrites
// run on `scratch`); answers the path of the copy with the outcomes, empty when the workbook does not
// carry the template's titles (the operator was told, nothing written).
QString ImportStaffWorkbook(const QString& path, bool overwrite, ClientDataSet& staff, ClientDataSet& scratch);

} // namespace tarvik
