#pragma once

// "资金计划": the dealer's fund plans by creation date, month and series, with the vehicles received
// into stock against each plan; the plans are written by the plan editor (opened by class name).

#include "platform/ui/listform.h"

class QLineEdit;
class QTabBar;

namespace tarvik {

class DBDateEdit;
class MaskEdit;

class Tzjjhf : public ListForm {
    Q_OBJECT
  public:
    Tzjjhf();

    enum Page { Plans, Receipts };
    MaskEdit* MonthEdit;
    QLineEdit* SeriesEdit;
    DBDateEdit *FromEdit, *ToEdit;
    QTabBar* Pages;
    ClientDataSet* cds_rkcltj; // the received vehicles of the listed plans
    DataGrid* ReceiptGrid;
    FormAction *SearchAction, *CloseAction, *NewAction, *OpenAction, *DeleteAction, *ExportAction;

    void RunSearch();
    void NewPlan();
    void OpenPlan();
    void DeletePlan();

  protected:
    QueryBuilder buildQuery() override;

  private:
    void planTerms(QueryBuilder& q, const QString& alias) const;
    void showEmpty(bool empty);
};

} // namespace tarvik
