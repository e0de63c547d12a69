#pragma once

// What the pricing forms share around the price list: the series tree beside their lists (series,
// and models and colours under them when the system parameter asks for it), the condition a click
// on one of its nodes stands for, and the distinct values of the pick lists.

#include "platform/data/params.h"

#include <QStringList>
#include <functional>

class QComboBox;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace tarvik {

class DBComboBox;
class ListForm;

// Rebuilds the tree from the price rows the operator sees (active ones only, or of every status).
// Errors reach the caller with the tree as far as it got.
void FillPriceTree(QTreeWidget* tree, bool activeOnly);

// The condition of a click on node over the columns cx, xh and ys ("cx = :tree_cx" ...), by the
// tree mode of the login. False when the mode lists nothing on a click.
bool PriceTreeNodeTerm(const QTreeWidgetItem* node, QString& term, Params& params);

// The distinct trimmed values of a price-list column over the rows the operator sees, in value
// order, each equals pair narrowing the rows. keepEmpty keeps the empty value.
struct PriceValuesQuery {
    QString column;
    bool activeOnly = true;
    bool branch = true; // the outlet condition of the login
    QVector<QPair<QString, QString>> equals;
    bool keepEmpty = false;
    bool ordered = true;
};
QStringList PriceValues(const PriceValuesQuery& query);

// The distinct trimmed values of a query's first column (the empty value left out unless kept).
QStringList DistinctValues(const QString& sql, const Params& params, bool keepEmpty = false);

// A pick list refilled each time it opens (its current text kept); an error while reading leaves
// the list empty.
void FillOnOpen(DBComboBox* box, std::function<QStringList()> fill);

// A pick list that accepts typing, filled as above.
DBComboBox* TypedList(std::function<QStringList()> fill);

// Puts the tree to the left of a list form's grid.
void PutTreeBeside(ListForm* form, QTreeWidget* tree);

} // namespace tarvik
