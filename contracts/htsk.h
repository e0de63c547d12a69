#pragma once

// The contract receipt record `htsk`: the shared receipt dataset `cds_htsk` with its labels and
// formats, the statements of the payment steps, the receipt numbers (sp_getddh, kind "htsk"), the
// rows the payment steps append, the advance sums per category, and the contract's estimated items
// with their actual twins.
//
// A receipt number is a prefix letter ("S" payment form, "H" single entry, "T" return refund) and
// the server's "yymm" + five-digit serial, one serial per dealer and month whatever the prefix.
// Every number is reserved on the server, also the further numbers of a save writing several rows:
// two workstations saving at the same moment never write the same number.

#include "platform/data/namedstatements.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <array>

namespace tarvik {

class ClientDataSet;

const StatementSet& HtskStatements();
inline QString HtskSql(const char* name) {
    return HtskStatements().text(name);
}

// Labels and formats of `cds_htsk` (once per data module).
void SetUpReceiptRecord();

// The receipts of a contract into `cds_htsk` (the dealer's rows of that contract number).
void LoadContractReceipts(const QString& htbh);

// A fresh receipt number with its prefix; "yymm" defaults to that of ServerDateCompact. Throws
// what the server throws.
QString DrawReceiptNo(QChar prefix, const QString& yymm = QString());

// What every receipt row of one save shares.
struct ReceiptCommon {
    QString htbh, zy, fksj, skr, fkr, memo;
};
// One row of a save: the category, the signed amount (above 0 income, below 0 a payment, 0 no
// row), the payment method and the bank.
struct ReceiptLine {
    QString fklb;
    double amount = 0;
    QString fkfs, yh;
};

// Appends one receipt row with the number to ds (not posted to the server): jxsh DealerCode, czy
// OperatorName, bz "1", fgsh empty, zt "1", je / zcje by the sign. Nothing when the amount is 0.
void AppendReceipt(ClientDataSet* ds, const QString& zyh, const ReceiptCommon& common,
                   const ReceiptLine& line);

// Appends the lines of one save in their order, numbered as the payment steps number them: the
// first line takes the first number when it is written (a first line of 0 leaves its number
// unused) and every later line that is written takes the next one. Answers the rows written.
int AppendReceiptLines(ClientDataSet* ds, QChar prefix, const ReceiptCommon& common,
                       const QVector<ReceiptLine>& lines);

// The advance categories in the order the steps write them, and their contract fields.
struct AdvanceCategory {
    const char* word;     // 车款, 保险费, ...
    const char* advance;  // ysck, ...
    const char* actual;   // sjck, ...
    const char* estimate; // ygck, ...
};
const std::array<AdvanceCategory, 6>& AdvanceCategories(); // 车款 保险费 装潢费 贷款手续费 上牌费 其它费

// The net receipts (sum of je less sum of zcje) of the contract's "-预收" categories, in the order
// of AdvanceCategories, and their total at index 6.
std::array<double, 7> SumAdvanceReceipts(const QString& htbh);

// The estimated items of the contract and their actual twins (ylf -> sjjqx, ...).
struct ItemTwin {
    const char* estimate;
    const char* actual;
    const char* label;
};
const QVector<ItemTwin>& ContractItemTwins();

// The amount of a field of ds's current row: 0 when empty or not a number.
double AmountOf(const ClientDataSet* ds, const char* field);
// Whether the field shows no text.
bool IsBlank(const ClientDataSet* ds, const char* field);
// An amount as the payment form writes it into a field: plain number text ("1234.5").
QString AmountText(double amount);

} // namespace tarvik
