#pragma once

// What rows of a list the logged-in operator sees: the dealer's, the outlet's, and those of the
// salespeople visible to the operator, added to a list's search in one call.
//
//   QueryBuilder q("select * from jxs_gkjd");
//   ScopeToOperator(q, {.branchColumn = "fgsh", .salespersonColumns = {"czy"}});

#include "platform/data/querybuilder.h"

#include <QStringList>

namespace tarvik {

struct ListScope {
    QString dealerColumn = QStringLiteral("jxsh"); // = DealerCode; empty: no dealer term
    QString branchColumn;                          // the outlet rule of the login; empty: none
    QStringList salespersonColumns;                // a row shows when one names a visible salesperson
    // The administrator, the position "信息专员" and the dealer's sharing switches (GXKH, QKSHGX)
    // lift the salesperson limit; false keeps only the administrator's exemption.
    bool sharingLiftsLimit = true;
};

// Whether the salesperson limit holds for the logged-in operator under the scope's exemptions.
bool SalespersonLimitApplies(const ListScope& scope = ListScope());
// The visible salespeople of the operator (read by the main window after login).
QString VisibleSalespeopleText();
// Adds the scope's terms, every value bound.
void ScopeToOperator(QueryBuilder& q, const ListScope& scope = ListScope());

} // namespace tarvik
