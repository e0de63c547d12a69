#pragma once

// The named statements of the plan families: one set of texts, made for each family's plan, item
// and media tables ("ewcx.search", "xzcx.items", ...), and the statements the families share.

#include "platform/data/namedstatements.h"

namespace tarvik {

struct PlanFamily;

const StatementSet& PlanStatements();
// A statement of the family ("search", "delete", ...).
QString PlanSql(const PlanFamily& f, const char* name);
// A statement the families share ("sales_company", "dealer_row", ...).
QString ProgrammeSql(const char* name);

} // namespace tarvik
