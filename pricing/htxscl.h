#pragma once

// The strategies of one contract: the view "合同销售策略" with the contract's rebate totals, its
// strategy lines and the approval of its strategies; the chooser "销售策略选择" that hands marked
// strategies to its caller; the line editor "销售策略" for the manufacturer amount of one line.

#include "platform/ui/workforms.h"

#include <QHash>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace tarvik {

class ClientDataSet;
class DataGrid;
class DBComboBox;
class DBDateEdit;
class FormAction;

// Re-reads the strategy lines of the current contract of cds_xsht into cds_htxscl: the lines of
// its dealer with its number, or with its VIN when it has one.
void OpenContractLines();

class Thtxsclf : public EntryForm {
    Q_OBJECT
  public:
    explicit Thtxsclf(QWidget* parent = nullptr);

    QHash<QString, QLineEdit*> shown; // the contract's fields, read only, by column
    QLineEdit *shr_edit, *shsj_edit, *shyj_edit;
    QRadioButton *pass_radio, *fail_radio;
    DataGrid* grid;
    FormAction *CloseAction, *ApproveAction, *AddAction;
    QAction* ModifyAction; // the grid's "修改"

    void FormShow();
    void ApproveClick();
    void AddClick();
    void ModifyClick();
};

class Txsclxzf : public QDialog {
    Q_OBJECT
  public:
    explicit Txsclxzf(QWidget* parent = nullptr);
    ~Txsclxzf() override;

    QString CallerForm;              // "xsht"/"htxsclf", "flxx", "clflcx"
    QComboBox* CallerList = nullptr; // "clflcx": the caller's rebate type list
    ClientDataSet* cds_xscl;
    DBDateEdit *ksrq1, *ksrq2;
    QLineEdit *zcbh_edit, *zcmc_edit;
    DBComboBox *cx_cmb, *xh_cmb, *cllb_cmb, *clmc_cmb;
    QCheckBox* qx_chk;
    QLabel* count_label;
    DataGrid* grid;
    FormAction *SearchAction, *CloseAction, *AddAction;

    void FormShow();
    void SearchClick();
    void MarkClick(); // a double-click in the "选中" column
    void SelectAllClick();
    void AddClick();

  private:
    void addContractLines();
    std::unique_ptr<ClientDataSet> owned_;
};

class Txscl_addOrModifyf : public QDialog {
    Q_OBJECT
  public:
    explicit Txscl_addOrModifyf(QWidget* parent = nullptr);
    QHash<QString, QWidget*> controls;
    FormAction *CloseAction, *AddAction;
    void AddClick();
};

} // namespace tarvik
