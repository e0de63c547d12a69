#pragma once

// What the stock forms share: the filter of the stock list's query panel, the hidden-vehicle rule,
// the stock age of a receiving stamp and the age-band bounds as receiving dates.

#include "core/queries.h"        // ApplyChanges, ReopenQuietly
#include "core/sharedroutines.h" // statement batches
#include "platform/data/params.h"

#include <QDate>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

namespace tarvik {

class ClientDataSet;
class QueryBuilder;

// The query panel of the stock list; values as typed (trimmed here).
struct StockFilter {
    QString brand, series, model, materialNo, chassis, warehouse, location, outlet;
};
// Appends the filled conditions: brand, series, model, material number and chassis as substrings,
// warehouse, location and outlet as equal values.
void AddStockFilter(QueryBuilder& q, const StockFilter& filter);

// Operators other than the administrator without right "B050313" see no hidden vehicle.
bool SeesHiddenVehicles();
void AddHiddenVehicleRule(QueryBuilder& q);

// Whole days from the receiving date (first eight characters of the stamp) to today, negative for a
// date after today; no value for a blank or invalid stamp.
std::optional<int> StockAgeDays(const QString& stamp, const QDate& today);
// Rows whose stock age lies between minDays and maxDays (both included), as a condition on the
// receiving date of ysrksj; a blank stamp has no age and never matches.
void AddStockAgeRange(QueryBuilder& q, const QDate& today, int minDays, int maxDays);

// "yyyymmdd" as "yyyy/mm/dd" and "yyyymm" as "yyyy/mm": the masks under which the stock lists show
// days and months; any other text unchanged.
QString SlashedDate(const QVariant& value);

// Opens ds with outer, in which "%1" stands for the statement of inner (its values bound): counts
// and groupings over the rows that a list's filters choose.
void OpenOver(ClientDataSet& ds, const QString& outer, const QueryBuilder& inner);

// Today by the server date of the run ("yyyymmdd" of ServerDateCompact, else the login time).
QDate StockToday();

} // namespace tarvik

class QGridLayout;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QWidget;

namespace tarvik {

class DBComboBox;

// Fills a tree from the rows of q (columns cx, xh, ys): one root per series and, when deep, the models
// under it and the colours under each model. Errors reach the caller.
void FillStockTree(QTreeWidget* tree, const QueryBuilder& q, bool deep);

// The query panel of a stock form: labelled controls placed in rows of five.
class StockPanel {
  public:
    StockPanel(QWidget* owner, QGridLayout* grid) : owner_(owner), grid_(grid) {}
    QLabel* place(const char* label, QWidget* control);
    // An upper-case edit named `name`.
    QLineEdit* edit(const char* label, const char* name);
    // A drop-down named `name`, refilled on every drop-down.
    DBComboBox* list(const char* label, const char* name, std::function<QStringList()> fill,
                     bool listOnly = true);

    QLabel* lastLabel() const { return last_; }

  private:
    QWidget* owner_;
    QGridLayout* grid_;
    QLabel* last_ = nullptr;
    int n_ = 0;
};

} // namespace tarvik
