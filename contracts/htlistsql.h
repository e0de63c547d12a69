#pragma once

// The named statements of the contract list, the contract type chooser, the contract chooser and
// the approval forms.

#include "platform/data/namedstatements.h"

class QWidget;

namespace tarvik {

// The contract editor, opened by class name.
inline constexpr const char* kContractEditor = "Txshtxjf";

const StatementSet& HtListStatements();
inline QString HtListSql(const char* name) {
    return HtListStatements().text(name);
}

} // namespace tarvik

namespace tarvik {

class QueryBuilder;
class ClientDataSet;

// The salespeople visible to the operator (the main window's list "name1,name2,..."), each name
// matched whole: "王芳" never lets "王" through.
QStringList VisibleSalespeopleNames();
// Keeps the rows whose trimmed column is one of those names (none: no row).
void LimitToVisibleSalespeople(QueryBuilder& q, const QString& column);

// Opens the contract editor on the current row of cds_xsht in edit mode, its purchase-type radio
// button ("现车", "在途" or "订车") ticked.
void OpenContractEditor(const QString& purchaseType);
// Ticks the radio button of a form that has the caption.
void TickRadio(QWidget* form, const QString& caption);

// The drop-down of a query box: an empty choice, then the trimmed values of the field that the named
// statement (taking the dealer as :jxsh when it asks for it) returns.
QStringList ChoicesOf(const char* statement, const QString& field);

// Sets a field of a dataset's current row by name (nothing when it has no such field).
void SetFieldText(ClientDataSet* ds, const char* field, const QString& value);
// The trimmed text of a field of the current row; empty when the dataset is closed or lacks it.
QString FieldText(const ClientDataSet* ds, const char* field);

} // namespace tarvik
