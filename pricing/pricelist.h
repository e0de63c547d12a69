#pragma once

// Shared rules of the configuration price list (table pzjg): which rows an operator sees, and the
// search statements of the picker and the maintenance list.

#include "platform/remote/params.h"

#include <QString>
#include <optional>

namespace tarvik {

// A statement and its bound values.
struct PriceQuery {
    QString sql;
    Params params;
};

// The rows the logged-in operator may see: the dealer column holds the dealer number (it may name
// several dealers), plus the outlet condition of the login (empty for the dealer's own operators).
QString PriceRowVisibility(const QString& branchFilterSql);
// The bound value of that condition's :jxsh.
Param PriceDealerParam(const QString& dealerCode);

// "100", "全部", "" ...: the limit clause of a row-count choice (empty for no limit).
QString RowLimitClause(const QString& rowCount);

// A text for a "like" comparison that matches the value literally inside any text.
QString LikeContaining(const QString& value);

// The picker's search: active rows with a series, visible to the operator.
struct PickerCriteria {
    QString series, configType, materialNo, model, colour, description, priceFrom, priceTo, rowCount;
};
// Null when a price bound is not a whole number (the caller shows PriceCheckMessage()).
std::optional<PriceQuery> PickerSearch(const PickerCriteria& c, const QString& dealerCode,
                                       const QString& branchFilterSql);
QString PriceCheckMessage();

// The maintenance list's search: rows of every status with a series, each criterion a prefix.
struct MaintenanceCriteria {
    QString series, model, materialNo, colour, category, configType, outlet, rowCount;
};
PriceQuery MaintenanceSearch(const MaintenanceCriteria& c, const QString& dealerCode,
                             const QString& branchCode, const QString& branchFilterSql);

// The colour code of a material number: its characters 16 to 18 once trimmed (empty when shorter).
QString ColourCodeOf(const QString& materialNo);

} // namespace tarvik
