/*
 * Composes a message or a forward and sends it with its recipients in one server call. Each
 * showing of the dialog runs NewClick, which fills the fields for ComposeMode and empties cds_jsr.
 * The picker then gathers recipients in that data set, which the grid displays and SendClick
 * reads. A forward also works on the current row of cds_ywxx, which must stay on the forwarded
 * message until sending is done.
 */
#include "core/xjxx.h"

#include "core/datam.h"
#include "core/formparts.h"
#include "core/jsrcx.h"
#include "core/pub.h"
#include "core/sharedroutines.h"
#include "platform/ui/datagrid.h"
#include "platform/win/ftp.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarvik {

// The data module must exist already, because the grid is bound to its recipient data set here.
Txjxxf::Txjxxf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("xjxxf"));
    setWindowTitle(QStringLiteral("新消息"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("新消息"), this);
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);

    auto* form = new QFormLayout;
    fsbm_edit = DisplayEdit(this, "fsbm_edit");
    fsbmjc_edit = DisplayEdit(this, "fsbmjc_edit");
    fsrmc_edit = DisplayEdit(this, "fsrmc_edit");
    rq_edit = DisplayEdit(this, "rq_edit");
    fsrdm_edit = DisplayEdit(this, "fsrdm_edit");
    form->addRow(QStringLiteral("发送单位代码："), fsbm_edit);
    form->addRow(QStringLiteral("发送单位简称："), fsbmjc_edit);
    form->addRow(QStringLiteral("发送人："), fsrmc_edit);
    form->addRow(QStringLiteral("发送日期："), rq_edit);
    form->addRow(QStringLiteral("操作员代码："), fsrdm_edit);
    fslb_cb = new QComboBox(this);
    fslb_cb->setObjectName(QStringLiteral("fslb_cb"));
    fslb_cb->addItems({QStringLiteral("普通"), QStringLiteral("紧急")});
    form->addRow(QStringLiteral("消息类别："), fslb_cb);
    fsnr_memo = new QPlainTextEdit(this);
    fsnr_memo->setObjectName(QStringLiteral("fsnr_memo"));
    form->addRow(QStringLiteral("消息内容："), fsnr_memo);
    auto* attachment = new QHBoxLayout;
    url_edit = new QLineEdit(this);
    url_edit->setObjectName(QStringLiteral("url_edit"));
    AttachmentButton = new QToolButton(this);
    AttachmentButton->setObjectName(QStringLiteral("AttachmentButton"));
    AttachmentButton->setText(QStringLiteral("..."));
    AttachmentButton->setToolTip(QStringLiteral("选择消息附件"));
    connect(AttachmentButton, &QToolButton::clicked, this, &Txjxxf::AttachmentClick);
    attachment->addWidget(url_edit);
    attachment->addWidget(AttachmentButton);
    form->addRow(QStringLiteral("附件："), attachment);
    layout->addLayout(form);

    RecipientGrid = new DataGrid(this);
    RecipientGrid->setObjectName(QStringLiteral("RecipientGrid"));
    RecipientGrid->setColumns({{QStringLiteral("fwzh"), QStringLiteral("单位代码"), 90},
                               {QStringLiteral("fwzjc"), QStringLiteral("单位简称"), 140},
                               {QStringLiteral("czydm"), QStringLiteral("接收人代码"), 80},
                               {QStringLiteral("czymc"), QStringLiteral("接收人"), 100}});
    RecipientGrid->setDataSet(dm->cds_jsr);
    layout->addWidget(RecipientGrid, 1);

    auto* buttons = new QHBoxLayout;
    NewButton = AddRowButton(buttons, this, "NewButton", "新建", &Txjxxf::NewClick);
    SendButton = AddRowButton(buttons, this, "SendButton", "发送", &Txjxxf::SendClick);
    AddRecipientButton =
        AddRowButton(buttons, this, "AddRecipientButton", "添加接收人", &Txjxxf::AddRecipientClick);
    ExitButton = new QPushButton(QStringLiteral("退出"), this);
    ExitButton->setObjectName(QStringLiteral("ExitButton"));
    // Keeps the Enter key in a text field from pressing this button and closing the dialog.
    ExitButton->setAutoDefault(false);
    connect(ExitButton, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch();
    buttons->addWidget(ExitButton);
    layout->addLayout(buttons);
    resize(560, 560);
}

