#pragma once

// The prospect list "潜在客户管理": the dealer's prospects by outcome, the showroom, telephone and
// web visits nobody has made a prospect of yet, and the start of creating, opening, deleting,
// exporting, importing and messaging prospects.

#include "platform/ui/listform.h"
#include "prospects/prospectcolumns.h"

#include <memory>

class QCheckBox;
class QLineEdit;
class QStackedWidget;
class QTabBar;

namespace tarvik {

class DBComboBox;
class DigitEdit;

class Tgkjdf : public ListForm {
    Q_OBJECT
  public:
    Tgkjdf();
    ~Tgkjdf() override;

    // Tabs in their order; the first three show only with the pending-visit switch.
    enum Tab { Showroom, Calls, Web, Pending, Won, Lost, All };

    // --- query panel
    DateRangeControls Dates;
    QLineEdit* CustomerEdit; // 客户名称
    DigitEdit* MobileEdit;   // 手机
    DigitEdit* CycleEdit;    // 跟进周期 ... 天
    QLineEdit* BranchEdit;   // 销售网点
    DBComboBox* LevelBox;    // 客户级别
    QCheckBox* DueTodayBox;  // 今日需跟进

    QTabBar* Tabs;
    DataGrid* VisitGrids[3];
    ClientDataSet* cds_klml;
    ClientDataSet* cds_dhjlml;
    ClientDataSet* cds_wlklml;

    FormAction *SearchAction, *NewAction, *OpenAction, *DeleteAction, *ExportAction, *ExportAllAction,
        *TemplateAction, *ImportAction, *SmsAction, *PriceAction, *ColumnsAction, *UnlockAction,
        *ReferralAction, *ReceiveAction, *HelpAction, *CloseAction;

    Tab currentTab() const;
    void setCurrentTab(Tab tab);
    // The dataset and grid of the shown tab.
    ClientDataSet* tabDataSet() const;
    DataGrid* tabGrid() const;

    void search_spbtnClick(); // 检索 (right checked)
    void new_spbtnClick();    // 新建
    void open_spbtnClick();   // 打开, double-click on an outcome grid
    void del_spbtnClick();    // 删除
    void export_spbtnClick(); // 导出 (普通EXCEL导出)
    void exportAllClick();    // 导出 (万能导出)
    void sms_spbtnClick();    // 短信
    void columnsClick();      // 列
    void visitDoubleClick();  // a row of an unregistered-visit tab
    // The prospect editor calls this after saving: the prospects and the visit lists read again.
    Q_INVOKABLE void RefreshDataSets();

  protected:
    QueryBuilder buildQuery() override;
    void afterSearch() override;

  private:
    void runSearch();
    void searchVisits(Tab tab);
    void tabChanged();
    void showTabGrid();
    QStringList exportColumns(Tab tab) const;
    QStackedWidget* stack_;
    bool changingTab_ = false;
};

} // namespace tarvik
