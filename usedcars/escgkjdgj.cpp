/*
 * Shows one follow-up of a used-car prospect and stores or approves it through statements run at
 * the head office, not by applying the dataset's changes. firstShown() fills the unbound boxes and
 * turns 保存 and 审核 off once the follow-up is approved. save_btnClick() and sh_btnClick() take the
 * same path: post the row, check it, run the statement, drop the local changes, reload the
 * follow-ups and accept(). done() asks before edits are given up, unless the form was accepted.
 * ProspectNo and ProspectSide must be set before showing, since the contact lookup, the save and
 * the approval take their keys from them.
 */
#include "usedcars/escgkjdgj.h"

#include "core/datam2.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/logcategories.h"
#include "platform/text/stamps.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/failurewords.h"
#include "platform/ui/formaction.h"
#include "usedcars/escparts.h"
#include "usedcars/escsql.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>

namespace tarvik {

// Builds controls only. Whatever depends on ProspectNo, ProspectSide or the current row waits for
// firstShown(), because the opener sets the properties after construction.
Tesc_gkjdgj_f::Tesc_gkjdgj_f(QWidget* parent) : DocumentForm(dm2->cds_esc_gkjdgj, parent) {
    setObjectName(QStringLiteral("esc_gkjdgj_f"));
    setWindowTitle(S("二手车潜在客户回访跟进"));
    setCloseQuestionEnabled(false); // the form asks its own question
    setFieldsPerRow(3);
    // The prospect's contact and mobile, and the time with its separators: shown, not bound.
    // (in the places of fields, so that the fields that follow stand beside them, not over them)
    auto shown = [this](const QString& caption, const char* name) {
        auto* e = new QLineEdit;
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(true);
        addDisplay(caption, e);
        return e;
    };
    ContactEdit = shown(S("联系人"), "lxr");
    MobileEdit = shown(S("联系手机"), "lxdh");
    TimeEdit = shown(S("跟进时间"), "gjsj");
    addField({.field = "gjr", .label = S("跟进人"), .readOnly = true});
    addField({.field = "gjmd",
              .label = S("跟进目的"),
              .codes = {S("收集车辆信息"), S("提升等级"), S("促进成交")}});
    addField({.field = "fs",
              .label = S("跟进方式"),
              .codes = {S("来电"), S("去电"), S("拜访"), S("来店"), S("试车")}});
    addField({.field = "mddc", .label = S("目的达成"), .codes = {S("未达成"), S("基本达成"), S("完全达成")}});
    addField({.field = "khlb", .label = S("客户级别"), .editor = Editor::Combo});
    addField({.field = "zbdx",
              .label = S("战败对象"),
              .codes = {S("已售车"), S("不再售车"), S("已购车"), S("不再购车"), S("失去联系")}});
    addField({.field = "zbyy", .label = S("战败原因"), .editor = Editor::Combo});
    setFieldsPerRow(1);
    addField({.field = "gjnr", .label = S("跟进事项"), .editor = Editor::Memo});
    addField({.field = "memo", .label = S("战胜总结或战败原因分析"), .editor = Editor::Memo});
    addField({.field = "jhap", .label = S("下次跟进计划安排"), .editor = Editor::Memo});
    addField({.field = "qrmemo", .label = S("销售经理确认备注"), .editor = Editor::Memo});

    // The lambda below keeps its own copy of these parameters, since the list can be read after
    // the constructor has returned.
    const Params dealer{{QStringLiteral("jxsh"), DealerCode}};
    SetPickList(
        qobject_cast<DBComboBox*>(control(QStringLiteral("khlb"))),
        [dealer] { return EscList("levels", dealer); }, false);
    SetPickList(
        qobject_cast<DBComboBox*>(control(QStringLiteral("zbyy"))), [] { return EscList("defeat_reasons"); },
        false);
    // A value chosen in any list moves on to what was done.
    for (const char* f : {"gjmd", "fs", "mddc", "khlb", "zbdx", "zbyy"}) {
        // The cast is used unchecked, so each field named in this loop must have been added above
        // as a combo or with codes; a memo field here would give a null pointer.
        auto* box = qobject_cast<DBComboBox*>(control(QLatin1String(f)));
        box->setListOnly(true);
        connect(box, &DBComboBox::valueChosen, this, [this] { control(QStringLiteral("gjnr"))->setFocus(); });
    }

    save_btn = addAction({.caption = S("保存")}, [this] { save_btnClick(); });
    save_btn->setObjectName(QStringLiteral("save_btn"));
    sh_btn =
        addAction({.caption = S("审核"), .rightCode = QStringLiteral("B090307")}, [this] { sh_btnClick(); });
    sh_btn->setObjectName(QStringLiteral("sh_btn"));
    close_btn = addAction({.caption = S("关闭")}, [this] { close(); });
    close_btn->setObjectName(QStringLiteral("close_btn"));
}

QString Tesc_gkjdgj_f::text(const char* field) const {
    return EscText(master(), field);
}

void Tesc_gkjdgj_f::firstShown() {
    RunGuarded([this] {
        // The manager's remark stays editable.
        auto* remark = qobject_cast<QPlainTextEdit*>(control(QStringLiteral("qrmemo")));
        remark->setReadOnly(false);
        // The background comes from the form's own palette, so the remark box looks like an
        // editable one.
        QPalette p = remark->palette();
        p.setColor(QPalette::Base, palette().color(QPalette::Base));
        remark->setPalette(p);
        // The prospect's contact of its side.
        HeadOfficeQuery q;
        // A side other than kSellerSide, an empty one included, is looked up as a buyer. If open()
        // gives false, both boxes stay empty.
        if (q.open(EscSql(ProspectSide == QLatin1String(kSellerSide) ? "seller_contact" : "buyer_contact"),
                   {{QStringLiteral("jxsh"), DealerCode.trimmed()},
                    {QStringLiteral("zyh"), ProspectNo.trimmed()}})) {
            ContactEdit->setText(q.text(QStringLiteral("lxr")));
            MobileEdit->setText(q.text(QStringLiteral("lxdh")));
        }
        const QString t = text("gjsj");
        TimeEdit->setText(StampText(t, QLatin1Char('-')));
        // qrr is the approver's name written by sh_btnClick() and doubles as the approved flag:
        // once it is filled, the follow-up can be neither saved nor approved again.
        const bool approved = !text("qrr").isEmpty();
        save_btn->setEnabled(!approved);
        sh_btn->setEnabled(!approved);
    });
}

void Tesc_gkjdgj_f::reloadFollowUps() {
    // The temporary made by toLatin1() lives until the call returns, which is enough for an
    // argument; the pointer must not be kept longer.
    LoadUsedCarFollowUps(ProspectNo, ProspectSide.toLatin1().constData());
}

// Not the platform save: a head-office procedure stores the follow-up and numbers a new one.
void Tesc_gkjdgj_f::save_btnClick() {
    ClientDataSet* ds = master();
    if (!ds->Active()) return;
    // Posted before the checks, because they and the parameters below read the dataset row through
    // text(), not the controls.
    if (ds->State() != dsBrowse) ds->Post();
    if (text("khlb").isEmpty()) {
        MessageBox(S("客户级别不能为空"), S("提示"), MsgIcon::Information);
        return;
    }
    if (text("gjmd").isEmpty()) {
        MessageBox(S("跟进目的不能为空"), S("提示"), MsgIcon::Information);
        return;
    }
    const bool isNew = EditMode == QLatin1String("new");
    try {
        const Params key{{QStringLiteral("jxsh"), DealerCode.trimmed()},
                         {QStringLiteral("zyh"), ProspectNo.trimmed()},
                         {QStringLiteral("ss"), ProspectSide}};
        // A new follow-up's serial is drawn by the procedure as it stores the follow-up, in the saving
        // transaction: two workstations following the prospect up at once get serials apart.
        const int bh = isNew ? 0 : ds->FieldByName(QStringLiteral("bh")).AsString().toInt();
        Params params = key;
        params.append({QStringLiteral("bh"), bh});
        // flag and bh belong together: a new follow-up goes as bh 0 with flag "1", while an
        // existing one numbered 7 goes as bh 7 with flag "2".
        params.append({QStringLiteral("flag"), isNew ? QStringLiteral("1") : QStringLiteral("2")});
        // Each name serves both as field and as statement parameter. qrmemo is not in the list,
        // because the remark is written with the approval.
        for (const char* f :
             {"fs", "gjnr", "gjr", "gjsj", "khlb", "memo", "gjmd", "mddc", "jhap", "zbdx", "zbyy"})
            params.append({QLatin1String(f), text(f)});
        HeadOfficeQuery run;
        ExecuteWith(run.ds(), EscSql("followup_save"), params);
        MessageBox(S("信息保存成功。"), S("提示"), MsgIcon::Information);
        // The procedure has already stored the row, so the dataset's pending change is thrown away
        // before the reload instead of being kept to be applied again.
        ds->CancelUpdates();
        reloadFollowUps();
    } catch (const Error&) {
        // If followup_save itself throws, CancelUpdates() has not run: the entered values are
        // still in the row, and the form stays open for another try.
        MessageBox(FailureWords(S("顾客接待跟进信息保存失败。")), S("提示"), MsgIcon::Information);
        return;
    }
    accept();
}

// Approves the follow-up at the head office, sending the approver, the time and the remark with
// the row's key. The other fields go through save_btnClick().
void Tesc_gkjdgj_f::sh_btnClick() {
    ClientDataSet* ds = master();
    if (!ds->Active()) return;
    if (ds->State() != dsBrowse) ds->Post();
    if (ds->IsEmpty()) return;
    // Catches an approval already known from the loaded row; one made since then is caught by the
    // statement, which then changes no row.
    if (!text("qrr").isEmpty()) {
        MessageBox(S("该跟进纪录已经审核。"), S("提示"), MsgIcon::Information);
        return;
    }
    if (MessageBox(S("要审核这份跟进纪录吗？审核后将无法编辑该纪录。"), S("提示"), MsgIcon::Question,
                   {mbYes, mbNo}) != mbYes)
        return;
    // The number of rows the statement changed. Exactly 1 means approved; 0 covers a follow-up not
    // yet stored, one approved in the meantime, and an error.
    qint64 approved = 0;
    try {
        // The approval time is taken from the server, so it does not depend on the workstation's
        // clock.
        const QString stamp = GetServerTimeStamp();
        HeadOfficeQuery q;
        // Only a stored follow-up that nobody has approved meanwhile.
        approved = ExecuteWith(
            q.ds(), EscSql("followup_approve"),
            {{QStringLiteral("qrr"), OperatorName},
             {QStringLiteral("qrsj"), stamp},
             {QStringLiteral("qrmemo"),
              qobject_cast<QPlainTextEdit*>(control(QStringLiteral("qrmemo")))->toPlainText().trimmed()},
             {QStringLiteral("jxsh"), DealerCode.trimmed()},
             {QStringLiteral("zyh"), ProspectNo.trimmed()},
             {QStringLiteral("bh"), ds->FieldByName(QStringLiteral("bh")).AsString().toInt()},
             {QStringLiteral("ss"), ProspectSide}});
    } catch (const Error&) {
        // The cause goes to the log, and the zero count leads to the same failure message as an
        // approval that matched no row.
        LogCaught();
        approved = 0;
    }
    if (approved != 1) {
        MessageBox(S("该跟进纪录审核失败。"), S("提示"), MsgIcon::Information);
        return;
    }
    MessageBox(S("该跟进纪录已被成功审核。"), S("提示"), MsgIcon::Information);
    ds->CancelUpdates();
    reloadFollowUps();
    accept();
}

void Tesc_gkjdgj_f::done(int result) {
    ClientDataSet* ds = master();
    if (result != QDialog::Accepted && ds && ds->Active()) {
        // Posted first, so that an edit still in progress is counted by ChangeCount() below.
        if (ds->State() != dsBrowse) ds->Post();
        if (ds->ChangeCount() > 0) {
            if (MessageBox(S("确认放弃保存当前信息吗？             "), S("警告信息"), MsgIcon::Warning,
                           {mbYes, mbNo}, mbNo) != mbYes)
                return;
            ds->CancelUpdates();
        }
    }
    DocumentForm::done(result);
}

} // namespace tarvik
