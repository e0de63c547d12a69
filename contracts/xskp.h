#pragma once

// Payment processing "收款处理": the cashier takes one sales contract through its finance steps —
// advance receipts (保存/收款, 订金, 按揭), marking the advance complete (收清), the actual amounts and
// the settlement (合计, 保存, 结帐), its audit (结审), the delivery of other business (交货), the undo
// of each step (撤销), the payouts (保险返利, 介绍费, 退车退款), the card fee (收), and the receipt
// documents (结算单, 凭证, 出库单). It works on the current row of the shared contract dataset
// `cds_xsht` and shows the contract's receipts in `cds_htsk`.
//
// Every step that writes receipts and contract amounts writes them in ONE server transaction (the
// contract row and its receipt rows applied together, or one server procedure): a failure stores
// nothing and shows the step's failure message.
//
// Opening: the opener positions `cds_xsht` on the contract, creates the form (here or by class name
// "Txskpf"), sets its caption, 收款人 `Edit2` (property Payee) and 订单编号 `Edit4` (property
// ContractNo), for the deposit also DepositMode "1" with `Panel4`, `cxButton5` and `Edit1` locked,
// and shows it (not modal from the finance-step chooser, modal from the pending documents).

#include "contracts/htsk.h"
#include "platform/ui/documentform.h"

#include <QString>
#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolBar;

namespace tarvik {

class ClientDataSet;
class DataGrid;
class DBComboBox;
class DigitEdit;

class Txskpf : public DocumentForm {
    Q_OBJECT
    Q_PROPERTY(QString DepositMode MEMBER DepositMode)
    Q_PROPERTY(QString Payee READ payee WRITE setPayee)
    Q_PROPERTY(QString ContractNo READ contractNo WRITE setContractNo)
  public:
    explicit Txskpf(QWidget* parent = nullptr);
    ~Txskpf() override;

    // --- form state
    std::array<double, 7> AdvanceSums{}; // net receipts per advance category, total at 6
    QString DepositMode = QStringLiteral("0");
    QString AutoMarkAdvance = QStringLiteral("0");

    // --- controls that callers and tests reach
    QToolBar* toolBar;
    FormAction *Close_btn, *kp_btn, *print_btn, *sure_spbtn, *yh_btn, *ys_btn, *js_btn, *bsSkinSpeedButton1,
        *cx_spbtn, *pz_btn, *jh_btn, *rq_btn, *jsh_btn, *bxff_btn, *jsf_btn, *ckd_btn, *tk_btn;
    QLineEdit* Edit4; // 订单编号
    QGroupBox* RadioGroup1;
    QRadioButton *specialYes, *specialNo; // 特殊开票 是 / 否
    QLabel* ST;                           // the finance state text
    QPushButton* ht_btn;                  // 合同
    QGroupBox *Panel4, *Panel5, *Panel3, *Panel7;
    QPushButton *cxButton5, *cxButton2, *cxButton4, *cxButton1; // 零, 合计, 收, 订金
    QTabWidget *ItemPages, *EstimatePages;
    DigitEdit* Edit1;      // 本次收款
    DBComboBox* ComboBox2; // 付款方式
    QLineEdit* Edit2;      // 收款人
    QLineEdit* Edit3;      // 备注
    QComboBox* Edit5;      // 摘要
    QLineEdit* fkr_edt;    // 付款人
    DBComboBox* bank_cmb;  // 银行
    DigitEdit *sk2_edt, *sk3_edt;
    DBComboBox *fkfs2_cmb, *bank2_cmb, *fkfs3_cmb, *bank3_cmb;
    DataGrid* receiptGrid;
    QAction* N1; // pop-up 修改

    // The controls and the amount to collect from the current contract row.
    Q_INVOKABLE void InitSate();

    // --- the actions (what the buttons do after their right code)
    void save();              // 保存 / 收款
    void markAdvance();       // 收清
    void settle();            // 结帐
    void audit();             // 结审
    void deliver();           // 交货
    void undo();              // 撤销
    void mortgageArrived();   // 按揭
    void deposit();           // 订金
    void sumActualItems();    // 合计
    void cardFee();           // 收
    void insuranceRebate();   // 保险返利
    void referralFee();       // 介绍费
    void returnRefund();      // 退车退款
    void invoice();           // 开票
    void approve();           // 审核
    void correct();           // 修改
    void showContract();      // 合同
    void printSettlement();   // 结算单
    void printVouchers();     // 凭证
    void printExitSlip();     // 出库单
    void editReceipt();       // pop-up 修改
    void toggleReceiptMark(); // double-click on a receipt
    // The recalculations.
    void recalcAdvanceTotal();
    void recalcActualTotal();
    void recalcExtraAmounts();
    void clearAdvance(); // 零

    QString payee() const;
    void setPayee(const QString& name);
    QString contractNo() const;
    void setContractNo(const QString& htbh);

  protected:
    void firstShown() override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildToolBar();
    void buildFacts();
    void buildPanels();
    void buildItemPages();
    void buildEstimatePages();
    void buildReceiptEntry();
    void buildReceiptList();
    void formShow();
    void closeForm() { close(); }
    FormAction* toolAction(const char* name, const QString& caption, const QString& right,
                           void (Txskpf::*body)());
    QPushButton* sideButton(const char* name, const QString& caption, const QString& hint,
                            void (Txskpf::*body)());
    QWidget* amountField(const char* field, const QString& label, bool readOnly = false);
    void setAmount(const char* field, double value);
    void editContract();
    bool contractHasRows() const;
    QString htbh() const;
    bool mortgagePending() const;
    void presetAdvance();
    void presetActual();
    void copyEstimatesToActuals();
    void loadPayouts();
    bool storeStep(const QVector<ClientDataSet*>& datasets);
    void refreshAfterStore();
    void reopenContract();
    void applyApprovalLevel(const QString& step, bool correctedResubmit);
    void saveAdvance();
    void saveActual();
    void undoAdvanceReceipts();
    ReceiptCommon entryCommon(const QString& stamp) const;
    bool writePayout(const char* statement, const char* keyParam, const QString& key);
    bool closeAfterStep();
    double editAmount(const QWidget* edit) const;
    bool closing_ = false;
};

} // namespace tarvik
