/*
 * Shows one approval record from the shared dataset cds_shjl and offers two ways to act on it. A
 * pending position can decide the document again, which goes through DecideApproval; or the
 * operator can explain a change, where explainClick opens the record for editing and saveClick
 * then submits it. The caption of bc_btn tells these modes apart. The boxes are bound to the
 * dataset, so each way out through the buttons must deal with an edit that is still open.
 */
#include "contracts/sh1.h"

#include "contracts/htlistsql.h"
#include "contracts/sh.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/failurewords.h"
#include "platform/ui/formaction.h"
#include "platform/ui/workforms.h"

#include <QFormLayout>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

namespace {


const QString kStampMask = QStringLiteral("!9999/99/00 99:99:99;0;_");

} // namespace

Tsh1_f::Tsh1_f(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("sh1_f"));
    setWindowTitle(S("审核信息"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    layout->addWidget(bar);
    auto action = [&](const char* caption, const char* name, std::function<void()> body) {
        return AddApprovalAction(bar, this, caption, name, std::move(body));
    };
    reject_btn = action("驳回", "reject_btn", [this] { decide(3); });
    reject_btn->setToolTip(S("点击驳回该单据将会被作废"));
    fail_btn = action("不通过", "fail_btn", [this] { decide(2); });
    pass_btn = action("通过", "pass_btn", [this] { decide(1); });
    close_spbtn = action("关闭", "close_spbtn", [this] { closeClick(); });
    bj_btn = action("修改说明", "bj_btn", [this] { explainClick(); });
    bc_btn = action("保存", "bc_btn", [this] { saveClick(); });
    // These start disabled, and the record list enables those that fit the contract's state and
    // the operator's position before showing the form.
    for (QAction* a : {reject_btn, fail_btn, pass_btn, bj_btn})
        a->setEnabled(false);

    ClientDataSet* ds = dm->cds_shjl;
    auto* form = new QFormLayout;
    layout->addLayout(form);
    auto edit = [&](DBEdit* e, const char* field, const char* label) {
        e->setParent(this);
        e->setObjectName(QString::fromLatin1(field));
        e->setDataField(ds, QString::fromLatin1(field));
        form->addRow(S(label), e);
        return e;
    };
    auto memo = [&](const char* field, const char* label) {
        auto* m = new DBMemo(this);
        m->setObjectName(QString::fromLatin1(field));
        m->setDataField(ds, QString::fromLatin1(field));
        form->addRow(S(label), m);
        return m;
    };
    shr_edit = edit(new DBEdit, "shr", "审核人");
    shsj_edit = edit(new MaskEdit(kStampMask), "shsj", "审核时间");
    shyj_memo = memo("shyj", "审核意见");
    memo_memo = memo("memo", "备注");
    xgr_edit = edit(new DBEdit, "xgr", "修改人");
    xgsj_edit = edit(new MaskEdit(kStampMask), "xgsj", "修改时间");
    xgsm_memo = memo("xgsm", "修改说明");
    xgsm_memo->setReadOnly(true);
}

// DocumentNo, StepName and StepLevel must have been set by the opener, which does so only when it
// enables the decision buttons.
void Tsh1_f::decide(int result) {
    ClientDataSet* ds = dm->cds_shjl;
    // The decision is the operator's, taken now; the record shown is the earlier one.
    QString date, time;
    GetServerDate(&date, &time);
    const ApprovalDecision d{.documentNo = DocumentNo,
                             .stepName = StepName,
                             .level = StepLevel,
                             .approver = OperatorName,
                             .time = date + time,
                             .opinion = shyj_memo->toPlainText(),
                             .remark = memo_memo->toPlainText()};
    if (!DecideApproval(result, d)) return;
    // The opinion and remark have gone to the server with the decision. Cancelling keeps them from
    // also being posted over the earlier record on display.
    if (ds->State() == dsEdit) ds->Cancel();
    accept();
}

void Tsh1_f::explainClick() {
    ClientDataSet* ds = dm->cds_shjl;
    if (!ds->Active() || ds->IsEmpty()) return;
    // This caption is also the mode flag that saveClick compares, so both texts must change
    // together; otherwise the click would save the dataset instead of submitting.
    bc_btn->setText(S("提交"));
    xgsm_memo->setReadOnly(false);
    QString date, time;
    GetServerDate(&date, &time);
    ds->Edit();
    SetFieldText(ds, "xgr", OperatorName);
    SetFieldText(ds, "xgsj", date + time);
    // The keys are taken from the record now, for submit to use. DocumentNo may still be empty
    // here, since the list sets it only for a contract that can be decided again.
    RecordNo = ds->FieldByName(QStringLiteral("zyh")).AsInteger();
    DocumentNo = FieldText(ds, "bh");
    xgsm_memo->setFocus();
}

void Tsh1_f::saveClick() {
    if (bc_btn->text() == S("提交")) {
        submit();
        return;
    }
    ClientDataSet* ds = dm->cds_shjl;
    // Starts as a failure so that an exception counts as one: if Post throws, the value stays 1
    // and the message appears, while an ApplyUpdates that returns 0 leads to the success branch.
    int rejected = 1;
    try {
        if (ds->State() == dsEdit) ds->Post();
        rejected = ds->ApplyUpdates(0);
    } catch (const Error&) {
        LogCaught();
    }
    if (rejected > 0) {
        ShowInfo(S("审核信息保存失败，请检查重试。"));
        return;
    }
    ShowInfo(S("审核信息保存成功。"));
    // Reopening reads the records back from the database, so the list behind this dialog shows the
    // stored values.
    ds->Close();
    ds->Open();
    accept();
}

// Sends what the boxes hold, and reads them before the edit is cancelled, as cancelling puts the
// old field values back. After a failure the record stays in edit state and the caption stays 提交,
// so the next click submits again.
void Tsh1_f::submit() {
    ClientDataSet* ds = dm->cds_shjl;
    try {
        ExecuteWith(*dm->cds_tmp, HtListSql("resubmit"),
                    {{QStringLiteral("jxsh"), DealerCode},
                     {QStringLiteral("zyh"), RecordNo},
                     {QStringLiteral("htbh"), DocumentNo},
                     {QStringLiteral("xgr"), xgr_edit->text().trimmed()},
                     {QStringLiteral("xgsj"), static_cast<MaskEdit*>(xgsj_edit)->value().trimmed()},
                     {QStringLiteral("xgsm"), xgsm_memo->toPlainText().trimmed()}});
    } catch (const Error&) {
        MessageBox(FailureWords(S("提交失败。")), S("提示"), MsgIcon::Information);
        return;
    }
    MessageBox(S("  提交成功！    "), S("信息"), MsgIcon::Information);
    // The server stored the explanation: the records show it from there.
    if (ds->State() == dsEdit) ds->Cancel();
    ds->Close();
    ds->Open();
    accept();
}

// Drops an unfinished explanation before closing, so that the shared dataset isn't left in edit
// state for the record list.
void Tsh1_f::closeClick() {
    if (dm->cds_shjl->State() == dsEdit) dm->cds_shjl->Cancel();
    reject();
    // The list is reached by form name and its method by a string, so a renaming of either isn't
    // caught when compiling; the search would simply no longer run.
    if (MainFrame* frame = MainFrame::instance())
        if (WorkForm* list = frame->FindForm(QStringLiteral("xshtf")))
            QMetaObject::invokeMethod(list, "search_spbtnClick");
}

} // namespace tarvik
