#pragma once

// The three vehicle actions of the contract editor:
//   cxButton1Click (选择) -> ChooseContractVehicle: fills the vehicle of a contract still being
//       written from the stock picker (source 现车 / 在途) or the price-list picker (订车); changes
//       only the row, which the save stores.
//   xc_btnClick (选车)    -> PutStockVehicleOnContract: a stock vehicle on a confirmed contract,
//       stored at once by the server (wx_htxc), the previous vehicle released.
//   hc_btnClick (换车)    -> ExchangeContractVehicle: another vehicle for an invoiced contract,
//       stored at once; the contract goes back to 已确认 and the former vehicle is free again.
// 选车 and 换车 check their rights (B010618, B010619) themselves; 选择 has none. Each shows its own
// refusals and messages (caption "提示") and answers whether the contract got a vehicle.
//
// The pickers are opened modally by class name through the form registry: "Tkcf" (stock) with
// CallerMode "xshtxjf" and the contract dataset as its target, and "Tpzjgf" (price list) with
// CallerForm "xshtxjf". Both write their choice into the contract row (`dph`, `wlh`); while the
// price-list picker is open these units register the material-number sink
// (SetContractMaterialSink) themselves.

#include "contracts/hthost.h"

#include <QString>

namespace tarvik {

// 选择.
bool ChooseContractVehicle(ContractEditorHost& host, const ContractDataSets& ds);
// 选车 (only below status "2").
bool PutStockVehicleOnContract(ContractEditorHost& host, const ContractDataSets& ds);
// 换车 (only in status "2"). The contract and the stock rows of both vehicles are written in one
// server transaction, as the contract save writes them.
bool ExchangeContractVehicle(ContractEditorHost& host, const ContractDataSets& ds);
} // namespace tarvik
