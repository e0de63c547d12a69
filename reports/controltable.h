#pragma once

// The read-only performance control tables: filters above one grid, a search that fills the grid
// from one select and reports the count, a chart of the grid's focused column, an export. Each
// table's form gives its filters, its statement and its chart.

#include "platform/data/params.h"
#include "reports/funnelparts.h"

#include <QStringList>

class QHBoxLayout;
class QLabel;
class QLineEdit;

namespace tarvik {

class ClientDataSet;
class DataGrid;
class DBDateEdit;
class FormAction;
class MonthEdit;
struct GridColumn;

struct ControlTableSetup {
    const char* formName;
    const char* caption;
    const char* gridName;
    const char* chartLabel = nullptr; // nullptr: no chart
    const char* chartTitle = nullptr;
    QStringList excluded;             // columns that make no chart
    const char* hint = nullptr;       // the chart button's hint, "%1" the focused column's caption
    bool searchOnShow = true;
};

// The columns of the daily performance control (b_jxjdgk) with their captions, in grid order.
QVector<GridColumn> DailyControlColumns();

class ControlTableForm : public StatsWorkForm {
    Q_OBJECT
  public:
    ControlTableForm(const ControlTableSetup& setup, ClientDataSet* dataSet);

    DataGrid* Grid;
    QLabel* Label_count;
    FormAction *search_btn, *chart_btn = nullptr, *export_btn, *close_btn;
    ClientDataSet* dataSet() const { return ds_; }

    void searchClick();
    void chartClick();
    void exportClick();

  protected:
    // Opens the dataset for the filters; false stops without a count.
    virtual bool search() = 0;
    void firstShown() override;
    virtual void presetFilters() {}
    QHBoxLayout* filters() const { return filters_; }
    DBDateEdit* addDate(const char* label, const char* name);
    QLineEdit* addText(const char* label, const char* name);
    MonthEdit* addMonth(const char* label, const char* name);
    // The footer: sums of the count and amount columns, averages of the rate and per-vehicle ones.
    void addDailyFooter();

  private:
    void cellClicked();
    ControlTableSetup setup_;
    ClientDataSet* ds_;
    QHBoxLayout* filters_;
};

} // namespace tarvik
