#pragma once

// Prepares every statement of a subsystem's set on each test backend (SQLite, and PostgreSQL when
// TARVIK_TEST_PG is set) against the base schema: a misspelt table, column or function fails.
// Procedure calls ("exec name ...") are run by the server's own procedures and are checked by name.

#include "platform/data/namedstatements.h"

namespace tarvik::testing {

void ExpectStatementsPrepare(const StatementSet& set);

} // namespace tarvik::testing
