#pragma once

// The named statements of the used-car forms: prospects of both sides, their follow-ups and lists,
// on the head-office connection; code lists and dealer parameters on the main connection.

#include "platform/data/namedstatements.h"

namespace tarvik {

const StatementSet& EscStatements();
inline QString EscSql(const char* name) {
    return EscStatements().text(name);
}

} // namespace tarvik
