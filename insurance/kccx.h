#pragma once

// "精品库存查询": the accessory and care-product stock of the dealer's station (`t_pj_kc` of the
// after-sales store): an exact part-number search that falls back to a containing one, the stock of
// one part per branch (Twdkc_f "网点库存"), and the import of a sheet that replaces the stock of the
// branches it names in one transaction.

#include "platform/ui/listform.h"

#include <QDialog>
#include <QStringList>
#include <QVector>

class QComboBox;
class QLineEdit;

namespace tarvik {

class AppServerConnection;
class ClientDataSet;
class DataGrid;
class FormAction;
class ImportColumnWidths;
class Sheet;

// One row of the stock sheet, by column position (column 1 unused): branch, category, part number,
// name, quantity (a whole number; 0 for any other text), unit, outgoing price (0 for no number),
// models, location, supplier.
struct StockSheetRow {
    QString fc, cldl, clh, clmc;
    qint64 sl = 0;
    QString dw;
    double ckj = 0;
    QString sycx, hwh, zjghdw;
};
// The rows of the sheet from row 2 until the first row whose column 2 is blank.
QVector<StockSheetRow> StockSheetRows(const Sheet& sheet);
// The same of the workbook's first sheet; false with the reason when the workbook cannot be read.
bool ReadStockSheet(const QString& path, QVector<StockSheetRow>* rows, QString* error);
// Why the rows cannot replace the stock, one reason per refused row ("第n行：…", row 1 the titles): a
// category other than "精品" or "养护品" (the list shows no other; a file laid out otherwise shows
// here) or a text wider than its column of the stock (`widths` of t_pj_kc). Empty when all fit.
QStringList StockSheetRefusals(const QVector<StockSheetRow>& rows, const ImportColumnWidths& widths);
// Replaces the station's stock of the branches the rows name with the rows, in one transaction on
// the after-sales server's connection; answers the server's word ("1" when done).
QString ReplaceStationStock(AppServerConnection* afterSales, const QString& station,
                            const QVector<StockSheetRow>& rows);

class Tkccx_f : public ListForm {
    Q_OBJECT
  public:
    Tkccx_f();
    ~Tkccx_f() override;

    ClientDataSet* kccx_cds;
    QLineEdit *clh_edit, *clmc_edit, *sycx_edit, *clzbm_edit;
    QComboBox* cldl_cmb;
    FormAction *cz_spbtn, *wdkc_spbtn, *import_spbtn, *gb_spbtn;

    void searchClick(); // the exact part number first, then containing it
    void branchStockClick();
    void importClick();

  protected:
    QueryBuilder buildQuery() override;
    void firstShown() override;

  private:
    bool exact_ = true;
};

class Twdkc_f : public QDialog {
    Q_OBJECT
  public:
    Twdkc_f(const QString& category, const QString& partNumber, QWidget* parent = nullptr);
    ClientDataSet* wdkc_cds;
    DataGrid* grid;

  protected:
    // Opens wide enough for every column of the grid.
    void showEvent(QShowEvent* event) override;

  private:
    bool widened_ = false;
};

} // namespace tarvik
