/*
 * Keeps a telephone logged in at a hosted call centre and works on one current call. Showing the
 * window logs in, and login and logout store their outcome in LoginState, from which setButtons()
 * decides what can be clicked. callOut() keeps the call id it gets back in CallId, and download()
 * asks for the recording by that id, so a call must be made, or an id handed in, before a
 * download. The request functions take a list of names and a list of values that must match in
 * order.
 */
#include "devices/XTCall.h"

#include "core/configure.h"
#include "core/pubdevices.h"
#include "core/sharedroutines.h"
#include "devices/formwords.h"
#include "devices/webservice_crm.h"
#include "platform/ui/errorboundary.h"
#include "platform/win/download.h"
#include "platform/win/system.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QSaveFile>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace tarvik {

namespace {



QToolButton* toolButton(QWidget* parent, QHBoxLayout* row, const char* name, const QString& caption) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    row->addWidget(b);
    return b;
}

// The order is fixed: the values pair up with centrexId, phoneNo and password in login() and
// logout(), which append the type as the fourth, "1" to log in and "2" to log out.
QStringList account() {
    return {CallCentreId, CallCentrePhone, CallCentrePassword};
}

} // namespace

TXTCall_F::TXTCall_F(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("XTCall_F"));
    setWindowTitle(QStringLiteral("讯通呼叫中心"));
    // Closing only hides the window, so CallId, RecordFile and LoginState are still there when it
    // is shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    auto* numberRow = new QHBoxLayout;
    numberRow->addWidget(new QLabel(QStringLiteral("客户号码："), this));
    Edit1 = new QComboBox(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEditable(true);
    numberRow->addWidget(Edit1, 1);
    CheckBox1 = new QCheckBox(QStringLiteral("锁定"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setToolTip(QStringLiteral("打钩锁定，否则可以修改"));
    CheckBox1->setChecked(true);
    // Done by hand because the toggled handler is connected further down: the setChecked(true)
    // above does not reach it. Without this line the box would start editable while marked as
    // locked.
    Edit1->setEnabled(false);
    numberRow->addWidget(CheckBox1);
    layout->addLayout(numberRow);
    auto* buttons = new QHBoxLayout;
    SpeedButton1 = toolButton(this, buttons, "SpeedButton1", QStringLiteral("登录"));
    SpeedButton2 = toolButton(this, buttons, "SpeedButton2", QStringLiteral("外呼"));
    answerButton = toolButton(this, buttons, "SpeedButton5", QStringLiteral("接听"));
    answerButton->setEnabled(false);
    SpeedButton3 = toolButton(this, buttons, "SpeedButton3", QStringLiteral("下载录音"));
    SpeedButton4 = toolButton(this, buttons, "SpeedButton4", QStringLiteral("注销"));
    SpeedButton6 = toolButton(this, buttons, "SpeedButton6", QStringLiteral("退出"));
    layout->addLayout(buttons);
    connect(CheckBox1, &QCheckBox::toggled, Edit1, [this](bool locked) { Edit1->setEnabled(!locked); });
    // The handlers run inside RunGuarded because an exception, such as the Error thrown by
    // download(), must not escape from a Qt slot.
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { RunGuarded([this] { login(); }); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { RunGuarded([this] { callOut(); }); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { RunGuarded([this] { download(); }); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { RunGuarded([this] { logout(); }); });
    connect(SpeedButton6, &QToolButton::clicked, this, [this] { RunGuarded([this] { quit(); }); });
}

// Rereads the stored account only when a cached value is empty. The answer is stricter, since it
// trims first: a value of nothing but spaces makes it false.
bool TXTCall_F::LoadAccount() {
    if (CallCentreId.isEmpty() || CallCentrePhone.isEmpty() || CallCentrePassword.isEmpty()) ReadCallCentreAccount();
    return !CallCentreId.trimmed().isEmpty() && !CallCentrePhone.trimmed().isEmpty() &&
           !CallCentrePassword.trimmed().isEmpty();
}

// The number and call id are set before show(), because showing triggers the login. A call id
// passed in here lets download() work without calling out first. Without a complete account the
// window stays closed, though the fields are already filled.
void TXTCall_F::OpenCallWindow(const QString& number, const QString& callId, const QString& recordFile) {
    Edit1->setEditText(number);
    CallId = callId;
    RecordFile = recordFile;
    // Locks the number just filled in; callOut() refuses to dial while the box is unticked.
    CheckBox1->setChecked(true);
    if (!LoadAccount()) {
        Warn(QStringLiteral("请先配置本地400电话！"));
        return;
    }
    show();
    if (!isVisible()) Warn(QStringLiteral("操作失败！"));
}

// Runs on each show, not just the first, so a window that was closed and reopened logs in again.
void TXTCall_F::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RunGuarded([this] { login(); });
}

// Acts on "0" (logged out) and "1" (logged in) only. With another value, such as the empty one
// before the first answer, the buttons stay as they are.
void TXTCall_F::setButtons() {
    if (LoginState == QLatin1String("0")) {
        SpeedButton1->setEnabled(true);
        for (QToolButton* b : {SpeedButton2, SpeedButton3, SpeedButton4})
            b->setEnabled(false);
    } else if (LoginState == QLatin1String("1")) {
        SpeedButton1->setEnabled(false);
        for (QToolButton* b : {SpeedButton2, SpeedButton3, SpeedButton4})
            b->setEnabled(true);
    }
}

void TXTCall_F::login() {
    if (!LoadAccount()) {
        Warn(QStringLiteral("请先配置本地400电话！"));
        return;
    }
    // Only the answers "0" and "-1" change LoginState. Mind the opposite meanings: the answer "0"
    // is success and gives state "1", while "-1" is failure and gives state "0".
    const QString result = CallCentreLogin(
        CallCentreRequest({QStringLiteral("centrexId"), QStringLiteral("phoneNo"), QStringLiteral("password"),
                           QStringLiteral("type")},
                          account() << QStringLiteral("1")));
    if (result == QLatin1String("0")) {
        LoginState = QStringLiteral("1");
    } else if (result == QLatin1String("-1")) {
        Tell(QStringLiteral("登录失败！"));
        LoginState = QStringLiteral("0");
    }
    setButtons();
}

// Dials only a locked, non-blank number, so the number cannot be edited by accident between
// checking it and calling.
void TXTCall_F::callOut() {
    if (!CheckBox1->isChecked()) {
        Warn(QStringLiteral("请先锁定客户号码！"));
        return;
    }
    const QString number = Edit1->currentText().trimmed();
    if (number.isEmpty()) {
        Warn(QStringLiteral("客户号码不能为空！"));
        return;
    }
    const QString answer = CallCentreCallout(CallCentreRequest(
        {QStringLiteral("centrexId"), QStringLiteral("phoneNo"), QStringLiteral("calloutNo")},
        {CallCentreId, CallCentrePhone, number}));
    // Remembered for download(), which names the recording by this id.
    CallId = CallCentreCallId(answer);
    const QString result = CallCentreResult(answer);
    if (result == QLatin1String("0"))
        Tell(QStringLiteral("外呼成功！"));
    else if (result == QLatin1String("-1"))
        Tell(QStringLiteral("外呼失败！"));
}

// Works in two stages: the centre is asked for the address of the recording of CallId, then the
// file is fetched from there into the folder "call", under the name taken from that address.
void TXTCall_F::download() {
    const QString folder = QDir(GetExeDir()).filePath(QStringLiteral("call"));
    // mkpath also succeeds when the folder already exists, so this can run on each download.
    QDir().mkpath(folder);
    if (CallId.isEmpty()) {
        Warn(QStringLiteral("请输入电话ID或者先外呼！"));
        return;
    }
    const QString answer = CallCentreRecordFile(CallCentreRequest(
        {QStringLiteral("centrexId"), QStringLiteral("phoneNo"), QStringLiteral("calloutId")},
        {CallCentreId, CallCentrePhone, CallId}));
    const QString address = CallCentreRecordingAddress(answer);
    RecordFile = CallCentreRecordingName(address);
    const QString result = CallCentreResult(answer);
    if (result == QLatin1String("0")) {
        Tell(QStringLiteral("已找到文件，开始进行下载！"));
    } else if (result == QLatin1String("-1")) {
        Warn(QStringLiteral("未能找到录音文件，下载失败！"));
        return;
    }
    const QString target = QDir(folder).filePath(RecordFile);
    HttpGetter http;
    QByteArray body;
    QSaveFile file(target);
    // The order matters: QSaveFile writes to a temporary file and replaces the target only on
    // commit(). A failed fetch or a short write stops the chain before that, leaving an earlier
    // recording of the same name intact.
    if (http.get(QUrl(address), &body) && file.open(QIODevice::WriteOnly) && file.write(body) == body.size() &&
        file.commit()) {
        Tell(QStringLiteral("下载完成！"));
        return;
    }
    // The second way: straight into the file.
    QString error;
    // Failure of this second attempt ends the download; the thrown text reaches the RunGuarded
    // around the button's handler.
    if (!DownloadToFile(QUrl(address), target, &error)) throw Error(error);
    Tell(QStringLiteral("下载完成！"));
}

// The same request as login() with type "2". On failure the state goes back to "1", so the buttons
// still offer the logout for another try.
void TXTCall_F::logout() {
    const QString result = CallCentreLogin(
        CallCentreRequest({QStringLiteral("centrexId"), QStringLiteral("phoneNo"), QStringLiteral("password"),
                           QStringLiteral("type")},
                          account() << QStringLiteral("2")));
    if (result == QLatin1String("0")) {
        Tell(QStringLiteral("注销成功！"));
        LoginState = QStringLiteral("0");
    } else if (result == QLatin1String("-1")) {
        Tell(QStringLiteral("注销失败！"));
        LoginState = QStringLiteral("1");
    }
    setButtons();
}

// Logs out first when logged in, then closes whatever the logout answered, so a failed logout does
// not keep the window open.
void TXTCall_F::quit() {
    if (LoginState == QLatin1String("1")) logout();
    close();
}

} // namespace tarvik
