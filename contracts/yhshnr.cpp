/*
 * Shows one discount request beside its contract and records the decision on it. The form edits
 * the current row of dm2->cds_yhsh, which its caller has put into edit, and reads the contract
 * from dm->cds_xsht. When first shown it locks itself if the request is already decided. Otherwise
 * shClick checks the input, asks for confirmation, runs the server statement and only then copies
 * the outcome into the local row, so a failed statement leaves no decision there.
 */
#include "contracts/yhshnr.h"

#include "contracts/htfollowsql.h"
#include "contracts/htyhsq.h"
#include "contracts/prompts.h"
#include "core/datam.h"
#include "core/datam2.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/text/utf8.h"
#include "platform/ui/dialogs.h"
#include "prospects/visitforms.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>

namespace tarvik {

using prompts::tell;

Tyhshnrf::Tyhshnrf(QWidget* parent) : DocumentForm(dm2->cds_yhsh, parent) {
    setObjectName(QStringLiteral("yhshnrf"));
    setWindowTitle(S("优惠审批"));
    setCloseQuestion(S("您确认放弃修改吗？             "));
    setFieldsPerRow(2);
    // The approved amount and the opinion are stored by the approval's procedure, which takes them.
    setStoredByProcedure(QStringLiteral("wx_yhsh_sp"));
    sh = addAction({.caption = S("审批")}, [this] { shClick(); });
    sh->setObjectName(QStringLiteral("sh"));
    Close_btn = addAction({.caption = S("关闭")}, [this] { reject(); });
    Close_btn->setObjectName(QStringLiteral("Close_btn"));
    // Fields added through this helper are read-only; only spje and shyj, added directly further
    // down, accept input.
    const auto shown = [this](const char* f, const char* label, Editor editor = Editor::Text) {
        addField({.field = QString::fromLatin1(f), .label = S(label), .editor = editor, .readOnly = true});
    };
    shown("htbh", "合同编号");
    shown("bh", "编号");
    shown("lb", "类别");
    shown("je", "优惠金额", Editor::Digits);
    shown("sqrq", "申请日期");
    shown("sqnr", "申请内容");
    shown("memo", "备注");
    shown("shjb", "审核级别");
    shown("shzw", "审核职务", Editor::Combo);
    // The choices are the zw values the query returns for this dealer and the contract's cx. With
    // no contract open, cx is passed as an empty string. The query object is local to the lambda,
    // so the shared datasets keep their position.
    FieldCombo(
        this, QStringLiteral("shzw"),
        [] {
            QStringList out;
            PrivateQuery q;
            q.open(HtFollowSql("discount_limit_positions"),
                   {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("cx"), dm->cds_xsht->Active()
                                                                                ? dm->cds_xsht->FieldByName(QStringLiteral("cx")).AsString().trimmed()
                                                                                : QString()}});
            for (q->First(); !q->Eof(); q->Next())
                out << q.text(QStringLiteral("zw"));
            return out;
        },
        true);
    shown("shr", "审批人");
    shown("shsj", "审批时间");
    contractBoxes_ = AddContractBoxes(this);
    addField({.field = QStringLiteral("spje"), .label = S("审批金额"), .editor = Editor::Digits});
    addField({.field = QStringLiteral("shyj"), .label = S("审批意见"), .editor = Editor::Text});
    auto* decision = new QHBoxLayout;
    passRadio = new QRadioButton(S("审批通过"), this);
    passRadio->setObjectName(QStringLiteral("passRadio"));
    refuseRadio = new QRadioButton(S("审批不通过"), this);
    refuseRadio->setObjectName(QStringLiteral("refuseRadio"));
    // One of the two choices is preselected, so shClick can read passRadio alone and treat
    // unchecked as a refusal.
    passRadio->setChecked(true);
    decision->addWidget(passRadio);
    decision->addWidget(refuseRadio);
    decision->addStretch(1);
    bodyLayout()->addLayout(decision);
}

