/*
 * Runs a text-message dialog over a gateway library: log in with an account, send one text or a
 * series, and record what the gateway accepted. showEvent() starts FormShow(), which tries the
 * stored account; if that fails, Button2Click() connects with what the user typed and stores it.
 * setConnectedLook() switches the boxes and buttons between the two states. Sending goes through
 * Button3Click() or Button1Click(), and both hand accepted messages to record(). done() runs
 * FormClose(), which disconnects and resets the flags so that the same dialog object can be shown
 * again.
 */
#include "devices/fdx_sp.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "devices/devicesql.h"
#include "devices/formwords.h"
#include "devices/keyrules.h"
#include "platform/data/logcategories.h"
#include "platform/devices/devices.h"
#include "platform/ui/errorboundary.h"
#include "platform/win/inifile.h"
#include "platform/win/system.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvik {

namespace {

const QString kCaption = QStringLiteral("提示");


// The file is opened anew on each call, so a changed setting counts from the next connect without
// a restart.
QString smsSetting(const char* key) {
    return IniFile(QDir(GetExeDir()).filePath(QStringLiteral("configure.ini")))
        .ReadString(QStringLiteral("sms"), QString::fromLatin1(key))
        .trimmed();
}

// Only -1 and -2 have a word. An empty answer tells the callers to show nothing for that code.
QString gatewayWord(int result) {
    if (result == -1) return QStringLiteral("连接服务器失败");
    if (result == -2) return QStringLiteral("连接服务器超时");
    return QString();
}

QPushButton* dialogButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // one of them. Here Enter is meant to move between the boxes.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* box(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

} // namespace

// The casts pick the matching setReadOnly(), since the two box classes share no common base that
// has it. A widget of another class would only change colour.
void SetBoxEditable(QWidget* box, bool editable) {
    if (auto* line = qobject_cast<QLineEdit*>(box)) line->setReadOnly(!editable);
    if (auto* memo = qobject_cast<QPlainTextEdit*>(box)) memo->setReadOnly(!editable);
    // Read-only boxes are grey (the scroll bar's colour), editable ones white.
    QPalette p = box->palette();
    // The editable colour comes from the application's palette and not from the box, whose own
    // Base may still be the grey of an earlier call.
    p.setColor(QPalette::Base, editable ? QApplication::palette().color(QPalette::Base) : QColor(200, 200, 200));
    box->setPalette(p);
}

