#pragma once

// The named statements of the decoration forms: the catalogue and its chooser, gift packages, the
// parts stock of the service station, the contract decoration list and its change form, the invoice
// change requests, a paid contract's items and the accessories of stock vehicles.

#include "platform/data/namedstatements.h"

namespace tarvik {

const StatementSet& DecorationStatements();
inline QString ZsSql(const char* name) {
    return DecorationStatements().text(name);
}

} // namespace tarvik
