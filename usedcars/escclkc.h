#pragma once

// The used-car stock list "二手车车辆库存" (ESC_JXS_CLKC_SG): the dealer's stock cars by stock-in time
// (the date range can be switched off), VIN, seller and plate, under the tabs 全部, 未入库, 在库/待售 and
// 已预订 (filtered on the loaded rows) and 费用明细 (the cost lines of the cars found, in the list's own
// cost dataset). Opens the vehicle form, the cost form, the direct entry and, at the one site that
// has it, the upload to the head office.

#include "platform/ui/listform.h"

class QCheckBox;
class QLineEdit;
class QStackedWidget;
class QTabBar;

namespace tarvik {

class DBDateEdit;

class Tesc_clkc_f : public ListForm {
    Q_OBJECT
  public:
    enum Tab { All, NotIn, InStock, Reserved, Costs };

    Tesc_clkc_f();

    ClientDataSet* cds_esc_fy; // the cost lines, shared with the cost form
    QCheckBox* DateCheck;
    DBDateEdit *FromDate, *ToDate;
    QLineEdit *VinEdit, *SellerEdit, *PlateEdit;
    QTabBar* Tabs;
    QStackedWidget* Pages;
    DataGrid* CostGrid;
    FormAction *SearchAction, *NewAction, *OpenAction, *CostAction, *ExportAction, *UploadAction,
        *CloseAction;

    Tab currentTab() const;
    void setCurrentTab(Tab tab);

    // 检索 with its right check; the vehicle form and the direct entry call it.
    Q_INVOKABLE void RunSearch();

    void openClick();
    void costClick();
    void newClick();
    void uploadClick();
    void exportClick();

  protected:
    void firstShown() override;
    QueryBuilder buildQuery() override;
    void afterSearch() override;

  private:
    void tabChanged();
    void searchCosts();
    void addTerms(QueryBuilder& q) const;
};

} // namespace tarvik
