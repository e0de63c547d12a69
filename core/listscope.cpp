/*
 * Adds to a query the conditions that limit a list to what the current operator may see.
 * ScopeToOperator handles dealer, branch and salesperson in turn, skipping a part whose column is
 * not named, and asks SalespersonLimitApplies whether the last one is wanted.
 */
#include "core/listscope.h"

#include "core/mainf.h"
#include "core/pub.h"
#include "core/sharedroutines.h"

namespace tarvik {

bool SalespersonLimitApplies(const ListScope& scope) {
    if (IsAdministrator()) return false;
    if (!scope.sharingLiftsLimit) return true;
    if (OperatorPosition == QStringLiteral("信息专员")) return false;
    return !CustomerSharingOn() && !AdvisorSharingOn();
}

// Without a main window the text is empty, and the salesperson condition then matches no row.
QString VisibleSalespeopleText() {
    return mainf ? mainf->VisibleSalespeople : QString();
}

void ScopeToOperator(QueryBuilder& q, const ListScope& scope) {
    if (!scope.dealerColumn.isEmpty())
        q.where(scope.dealerColumn + QStringLiteral(" = :scope_jxsh"),
                {{QStringLiteral("scope_jxsh"), DealerCode}});
    if (!scope.branchColumn.isEmpty()) {
        // A branch of the kind 其它分店 sees rows whose column contains its code; any other kind sees
        // only rows where the column is blank.
        if (BranchKind == QStringLiteral("其它分店"))
            q.where(scope.branchColumn + QStringLiteral(" like :scope_fgsh"),
                    {{QStringLiteral("scope_fgsh"), QLatin1Char('%') + BranchCode + QLatin1Char('%')}});
        else
            q.where(QStringLiteral("coalesce(") + scope.branchColumn + QStringLiteral(", '') = ''"));
    }
    if (!scope.salespersonColumns.isEmpty() && SalespersonLimitApplies(scope)) {
        // The trimmed column occurs in the text of visible salespeople; an empty column never does.
        QStringList alternatives;
        for (const QString& c : scope.salespersonColumns)
            alternatives
                << QStringLiteral("(trim(%1) <> '' and :scope_visible like '%' || trim(%1) || '%')").arg(c);
        q.where(QLatin1Char('(') + alternatives.join(QStringLiteral(" or ")) + QLatin1Char(')'),
                {{QStringLiteral("scope_visible"), VisibleSalespeopleText()}});
    }
}

} // namespace tarvik
