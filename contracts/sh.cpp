/*
 * Lets an approver decide one step of a document and sends the decision to the server. The opener
 * creates Tsh_f, sets its properties and shows it; FormShow then switches off the decisions that
 * do not apply. A decision button leads through decide to DecideApproval, which asks, executes and
 * reports, and the dialog closes only if that succeeds. DecideApproval, AddApprovalAction and
 * StepMayReject are free functions because the approval record form uses them as well.
 */
#include "contracts/sh.h"

#include "contracts/htlistsql.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/failurewords.h"
#include "platform/ui/formaction.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {


} // namespace

// The action belongs to owner, not to the bar. The body runs later, on the click, so whatever it
// captures must still exist then.
QAction* AddApprovalAction(QToolBar* bar, QObject* owner, const char* caption, const char* name,
                           std::function<void()> body) {
    auto* a = new FormAction({.caption = S(caption)}, std::move(body), owner);
    a->setObjectName(QString::fromLatin1(name));
    a->addTo(bar);
    return a;
}

// A step not named here, even an empty one, may be rejected, so a new payment step has to be added
// to this list.
bool StepMayReject(const QString& stepName) {
    return stepName != S("预收处理") && stepName != S("结帐处理") && stepName != S("开票处理");
}

// Returns false alike for a result out of range, a declined question and a failed statement;
// callers read false as nothing recorded and keep their dialog open.
bool DecideApproval(int result, const ApprovalDecision& d) {
    static const char* const questions[] = {"确认执行“通过”操作么？", "确认执行“不通过”操作么？",
                                            "执行驳回后该订单将被作废，确认继续执行“驳回”操作么？"};
    // Guards the index into questions: result 3 picks entry 2, the warning that a rejection voids
    // the order, while 0 or 4 would read outside the array.
    if (result < 1 || result > 3) return false;
    if (MessageBox(S(questions[result - 1]), S("提示"), MsgIcon::Question, {mbYes, mbNo}, mbYes) != mbYes)
        return false;
    // A data error ends here as a message, so the approver keeps the typed opinion and can try
    // again.
    try {
        ExecuteWith(*dm->cds_tmp, HtListSql("decide"),
                    {{QStringLiteral("jxsh"), DealerCode},
                     {QStringLiteral("htbh"), d.documentNo},
                     {QStringLiteral("step"), d.stepName},
                     {QStringLiteral("level"), d.level},
                     {QStringLiteral("shr"), d.approver.trimmed()},
                     {QStringLiteral("shsj"), d.time.trimmed()},
                     {QStringLiteral("result"), result},
                     {QStringLiteral("shyj"), d.opinion},
                     {QStringLiteral("memo"), d.remark}});
    } catch (const Error&) {
        MessageBox(FailureWords(S("操作失败。")), S("提示"), MsgIcon::Information);
        return false;
    }
    MessageBox(S("  操作成功！    "), S("信息"), MsgIcon::Information);
    return true;
}

Tsh_f::Tsh_f(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("sh_f"));
    setWindowTitle(S("审核"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    layout->addWidget(bar);
    auto action = [&](const char* caption, const char* name, std::function<void()> body) {
        return AddApprovalAction(bar, this, caption, name, std::move(body));
    };
    close_btn = action("驳回", "close_btn", [this] { decide(3); });
    close_btn->setToolTip(S("点击驳回改单据将被作废"));
    save_btn = action("不通过", "save_btn", [this] { decide(2); });
    xg_btn = action("通过", "xg_btn", [this] { decide(1); });
    close_spbtn = action("关闭", "close_spbtn", [this] { reject(); });

    auto* form = new QFormLayout;
    layout->addLayout(form);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    form->addRow(S("审核人"), Edit1);
    MaskEdit1 = new MaskEdit(QStringLiteral("!9999/99/00 99:99:99;0;_"), this);
    MaskEdit1->setObjectName(QStringLiteral("MaskEdit1"));
    MaskEdit1->setReadOnly(true);
    form->addRow(S("审核时间"), MaskEdit1);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    form->addRow(S("审核意见"), Memo1);
    Memo2 = new QPlainTextEdit(this);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    form->addRow(S("备注"), Memo2);

    // What every opener puts in: the operator and the server's time.
    Edit1->setText(OperatorName);
    // The time is read once, at creation, so the recorded time is when the form was opened and not
    // when the button was pressed.
    RunGuarded([this] {
        QString date, time;
        GetServerDate(&date, &time);
        MaskEdit1->setValue(date + time);
    });
}

void Tsh_f::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Qt sends a show event each time the dialog becomes visible again; the flag limits FormShow
    // to the first. It can't run in the constructor, because the opener sets the properties after
    // that.
    if (shown_) return;
    shown_ = true;
    FormShow();
}

void Tsh_f::FormShow() {
    // A document that did not pass, was rejected, or waits at another step takes no decision here.
    if (PendingState == QLatin1String("3") || PendingState == QLatin1String("2") || StepName != PendingStep)
        for (QAction* a : {close_btn, save_btn, xg_btn})
            a->setEnabled(false);
    // This only hides or disables and never enables, so buttons the opener has disabled stay so.
    if (!StepMayReject(StepName)) close_btn->setVisible(false);
}

void Tsh_f::decide(int result) {
    const ApprovalDecision d{.documentNo = DocumentNo,
                             .stepName = StepName,
                             .level = PendingLevel,
                             .approver = Edit1->text(),
                             .time = MaskEdit1->value(),
                             .opinion = Memo1->toPlainText(),
                             .remark = Memo2->toPlainText()};
    if (DecideApproval(result, d)) accept();
}

} // namespace tarvik
