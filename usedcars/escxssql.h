#pragma once

// The named statements of the used-car sale forms: deals held by a sale, stock cars that may be
// sold, approved buyers, the sale's saves and state changes on the head-office connection; channel
// customers, the dealer's approval switch and the dealer row on the main connection.

#include "platform/data/namedstatements.h"

namespace tarvik {

const StatementSet& EscSaleStatements();
inline QString EscSaleSql(const char* name) {
    return EscSaleStatements().text(name);
}

} // namespace tarvik