// Runs after the caller has positioned the dataset, so zt belongs to the request being shown. A
// value of "1" disables the approval button and makes both inputs read-only. An inactive dataset
// counts as undecided, and shClick then returns without doing anything.
void Tyhshnrf::firstShown() {
    FillContractBoxes(contractBoxes_);
    ClientDataSet* ds = master();
    const bool decided = ds->Active() && ds->FieldByName(QStringLiteral("zt")).AsString().trimmed() == QLatin1String("1");
    sh->setEnabled(!decided);
    // The cast gives null for a control that is not a line edit, and such a control is skipped.
    for (const char* f : {"spje", "shyj"})
        if (auto* edit = qobject_cast<QLineEdit*>(control(QString::fromLatin1(f)))) edit->setReadOnly(decided);
}

// Not the platform save: a question first, and the server's statement stores the decision and the discount.
void Tyhshnrf::shClick() {
    ClientDataSet& ds = *master();
    if (!ds.Active() || ds.IsEmpty()) return;
    // Only blank text is refused: spaces alone are rejected after trimming, while "0" passes. The
    // test reads the control itself because an empty field would later be read as the number 0.
    if (auto* edit = qobject_cast<QLineEdit*>(control(QStringLiteral("spje"))))
        if (edit->text().trimmed().isEmpty()) return tell(S("请填写审批金额。"));
    // Ends the pending edit so that the amount and opinion just typed are in the record before
    // they are read below as parameters.
    ds.CheckBrowseMode();
    const QString htbh = ds.FieldByName(QStringLiteral("htbh")).AsString().trimmed();
    const int bh = int(ds.FieldByName(QStringLiteral("bh")).AsInteger());
    // The row on screen was loaded earlier, so the server is asked whether the request still
    // exists before the user is asked to confirm.
    if (!QueryHasRows(HtFollowSql("discount_request"),
                      {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("htbh"), htbh}, {QStringLiteral("bh"), bh}}))
        return tell(S("找不到该优惠申请信息，请核对信息。"));
    const bool pass = passRadio->isChecked();
    // The question names the chosen outcome. Any answer other than mbYes leaves before the
    // statement runs.
    if (MessageBox(pass ? S("确认审核通过吗？") : S("确认审核不通过吗？"), S("确认"), MsgIcon::Question,
                   {mbYes, mbNo}) != mbYes)
        return;
    QString date, time;
    // One pair of date and time values serves both the statement and the local row, so the two
    // carry the same approval time.
    GetServerDate(&date, &time, true);
    const QString result = pass ? QStringLiteral("1") : QStringLiteral("0");
    // The decision and the contract's discount are stored together; a request is decided once.
    try {
        // Amount and opinion come from the posted record, the outcome from the radio buttons. An
        // Error is logged and reported, and the method returns before the local row is marked as
        // decided.
        ExecuteWith(*dm->cds_tmp, HtFollowSql("approve_discount"),
                    {{QStringLiteral("jxsh"), DealerCode},
                     {QStringLiteral("htbh"), htbh},
                     {QStringLiteral("bh"), bh},
                     {QStringLiteral("spje"), ds.FieldByName(QStringLiteral("spje")).AsFloat()},
                     {QStringLiteral("shyj"), ds.FieldByName(QStringLiteral("shyj")).AsString()},
                     {QStringLiteral("shjg"), result},
                     {QStringLiteral("shr"), OperatorName},
                     {QStringLiteral("shsj"), date + time}});
    } catch (const Error&) {
        LogCaught();
        return tell(S("优惠申请信息审核失败."));
    }
    ds.Edit();
    ds.FieldByName(QStringLiteral("shsj")).SetAsString(date + time);
    ds.FieldByName(QStringLiteral("shr")).SetAsString(OperatorName);
    // zt says that a decision exists, shjg which one it was. A refusal therefore gives zt "1" with
    // shjg "0", and an approval gives "1" for both; either way the list shows the request under
    // 已审批 and refuses to delete it.
    ds.FieldByName(QStringLiteral("zt")).SetAsString(QStringLiteral("1"));
    ds.FieldByName(QStringLiteral("shjg")).SetAsString(result);
    ds.Post();
    // The server already holds these values. Merging the change log makes them the dataset's base
    // data, so a later update does not send them a second time.
    ds.MergeChangeLog();
    tell(S("优惠申请信息审核成功."));
    // Must come before accept: the decision is stored, so the question about abandoning changes no
    // longer applies.
    setCloseQuestionEnabled(false);
    accept();
}

} // namespace tarvik