// ComposeMode has to be set before the dialog is shown, because the fields are filled here.
void Txjxxf::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    NewClick();
}

// A forward keeps its attachment locked even while editing is on, since its text is taken over
// from the original message.
void Txjxxf::setEditing(bool on) {
    fsnr_memo->setReadOnly(!on);
    fslb_cb->setEnabled(on);
    url_edit->setReadOnly(!on || ComposeMode == QLatin1String("zf"));
    AttachmentButton->setEnabled(on && ComposeMode != QLatin1String("zf"));
    AddRecipientButton->setEnabled(on);
}

void Txjxxf::emptyRecipients() {
    // The recipient list is filled here only: opened empty, never applied.
    ClientDataSet* ds = dm->cds_jsr;
    // Closing drops the recipients of an earlier message. The condition 1=0 returns no rows, so
    // the query yields only the field layout, with jxsh supplying both unit columns.
    ds->Close();
    ds->SetCommandText(
        QStringLiteral("select jxsh as fwzh, jxsh as fwzjc, czydm, czymc from czy_jxs where 1=0"));
    ds->Open();
}

void Txjxxf::NewClick() {
    if (ComposeMode == QLatin1String("zf")) {
        ClientDataSet* msg = dm->cds_ywxx;
        // Trims the stored text; the message content below is read without it and keeps its
        // spacing.
        auto text = [msg](const char* name) {
            return msg->FieldByName(QString::fromLatin1(name)).AsString().trimmed();
        };
        // A forwarded message keeps its first sender; the forwarder is named in the content.
        fsbm_edit->setText(text("fsbm"));
        fsbmjc_edit->setText(text("fsbmjc"));
        fsrmc_edit->setText(text("fsrmc"));
        rq_edit->clear();
        fsrdm_edit->setText(text("fsrdm"));
        url_edit->setText(text("url"));
        fsnr_memo->setPlainText(QStringLiteral("由【") + OperatorName + QStringLiteral("】转发：") +
                                msg->FieldByName(QStringLiteral("fsnr")).AsString());
        // The list is not editable, so a text that matches neither entry leaves the present choice
        // as it is.
        fslb_cb->setCurrentText(text("fslb"));
    } else {
        fsbm_edit->setText(DealerCode);
        fsbmjc_edit->setText(DealerShortName);
        fsrmc_edit->setText(OperatorName);
        rq_edit->setText(ServerDate);
        fsrdm_edit->setText(OperatorCode);
        fsnr_memo->clear();
        url_edit->clear();
        fslb_cb->setCurrentIndex(0);
    }
    // Has to follow ComposeMode, which it reads to lock the attachment of a forward.
    setEditing(true);
    SendButton->setEnabled(true);
    emptyRecipients();
    // Stays disabled until SendClick has sent the message.
    NewButton->setEnabled(false);
}

// Nothing is read back from the picker here: its choices arrive through cds_jsr, which the grid
// shows.
void Txjxxf::AddRecipientClick() {
    Tjsrcxf picker(this);
    ExecModal(picker);
}

void Txjxxf::AttachmentClick() {
    const QString current = url_edit->text().trimmed();
    // The dialog starts where the attachment text points (a folder or a file's folder).
    QString start;
    // For "D:/docs/a.pdf" the dialog starts in "D:/docs", for an existing folder in that folder
    // itself. With no text the start stays empty.
    if (!current.isEmpty()) start = QFileInfo(current).isDir() ? current : QFileInfo(current).absolutePath();
    const QString file = OpenFileDialog(QString(), QStringLiteral("选择消息附件"), start);
    // A cancelled dialog gives an empty name and keeps the present attachment.
    if (!file.isEmpty()) url_edit->setText(file);
}

