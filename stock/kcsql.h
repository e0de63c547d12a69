#pragma once

// The named statements of the stock forms: the stock list and picker, statistics, edits, moves,
// price-change log, certificate pictures, stock-age bands and historical stock.

#include "platform/data/namedstatements.h"

namespace tarvik {

const StatementSet& StockStatements();
inline QString StockSql(const char* name) {
    return StockStatements().text(name);
}

} // namespace tarvik
