#pragma once

// Pieces the used-car sale forms share: the class names they open each other by, the captions of
// the deal and stock columns, the dealer's head-office approval switch, the stock cars no sale
// holds, copying an approved buyer into a sale, and the sale's writes on the head office: the save
// (a number only when the deal has none, a change of car, the one-sale-per-car rule, all in one
// server transaction) and the state changes, each conditional on the state stored.

#include "platform/data/params.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/requiredvalues.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <initializer_list>

class QColor;
class QJsonArray;
class QLabel;
class QLineEdit;
class QAction;
class QSize;

namespace tarvik {

class ClientDataSet;
class DBDateEdit;
class DocumentForm;
class FormAction;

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

// A line edit that turns typed letters into upper case; answers it.
QLineEdit* UpperCaseEdit(QLineEdit* edit);
// The same for the document's text edits of the named fields.
void UpperCaseFields(DocumentForm& form, const QStringList& fields);
// The brand drop-down ("cp") and the series drop-down ("cx1", the chosen brand's or every series)
// of a used-car document, read again at every drop-down.
void SetBrandAndSeriesLists(DocumentForm& form);
// The photo box of a used-car document below its fields, with the actions of its context menu and
// the buttons beside it; answers the box.
QLabel* AddPhotoBox(DocumentForm& form, const QSize& size, const QList<QAction*>& menu,
                    const QList<FormAction*>& buttons);
// The "from ... 至 to" date boxes of a list's query panel after a leading widget (a caption, a check
// box; none when null); answers the row.
QWidget* UsedCarDateRange(DBDateEdit*& from, DBDateEdit*& to, QWidget* lead = nullptr);
// A list's opening: the head-office link checked, the dates from the first of the server's month to
// the server's day, the search run.
void OpenUsedCarList(DBDateEdit* from, DBDateEdit* to, FormAction* search);

// Runs 检索 of the work form of that object name when it is open.
void SearchOpenList(const QString& formName);

// The used-car editors' steps of the platform save (caption "提示"): the editor's required values in
// its order and words (the site's own among them, added by the editor); after them the
// question "你确定要保存吗？" (Yes/No), after the post "无需要保存的记录信息！" when the row holds no
// change, and "保存失败！" when the server refuses it (after the reconcile handler's message, or with
// the server's reason). "保存成功！" is told by the form after it searched its list again.
void DeclareUsedCarSave(DocumentForm& form, const QVector<RequiredValue>& required);
// "保存失败！" with the reason of the error being handled (an error while numbering or posting).
void TellUsedCarSaveFailed();

// Grid columns of the named fields with the captions the used-car deal and stock forms give them.
QVector<GridColumn> UsedCarDealColumns(const QStringList& fields);
QVector<GridColumn> UsedCarStockColumns(const QStringList& fields);
// The stock-in times ("yyyymmddhhmmss") of the stock and record datasets shown as date and time.
void ShowStockInTimes();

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

// The change log of a dataset as the server's keyed changes: per change its kind ("insert",
// "update", "delete"), its key as read ("key") and the values it writes ("row"; blobs left out).
QJsonArray KeyedChanges(ClientDataSet& ds, const QStringList& keyFields);

// Saves the cost dataset's changes of the dealer's car and the current deal's cost sum fy in one
// server transaction; the change log is merged when the server took it. Answers the new fy; throws
// the server's refusal (nothing written, the change log kept).
double SaveUsedCarCosts(ClientDataSet& costs, const QString& jxsh, const QString& dph, const QString& zyh);

// Takes the current stock car of dm2->cds_esc_clkc into stock ("in") or revokes that ("out"), with
// the stock row's own edits, its deal and the vehicle records, in one server transaction; throws
// the server's refusal.
void MoveUsedCarStock(const QString& action);

// The photo of a file for a used-car record: a JPEG as it is, a bitmap converted to JPEG, any other
// type an empty picture; a JPEG over 51200 bytes or a bitmap over 2048000 bytes is refused with its
// warning (answers false).
bool UsedCarPhotoOfFile(const QString& file, QByteArray* jpeg, bool limitSize);
// The record's photo ("pic" of ds) set to a JPEG and shown in photo, or cleared (kClearedPicture) and
// its frame emptied; each posts the row.
void SetUsedCarPhoto(ClientDataSet* ds, QLabel* photo, const QByteArray& jpeg);
void ClearUsedCarPhoto(ClientDataSet* ds, QLabel* photo);

// Writes the new deal row of dm2->cds_esc_jy as a car entered straight into stock (sp_esc_zjrk):
// numbered, confirmed, approved with its stock row, in one server transaction; throws the server's
// refusal. Answers the deal's number.
QString EnterUsedCarStock();

// Whether the stock-in time begins with a day as eight digits "yyyymmdd", whatever the workstation's
// date settings.
bool IsStockInDay(const QString& rksj);

// A state change of a sale by a named statement conditional on the stored state; answers whether
// the deal was changed. The statement's :jxsh and :zyh come from the current deal row.
bool ChangeUsedCarSale(const char* statement, Params params = {});

} // namespace tarvik
