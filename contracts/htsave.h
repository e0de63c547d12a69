#pragma once

// Storing a sales contract written in the editor, and its two status actions.
//
// SaveContract takes the document it stores: the contract's row with its line datasets (the
// editor's own, see hthost.h). It runs the checks in their order (each refusal an information box
// "提示"), totals the lines and recomputes the amounts, gives a new contract its number, and then
// writes the contract, its decoration and other item lines, its strategy lines and the stock rows
// it reserves or releases in ONE server call and one server transaction: the contract's vehicle is
// reserved (`zt` "1" with salesperson, customer and signing date; a 虚拟 contract marks it 虚拟
// instead) and a vehicle the contract no longer names is released. A vehicle that another contract
// holds meanwhile refuses the save ("该车辆已建立销售合同，请选择其它车辆。") and writes nothing.
// After the save the server rebuilds the contract's strategy rebates (sp_xscltz).

#include "contracts/hthost.h"

#include <QString>
#include <functional>

namespace tarvik {

class ClientDataSet;

inline constexpr const char* kVehicleTakenMessage = "该车辆已建立销售合同，请选择其它车辆。";
inline constexpr const char* kStockUpdateFailed = "库存更新失败！  ";

// What the save needs of the editor.
struct ContractSaveContext {
    QString saleKind;                      // "zjxs", "ddxs" or empty
    QString editorMode;                    // "new", "edit" or empty
    QString originalChassisNo;             // the vehicle the contract had when the editor prepared its state
    QString vehicleSource;                 // "现车", "在途" or "订车"
    double* seriesDiscountLimit = nullptr; // receives the series limit the discount check read
    // The editor's own steps; each may be empty (then skipped).
    std::function<void()> focusNumber;          // moves the focus so that the edited field is posted
    std::function<bool()> totalDecorationLines; // DBGrid1Exit
    std::function<bool()> totalOtherItemLines;  // DBGrid2Exit
    std::function<bool()> recalculate;          // DBEdit21Click
};

// The checks of the contract's current row, in their order; the first refusal is shown and answers
// false.
bool CheckContract(ClientDataSet* contract, const ContractSaveContext& ctx);

// The checks, then the store of the document: the contract's current row with its lines (a line
// dataset may be null). True when the contract with all its rows was written.
bool SaveContract(const ContractDataSets& doc, const ContractSaveContext& ctx);

enum class StoreOutcome { Stored, Rejected, VehicleTaken, StockFailed };

// One store in two steps, so that two workstations can be seen racing for one vehicle: prepare()
// reads the stock rows the save changes and refuses a vehicle another contract holds; commit()
// writes everything in one server transaction, and a stock row that changed since prepare() (the
// other workstation reserved the vehicle first) writes nothing and answers VehicleTaken.
class ContractStore {
  public:
    ContractStore(const ContractDataSets& doc, const QString& originalChassisNo);
    ~ContractStore();
    ContractStore(const ContractStore&) = delete;
    ContractStore& operator=(const ContractStore&) = delete;
    StoreOutcome prepare();
    StoreOutcome commit(QString* message = nullptr);

  private:
    ContractDataSets doc_;
    QString original_;
    ClientDataSet* stock_;
};

// Writes the document and the stock change in one server transaction: the vehicle of the
// contract's `dph` is reserved (新车销售) or marked 虚拟, the vehicle originalChassisNo released
// when it differs. Nothing is written unless everything is. A rejected contract or line row has
// been told to the operator by its dataset; VehicleTaken and StockFailed tell nothing (the caller
// shows the message; *message holds the server's text for StockFailed).
StoreOutcome StoreContractDocument(const ContractDataSets& doc, const QString& originalChassisNo,
                                   QString* message = nullptr);

// 确认 after its right and question: save ("订单信息保存失败。" when it fails), then wx_htqr with
// its message. True when the contract was saved (the editor closes then, confirmed or not).
bool ConfirmContract(const ContractDataSets& doc, const ContractSaveContext& ctx);
// 撤销 of the contract's current row after its right and question: wx_xshtcx. True when revoked.
bool RevokeContract(ClientDataSet* contract);

// The discount giver chosen: the contract's discount becomes the larger of the giver's own
// per-vehicle limit and the position limit for the contract's series.
void PresetDiscountForGiver(ClientDataSet* contract, const QString& giver);

} // namespace tarvik
