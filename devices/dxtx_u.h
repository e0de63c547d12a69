#pragma once

// The text-message briefings "短信简报": the briefing plans (a name and a daily send time, shared by
// every dealer) above, the dealer's receivers of each plan below; plans and receivers are added in
// their dialogs and deleted from the grids' pop-up menus (a plan with all its receivers).

#include "platform/ui/listform.h"

class QAction;
class QLineEdit;

namespace tarvik {

class Tdxtx_f : public ListForm {
    Q_OBJECT
  public:
    explicit Tdxtx_f(QWidget* parent = nullptr);

    ClientDataSet *cds_dxtx, *cds_dxtx2; // plans, receivers
    DataGrid* planGrid;
    QLineEdit* Receiver;
    FormAction *CloseAction, *AddReceiverAction, *SearchAction, *AddPlanAction;
    QAction *deletePlanAction, *deleteReceiverAction;

    void searchBoth();
    void addPlan();
    void addReceiver();
    void deletePlan();
    void deleteReceiver();

  protected:
    QueryBuilder buildQuery() override;
    void firstShown() override;
};

} // namespace tarvik
