#pragma once

// The stock car picker "待售二手车车辆信息": the dealer's cars in stock that no sale holds (its opener
// fills dm2->cds_esc_clkc), searched by stock-in dates, seller, VIN and plate. Choosing a car
// (double click or 打开) loads the car's deal without a sale into dm2->cds_esc_jy, or a new deal with
// the car's values; in change-car mode ("1", the contract's 换车) the sale of the current deal goes
// with it and ReleasedDeal names the deal it leaves (released only when the contract is saved). A
// grid without a car chooses nothing and the picker stays open.

#include "platform/ui/workforms.h"

class QLabel;
class QLineEdit;

namespace tarvik {

class DataGrid;
class DBDateEdit;
class FormAction;

class Tesc_clxs_f : public EntryForm {
    Q_OBJECT
    Q_PROPERTY(QString ChangeCarMode MEMBER ChangeCarMode)
    Q_PROPERTY(QString ReleasedDeal MEMBER ReleasedDeal)
  public:
    explicit Tesc_clxs_f(QWidget* parent = nullptr);

    QString ChangeCarMode; // "1": the contract's 换车
    QString ReleasedDeal;  // after a choice in change-car mode: the deal the sale leaves

    DBDateEdit *FromDate, *ToDate; // 入库日期
    QLineEdit *SellerEdit, *VinEdit, *PlateEdit;
    QLabel* CountLabel;
    DataGrid* Grid;
    FormAction *SearchAction, *OpenAction, *CloseAction;

    void searchClick();
    void chooseCar();

  protected:
    void firstShown() override;
};

} // namespace tarvik
