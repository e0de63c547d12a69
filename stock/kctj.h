#pragma once

// The statistics of the stock list's tabs: counts and shares by location, series, model and
// material number, counts by stock age, average age per series and model, the ageing alert, the
// series and colour counts, the outlet table and the age structure of the server, and the rows a
// statistic row stands for.

#include "stock/kcrules.h"

#include <QString>

namespace tarvik {

class ClientDataSet;

enum class StockStat {
    ByLocation,
    BySeries,
    ByModel,
    ByMaterial,
    ByAge,
    SalesRatio,
    AverageAge,
    AgeAlert,
    SeriesColour,
    Outlets,
    AgeStructure
};

// The dealer's whole stock, without any filter.
int DealerStockCount();

// Fills out with the statistic (ByLocation … AgeAlert, Outlets, AgeStructure into the shared
// statistics dataset, AverageAge and SeriesColour into the form's own).
void RunStockStatistic(StockStat stat, const StockFilter& filter, ClientDataSet& out);

// The dealer's stock rows with the series and colour, the age, or the ageing alert of a series.
enum class StockDrill { SeriesColour, Age, AgeAlert };
void LoadStockDrill(StockDrill kind, const QString& cx, const QString& ys, int age, ClientDataSet& out);

} // namespace tarvik
