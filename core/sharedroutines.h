#pragma once

// The routines every form calls: message boxes, right tests, query helpers on private queries,
// the server clock, document numbers, dealer switches, discount limits and required
// fields. They read the login state (pub.h) and use the datasets of the data module (`dm`).
// Values always enter SQL as bound parameters.

#include "platform/data/clientdataset.h"
#include "platform/remote/params.h"
#include "platform/ui/dialogs.h" // ShowError, ShowWarning, ShowInfo, AskOkCancel, AskYesNo

#include <QPair>
#include <QString>
#include <QVector>

class QWidget;
class QTreeWidget;

namespace tarvik {

class AppServerConnection;

class DataGrid;

// ApplicationTitle, SetApplicationTitle and ShowPlainMessage are those of the dialog service.

// "1" at the 1-based position of OperatorRights grants; otherwise "您的权限不足，请与管理员联系！"
// (caption "提示", warning icon) and false. Applies to the administrator too.
bool CheckRight(int position);

// Whether the operator holds a right code (czygn_jxs); the administrator holds every one. When
// refused and showMessage is set: "对不起，您没有该功能的操作权限。   " (caption "提示").
bool CheckCzyQx(const QString& rightCode, bool showMessage = true);

// Runs one statement through the server method ExcSql of the main connection; true exactly when
// the server answers "1". Values go in as :name parameters and are bound by the server.
bool ExecServerSql(const QString& sql, const Params& params = {});
// The named values as the server's statement methods take them beside the text: [name, value] pairs.
QVariantList ServerSqlParams(const Params& params);

// Query helpers on a private query of the main connection (never on the shared scratch dataset,
// which a caller may be walking). They answer whether a first row exists and read its field (the
// value trimmed / as an integer; a text that is not a number answers false and leaves the value).
// Errors of the statement or an unknown field are not swallowed: they reach the caller.
bool QueryHasRows(const QString& sql, const Params& params = {});
bool QueryString(const QString& sql, const QString& fieldName, QString& value, const Params& params = {});
bool QueryInteger(const QString& sql, const QString& fieldName, int& value, const Params& params = {});

// The server clock (dm->cds_rotmp): fourteen digits "yyyyMMddhhmmss" / "yyyy-MM-dd hh:mm:ss".
QString GetServerTimeStamp();
QString GetServerTimeText();

// get_serverdate of the main server: "yyyymmdd" and "hhmmss"; also stores them in
// ServerDateCompact and ServerTimeCompact when `store` is set.
void GetServerDate(QString* date, QString* time, bool store = false);

// The next document number of a kind ("klb", "dhjl", "htsk", ...): "0" + yymm + five digits, from
// the server procedure sp_getddh (reserved on the server).
void NewDocumentNo(const QString& dealerCode, const QString& kind, QString& number);
// The number after a ten-character document number: the last four characters plus one, four
// digits wide ("…0099" -> "…0100", "…9999" -> "…10000"). DataSetError for a tail that is not a number.
void NextSerialNo(const QString& number, QString& next);

// Dealer switches (jxs_cssz of DealerCode / BranchCode).
bool CustomerSharingOn(); // a "GXKH" row exists
bool AdvisorSharingOn();  // "QKSHGX" is "1"
bool DiscountLimitOn();   // "yhje" is "1"
// Discount limits by position (table yhje).
bool HasPositionDiscountLimits();
double GetDiscountLimit(const QString& series, const QString& model, const QString& colour);
// The administrator or the right "B010618".
bool CanChooseVehicle();

// Required fields of a form (table dm_btx by the form's objectName and an optional category):
// the first empty listed control in creation order is reported and focused; false then.
bool CheckRequiredFields(QWidget* form, const QString& category = QString());
// Shows the hidden "*" labels named field code + "_btxbz" of the form's required fields.
void MarkRequiredLabels(QWidget* form);

// Grid title click (the index name is the caller's own and plays no part).
void SortDataSetByColumn(ClientDataSet* dataSet, const QString& indexName, const QString& fieldName);

// Every field of the dataset as a grid column of the given width, captioned (and labelled) with the
// field name, headers centred; the grid's earlier columns go.
void BuildGridColumns(ClientDataSet* dataSet, DataGrid* grid, int width);
// The first and the last `edge` columns of a cross table: equal neighbouring cells of each merge into
// one, their text centred both ways (after every open: the merges follow the rows shown).
void MergeEdgeColumns(DataGrid* grid, int edge);

// Fills a tree from a self-referencing table: roots are the rows without a parent, children the
// rows whose parent field holds the node's key (the key field, else the text). `condition` is
// SQL text of the calling code (" and fwzh = :jxsh"), its values in params.
void FillTreeFromTable(QTreeWidget* tree, const QString& table, const QString& parentField,
                       const QString& keyField, const QString& textField, const QString& condition,
                       ClientDataSet* dataSet, const Params& params = {});

// Statements sent together: each text with its values.
using SqlBatch = QVector<QPair<QString, Params>>;
// The values of a statement's own :name parameters, taken from values by name (in any case).
Params ParamsUsedBy(const QString& sql, const Params& values);
// Runs one statement through ExcSql of the given connection and answers the server's word: "1" when
// it took effect, else the database's message.
QString RunServerSql(AppServerConnection* connection, const QString& sql, const Params& params = {});
// Runs the statements in order in one server transaction ("ExcSqlBatch") and answers the server's
// word: "1" when all took effect, else its message, nothing being kept.
QString RunSqlBatch(AppServerConnection* connection, const SqlBatch& statements);
// The same on the main connection; true when all took effect.
bool RunInOneTransaction(const SqlBatch& statements);

// Opens a recording (or any file) named by stored text with the desktop's program, only inside
// folder: a name that would leave it is refused with a box that says so, and nothing is opened.
void OpenFileInFolder(const QString& folder, const QString& name);

} // namespace tarvik
