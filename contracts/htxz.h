#pragma once

// The contract chooser "合同选择": a modal search over the dealer's contracts (into cds_xsht) from
// which another form takes one contract's data with a double-click.
//
// How a caller uses it:
//   Txshtxzf chooser;                          // or Forms().create("Txshtxzf") by class name
//   chooser.CallerKey = "kxclnrf";             // property "CallerKey"
//   chooser.ComboBox1->setText("已交车");       // optional: preset condition boxes
//   chooser.search_spbtnClick();               // optional: search before showing
//   ExecModal(chooser);                        // Accepted when a contract was taken
// Caller keys and what a double-click does with the chosen contract:
//   "bxnrf"           the contract's insurance record opened in cds_bxdl; a new "新保客户" record
//                     filled from the contract when it has none (an existing one is left as it is)
//   "kxclnrf"         the current receipt of cds_htsk (put into edit) gets htbh and the payer fkr
//   "khxx_ycwl_xg_f"  the membership row (khxx_cds of the open form "khxx_ycwy_f", put into edit)
//                     gets dph, cph, xh, pp, the owner czmc and the mobile sjh1
//   anything else     nothing is copied
// Creating the dialog and showing it set the signing dates to the current month and, for an
// operator of a branch, the branch box to that branch (read-only). "kxclnrf" sees every
// salesperson's contracts.

#include <QDialog>

class QLabel;
class QLineEdit;

namespace tarvik {

class DataGrid;
class DBComboBox;
class DBDateEdit;

class Txshtxzf : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString CallerKey MEMBER CallerKey)
  public:
    explicit Txshtxzf(QWidget* parent = nullptr);

    QString CallerKey;

    DBDateEdit *DateTimePicker1, *DateTimePicker2; // 签约日期
    QLineEdit* Edit1;                              // 客户名称 (exactly)
    QLineEdit* Edit2;                              // 销售员
    DBComboBox* ComboBox1;                         // 状态
    DBComboBox* ComboBox2;                         // 购车类型
    QLineEdit* Edit4;                              // 合同编号
    QLineEdit* fgsh_edt;                           // 销售网点
    QLabel* Label6;
    DataGrid* DBGrid1;

    Q_INVOKABLE void search_spbtnClick();
    // The double-click: copies the current contract for the caller and closes.
    void chooseContract();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void presetConditions();
    void fillInsurance();
    void fillReceipt();
    void fillMembership();
};

} // namespace tarvik