// Stores the file under a name made from the server's date and time and keeps only the extension
// of the local name. On failure it shows the message itself and returns false, so the caller just
// stops.
bool Txjxxf::uploadAttachment(const QString& date, const QString& time) {
    const QString local = url_edit->text().trimmed();
    if (!QFileInfo::exists(local)) {
        ShowWarning(QStringLiteral("找不到指定的附件，请检查路径！"));
        url_edit->setFocus();
        return false;
    }
    const QString name = QFileInfo(local).fileName();
    // The last dot counts: "report.v2.pdf" gives ".pdf", and a name without a dot gets no
    // extension.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString remote =
        dm->FtpBaseFolder + QStringLiteral("XX") + date + time + (dot < 0 ? QString() : name.mid(dot));
    QString error; // the reason stays ours: the operator gets the one message
    if (!FtpAppendFile({dm->ServerAddress, 21, dm->FtpUser, dm->FtpPassword}, local, remote, &error, 5000)) {
        ShowWarning(QStringLiteral("附件上传失败，请检查网络是否畅通！"));
        return false;
    }
    // From here on the field holds the remote path, which SendClick passes to the server. The
    // upload therefore has to come before the arguments are built.
    url_edit->setText(remote);
    return true;
}

void Txjxxf::SendClick() {
    ClientDataSet* recipients = dm->cds_jsr;
    if (!recipients->Active() || recipients->IsEmpty()) {
        ShowWarning(QStringLiteral("接收人不能为空，请添加接收人后再发送！"));
        return;
    }
    QString date, time;
    // One server time serves both the forward mark and the name of the uploaded file.
    GetServerDate(&date, &time);
    const bool forward = ComposeMode == QLatin1String("zf");
    ClientDataSet* msg = dm->cds_ywxx;
    // A message already in state "2" keeps its first forwarding note. The note names a single
    // recipient, so the data set is moved to its first row before the name is read.
    if (forward && msg->FieldByName(QStringLiteral("zt")).AsString().trimmed() != QLatin1String("2")) {
        recipients->First();
        msg->Edit();
        msg->FieldByName(QStringLiteral("jsnr"))
            .SetAsString(QStringLiteral("消息已转发给【") +
                         recipients->FieldByName(QStringLiteral("czymc")).AsString().trimmed() +
                         QStringLiteral("】。"));
        msg->FieldByName(QStringLiteral("jsrq")).SetAsString(date);
        msg->FieldByName(QStringLiteral("zt")).SetAsString(QStringLiteral("2"));
        msg->FieldByName(QStringLiteral("jssj")).SetAsString(time);
        msg->Post();
    }
    // Only a new message uploads a file. If that fails, nothing has been sent and the form stays
    // open for another try.
    if (!forward && !url_edit->text().trimmed().isEmpty() && !uploadAttachment(date, time)) return;

    // The server method takes these by position, with the sender's code before the name, unlike
    // the form. The last argument carries the whole recipient list, so one call serves all
    // recipients.
    QVariantList args = {fsbm_edit->text(),          fsbmjc_edit->text(),
                         fsrdm_edit->text(),         fsrmc_edit->text(),
                         fslb_cb->currentText(),     fsnr_memo->toPlainText(),
                         url_edit->text().trimmed(), QVariant::fromValue(recipients->Data())};
    // If this throws, the steps below are skipped: the fields stay editable and the forward mark
    // is not applied.
    dm->SocketConnection1->call(QStringLiteral("zxxx"), args);

    setEditing(false);
    NewButton->setEnabled(true);
    SendButton->setEnabled(false);
    ShowInfo(QStringLiteral("信息已成功发送！"));
    if (forward) {
        // The mark posted above is written back only now, after the server has taken the forward.
        if (msg->ChangeCount() > 0) msg->ApplyUpdates(0);
        // A forward closes the reading form, while a new message runs AfterSent; both happen
        // before this dialog closes itself.
        if (ReadForm) ReadForm->reject();
    } else if (AfterSent) {
        AfterSent();
    }
    accept();
}

} // namespace tarvik
