#pragma once

// The named statements of the used-car deal forms: deals, their numbers, state steps, approval,
// photos and import on the head office; the register of cars for sale and its contacts, makes and
// dealer rows on the main connection.

#include "platform/data/namedstatements.h"

namespace tarvik {

const StatementSet& EscDealStatements();
inline QString EscDealSql(const char* name) {
    return EscDealStatements().text(name);
}

} // namespace tarvik
