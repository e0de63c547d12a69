#pragma once

// The finance-step chooser "合同选择": the entry to the finance steps of a sales contract. The main
// window opens one shared instance for "YSCL", "JZCL", "KPCL" and "TKCL", gives it the step's caption
// ("预收处理", "结帐处理", "开票处理", "退款处理") and runs its show handler again (FormShowAgain); the
// show handler lists the dealer's contracts of the step (CurrentFunctionCode) signed this month.
// 打开 (or a double-click) hands the current contract to payment processing `Txskpf`; 定金 opens it
// to collect the deposit only. The chooser writes nothing to the contract.

#include "core/dispatch.h"
#include "platform/ui/listform.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace tarvik {

class DBComboBox;
class DBDateEdit;

class Thtxzf : public ListForm, public DispatchTarget {
    Q_OBJECT
  public:
    Thtxzf();
    ~Thtxzf() override;

    DBDateEdit *DateTimePicker1, *DateTimePicker2; // 签约日期
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit6;      // 客户名称, 销售员, 合同编号, 底盘号
    DBComboBox *ComboBox1, *ComboBox2, *ComboBox3; // 状态, 购车类型, 收款状态
    DBComboBox *ywlx_cmb, *tskp_cmb;               // 业务类型, 特殊开票
    QLineEdit* fgsh_edt;                           // 销售网点
    QCheckBox *CheckBox1, *CheckBox2;              // 保险返还, 介绍费
    QLabel* Label6;                                // "共计[ n ]份订单"
    FormAction *search_spbtn, *help_spbtn, *close_spbtn, *open_spbtn, *bsSkinSpeedButton3,
        *bsSkinSpeedButton4, *bsSkinSpeedButton5, *btn_title, *dj_tn, *btn_fp;

    // The show handler: this month's contracts of the step.
    void FormShow();
    void search_spbtnClick();
    void openContract();     // 打开, double-click
    void receiveDeposit();   // 定金
    void approvalRecords();  // 审核记录
    void waitingDocuments(); // 待审
    void invoiceChange();    // 发票更改

    // DispatchTarget
    void DispatchArgument(const QString&, const QString&) override {}
    void FormShowAgain() override { FormShow(); }

  protected:
    QueryBuilder buildQuery() override;
    void afterSearch() override;
    void firstShown() override;

  private:
    QueryBuilder stepQuery() const;
    bool hasRows() const;
    class Txskpf* openPayment();
    bool stepList_ = false; // the next search lists the step (the show handler)
};

} // namespace tarvik
