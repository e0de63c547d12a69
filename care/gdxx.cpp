/*
 * Shows one hotline ticket and carries it between 已派单 and 已回复. The form edits the current row of
 * the list's dataset directly; refresh reads the status from that row and decides from it which
 * buttons work. Replying puts the row into edit state, stamps it and unlocks the reply boxes, and
 * the base form's save then stores it. Taking a reply back applies its change at once. Closing
 * goes through done, which drops whatever was not stored, so the list never keeps a half-written
 * reply.
 */
#include "care/gdxx.h"

#include "care/caresql.h"
#include "care/crm_dm.h"
#include "care/global_crm.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

namespace tarvik {

namespace {

// The 0 in the middle part keeps the slashes out of the stored text: 2024/03/05 on screen is
// 20240305 in the field.
const char* const kDateMask = "9999/99/99;0; ";
// The fields a reply writes: editable, white, only while the operator replies.
const char* const kReplyFields[] = {"hhrq", "hhsj", "hhrmc", "hhnr", "cljg"};

QString ticketText(const ClientDataSet* ds, const char* field) {
    // A closed dataset and a missing field both give an empty string, so callers can compare
    // statuses and names without testing first.
    const Field* f = ds->Active() ? ds->FindField(QLatin1String(field)) : nullptr;
    return f ? f->AsString().trimmed() : QString();
}

// "hhmmss" as the hotline server writes times: "hh:nn:ss".
QString hotlineTime(const QString& hhmmss) {
    // "143005" becomes "14:30:05". A text of another length, such as one that already has its
    // colons, passes unchanged.
    if (hhmmss.size() != 6) return hhmmss;
    return hhmmss.left(2) + u':' + hhmmss.mid(2, 2) + u':' + hhmmss.mid(4, 2);
}

} // namespace

Tgdxx_f::Tgdxx_f(ClientDataSet* tickets, QWidget* parent) : DocumentForm(tickets, parent) {
    setObjectName(QStringLiteral("gdxx_f"));
    setWindowTitle(S("热线信息"));
    // The base form's own question is switched off because done asks before edits are dropped;
    // with both, the user could be asked twice.
    setCloseQuestionEnabled(false);
    setSaveWords({.failed = S("热线单保存失败！！！"), .saved = S("热线单保存成功！！！")});
    // The form stays open after a save, and afterSave brings its buttons and boxes in line with
    // the new status.
    setClosedBySave(false);
    QToolBar* bar = CareToolBar(this, static_cast<QVBoxLayout*>(layout()), 0);
    auto tool = [this, bar](const char* name, const char* caption, std::function<void()> body) {
        return CareTool(this, bar, {.caption = S(caption)}, std::move(body), name);
    };
    cancel_btn = tool("cx_btn", "撤销", [this] { takeBackClick(); });
    save_btn = tool("save_btn", "保存", [this] { saveClick(); });
    step_btn = tool("xg_btn", "修改", [this] { stepClick(); });
    close_btn = tool("close_btn", "关闭", [this] { reject(); });

    // The ticket's number, opening, agent and state as labels.
    auto* head = new QGroupBox(this);
    auto* headGrid = new QGridLayout(head);
    int column = 0;
    // Each call takes two grid columns, caption then value, and moves the counter on. After the
    // five calls below it stands at 10, which the urgency row uses as its span, so that row has to
    // be added after them.
    auto shown = [&](const char* caption, const char* name) {
        auto* cap = new QLabel(S(caption), head);
        auto* value = new QLabel(head);
        value->setObjectName(QLatin1String(name));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        headGrid->addWidget(cap, 0, column++, Qt::AlignRight);
        headGrid->addWidget(value, 0, column++);
        return std::pair{cap, value};
    };
    gdh_lbl = shown("热线单号：", "gdh_lbl").second;
    std::tie(kdrq_cap, kdrq_lbl) = shown("通话日期：", "kdrq_lbl");
    std::tie(kdsj_cap, kdsj_lbl) = shown("通话时间：", "kdsj_lbl");
    kdrmc_lbl = shown("热线员：", "kdrmc_lbl").second;
    zt_lbl = shown("状态：", "zt_lbl").second;
    zt_lbl->setStyleSheet(QStringLiteral("color: red"));
    auto* urgency = new QHBoxLayout;
    urgency->addWidget(new QLabel(S("紧急程度："), head));
    auto radio = [&](const char* caption, const char* name) {
        auto* r = new QRadioButton(S(caption), head);
        r->setObjectName(QLatin1String(name));
        r->setEnabled(false); // shown, never chosen here
        urgency->addWidget(r);
        return r;
    };
    urgent1_rb = radio("非常紧急", "urgent1_rb");
    urgent2_rb = radio("紧急", "urgent2_rb");
    urgent3_rb = radio("一般", "urgent3_rb");
    urgency->addStretch(1);
    headGrid->addLayout(urgency, 1, 0, 1, column);
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, head);

