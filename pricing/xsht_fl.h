#pragma once

// "销售合同" for rebates: the dealer's new-car contracts by invoice or signing date and rebate
// state; the ticked ones are marked rebated and take the cost price and both subsidies of their
// configuration.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace tarvik {

class DataGrid;
class DBDateEdit;
class FormAction;

class Txsht_flf : public QDialog {
    Q_OBJECT
  public:
    explicit Txsht_flf(QWidget* parent = nullptr);
    ~Txsht_flf() override;

    QCheckBox *kprq_chk, *qyrq_chk, *qx_chk; // 开票日期, 签约日期, 全选
    DBDateEdit *kprq1, *kprq2, *qyrq1, *qyrq2;
    QLineEdit *dph_edit, *yhmc_edit, *fgsh_edit, *lxrdh_edit, *xh_edit;
    QComboBox *ywlx_cmb, *flzt_cmb;
    QLabel* count_label;
    DataGrid* grid;
    FormAction *SearchAction, *HelpAction, *CloseAction, *AdjustAction;

    void FormShow();
    void SearchClick();
    void GridDblClick();
    void SelectAllClick();
    void AdjustClick();
    void done(int result) override;
};

} // namespace tarvik
