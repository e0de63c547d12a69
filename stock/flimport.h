#pragma once

// The rebate import: a workbook of rebates (chassis number, type, rebate date, amount, remark under
// a title row) becomes rebates of the dealer, all in one server call; the first bad row stops it
// with nothing written. And its empty template.

#include <QString>
#include <QStringList>

namespace tarvik {

// The titles of the template's columns.
const QStringList& RebateImportHeadings();

// Writes "返利处理导入模板.xls" into the folder and tells the operator; answers its path.
QString WriteRebateImportTemplate(const QString& folder);

// Imports the workbook for the logged-in dealer into the shared rebate dataset, which shows every
// rebate of the dealer afterwards. Rows whose chassis number and type are already booked are left
// out. True when every new row was written.
bool ImportRebates(const QString& path);

} // namespace tarvik
