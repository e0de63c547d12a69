#pragma once

// The sales-strategy lines of a contract (`htxscl`): the strategies that apply to it, shown in the
// strategy grids of the editor's tabs 大客户 and 置换. The editor wires:
//   dkhlx_cmbChange           -> LoadStrategyLines(ds, false, StrategyFilter::ByName(chosen type))
//   bsSkinPageControl1Change  -> FilterStrategyLinesForTab(ds.htxscl, caption of the tab shown)
//   xscl_delClick (删除)      -> DeleteStrategyLine(ds.htxscl)
// After a save the server rebuilds the lines (sp_xscltz); that call belongs to the save.

#include "contracts/hthost.h"

#include <QString>

namespace tarvik {

// What LoadStrategyLines asks of the candidate strategies besides the contract's vehicle and date.
// Values only: the statement is built from fixed text with bound parameters.
struct StrategyFilter {
    QString strategyName; // `clmc` equal to this; empty: any
    static StrategyFilter ByName(const QString& name) { return StrategyFilter{name}; }
};

// Adds the matching strategies of the dealer as lines of ds.htxscl (never a second line of the
// same `clmc`). With allStrategies false the strategies for the contract's series, model and
// colour, falling back to series and model, then series alone; with true every active strategy of
// the dealer. Needs an open contract dataset with the signing date ("签约日期不能为空。") and the
// series ("车系不能为空。") filled; answers the number of lines added, -1 when refused.
int LoadStrategyLines(const ContractDataSets& ds, bool allStrategies, const StrategyFilter& extra);

// The tab filter of the strategy lines: 大客户 shows `cllb` 大客户, 贷款 金融, 置换 置换; any other
// tab caption leaves the filter as it is.
void FilterStrategyLinesForTab(ClientDataSet* htxscl, const QString& tabCaption);

// 删除 of the strategy grids (no right check): deletes the current line when there is one;
// answers whether one was deleted.
bool DeleteStrategyLine(ClientDataSet* htxscl);

} // namespace tarvik