    // setFieldGrid directs the fields added next into this box, so each group call must come
    // before the fields that belong in it.
    auto group = [this](const char* caption) {
        auto* box = new QGroupBox(S(caption), this);
        auto* grid = new QGridLayout(box);
        bodyLayout()->addWidget(box);
        setFieldGrid(grid);
    };
    struct Item {
        const char* field;
        const char* label;
        Editor editor = Editor::Text;
        bool date = false;
    };
    auto fields = [this](std::initializer_list<Item> list) {
        for (const Item& i : list) {
            // Whether a field can be written follows from kReplyFields alone, which
            // setReplyEditable also uses; a new reply field is added there, not here. qstrcmp
            // compares the characters, since equal literals need not share an address.
            const bool reply = std::find_if(std::begin(kReplyFields), std::end(kReplyFields), [&](const char* f) {
                                   return qstrcmp(f, i.field) == 0;
                               }) != std::end(kReplyFields);
            addField({.field = QLatin1String(i.field),
                      .label = S(i.label),
                      .editor = i.editor,
                      .readOnly = !reply,
                      .editMask = i.date ? QLatin1String(kDateMask) : QString()});
        }
    };
    setFieldsPerRow(4);
    group("客户信息");
    fields({{"khmc", "客户名称"}, {"khdh", "客户电话"}, {"khsj", "来电号码"}, {"lxr", "联系人"}, {"lxrdh", "联系人电话"},
            {"lxrsj", "联系人手机"}, {"dz", "地址"}});
    group("车辆信息");
    fields({{"dph", "底盘号"}, {"xh", "型号"}, {"fdjh", "发动机号"}, {"cph", "车牌号"}, {"clys", "车辆颜色"},
            {"xslc", "行驶里程"}, {"clyt", "车辆用途"}, {"scrq", "生产日期", Editor::Text, true},
            {"lzrq", "购车日期", Editor::Text, true}});
    group("来电信息");
    fields({{"gdlb", "类别"}, {"hrhc", "呼入呼出"}, {"calloutId", "电话ID"}, {"wtms", "来电描述", Editor::Memo}});
    group("派单信息");
    fields({{"pdrq", "派单日期", Editor::Text, true}, {"pdsj", "派单时间"}, {"pdrmc", "派单人"}, {"jdbm", "接单部门"},
            {"jdrmc", "接单人"}, {"jxsh", "经销商号"}, {"jxsjc", "经销商名称"}, {"pdms", "派单描述", Editor::Memo}});
    group("回复信息");
    fields({{"hhrq", "回复日期", Editor::Text, true}, {"hhsj", "回复时间"}, {"hhrmc", "回复人"},
            {"hhnr", "回复内容", Editor::Memo}, {"cljg", "处理结果", Editor::Memo}});
    group("回访与闭环");
    fields({{"hfrq", "回访日期", Editor::Text, true}, {"hfsj", "回访时间"}, {"hfrmc", "回访人"},
            {"hfjg", "回访记录", Editor::Memo}, {"bhrq", "闭环日期", Editor::Text, true}, {"bhsj", "闭环时间"},
            {"bhrmc", "闭环人"}});
    // The recording's name is no field of the ticket. It comes from the call records, so refresh
    // fills this box by hand.
    lywj_edt = new QLineEdit(this);
    lywj_edt->setObjectName(QStringLiteral("lywj_edt"));
    addDisplay(S("录音文件"), lywj_edt);
    setFieldGrid(nullptr);
    // Every box reads grey: the ticket is only read, but for a reply while it is written.
    for (const FieldSpec& f : DocumentForm::fields())
        if (QWidget* c = control(f.field)) ShowBoxEditable(c, false);
    ShowBoxEditable(lywj_edt, false);
}

