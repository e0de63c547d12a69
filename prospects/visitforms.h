#pragma once

// What the showroom, telephone, test-drive, web-visit and quote forms share: their list datasets
// on the main connection, pick lists read fresh on every drop-down, the server clock, numbers from
// the server, the delete and save rules every one of these lists follows, and the date range of
// their query panels.

#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

class QLineEdit;
class QWidget;

namespace tarvik {

class DBComboBox;
class DBDateEdit;
class ListForm;
class QueryBuilder;

// A list's own dataset on the main connection; a row the server rejects shows the server's
// message in a plain box.
ClientDataSet* NewListDataSet(QObject* owner, const QString& name, const QString& provider);
// Gives the fields their captions (after every open: the server's packets carry none).
void LabelFields(ClientDataSet* ds, const QHash<QString, QString>& labels);

// The values of the first column, trimmed, empty ones and repeats left out, in the order read.
QStringList ValueList(const QString& sql, const Params& params = {});
// A drop-down that fills itself from fill() every time it opens; listOnly refuses typing.
void FillOnDropDown(DBComboBox* box, std::function<QStringList()> fill, bool listOnly);

// Pick lists of the dealer's price list (current rows, the outlet rule of the login).
QStringList DealerSeries(bool ordered = false);
QStringList DealerModels(const QString& series);         // of that series (empty matches empty)
QStringList DealerModelsOptional(const QString& series); // every model when series is empty
QStringList DealerColours(const QString& series, const QString& model);
QStringList DealerSalespeople();   // operators in the position "销售顾问"
QStringList DealerReceptionists(); // operators in the position "前台"

// The server's date "yyyymmdd" and time "hhmmss" (get_serverdate), taken now.
struct ServerClock {
    QString date, time;
};
ServerClock TakeServerClock();
// A number from sp_getzyh: "yyyymm" of the server date and a four-digit serial over all dealers.
QString DrawZyh(const QString& kind);

// Puts the current row into edit (when browsing) and sets a field.
void SetFieldText(ClientDataSet* ds, const QString& field, const QString& value);
QString FieldText(const ClientDataSet* ds, const QString& field); // trimmed; "" when closed or unknown

// Posts and applies every change of the dataset in one server call; false (after failText in a
// "提示" box, unless empty) when the server rejected a row. The changes stay pending then.
bool ApplyOrTell(ClientDataSet* ds, const QString& failText);

// The delete of these lists: a row whose link field (glzyh) holds a prospect number is refused with
// linkedText; otherwise the question, then the row deleted and applied with the two outcome texts.
// All boxes have the caption "提示". Answers whether the row was deleted.
struct DeleteTexts {
    QString linked; // empty: no link check
    QString question = QStringLiteral("确认要删除该客户信息吗？");
    QString failed = QStringLiteral("该客户信息删除失败。");
    QString done = QStringLiteral("该客户信息删除成功。");
};
bool DeleteCurrentRow(ClientDataSet* ds, const DeleteTexts& texts);

// Reloads an open master dataset with detail tables nested in each row: one DataSet field per
// detail (named after its table), holding the detail rows whose key equals the master row's. The
// details are read with the master's own statement, so the search decides which rows come along;
// applying the master then writes master and details in one server transaction. The key may name
// several fields, separated by ";" ("dph;hflx").
struct NestedDetail {
    QString table; // the detail table, also the nested field's name
    QString order;  // " order by bh" (code)
    QString filter; // " and fwzh = :jxsh" (code, with the master statement's values): only these rows
};
void NestDetails(ClientDataSet* master, const QString& table, const QString& masterSql, const Params& params,
                 const QString& key, const QVector<NestedDetail>& details);

// The columns of the prospects without a test drive or without a quote.
QVector<GridColumn> PendingProspectColumns();

// Opens the dataset empty with the statement when it is closed, and appends a row with the values.
void AppendWithValues(ClientDataSet* ds, const QString& emptySql,
                      const QVector<QPair<const char*, QString>>& values);

// At the site Varnholt a sales manager sees every salesperson's prospects in these lists.
bool SalesManagerSeesEverySalesperson();
// The outlet field of a query panel: the login's outlet, fixed when the operator works for one.
void LockToBranch(QLineEdit* branch);

// The date range of a query panel: the first day of the server date's month to the server date.
void SetMonthToDate(DBDateEdit* from, DBDateEdit* to);
QString FirstDayOfMonth(const QString& yyyymmdd);

// "hhmmss" digits of a masked time field ("__:__:__" and blanks give "").
QString TimeDigits(const QString& text);
// The visit lists' window: visit dates (rq) from ... to, and visit times (sj) from ... to, each end
// of the times only when filled ("hh:mm:ss" masks).
void WhereVisitDates(QueryBuilder& q, const QString& from, const QString& to);
void WhereVisitTimes(QueryBuilder& q, const QString& timeFrom, const QString& timeTo);

} // namespace tarvik

namespace tarvik {

class DocumentForm;
class FormAction;

// Runs fn when the widget gets this event (a click, a double-click, leaving it), after the widget's
// own handling of it.
void OnWidgetEvent(QWidget* widget, int eventType, std::function<void()> fn);
// The "..." button beside a field of an entry form (in the column of its required mark).
QWidget* AddFieldButton(DocumentForm* form, const QString& field, const QString& caption,
                        std::function<void()> fn);
// The drop-down of a field declared as a combo, filled on every drop-down.
DBComboBox* FieldCombo(DocumentForm* form, const QString& field, std::function<QStringList()> fill,
                       bool listOnly);

} // namespace tarvik
