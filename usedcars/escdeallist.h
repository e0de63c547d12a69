#pragma once

// What the acquisition list and the deal picker share: the search fields over the deals (creation
// dates, customer, purchaser, VIN, number, plate), the deal statement they build, the deal tabs
// with their state filters, and the deal grid's columns.

#include "platform/data/querybuilder.h"
#include "platform/ui/datagrid.h"

#include <QStringList>

class QLineEdit;
class QLabel;

namespace tarvik {

struct DateRangeControls;

class DealSearchPanel {
  public:
    DealSearchPanel();
    ~DealSearchPanel();
    DealSearchPanel(const DealSearchPanel&) = delete;
    DealSearchPanel& operator=(const DealSearchPanel&) = delete;

    QWidget* dates() const;
    QLineEdit *CustomerEdit, *SalespersonEdit, *VinEdit, *NumberEdit, *PlateEdit;
    QString fromDate() const;
    QString toDate() const;
    void setDates(const QString& from, const QString& to);
    // The month of the server's day to that day.
    void setThisMonth();
    // The deals of the dates and the filled fields, of the dealer (every dealer's at a station of
    // kind "5"), by number.
    QueryBuilder dealQuery() const;

  private:
    DateRangeControls* dates_;
};

// The deal tabs and the state filter each sets ("" for 全部).
QString DealTabFilter(const QString& caption);
// The deal grid's columns; the picker leaves out 收购类型, 车名, 款式 and 收购价.
QVector<GridColumn> DealColumns(bool picker);

} // namespace tarvik
