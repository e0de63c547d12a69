#pragma once

// PostgreSQL's changes of a table's columns, each op its own statements.
#include "appserver/schema/schemaops.h"

namespace tarvik::schema {

// An op of a table's columns (add, alter, default, key); the register is left to the caller.
void pgChangeColumns(Database& db, const Op& op);

} // namespace tarvik::schema
