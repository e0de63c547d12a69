#pragma once

// The stock import: a workbook of stock vehicles (one per row under a title row, 30 columns in a fixed
// order) adds new vehicles to the vehicle records and the stock, or overwrites the dealer's own stock
// row of a known vehicle; each row's outcome is written into column 31 and the workbook is shown.
// And its empty template with the titles.

#include <QString>
#include <QStringList>

namespace tarvik {

// The titles of the template's 29 columns.
QStringList StockImportTitles();

// Writes "库存车辆导入模板.xls" into desktopDir and tells the operator; answers the path (empty when it
// could not be written).
QString WriteStockImportTemplate(const QString& desktopDir);

// Imports the workbook at path for the logged-in dealer; false when the file could not be read, does
// not carry the template's titles (nothing read of it), holds no row, or a row without selling or
// purchase price ended the import (rows done before stay). A row whose cell is wider than its column
// is refused; the refused rows are told with their reasons.
bool ImportStockVehicles(const QString& path);

} // namespace tarvik
