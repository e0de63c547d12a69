#pragma once

// The rules of what follows a vehicle order that its forms share: the statements of waybills,
// discount requests, fee applications and accounts, the settlement statement, transfers and
// returns; the acceptance marks kept on the client; the checks of a fee application; the fee
// account text of the settlement statement; the status labels of transfers and returns.

#include "platform/data/namedstatements.h"

#include <QString>
#include <QStringList>

namespace tarvik {

class ClientDataSet;
class DataGrid;

const StatementSet& OrderFollowUpStatements();
inline QString FollowSql(const char* name) {
    return OrderFollowUpStatements().text(name);
}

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