Tfdx::Tfdx(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fdx"));
    setWindowTitle(QStringLiteral("发短信"));
    auto* layout = new QVBoxLayout(this);

    GroupBox2 = new QGroupBox(QStringLiteral("短信发送"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto* sending = new QGridLayout(GroupBox2);
    Edit1 = box(GroupBox2, "Edit1");
    Edit2 = box(GroupBox2, "Edit2");
    Memo1 = new QPlainTextEdit(GroupBox2);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    sending->addWidget(new QLabel(QStringLiteral("接收手机"), GroupBox2), 0, 0);
    sending->addWidget(Edit1, 0, 1);
    sending->addWidget(new QLabel(QStringLiteral("接收人"), GroupBox2), 0, 2);
    sending->addWidget(Edit2, 0, 3);
    sending->addWidget(new QLabel(QStringLiteral("发送内容"), GroupBox2), 1, 0, Qt::AlignTop);
    sending->addWidget(Memo1, 1, 1, 1, 3);
    auto* sendButtons = new QHBoxLayout;
    Button3 = dialogButton(GroupBox2, "Button3", QStringLiteral("发送"));
    Button1 = dialogButton(GroupBox2, "Button1", QStringLiteral("群发"));
    Button5 = dialogButton(GroupBox2, "Button5", QStringLiteral("取消"));
    sendButtons->addStretch();
    sendButtons->addWidget(Button3);
    sendButtons->addWidget(Button1);
    sendButtons->addWidget(Button5);
    sending->addLayout(sendButtons, 2, 0, 1, 4);
    layout->addWidget(GroupBox2);

    GroupBox1 = new QGroupBox(QStringLiteral("账号验证"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* account = new QGridLayout(GroupBox1);
    Edit3 = box(GroupBox1, "Edit3");
    Edit4 = box(GroupBox1, "Edit4");
    Edit5 = box(GroupBox1, "Edit5");
    Edit5->setEchoMode(QLineEdit::Password);
    Button2 = dialogButton(GroupBox1, "Button2", QStringLiteral("连接"));
    Button2->setToolTip(QStringLiteral("连接到短信服务器"));
    account->addWidget(new QLabel(QStringLiteral("登录账号"), GroupBox1), 0, 0);
    account->addWidget(Edit3, 0, 1);
    account->addWidget(new QLabel(QStringLiteral("登录名称"), GroupBox1), 0, 2);
    account->addWidget(Edit4, 0, 3);
    account->addWidget(new QLabel(QStringLiteral("登录密码"), GroupBox1), 1, 0);
    account->addWidget(Edit5, 1, 1);
    account->addWidget(Button2, 1, 3, Qt::AlignRight);
    layout->addWidget(GroupBox1);

    for (QLineEdit* e : {Edit3, Edit4, Edit5}) {
        e->setToolTip(QStringLiteral("双击修改"));
        SetBoxEditable(e, false);
        // The dialog watches the account boxes itself, so that eventFilter() can open one on a
        // double click even while it is read-only.
        e->installEventFilter(this);
    }
    Button3->setEnabled(false);
    Button1->setEnabled(false);

    // The mobile and the receiver take digits only from the keyboard (callers put the receiver's
    // name in themselves); Enter in either moves to the text.
    AcceptDigitsOnly(Edit1);
    AcceptDigitsOnly(Edit2);
    AcceptDigitsOnly(Edit3, true);
    EnterMovesTo(Edit1, Memo1);
    EnterMovesTo(Edit2, Memo1);
    EnterMovesTo(Edit3, Edit4);
    EnterMovesTo(Edit4, Edit5);
    EnterMovesTo(Edit5, Button2);

    connect(Button2, &QPushButton::clicked, this, [this] { RunGuarded([this] { Button2Click(); }); });
    connect(Button3, &QPushButton::clicked, this, [this] { RunGuarded([this] { Button3Click(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { RunGuarded([this] { Button1Click(); }); });
    connect(Button5, &QPushButton::clicked, this, &QDialog::reject);
}

Tfdx::~Tfdx() = default;

QString Tfdx::GatewayHost() {
    return smsSetting("gateway");
}

QString Tfdx::ProxyAddress() {
    return smsSetting("proxy");
}

QString Tfdx::recipientMobile() const {
    return Edit1->text();
}

void Tfdx::setRecipientMobile(const QString& number) {
    Edit1->setText(number);
}

QString Tfdx::recipientName() const {
    return Edit2->text();
}

void Tfdx::setRecipientName(const QString& name) {
    Edit2->setText(name);
}

// The function code is ignored; the argument is the key under which FormShow() and Button2Click()
// look up the account row. It must therefore be set before the dialog is shown.
void Tfdx::DispatchArgument(const QString&, const QString& argument) {
    SmsAccountKey = argument;
}

void Tfdx::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A show event can come more than once during one opening. The flag keeps a later one from
    // connecting again and clearing the text; FormClose() resets it for the next opening.
    if (shownOnce_) return;
    shownOnce_ = true;
    closed_ = false;
    RunGuarded([this] { FormShow(); });
}

// The account boxes and the sending controls are opposites: connected locks the first and opens
// the second. The receiver's name in Edit2 is left as it is in both states.
void Tfdx::setConnectedLook(bool connected) {
    for (QLineEdit* e : {Edit3, Edit4, Edit5})
        SetBoxEditable(e, !connected);
    SetBoxEditable(Edit1, connected);
    SetBoxEditable(Memo1, connected);
    Button2->setEnabled(!connected);
    Button3->setEnabled(connected);
    Button1->setEnabled(connected);
}

// Starts from "not connected" and changes that only when the gateway answers 0 for the stored
// account. The text is cleared at each opening, but the mobile and name stay, because the caller
// may have set them before. The focus then goes to the first thing still needed: the account, the
// mobile or the text.
void Tfdx::FormShow() {
    connected_ = false;
    PrivateQuery account;
    account.open(DeviceSql("sms_account"), {{QStringLiteral("fwzh"), SmsAccountKey}});
    if (account->IsEmpty()) {
        for (QLineEdit* e : {Edit3, Edit4, Edit5})
            e->clear();
    } else {
        Edit3->setText(account.text(QStringLiteral("zh")));
        Edit4->setText(account.text(QStringLiteral("mc")));
        Edit5->setText(account.text(QStringLiteral("mm")));
        // The stored account connects without the proxy call; a refusal is silent.
        connected_ = SmsGateway().Sms_Connect(GatewayHost(), Edit3->text().toLongLong(), Edit4->text(),
                                              Edit5->text(), 100, 0) == 0;
    }
    Memo1->clear();
    setConnectedLook(connected_);
    if (!connected_)
        Edit3->setFocus();
    else if (Edit1->text().trimmed().isEmpty())
        Edit1->setFocus();
    else
        Memo1->setFocus();
}

void Tfdx::Button2Click() {
    // The proxy is handed to the gateway library before the connect below. FormShow() leaves this
    // call out, so it belongs to a connect by hand only.
    SmsGateway().Sms_Proxy(0, ProxyAddress(), 8080, 0, 0);
    if (Edit3->text().trimmed().isEmpty()) {
        Tell(QStringLiteral("登录帐号不能为空。"));
        Edit3->setFocus();
        return;
    }
    if (Edit4->text().trimmed().isEmpty()) {
        Tell(QStringLiteral("登录名称不能为空。"));
        Edit4->setFocus();
        return;
    }
    const int result = SmsGateway().Sms_Connect(GatewayHost(), Edit3->text().trimmed().toLongLong(),
                                                Edit4->text().trimmed(), Edit5->text().trimmed(), 100, 0);
    if (result != 0) {
        static const char* const refusals[] = {"连接服务器失败", "连接服务器超时", "登录失败，帐号有误",
                                               "登录失败，相同帐号已在别处登录"};
        // The codes -1 to -4 map to indexes 0 to 3: -3 gives -(-3) - 1 = 2, the third text. The
        // range check keeps other codes from reading outside the array; those end the method
        // without a message.
        if (result <= -1 && result >= -4) Tell(QString::fromUtf8(refusals[-result - 1]));
        return;
    }
    connected_ = true;
    PrivateQuery account;
    // The account is stored only after the gateway accepted it. The row under SmsAccountKey is
    // updated when it exists, else appended with that key, so connecting again changes the same
    // row and adds no second one.
    account.open(DeviceSql("sms_account"), {{QStringLiteral("fwzh"), SmsAccountKey}});
    ClientDataSet& ds = account.ds();
    if (ds.IsEmpty()) {
        ds.Append();
        ds.FieldByName(QStringLiteral("fwzh")).SetAsString(SmsAccountKey);
    } else {
        ds.Edit();
    }
    ds.FieldByName(QStringLiteral("zh")).SetAsString(Edit3->text().trimmed());
    ds.FieldByName(QStringLiteral("mc")).SetAsString(Edit4->text().trimmed());
    ds.FieldByName(QStringLiteral("mm")).SetAsString(Edit5->text().trimmed());
    // A refused store is told by the dataset's reconcile handler; the dialog is connected all the same.
    ApplyChanges(ds);
    setConnectedLook(true);
    Edit1->setFocus();
}

// An error is logged, told to the user and turned into false instead of being passed on. The
// message has already gone out by then, and in a bulk send an exception here would end the loop
// before the remaining numbers.
bool Tfdx::record(const QString& mobile, const QString& text, const QString& name) {
    try {
        PrivateQuery q;
        ExecuteWith(q.ds(), DeviceSql("sms_record"),
                    {{QStringLiteral("zh"), Edit3->text().trimmed()},
                     {QStringLiteral("czy"), SmsSenderCode},
                     {QStringLiteral("lxdh"), mobile.trimmed()},
                     {QStringLiteral("fsxx"), text},
                     {QStringLiteral("yhmc"), name.trimmed()},
                     {QStringLiteral("jxsh"), DealerCode},
                     {QStringLiteral("fgsh"), BranchCode}});
        return true;
    } catch (const std::exception&) {
        LogCaught();
        Tell(QStringLiteral("短信记录失败，请手工记录后调整。"));
        return false;
    }
}

void Tfdx::Button3Click() {
    const QString number = Edit1->text().trimmed();
    const QString text = Memo1->toPlainText().trimmed();
    if (number.isEmpty()) {
        Tell(QStringLiteral("请输入接收手机。"));
        Edit1->setFocus();
        return;
    }
    if (text.isEmpty()) {
        Tell(QStringLiteral("请输入发送内容。"));
        Memo1->setFocus();
        return;
    }
    int id = 0;
    const int result = SmsGateway().Sms_Send(number, text, id);
    // Zero and above mean accepted. Recording comes only after that, so a refused message leaves
    // no record.
    if (result >= 0) {
        Tell(QStringLiteral("信息已成功发送，帐户剩余短信量为【%1】条。").arg(SmsGateway().Sms_KYSms()));
        record(number, text, Edit2->text());
        Edit1->setFocus();
        return;
    }
    if (!gatewayWord(result).isEmpty()) Tell(gatewayWord(result));
}

// Walks the recipient list that the calling form filled and sends the same text to each number in
// turn. The number in Edit1 plays no part here, and the name for the record comes from the list's
// own row.
void Tfdx::Button1Click() {
    ClientDataSet* phones = dm->cds_phone;
    if (!phones->Active() || phones->IsEmpty()) {
        Tell(QStringLiteral("没有合适群发的手机号码！"));
        return;
    }
    const QString text = Memo1->toPlainText().trimmed();
    if (text.isEmpty()) {
        Tell(QStringLiteral("请输入发送内容。"));
        Memo1->setFocus();
        return;
    }
    int sent = 0;
    for (phones->First(); !phones->Eof(); phones->Next()) {
        const QString number = phones->FieldByName(QStringLiteral("phone")).AsString().trimmed();
        int id = 0;
        const int result = SmsGateway().Sms_Send(number, text, id);
        if (result >= 0) {
            ++sent;
            record(number, text, phones->FieldByName(QStringLiteral("yhmc")).AsString());
            continue;
        }
        const QString word = gatewayWord(result);
        // A refusal without a word skips that number silently. For -1 and -2 the user decides: Yes
        // goes on with the next number, No leaves at once without the closing total. With five
        // numbers, one refused and the sending continued, the total says 4.
        if (word.isEmpty()) continue;
        if (MessageBox(word + QStringLiteral(",是否继续下一条发送？"), kCaption, MsgIcon::Question, {mbYes, mbNo},
                       mbYes) != mbYes)
            return;
    }
    Tell(QStringLiteral("信息已成功发送，共【%1】条。").arg(sent));
}

// The closed_ flag makes a second call harmless, so the gateway is disconnected once per showing;
// showEvent() clears it again. The data module may be gone by now, hence the test of dm.
void Tfdx::FormClose() {
    if (closed_) return;
    closed_ = true;
    SmsGateway().Sms_DisConnect();
    ClientDataSet* phones = dm ? dm->cds_phone : nullptr;
    if (phones && phones->Active()) {
        phones->First();
        // Each deletion brings another row to the cursor, so the loop asks for emptiness and needs
        // no Next(). Without this the next opening could still send to the old numbers.
        while (!phones->IsEmpty())
            phones->Delete();
    }
    shownOnce_ = false;
}

// QDialog leads accept(), reject() and the window's close button through done(), so the cleanup is
// placed here and not in one button's handler.
void Tfdx::done(int result) {
    RunGuarded([this] { FormClose(); });
    QDialog::done(result);
}

bool Tfdx::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick)
        if (auto* e = qobject_cast<QLineEdit*>(watched); e == Edit3 || e == Edit4 || e == Edit5) {
            // One account box opens for a change; the sending goes on meanwhile.
            SetBoxEditable(e, true);
            // Lets the user connect again with the changed account. The send buttons and
            // connected_ stay untouched, and the event is still passed on, so the box handles the
            // double click as usual.
            Button2->setEnabled(true);
        }
    return QDialog::eventFilter(watched, event);
}

} // namespace tarvik
