#pragma once

// The approval record "审核信息": one record of cds_shjl shown in data-aware boxes. A contract that
// did not pass gets its change explanation ("修改说明", then "提交": SP_GHTJ resubmits it); the
// pending position decides a resubmitted contract again (通过, 不通过, 驳回 through SP_SH). The
// record list (Tshjl_f) enables what applies before showing it.

#include <QDialog>

class QAction;

namespace tarvik {

class DBEdit;
class DBMemo;

class Tsh1_f : public QDialog {
    Q_OBJECT
  public:
    explicit Tsh1_f(QWidget* parent = nullptr);

    QString DocumentNo, StepName;
    int StepLevel = 0;
    int RecordNo = 0;

    DBEdit *shr_edit, *shsj_edit, *xgr_edit, *xgsj_edit;
    DBMemo *shyj_memo, *memo_memo, *xgsm_memo;
    QAction *reject_btn, *fail_btn, *pass_btn, *close_spbtn, *bj_btn, *bc_btn;

    void decide(int result);
    void explainClick(); // 修改说明
    void saveClick();    // 保存 / 提交
    void closeClick();   // 关闭: the contract list searches again when it is open

  private:
    void submit();
};

} // namespace tarvik
