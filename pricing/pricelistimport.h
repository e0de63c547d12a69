#pragma once

// The manufacturer's price list as a spreadsheet: the empty template with the expected titles, and
// the import that adds or takes over one price row per material number.

#include <QString>
#include <functional>

namespace tarvik {

class ClientDataSet;

struct PriceImportColumn {
    const char* title;
    const char* column;
    bool number;
};
// The 28 titles in template order, with their columns of pzjg.
extern const PriceImportColumn kPriceImportColumns[28];

// Writes "配置价格导入模板.xls" into desktopDir and tells the operator; answers the path (empty
// when it could not be written).
QString WritePriceImportTemplate(const QString& desktopDir);

// Imports the workbook at path for dealerCode. New material numbers are appended to list (the
// price list dataset, reopened on no rows) and sent together at the end; existing ones are
// updated at once, by material number alone. Every outcome is told through the dialog service;
// progress receives the texts of the progress area (empty to clear it).
void ImportPriceList(const QString& path, const QString& dealerCode, ClientDataSet& list,
                     ClientDataSet& scratch, const std::function<void(const QString&)>& progress = {});

} // namespace tarvik