void Tgdxx_f::firstShown() {
    RunGuarded([this] { refresh(); });
}

void Tgdxx_f::setReplyEditable(bool on) {
    for (const char* f : kReplyFields)
        if (QWidget* c = control(QLatin1String(f))) ShowBoxEditable(c, on);
}

void Tgdxx_f::refresh() {
    ClientDataSet* ds = master();
    // Everything is locked first and the status then opens what it allows, so a status without a
    // branch below leaves the ticket read-only.
    setReplyEditable(false);
    for (FormAction* a : {save_btn, step_btn, cancel_btn})
        a->setEnabled(false);
    const QString urgency = ticketText(ds, "jjcd");
    urgent1_rb->setChecked(urgency == QLatin1String("1"));
    urgent2_rb->setChecked(urgency == QLatin1String("2"));
    urgent3_rb->setChecked(urgency == QLatin1String("3"));
    const QString zt = ticketText(ds, "zt");
    // Only status 2 enables the step button and only status 3 the take-back button. For 1 and 5
    // the caption alone changes and the button stays disabled.
    if (zt == QLatin1String("1")) {
        step_btn->setText(S("派单"));
    } else if (zt == QLatin1String("2")) {
        step_btn->setText(S("回复"));
        step_btn->setEnabled(true);
    } else if (zt == QLatin1String("3")) {
        step_btn->setText(S("回访"));
        cancel_btn->setEnabled(true);
    } else if (zt == QLatin1String("5")) {
        step_btn->setText(S("闭环"));
    }
    const QString direction = ticketText(ds, "hrhc");
    // A direction that is neither 呼出 nor 呼入, an empty one included, gets the neutral captions.
    const bool out = direction == S("呼出"), in = direction == S("呼入");
    kdrq_cap->setText(out ? S("去电日期：") : in ? S("来电日期：") : S("通话日期："));
    kdsj_cap->setText(out ? S("去电时间：") : in ? S("来电时间：") : S("通话时间："));
    gdh_lbl->setText(ticketText(ds, "gdh"));
    // DisplayText passes through the date decoder of the hotline module, so the label reads
    // "2024/03/05" where ticketText would give "20240305".
    const Field* kdrq = ds->Active() ? ds->FindField(QStringLiteral("kdrq")) : nullptr;
    kdrq_lbl->setText(kdrq ? kdrq->DisplayText().trimmed() : QString());
    kdsj_lbl->setText(ticketText(ds, "kdsj"));
    kdrmc_lbl->setText(ticketText(ds, "kdrmc"));
    zt_lbl->setText(HotlineTicketStatusLabel(zt));
    ClientDataSet* calls = CrmDm().cds_dhjl;
    lywj_edt->clear();
    // The box is cleared before the query, so a ticket without call records, or a failed query,
    // does not show the recording of another one. With several records the first one returned is
    // used.
    if (OpenQuery(QStringLiteral("select * from dhjl where gdh = :gdh"), calls,
                  {{QStringLiteral("gdh"), ticketText(ds, "gdh")}}) &&
        !calls->IsEmpty()) {
        calls->First();
        lywj_edt->setText(calls->FieldByName(QStringLiteral("thlyfile")).AsString().trimmed());
    }
}

