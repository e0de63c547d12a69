#pragma once

// The used-car vehicle record list "二手车车辆明细" (ESC_JXS_CLMXZK): the dealer's lasting register of
// used cars by stock-in time, customer number and VIN, under the tabs 全部, 在库, 已订 and 已售
// (filtered on the loaded rows), with the export.

#include "platform/ui/listform.h"

class QLineEdit;
class QTabBar;

namespace tarvik {

class DBDateEdit;

class Tesc_clmxzk_f : public ListForm {
    Q_OBJECT
  public:
    enum Tab { All, InStock, Reserved, Sold };

    Tesc_clmxzk_f();

    DBDateEdit *FromDate, *ToDate;
    QLineEdit *CustomerEdit, *VinEdit;
    QTabBar* Tabs;
    FormAction *SearchAction, *ExportAction, *CloseAction;

    Tab currentTab() const;
    void setCurrentTab(Tab tab);

  protected:
    void firstShown() override;
    QueryBuilder buildQuery() override;
    void afterSearch() override;

  private:
    void tabChanged();
};

// "收购车辆" (ESC_QZSGCL): a filter panel (接洽日期, 客户名称, 电话), its buttons and an empty grid; only
// 关闭 acts.
class Tqzsgcl_f : public ListForm {
    Q_OBJECT
  public:
    Tqzsgcl_f();

    FormAction *SearchAction, *HelpAction, *CloseAction, *NewAction, *OpenAction, *DeleteAction;

  protected:
    QueryBuilder buildQuery() override;
};

} // namespace tarvik
