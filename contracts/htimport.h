#pragma once

// The contract list's spreadsheet imports of two dealers: the brand's delivery list (DealerBrand
// "通用别克") and the dealer's own contract list (DealerCode "ZOLT"). Each row of the first sheet
// inserts a contract or updates the one with its number; the outcome of each row is written into a
// result column of the sheet, which is saved and shown to the operator at the end.

#include <QString>

class QWidget;

namespace tarvik {

class Sheet;

enum class ContractImportKind { Brand, Dealer };

// Lets the operator choose a workbook (nothing when none is chosen) and imports it.
void ImportContracts(ContractImportKind kind, QWidget* busyArea);
// Imports a chosen workbook; answers the rows handled (inserted, updated or failed).
int ImportContractWorkbook(ContractImportKind kind, const QString& path, QWidget* busyArea);

} // namespace tarvik
