#pragma once

// "广告成本分析": the dealer's advertising costs by date, entered one by one (numbered by the server),
// and the cost per sold car by model and by month, with their chart.

#include "platform/ui/listform.h"
#include "platform/ui/workforms.h"

class QLabel;
class QLineEdit;
class QTabBar;

namespace tarvik {

class DBComboBox;
class DBDateEdit;
class DataGrid;

class Tggcbmlf : public ListForm {
    Q_OBJECT
  public:
    Tggcbmlf();
    ClientDataSet* cds_ggcb;
    ClientDataSet* cds_ggcbtj;
    DBDateEdit* DateFrom;
    DBDateEdit* DateTo;
    QLineEdit* OutletBox;
    QLabel* ResultLabel;
    QTabBar* Pages; // 查询结果, 按车型, 按月份
    DataGrid* ModelGrid;
    DataGrid* MonthGrid;
    FormAction *SearchAction, *NewAction, *OpenAction, *ChartAction, *StatisticsAction, *DeleteAction, *CloseAction;

    void statistics();

  protected:
    QueryBuilder buildQuery() override;
    void firstShown() override;

  private:
    void newCost();
    void openCost(const QString& mode);
    void deleteCost();
    void chart();
};

// The cost dialog: series, model, advertisement type, cost and remark of the list's current row.
class Tggcbnrf : public EntryForm {
    Q_OBJECT
  public:
    Tggcbnrf(ClientDataSet* costs, const QString& mode, QWidget* parent = nullptr);
    DBComboBox *SeriesBox, *ModelBox, *KindBox;
    FormAction *SaveAction, *CloseAction;
    bool save();

  private:
    ClientDataSet* costs_;
};

} // namespace tarvik
