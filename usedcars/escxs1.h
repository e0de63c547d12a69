#pragma once

// The used-car sales order list "二手车销售订单" (ESC_XS): the deals a sale holds, by sale state under
// the tabs at the bottom (filtered on the loaded rows), and on 未建档 the approved buyers who have not
// bought yet. New sales through the stock car picker and the contract editor; opening, voiding,
// undoing and handing over a sale, each conditional on the state stored; printing and the export.

#include "platform/ui/listform.h"

class QLineEdit;
class QStackedWidget;
class QTabBar;

namespace tarvik {

class DBDateEdit;

class Tesc_xs1_f : public ListForm {
    Q_OBJECT
  public:
    enum Tab { NotFiled, All, Unconfirmed, Confirmed, Approved, Refused, HandedOver, Voided, Settled };

    Tesc_xs1_f();

    // "1" when the dealer's sales need the head office's approval ("ESCZBSH"), read by the contract.
    QString HeadOfficeApproval;

    DBDateEdit *FromDate, *ToDate;
    QLabel* DateCaption;
    QLineEdit *CustomerEdit, *SalespersonEdit, *VinEdit, *PlateEdit;
    QTabBar* Tabs;
    QStackedWidget* Pages;
    DataGrid* ProspectGrid;
    FormAction *SearchAction, *NewAction, *OpenAction, *VoidAction, *UndoAction, *PrintAction,
        *HandOverAction, *ExportAction, *CloseAction;

    Tab currentTab() const;
    void setCurrentTab(Tab tab);

    // 检索 with its right check; the contract editor calls it after each change.
    Q_INVOKABLE void RunSearch();

    void newClick();
    void openClick();
    void voidClick();
    void undoClick();
    void handOverClick();
    void printClick();

  protected:
    void firstShown() override;
    QueryBuilder buildQuery() override;
    void afterSearch() override;

  private:
    void tabChanged();
    void searchProspects();
    void openEditor(const QString& mode);
    bool hasDeal() const;
    QString current(const char* field) const;
};

} // namespace tarvik
