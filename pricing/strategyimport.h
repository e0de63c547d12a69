#pragma once

// Manufacturer sales policies as a spreadsheet: the empty template, and the import that inserts new
// strategies, overwrites or skips known ones and writes a verdict beside every line.

#include <QString>

namespace tarvik {

class ClientDataSet;

enum class StrategyImportKind { Text, Date, Number };
struct StrategyImportColumn {
    const char* title;
    const char* field;
    StrategyImportKind kind;
    const char* requiredMessage; // null when the cell may be empty
};
// Columns 1 to 26 in order.
extern const StrategyImportColumn kStrategyImportColumns[26];

// Writes "销售策略导入模板.xls" into desktopDir and tells the operator; answers the path (empty
// when it could not be written).
QString WriteStrategyImportTemplate(const QString& desktopDir);

struct StrategyImportRun {
    QString path;
    bool overwrite = true; // "覆盖导入"; false: "跳过导入"
    QString dealerCode, today, operatorName;
};
// Imports the first sheet of the workbook; new strategies go into list (reopened on no rows) and
// are sent together at the end, overwrites are written at once. Each line's verdict goes into
// column 28 of the workbook, which is saved in place. False when a required cell was missing (the
// operator was told; nothing new was sent and the workbook was left as it was).
bool ImportStrategies(const StrategyImportRun& run, ClientDataSet& list, ClientDataSet& scratch);

} // namespace tarvik
