#pragma once

// The contract list "销售合同": the dealer's contracts searched by many conditions and split into
// tabs by status, with every contract action (new, open, void, late invoice, delete, print, cancel
// the vehicle, exports, approval records and pending approvals, corrections, strategies, the
// general manager's review), and the tab of confirmed prospects that have no contract yet.

#include "platform/ui/listform.h"
#include "prospects/prospectcolumns.h"

class QCheckBox;
class QLineEdit;
class QStackedWidget;
class QTabBar;

namespace tarvik {

class DBComboBox;

class Txshtf : public ListForm {
    Q_OBJECT
  public:
    Txshtf();
    ~Txshtf() override;

    // Tabs in their order; the first shows only with the pending-tab switch.
    enum Tab { Pending, All, Unconfirmed, Confirmed, Invoiced, Checked, Delivered, Returned, Refunded, Void };

    // --- top panel
    DateRangeControls SignDates; // 签约日期 (ticked)
    QLineEdit* Edit1;            // 客户名称
    QLineEdit* Edit5;            // 手机
    DBComboBox* ComboBox2;       // 购车类型
    QLineEdit* Edit6;            // 底盘号
    DBComboBox* sqyh_cmb;        // 申请优惠
    DBComboBox* ComboBox1;       // 车系
    DBComboBox* ywlx_cmb;        // 业务类型
    DBComboBox* ComboBox5;       // 销售类型 (客户类型 at Varnholt)
    DBComboBox* ComboBox4;       // 销售员
    QCheckBox* CheckBox6;        // 更多条件
    // --- second panel
    QWidget* Panel2;
    DateRangeControls ConfirmDates;  // 确认日期
    QLineEdit* Edit4;                // 合同编号
    DBComboBox* ComboBox3;           // 收款状态
    DateRangeControls DeliveryDates; // 交车日期
    QLineEdit* Edit2;                // 备注
    QLineEdit* Edit3;                // 销售网点
    DateRangeControls InvoiceDates;  // 开票日期
    QLineEdit* Edit7;                // 联系人
    QLineEdit* Edit8;                // 提车人
    QLineEdit* Edit9;                // 开票名称
    QCheckBox* CheckBox1;            // 延迟开票
    QCheckBox* CheckBox2;            // 查看装潢
    QCheckBox* CheckBox8;            // 用品部待确认

    QTabBar* Tabs;
    DataGrid* StatusGrid;  // the grid of the status tabs
    DataGrid* PendingGrid; // 未建订单潜客

    FormAction *SearchAction, *HelpAction, *CloseAction, *NewAction, *OpenAction, *VoidAction,
        *LateInvoiceAction, *DeleteAction, *PrintAction, *CancelVehicleAction, *TemplateExportAction,
        *RecordsAction, *WaitingAction, *ExportAction, *CorrectAction, *ColumnsAction, *StrategyAction,
        *ImportAction, *ReviewAction;

    Tab currentTab() const;
    void setCurrentTab(Tab tab);

    Q_INVOKABLE void search_spbtnClick(); // 检索 (right checked)
    void pendingDoubleClick();            // a prospect of "未建订单潜客": a new order contract

  protected:
    QueryBuilder buildQuery() override;
    void afterSearch() override;

  private:
    void runSearch();
    void searchPending();
    void tabChanged();
    void moreConditions(bool on);
    void decorationRight(QCheckBox* box);
    bool hasRows() const;
    bool onAllTab() const;
    QString text(const char* field) const;
    DataGrid* tabGrid() const;
    void refreshContracts();
    void newContract();
    void openContract();
    void voidContract();
    void lateInvoice();
    void deleteContract();
    void printContract();
    void cancelVehicle();
    void templateExport();
    void approvalRecords();
    void waitingDocuments();
    void plainExport();
    void correctContract();
    void strategies();
    void review();
    void importContracts();
    QStackedWidget* stack_;
    QString lastCount_;
};

} // namespace tarvik
