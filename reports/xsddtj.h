#pragma once

// "销售订单统计": the dealer's sales contracts under one filter (status, four exclusive date ranges
// and the further conditions of 更多条件), counted and summed on the summary tabs with their charts,
// and listed in detail with the margins of every business line, the decoration lines with the
// after-sales system's material issues, the other-item and strategy lines, the salesperson-by-model
// matrix and, for one site, the accessory centre's sales and the after-sales insurance. 款项 shows the
// receipts of the contract under the cursor. Nothing is written.

#include "reports/funnelparts.h"
#include "reports/xsddtjsql.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QWidget;

namespace tarvik {

class ClientDataSet;
class DataGrid;
class DBComboBox;
class DBDateEdit;
class FormAction;

class Txsddtj_u : public StatsWorkForm {
    Q_OBJECT
  public:
    enum Tab {
        Sales1,
        ByDay,
        ByMonth,
        BySalesperson,
        BySource,
        ByStatus,
        ByPayment,
        BySeries,
        ByModel,
        ByOrdering,
        ByInsurance,
        ByPlates,
        ByDecoration,
        ByLoan,
        StockSales,
        ByInsurer,
        ByGuarantor,
        ByBank,
        BySupplier,
        Margins,
        Sales2,
        InsuranceDetail,
        DecorationDetail,
        OtherDetail,
        StrategyDetail,
        Matrix,
        Boutique,
        InsuranceCentre,
        TabCount
    };
    Txsddtj_u();

    // The filter panel; Panel3 holds the further conditions.
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3, *CheckBox4; // 签约, 开票, 交车, 结账日期
    DBDateEdit *DateTimePicker1, *DateTimePicker2, *DateTimePicker3, *DateTimePicker4, *DateTimePicker5,
        *DateTimePicker6, *DateTimePicker7, *DateTimePicker8;
    QLineEdit *Edit3, *Edit1, *Edit5, *dph_edt;               // 销售网点, 客户名称, 电话, 底盘号
    QComboBox *ComboBox1, *ComboBox3, *ComboBox6;             // 状态, 业务类型, 收款状态
    DBComboBox *ComboBox2, *ComboBox4, *ComboBox5, *xstj_cmb; // 车系, 销售员, 销售类型, 销售途径
    QLabel* Label5;                                           // 销售类型 (客户类型)
    QCheckBox* CheckBox5;                                     // 更多条件
    QWidget* Panel3;
    QLabel* Label_result;
    // 装潢明细's 出库日期, 精品中心's 结算日期 and 对账单号.
    QCheckBox *ckrq_cb, *jsrq_cb;
    DBDateEdit *ckrq1, *ckrq2, *jsrq1, *jsrq2;
    QLineEdit* dzdh_edt;

    QTabWidget* PageControl1;
    DataGrid* Grids[TabCount] = {};
    ClientDataSet *cds_httjyf, *cds_httjxsy, *cds_httjfkfs, *cds_httjcx, *cds_httjdc, *cds_httjsp,
        *cds_httjzh, *cds_httjaj, *cds_httjxcx;
    FormAction *sum_spbtn, *map_spbtn, *bsSkinSpeedButton1, *ys_btn, *close_btn, *help_btn;

    void sum_spbtnClick();            // 统计
    void map_spbtnClick();            // 图表
    void bsSkinSpeedButton1Click();   // 导出
    void ys_btnClick();               // 款项
    ClientDataSet* resultOf(int tab); // the dataset a tab shows

  protected:
    void firstShown() override;

  private:
    OrderDate dateKind() const;
    DBDateEdit* rangeStart() const;
    DBDateEdit* rangeEnd() const;
    Params filterParams() const;
    void moreConditions(bool on);
    void rebuildColumns(int tab);
};

} // namespace tarvik
