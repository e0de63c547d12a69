#pragma once

// The approval decision "审核" of one document step: the approver and the time, the opinion and a
// remark, and the decisions 通过, 不通过 and 驳回, recorded by the server procedure SP_SH.
//
// The opener sets (properties, so that forms of other units can open it by class name):
//   DocumentNo    the contract number
//   StepName      the step being decided ("订单确认", "预收处理", "结帐处理", "开票处理")
//   PendingState  the contract's dszt (may stay empty)
//   PendingStep   the contract's dshj
//   PendingLevel  the contract's dsjb
// The approver box holds OperatorName and the time box the server's date and time when the form is
// created; the opener may disable the three decision buttons (by caption) before showing it.
// The form closes with accept() after a decision the server took.

#include <QDialog>
#include <functional>

class QAction;
class QToolBar;
class QLineEdit;
class QPlainTextEdit;

namespace tarvik {

class MaskEdit;

// One decision as SP_SH takes it.
struct ApprovalDecision {
    QString documentNo, stepName;
    int level = 0;
    QString approver, time, opinion, remark;
};
// Asks the question of the decision (1 通过, 2 不通过, 3 驳回), runs SP_SH and tells the outcome;
// true when the server recorded it.
bool DecideApproval(int result, const ApprovalDecision& decision);
// A tool-bar action of the approval forms: the caption, the object name and what it does.
QAction* AddApprovalAction(QToolBar* bar, QObject* owner, const char* caption, const char* name,
                           std::function<void()> body);
// Whether "驳回" belongs to the step (the payment steps have none).
bool StepMayReject(const QString& stepName);

class Tsh_f : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString DocumentNo MEMBER DocumentNo)
    Q_PROPERTY(QString StepName MEMBER StepName)
    Q_PROPERTY(QString PendingState MEMBER PendingState)
    Q_PROPERTY(QString PendingStep MEMBER PendingStep)
    Q_PROPERTY(int PendingLevel MEMBER PendingLevel)
  public:
    explicit Tsh_f(QWidget* parent = nullptr);

    QString DocumentNo, StepName, PendingState, PendingStep;
    int PendingLevel = 0;

    QLineEdit* Edit1;                                     // 审核人
    MaskEdit* MaskEdit1;                                  // 审核时间
    QPlainTextEdit* Memo1;                                // 审核意见
    QPlainTextEdit* Memo2;                                // 备注
    QAction *close_btn, *save_btn, *xg_btn, *close_spbtn; // 驳回, 不通过, 通过, 关闭

    void FormShow();
    void decide(int result);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    bool shown_ = false;
};

} // namespace tarvik
