/*
 * Decides rights from the operator's own fields alone, querying no database.
 */
#include "appserver/sessionoperator.h"

namespace tarvik {

bool SessionOperator::administrator() const {
    const QString administrator = QStringLiteral("管理员");
    return name.trimmed() == administrator || position.trimmed() == administrator;
}

bool SessionOperator::holds(const QString& right) const {
    // Asking for "s0201" finds "S0201"; a right stored in small letters never matches.
    return administrator() || rights.contains(right.toUpper());
}

QString SessionOperator::describe() const {
    // One arg call for all three keeps a "%2" inside dealer literal.
    return QStringLiteral("%1/%2(%3)").arg(dealer, code, name);
}

} // namespace tarvik
