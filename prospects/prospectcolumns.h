#pragma once

// What the prospect lists share: the captions of the prospect columns, the grid columns from a
// list of fields, the date range of the query panels, today's server date and the salesperson
// rule of each list.

#include "platform/ui/datagrid.h"

#include <QStringList>

class QCheckBox;
class QWidget;

namespace tarvik {

class ClientDataSet;
class DBDateEdit;
class DigitEdit;
class QueryBuilder;

// The caption of a prospect (or visit) column: its label, else the field name.
QString ProspectLabel(const QString& field);
// Every prospect column of the dataset under its label, now and whenever it opens again.
void LabelProspectFields(ClientDataSet* ds);
// Grid columns from entries "field" or "field=caption" (caption: else the label).
QVector<GridColumn> ProspectColumns(const QStringList& entries);
// The columns of the prospect outcome grids ("已成交", "已战败").
const QStringList& ProspectOutcomeColumns();
// The outcome columns and the follow-up and region columns: the pending grids of the prospect list
// (which adds more) and of the contract list.
const QStringList& ProspectPendingColumns();
// The columns of the prospect list's "全部" grid.
const QStringList& ProspectAllColumns();

// The "跟进周期 ... 天" filter of a prospect list: the days since the reception without any follow-up
// (digits, hint "接洽后一直没有跟进过的天数"); `row` takes the edit and its "天".
DigitEdit* MakeFollowUpCycleEdit(QWidget*& row);

// The columns of a prospect's follow-up grid in its editor (new-car and used-car prospects alike).
QVector<GridColumn> FollowUpGridColumns();

// Today's server date "yyyymmdd" (asked of the server once when no form has stored it yet).
QString ProspectToday();
// The first day of today's month, "yyyymmdd".
QString ProspectMonthStart();

// The "from ... to" date pickers of the query panels, set to the current month.
struct DateRangeControls {
    QWidget* row = nullptr;       // the pickers and the "至" between them (and the check box)
    QCheckBox* enabled = nullptr; // only with a caption for the check box
    DBDateEdit* from = nullptr;
    DBDateEdit* to = nullptr;
    QString fromValue() const;
    QString toValue() const;
};
// checkCaption: a ticked check box before the pickers that switches the range on and off.
DateRangeControls MakeDateRange(const QString& checkCaption = QString());

// The current row of a prospect list; a list's file takes these with `using prospectlist::textOf;`.
namespace prospectlist {
// Whether the dataset is open and holds rows.
bool hasRows(const ClientDataSet* ds);
// A field's text in the current row, trimmed ("" for a field the dataset lacks).
QString textOf(const ClientDataSet* ds, const char* field);
} // namespace prospectlist

// The salesperson rule of the lists: who is restricted to the rows of the salespeople visible to
// them. The administrator and a dealer sharing customer data never are; the audit-side lists also
// lift it when the dealer shares prospects between advisers; at the site Varnholt the prospect
// list leaves a sales manager free.
enum class SalespersonRule { ProspectList, AuditList };
bool SalespersonRestricted(SalespersonRule rule);
// "column in (...)" over the given values, each bound.
void WhereIn(QueryBuilder& q, const QString& column, const QStringList& values);

// The visible-salesperson term on the column, when the rule restricts the operator.
void RestrictToVisibleSalespeople(QueryBuilder& q, SalespersonRule rule, const QString& salespersonColumn);

} // namespace tarvik
