#pragma once

// Pieces the used-car sale forms share: the class names they open each other by, the captions of
// the deal and stock columns, the dealer's head-office approval switch, the stock cars no sale
// holds, copying an approved buyer into a sale, and the sale's writes on the head office: the save
// (a number only when the deal has none, a change of car, the one-sale-per-car rule, all in one
// server transaction) and the state changes, each conditional on the state stored.

#include "platform/data/params.h"
#include "platform/ui/datagrid.h"

#include <QString>
#include <QStringList>

class QColor;

namespace tarvik {

class ClientDataSet;
class DocumentForm;

inline constexpr const char* kUsedCarSaleList = "esc_xs1_f"; // the work form's object name
inline constexpr const char* kUsedCarSaleEditor = "Tesc_xs1_xj_f";
inline constexpr const char* kUsedCarStockPicker = "Tesc_clxs_f";
inline constexpr const char* kUsedCarBuyerPicker = "Txs_kh_f";
inline constexpr const char* kUsedCarSalePrint = "Tescprintf";
inline constexpr const char* kUsedCarPhotos = "Tesc_zp_F";

// SetControlsEditable of the used-car editors: every text edit, memo, drop-down and check box of
// the document's fields takes the state and the colour, except the fields declared read-only and
// the named ones, which keep what they were built with.
void SetDocumentEditable(DocumentForm& form, bool editable, const QColor& colour, const QStringList& fixed);

// Grid columns of the named fields with the captions the used-car deal and stock forms give them.
QVector<GridColumn> UsedCarDealColumns(const QStringList& fields);
QVector<GridColumn> UsedCarStockColumns(const QStringList& fields);
// The approved buyer prospects' grid (buyer picker, the sale list's 未建档).
QVector<GridColumn> UsedCarBuyerColumns(bool stateSecond);

// The columns a change of car moves from one deal to the other.
const QStringList& UsedCarSaleFields();

// The dealer's parameter "ESCZBSH": "1" or "0" ("0" without a row); any other value leaves
// `current` as it was.
QString ReadHeadOfficeApproval(const QString& current);

// Fills dm2->cds_esc_clkc with the dealer's cars in stock that no sale holds.
void LoadCarsForSale();

// The current approved buyer of dm2->cds_esc_gkjd into the sale side of the current deal row.
void CopyBuyerProspect(ClientDataSet* deal);

// Saves the sale side of the current deal row of dm2->cds_esc_jy ("save" or "confirm"), leaving the
// deal `release` when a change of car moves the sale; what the deal row holds besides what was read
// goes with it. Answers the deal's number; throws the server's refusal (nothing written).
QString SaveUsedCarSale(const QString& action, const QString& release);

// A state change of a sale by a named statement conditional on the stored state; answers whether
// the deal was changed. The statement's :jxsh and :zyh come from the current deal row.
bool ChangeUsedCarSale(const char* statement, Params params = {});

} // namespace tarvik