void Tgdxx_f::stepClick() {
    ClientDataSet* ds = master();
    // The status is tested again here, so the step is refused even if the button was left enabled
    // for a ticket that is not at 已派单.
    if (ticketText(ds, "zt") != QLatin1String("2")) return;
    // Another's ticket is refused before 保存 is offered: a save after the refusal would store no reply
    // and say it had, the ticket staying 已派单.
    const QString receiver = ticketText(ds, "jdrmc");
    // An empty receiver means that anyone who can open the ticket may reply. Otherwise the trimmed
    // operator name must equal the receiver, unless the administrator replies.
    if (!receiver.isEmpty() && receiver != OperatorName.trimmed() && !HotlineAdministrator()) {
        MessageBox(S("您没有该单的回复权限！"), S("提示"), MsgIcon::Information);
        return;
    }
    save_btn->setEnabled(true);
    QString date, time;
    // The time is fetched before Edit, so an error thrown here leaves the row out of edit state.
    GetServerDate(&date, &time);
    ds->Edit();
    setReplyEditable(true);
    // The new status exists only in the local row until 保存. Closing without saving cancels the
    // edit, and the ticket is back at "2".
    ds->FieldByName(QStringLiteral("zt")).SetAsString(QStringLiteral("3"));
    ds->FieldByName(QStringLiteral("hhrq")).SetAsString(date);
    ds->FieldByName(QStringLiteral("hhsj")).SetAsString(hotlineTime(time));
    ds->FieldByName(QStringLiteral("hhrmc")).SetAsString(OperatorName.trimmed());
    if (QWidget* reply = control(QStringLiteral("hhnr"))) reply->setFocus();
}

// The platform's save: no checks; the outcome told, the form refreshed and left open on the ticket.
bool Tgdxx_f::saveClick() {
    return save();
}

// A stored reply leaves the ticket at status 3, so refreshing locks the reply boxes again and
// offers 撤销 in place of 回复.
void Tgdxx_f::afterSave() {
    refresh();
}

void Tgdxx_f::takeBackClick() {
    ClientDataSet* ds = master();
    if (ticketText(ds, "zt") != QLatin1String("3")) return;
    // The writer is read from hhrmc, so this test has to come before the fields are cleared below.
    if (!HotlineAdministrator() && ticketText(ds, "hhrmc") != OperatorName.trimmed()) {
        MessageBox(S("请联系回复负责人撤销该热线单！"), S("提示"), MsgIcon::Information);
        return;
    }
    ds->Edit();
    // These are the stamps stepClick sets. hhnr and cljg are left out, so the next reply starts
    // from the earlier text.
    for (const char* f : {"hhrmc", "hhrq", "hhsj"})
        ds->FieldByName(QLatin1String(f)).Clear();
    ds->FieldByName(QStringLiteral("zt")).SetAsString(QStringLiteral("2"));
    // The change is applied here and not through save, so the outcome is told here and refresh is
    // called directly.
    ShowInfo(ApplyChanges(*ds) ? S("撤销成功！！！") : S("撤销失败！！！"));
    refresh();
}

// The 关闭 button and the window's close box both end here by way of reject. Returning without
// calling the base method keeps the dialog open, which is how refusing the question works.
void Tgdxx_f::done(int result) {
    ClientDataSet* ds = master();
    if (ds && ds->Active()) {
        // A row in browse state has no open edit, so closing asks nothing then.
        if (ds->State() != dsBrowse && AskOkCancel(S("您确实要放弃修改吗？")) != mbOk) return;
        // What was not saved is not kept.
        if (ds->State() != dsBrowse) ds->Cancel();
        // Cancel ends only the edit in progress. Changes already posted to the local dataset but
        // not stored need CancelUpdates, or the list would go on showing them.
        ds->CancelUpdates();
    }
    DocumentForm::done(result);
}

} // namespace tarvik
