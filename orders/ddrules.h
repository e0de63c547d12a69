#pragma once

// The rules of vehicle orders that the order list and the order editors share: the status labels,
// whether an order opens for editing, the statements of the list, its statistics and its
// applications, and the forms of the next steps opened by class name.

#include "platform/data/namedstatements.h"

#include <QString>
#include <QVariantMap>

namespace tarvik {

class ClientDataSet;

const StatementSet& OrderStatements();
inline QString OrderSql(const char* name) {
    return OrderStatements().text(name);
}

// The label of a status code in the list ("A" 已验收); empty for a code the list does not know.
QString OrderStatusLabel(const QString& zt);
// The items of the status box after "所有", and the code each stands for.
const QList<QPair<QString, QString>>& OrderStatusItems();
// The audit mark of `shzt`: "  √" for "1", "  ×" for "2", else empty.
QString OrderAuditMark(const QString& shzt);

// Whether 打开 edits an order (else it shows the order's lines): a normal order while "0", any
// other kind while "1" or lower.
bool OrderOpensForEditing(const QString& dhlx, const QString& zt);

// A truck carries 6 or 8 cars: a quantity that is a multiple of neither asks before saving.
bool LoadsFitTrucks(int quantity);

// Saves an order with its lines through the server in one transaction; a new order gets its work
// number and its order number (the letter "M" or "T" before the dealer's serial of the month). Throws
// the server's refusal.
void SaveOrder(ClientDataSet& header, ClientDataSet& lines, bool isNew, const QString& letter);

// The forms of the fee applications and the discount request, built with the next steps and opened
// by class name; "该功能尚未提供。" while one is not registered. Answers the dialog's result, -1
// when the class is not there.
inline constexpr const char* kDiscountRequestForm = "Tdhbgnrf";
inline constexpr const char* kNetworkFeeForm = "Twlyybgnrf";
inline constexpr const char* kCustomerSupportForm = "Tkhzcnrf";
struct ApplicationOpening {
    QString className;
    QString openMode;   // "new" for a new application
    bool saveAllowed = true;
    QString balance;    // shown in the form's balance label; empty: none
};
int OpenOrderApplication(const ApplicationOpening& opening);

} // namespace tarvik
