#pragma once

// The payments list "款项处理": every receipt and payment of the dealer (contract receipts, insurance
// rebates, referral fees, other income and expenses) searched by date and conditions, settled,
// reopened and voided, with the receipt, rebate and referral-fee vouchers, the balance of all the
// dealer's receipts, and six statistics tabs over the same date range and conditions (totals by
// receiver, kind, fund distribution and payer, the receipt daily report per contract and the sales
// daily report per invoice).

#include "platform/ui/listform.h"
#include "prospects/prospectcolumns.h"

#include <memory>

class QCheckBox;
class QLineEdit;
class QStackedWidget;
class QTabBar;

namespace tarvik {

class DBComboBox;

class Thtkcxf : public ListForm {
    Q_OBJECT
  public:
    Thtkcxf();
    ~Thtkcxf() override;

    // Tabs of bsSkinPageControl1, in their order.
    enum Tab { Results, ByReceiver, ByKind, FundDistribution, ByPayer, ReceiptDaily, SalesDaily };

    // --- top panel
    DateRangeControls PayDates; // 付款日期: DateTimePicker1 to DateTimePicker2
    QLineEdit* Edit1;           // 凭证号
    QLineEdit* fgsh_edt;        // 销售网点
    QLineEdit* Edit6;           // 底盘号 (upper case)
    DBComboBox* ComboBox1;      // 状态
    QCheckBox* CheckBox1;       // 更多条件
    // --- Panel2
    QWidget* Panel2;
    QLineEdit* Edit2;      // 合同编号 (upper case)
    QLineEdit* Edit3;      // 收款人
    QLineEdit* Edit4;      // 付款人
    QLineEdit* Edit5;      // 摘要
    QLineEdit* Edit7;      // 备注
    DBComboBox* ComboBox9; // 款项类别

    QTabBar* Tabs;
    DataGrid* DBGrid1; // the plain grid of the search result (what the export dialog writes)
    DataGrid* StatGrids[7] = {};
    ClientDataSet* cds_kxmx; // 收款日报
    ClientDataSet* cds_xsrb; // 销售日报

    FormAction *search_spbtn, *help_spbtn, *close_spbtn, *new_spbtn, *map_spbtn, *sum_spbtn,
        *bsSkinSpeedButton1, *bsSkinSpeedButton2, *bsSkinSpeedButton3, *jz_btn, *cx_spbtn, *zf_btn, *pz_btn,
        *bsSkinSpeedButton5;

    Tab currentTab() const;
    void setCurrentTab(Tab tab);
    ClientDataSet* tabDataSet(Tab tab) const;
    // The fixed kinds of money after those of the base settings.
    static QStringList FixedKinds();

    void searchClick();     // 检索
    void statistics();      // 统计
    void chart();           // 图表
    void newReceipt();      // 新建
    void settle();          // 结清
    void reopen();          // 撤销
    void voidReceipt();     // 作废
    void voucher();         // 凭证
    void rebateVoucher();   // 保险返利
    void referralVoucher(); // 转介绍费
    void exportDialog();    // the first 导出
    void exportTab();       // the second 导出

  protected:
    QueryBuilder buildQuery() override;
    void afterSearch() override;

  private:
    bool hasRows() const;
    QString field(const char* name) const; // of the current receipt, trimmed
    QString start() const;
    QString end() const;
    void moreConditions(bool on);
    void receiverOrKind(Tab tab);
    void statementInto(ClientDataSet& ds, const char* statement, const Params& params);
    void showCount(const QString& text);
    bool runReceiptChange(const QVector<QPair<QString, Params>>& statements, const char* done,
                          const char* failed);
    std::unique_ptr<ClientDataSet> kxmx_, xsrb_;
    QStackedWidget* stack_;
};

} // namespace tarvik
