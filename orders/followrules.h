#pragma once

// The rules of what follows a vehicle order that its forms share: the statements of waybills,
// discount requests, fee applications and accounts, the settlement statement, transfers and
// returns; the acceptance marks kept on the client; the checks of a fee application; the fee
// account text of the settlement statement; the status labels of transfers and returns.

#include "platform/data/namedstatements.h"
#include "platform/text/stamps.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QWidget;

namespace tarvik {

class ClientDataSet;
class DataGrid;
class DBDateEdit;
class DBEdit;
class ListForm;
struct CellContext;
struct CellStyle;
struct GridColumn;

const StatementSet& OrderFollowUpStatements();
inline QString FollowSql(const char* name) {
    return OrderFollowUpStatements().text(name);
}

// Labelled fields of a dialog in rows of `perRow` label and control pairs, in reading order.
class FieldRows {
  public:
    FieldRows(QWidget* owner, int perRow);
    QGridLayout* layout() const { return grid_; }
    QWidget* place(const char* caption, QWidget* control);
    // An edit bound to the dataset's field, named after it ("sqr_edit").
    DBEdit* bound(const char* caption, ClientDataSet* dataSet, const char* field, bool readOnly);
    // A read-only edit showing a text.
    QLineEdit* shown(const char* caption, const QString& text, const char* name);

  private:
    QWidget* owner_;
    QGridLayout* grid_;
    int perRow_;
    int count_ = 0;
};

// The date range and the status box of a list's query panel: the range captioned as given, then
// "状态" with "所有" and the states (item, code).
struct DateStatusFilters {
    DBDateEdit* from = nullptr;
    DBDateEdit* to = nullptr;
    QComboBox* status = nullptr;
};
DateStatusFilters AddDateStatusFilters(ListForm* list, const QString& dateCaption,
                                       const QList<QPair<QString, QString>>& states);

// The acceptance marks of the waybill and transfer acceptance grids: "0" not chosen, "2" chosen
// for this acceptance, "1" accepted by the server. They live in the client's copy of the rows and
// never go to the server.
QString ToggledMark(const QString& mark); // "0" <-> "2"; "1" stays
QString AcceptanceMarkText(const QString& mark); // "已验收", "√", ""
// Sets the mark of every row not accepted ("1") to the value, posting each, back on the first row.
void MarkUnacceptedRows(ClientDataSet* ds, const QString& value);
// A double click on the grid's status column toggles the current row's mark (a posted local edit);
// the status cells are painted in red with their texts.
void MakeMarkColumn(DataGrid* grid, const QString& field);

// A cell of a stamp column painted through StampText (answers whether the cell was one).
bool PaintStamp(const CellContext& cell, CellStyle& style);
// The columns with widths that show vehicle numbers, material numbers, models and time stamps whole.
QVector<GridColumn> WideColumns(QVector<GridColumn> columns);

// The status label of a waybill ("1" 未验收, "2" 已验收), a discount request ("1" 未确认, "2" 已确认),
// a transfer ("0" 未审核 .. "3" 已验收); empty for another code.
QString WaybillStatusLabel(const QString& zt);
QString DiscountStatusLabel(const QString& zt);
QString TransferStatusLabel(const QString& zt);
// The status text of the return form by the return's state and billing notice.
QString ReturnStatusText(const QString& zt, const QString& kptzd);

// The refusal of a fee application's amounts (texts as typed and shown), in the order the save
// checks them; empty when the requested amount may be saved.
QString FeeAmountRefusal(const QString& requested, const QString& regular, const QString& balance);

// The figures of an order behind its settlement statement's fee account.
struct SettlementFees {
    double sls = 0;             // accepted quantity
    double xzf = 0;             // options fee
    QStringList lineOptions;    // each order line's options text
    struct Configuration {
        QString cxzt, xh;
        double sls = 0;
    };
    QList<Configuration> configurations; // per price-list options text and model, summed quantity
    double fees[13] = {};       // flf, ssdzcf, khzcf, cxf, ztbtf, zxscflf, kczgzcbtf, tpyhf, cjflf,
                                // yjjlf, wlyyf, cjf, qtf
    QString feeMonth;           // "2026年11月"
};
// The header fee columns in the order of the account text.
const QStringList& SettlementFeeColumns();
// The fee account text ("memo"); empty when the accepted quantity is 0.
QString SettlementAccountText(const SettlementFees& f);
// The fee month of a settlement time: the month before its date, "yyyy年mm月"; empty when the
// first eight characters are no date (an order not settled yet).
QString SettlementFeeMonth(const QString& shsj);

} // namespace tarvik
