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
#include "core/queries.h"

#include <QString>

namespace tarvik {

// 选择.
bool ChooseContractVehicle(ContractEditorHost& host, const ContractDataSets& ds);
// 选车 (only below status "2").
bool PutStockVehicleOnContract(ContractEditorHost& host, const ContractDataSets& ds);
// 换车 (only in status "2").
bool ExchangeContractVehicle(ContractEditorHost& host, const ContractDataSets& ds);

// The stock rows that follow a contract's vehicle, edited in a dataset of their own so that they are
// applied in one server transaction with the contract (ApplyUpdatesTogether({xsht, dataset()})):
// the former vehicle is released (`zt` "0", `xsy`, `yhmc`, `qyrq` emptied) when it differs from the
// contract's; the contract's vehicle, when there is one, is marked `ywlx` "虚拟" for business type
// 虚拟, or reserved (`zt` "1" with the salesperson, customer and signing date) for 新车销售. The
// contract save and 换车 both use it.
class ContractStockChange {
  public:
    // Reads the rows and edits them; answers whether any stock row changes.
    bool Prepare(const QString& previousChassis, const QString& chassis, const QString& businessType,
                 const QString& salesperson, const QString& customer, const QString& signingDate);
    ClientDataSet* dataset() { return &rows_.ds(); }

  private:
    PrivateQuery rows_;
};

} // namespace tarvik
