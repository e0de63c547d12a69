#pragma once

// The statements of the target achievement: one per tab and date column ("qyrq" signing, "kprq"
// invoicing), over the dealer's contracts that pass the form's filter (values :jxsh, :zt, :yhmc,
// :lxrdh, :cx, :ywlx, :xsy, :fgsh, :d1, :d2).

#include "platform/data/namedstatements.h"

namespace tarvik {

const StatementSet& AchievementStatements();
// The statement of a tab (its key, "tc_month" ...) on the date column.
QString AchievementSql(const char* tab, bool signing);

} // namespace tarvik
