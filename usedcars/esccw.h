#pragma once

// The used-car finance list "二手车财务管理" (ESC_CW): the deals by creation date of their purchase
// (tab 收购付款) or of their sale (tab 销售收款), payment state, acquisition type, purchaser, file
// number, customer, VIN, plate and salesperson; 款项 opens the payment form of the current deal's side.

#include "platform/ui/listform.h"

class QComboBox;
class QLineEdit;
class QStackedWidget;
class QTabBar;

namespace tarvik {

class DBDateEdit;

class Tform_esc_cw : public ListForm {
    Q_OBJECT
  public:
    enum Tab { Purchase, Sale };

    Tform_esc_cw();

    DBDateEdit *FromDate, *ToDate;
    QComboBox *StateBox, *KindBox;
    QLineEdit *PurchaserEdit, *FileEdit, *CustomerEdit, *VinEdit, *PlateEdit, *SalespersonEdit;
    QTabBar* Tabs;
    QStackedWidget* Pages;
    DataGrid* SaleGrid;
    FormAction *SearchAction, *PaymentAction, *ExportAction, *ColumnsAction, *HelpAction, *CloseAction;

    Tab currentTab() const;
    void setCurrentTab(Tab tab);

    // 检索 with its right check; the payment form calls it after a settlement, invoice or reopening.
    Q_INVOKABLE void RunSearch();

    void paymentClick();

  protected:
    void firstShown() override;
    QueryBuilder buildQuery() override;

  private:
    DataGrid* currentGrid() const;
};

} // namespace tarvik
