#pragma once

// The manufacturers' delivery files: each row a vehicle, in one of four layouts chosen by the car
// brand the dealer sells. Rows become receiving lines of notes grouped by waybill number (the
// database rules make their stock rows); a vehicle already received is overwritten (the dealer's
// own lines only) or skipped; material numbers the price list does not know are collected for
// "配置价格" (Tdrxxf). Each row's outcome goes into its status cell. And the generic layout's
// empty template.

#include "platform/ui/workforms.h"

#include <QString>
#include <QStringList>

namespace tarvik {

class ClientDataSet;
class DataGrid;
class FormAction;
class Sheet;

enum class ReceivingLayout { Generic, Hzdz, Skd, Bm };
// The generic layout's titles, columns 1 to 23, as its template writes them.
QStringList ReceivingImportTitles();
// "上海大众" Hzdz, "斯柯达" Skd, "宝马" Bm, any other brand Generic.
ReceivingLayout ReceivingLayoutOfBrand(const QString& brand);

struct ReceivingImportOutcome {
    int rows = 0;         // rows walked
    int lines = 0;        // receiving lines stored
    bool stopped = false; // a row stopped the whole import (its message was shown)
    // The rows refused before or by the server, each "第n行：" and why (a cell longer than its
    // column, a failed statement), for the operator.
    QStringList refusals;
};

// Walks the sheet from its second row to the first row without a VIN for the logged-in dealer.
// Material numbers missing from the price list are appended to newPrices (open, may be null).
ReceivingImportOutcome ImportReceivingSheet(Sheet& sheet, ReceivingLayout layout, bool overwrite,
                                            ClientDataSet* newPrices);

// The whole import of a file: read it (a generic file without the template's titles is refused and
// nothing read), walk it with the dealer's layout, show the workbook with its status column (generic
// and 宝马 layouts), tell the refused rows and, when material numbers were missing, open "配置价格".
// False when the file could not be read.
bool ImportReceivingFile(const QString& path, bool overwrite);

// Writes "车辆入库导入模板.xls" (the generic layout's titles) into desktopDir and tells the operator;
// answers the path (empty when it could not be written).
QString WriteReceivingTemplate(const QString& desktopDir);

// "配置价格": the material numbers of an import that the price list did not know, completed by the
// operator and saved as new price-list rows (dm->cds_pzjg).
class Tdrxxf : public EntryForm {
    Q_OBJECT
  public:
    explicit Tdrxxf(QWidget* parent = nullptr);
    DataGrid* grid;
    FormAction *SaveAction, *ExportAction;
    void save();
};

} // namespace tarvik
