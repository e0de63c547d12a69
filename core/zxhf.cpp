/*
 * Shows one row of the shared data set cds_ywxx as a message with its reply, and writes the reply
 * and the status back to that same row. ShowRow copies the current row to the widgets; sending
 * changes the row and moving shifts the cursor, and both then call ShowRow again. The status field
 * zt drives the form: 1 is unanswered, 2 is answered, and another value is displayed as seen. The
 * form keeps no key of its message, so code that moves the cursor of cds_ywxx also changes the row
 * the next click works on.
 */
#include "core/zxhf.h"

#include "core/about.h"
#include "core/datam.h"
#include "core/formparts.h"
#include "core/pub.h"
#include "core/sharedroutines.h"
#include "core/xjxx.h"
#include "platform/data/logcategories.h"
#include "platform/win/system.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// Reads from the row the cursor is on at the moment of the call. The trimming lets padded codes
// compare equal to literals such as 1 and to OperatorCode.
QString zxhfField(const char* name) {
    return dm->cds_ywxx->FieldByName(QString::fromLatin1(name)).AsString().trimmed();
}

} // namespace

Tzxhff::Tzxhff(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("zxhff"));
    setWindowTitle(QStringLiteral("在线消息"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto edit = [this](const char* name) { return DisplayEdit(this, name); };
    fsbmjc_edit = edit("fsbmjc_edit");
    fsrmc_edit = edit("fsrmc_edit");
    jsbmjc_edit = edit("jsbmjc_edit");
    jsrmc_edit = edit("jsrmc_edit");
    rq_edit = edit("rq_edit");
    sj_edit = edit("sj_edit");
    jsrq_edit = edit("jsrq_edit");
    jssj_edit = edit("jssj_edit");
    fslb_edit = edit("fslb_edit");
    form->addRow(QStringLiteral("发送单位："), fsbmjc_edit);
    form->addRow(QStringLiteral("发送人："), fsrmc_edit);
    form->addRow(QStringLiteral("接收单位："), jsbmjc_edit);
    form->addRow(QStringLiteral("接收人："), jsrmc_edit);
    auto pair = [this](QLineEdit* a, QLineEdit* b) {
        auto* row = new QHBoxLayout;
        row->addWidget(a);
        row->addWidget(b);
        return row;
    };
    form->addRow(QStringLiteral("发送日期："), pair(rq_edit, sj_edit));
    form->addRow(QStringLiteral("回复日期："), pair(jsrq_edit, jssj_edit));
    form->addRow(QStringLiteral("消息类别："), fslb_edit);
    fsnr_memo = new QPlainTextEdit(this);
    fsnr_memo->setObjectName(QStringLiteral("fsnr_memo"));
    fsnr_memo->setReadOnly(true);
    form->addRow(QStringLiteral("消息内容："), fsnr_memo);
    jsnr_memo = new QPlainTextEdit(this);
    jsnr_memo->setObjectName(QStringLiteral("jsnr_memo"));
    form->addRow(QStringLiteral("回复内容："), jsnr_memo);
    StateLabel = new QLabel(this);
    StateLabel->setObjectName(QStringLiteral("StateLabel"));
    DownloadLink = new LinkLabel(QStringLiteral("附件下载"), LinkLabel::HoverStyle::Blue, this);
    DownloadLink->setObjectName(QStringLiteral("DownloadLink"));
    DownloadLink->setStyleSheet(QStringLiteral("color: red;"));
    auto* state = new QHBoxLayout;
    state->addWidget(StateLabel);
    state->addStretch();
    state->addWidget(DownloadLink);
    form->addRow(QStringLiteral("状态："), state);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    auto button = [this, buttons](const char* name, const char* caption, void (Tzxhff::*slot)()) {
        return AddRowButton(buttons, this, name, caption, slot);
    };
    ReplyButton = button("ReplyButton", "回复", &Tzxhff::ReplyClick);
    SendButton = button("SendButton", "发送", &Tzxhff::SendClick);
    ForwardButton = button("ForwardButton", "转发", &Tzxhff::ForwardClick);
    PriorButton = button("PriorButton", "上张", &Tzxhff::PriorClick);
    NextButton = button("NextButton", "下张", &Tzxhff::NextClick);
    ExitButton = new QPushButton(QStringLiteral("退出"), this);
    ExitButton->setObjectName(QStringLiteral("ExitButton"));
    // Push buttons in a QDialog are auto-default, so without this Enter in a line edit could press
    // the button and close the form.
    ExitButton->setAutoDefault(false);
    connect(ExitButton, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(ExitButton);
    layout->addLayout(buttons);
    // Sending stays off until ReplyClick has opened the reply for typing.
    SendButton->setEnabled(false);
    resize(520, 520);
}

void Tzxhff::setReplyEditable(bool on) {
    jsnr_memo->setReadOnly(!on);
    // The grey base colour makes the locked state visible; setReadOnly by itself leaves the
    // colours of the memo as they are.
    QPalette p = jsnr_memo->palette();
    p.setColor(QPalette::Base, on ? Qt::white : QColor(0xd4, 0xd0, 0xc8));
    jsnr_memo->setPalette(p);
}

void Tzxhff::ShowRow() {
    ClientDataSet* ds = dm->cds_ywxx;
    const bool rows = ds->Active() && !ds->IsEmpty();
    // RecNo counts from 1. With three rows, row 1 enables only the next button, row 2 both and row
    // 3 only the previous one; a closed or empty set disables both.
    PriorButton->setEnabled(rows && ds->RecNo() > 1);
    NextButton->setEnabled(rows && ds->RecNo() < ds->RecordCount());
    if (!rows) return;
    fsbmjc_edit->setText(zxhfField("fsbmjc"));
    fsrmc_edit->setText(zxhfField("fsrmc"));
    jsbmjc_edit->setText(zxhfField("jsbmjc"));
    jsrmc_edit->setText(zxhfField("jsrmc"));
    rq_edit->setText(zxhfField("rq"));
    sj_edit->setText(zxhfField("sj"));
    jsrq_edit->setText(zxhfField("jsrq"));
    jssj_edit->setText(zxhfField("jssj"));
    fslb_edit->setText(zxhfField("fslb"));
    // The content is taken untrimmed, unlike the short fields, so leading spaces and blank lines
    // of the message survive.
    fsnr_memo->setPlainText(ds->FieldByName(QStringLiteral("fsnr")).AsString());
    // The attachment's address stays on the server, whatever the message's url says.
    const QString url = zxhfField("url");
    DownloadLink->setVisible(!url.isEmpty());
    // Cleared before ServerWebUrl gets its address, so that a refusal from the previous message
    // does not stick to this one.
    DownloadLink->refused.clear();
    DownloadLink->target = url.isEmpty() ? QString() : ServerWebUrl(url, &DownloadLink->refused);
    const QString zt = zxhfField("zt");
    if (zt == QLatin1String("1")) {
        jsnr_memo->clear();
        StateLabel->setText(QStringLiteral("未回复"));
        // While the message is unanswered, the reply button is open to its recipient alone: jsrdm
        // has to equal the operator's code.
        ReplyButton->setEnabled(zxhfField("jsrdm") == OperatorCode);
    } else {
        jsnr_memo->setPlainText(ds->FieldByName(QStringLiteral("jsnr")).AsString());
        StateLabel->setText(zt == QLatin1String("2") ? QStringLiteral("已回复") : QStringLiteral("已查看"));
        ReplyButton->setEnabled(false);
    }
}

// ShowRow must run first, because it sets the state of ReplyButton that the last step reads.
// Locking the reply comes before ReplyClick, which unlocks it again, so an unanswered message
// opens ready for typing when the operator is its recipient.
void Tzxhff::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ShowRow();
    setReplyEditable(false);
    if (ReplyButton->isEnabled() && zxhfField("zt") == QLatin1String("1")) ReplyClick();
}

void Tzxhff::ReplyClick() {
    setReplyEditable(true);
    SendButton->setEnabled(true);
    ReplyButton->setEnabled(false);
    jsnr_memo->setFocus();
}

void Tzxhff::SendClick() {
    const QString reply = jsnr_memo->toPlainText().trimmed();
    if (reply.isEmpty()) {
        ShowWarning(QStringLiteral("请输入回复内容！"));
        return;
    }
    // The reply is stamped with the server's date and time, so the clock of the workstation does
    // not matter.
    QString date, time;
    GetServerDate(&date, &time);
    ClientDataSet* ds = dm->cds_ywxx;
    ds->Edit();
    ds->FieldByName(QStringLiteral("jsnr")).SetAsString(reply);
    ds->FieldByName(QStringLiteral("jsrq")).SetAsString(date);
    ds->FieldByName(QStringLiteral("zt")).SetAsString(QStringLiteral("2"));
    ds->FieldByName(QStringLiteral("jssj")).SetAsString(time);
    ds->Post();
    ds->ApplyUpdates(0);
    setReplyEditable(false);
    // ShowRow below has the last word on this button: zt is 2 by now, so it ends up disabled.
    ReplyButton->setEnabled(true);
    SendButton->setEnabled(false);
    ShowRow();
    ShowInfo(QStringLiteral("回复信息已成功发送！"));
    // With a single message there is nothing to move on to, so the form closes; with more it stays
    // open on the answered one.
    if (ds->RecordCount() == 1) reject();
}

// Uses just the sign of step. The status is written before the move because Edit works on the
// current row: when the sender leaves a message with zt 2, that row gets 3 and then the cursor
// goes on. A recipient who moves past the same message changes nothing.
void Tzxhff::markSeenAndMove(int step) {
    ClientDataSet* ds = dm->cds_ywxx;
    if (!ds->Active() || ds->IsEmpty()) return;
    // The sender has seen the reply once he moves past it.
    if (zxhfField("zt") == QLatin1String("2") && zxhfField("fsrdm") == OperatorCode) {
        ds->Edit();
        ds->FieldByName(QStringLiteral("zt")).SetAsString(QStringLiteral("3"));
        ds->Post();
        ds->ApplyUpdates(0);
    }
    if (step < 0)
        ds->Prior();
    else
        ds->Next();
    ShowRow();
    setReplyEditable(false);
}

void Tzxhff::PriorClick() {
    markSeenAndMove(-1);
}

void Tzxhff::NextClick() {
    markSeenAndMove(1);
}

void Tzxhff::ForwardClick() {
    try {
        Txjxxf compose(this);
        // Mode and source form are set before ExecModal, which returns after the window has
        // closed.
        compose.ComposeMode = QStringLiteral("zf");
        compose.ReadForm = this;
        ExecModal(compose);
    } catch (...) {
        LogCaught();
        // a failed forward leaves the message as it was; nothing to report here
    }
}

// Goes through the link itself, so the target and refusal that ShowRow stored there apply here
// too.
void Tzxhff::DownloadClick() {
    DownloadLink->click();
}

} // namespace tarvik
