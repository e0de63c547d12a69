/*
 * Lets the logged-in operator replace the password in a small dialog. Confirming runs a fixed
 * sequence: the server checks the old password, the new one is tested here for being filled in and
 * repeated correctly, and a second server call stores it. Each failed step shows a message and
 * leaves the dialog open. After success the session's remembered login is updated before the
 * dialog closes.
 */
#include "administration/xgmm.h"

#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sessionlogin.h"
#include "core/sharedroutines.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/ui/failurewords.h"
#include "platform/ui/formaction.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tarvik {

Txgmmf::Txgmmf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("xgmmf"));
    setWindowTitle(QStringLiteral("修改密码"));
    auto* grid = new QGridLayout(this);
    const auto edit = [&](const QString& label, bool secret) {
        auto* e = new QLineEdit;
        if (secret) e->setEchoMode(QLineEdit::Password);
        // Read once, so the label and its field land in the same row; each call adds its row below
        // the last.
        const int row = grid->rowCount();
        grid->addWidget(new QLabel(label), row, 0);
        grid->addWidget(e, row, 1, 1, 2);
        return e;
    };
    UserEdit = edit(QStringLiteral("用户名："), false);
    UserEdit->setReadOnly(true);
    OldEdit = edit(QStringLiteral("原密码："), true);
    NewEdit = edit(QStringLiteral("新密码："), true);
    ConfirmEdit = edit(QStringLiteral("确认新密码："), true);
    auto* ok = new QPushButton(QStringLiteral("确认"));
    auto* cancel = new QPushButton(QStringLiteral("取消"));
    // Buttons in a QDialog react to Enter by default. With that off, Enter moves from field to
    // field and confirms from the last one.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    grid->addWidget(ok, grid->rowCount(), 1);
    // Adding the first button has made the grid one row longer, so rowCount() - 1 is that same
    // row.
    grid->addWidget(cancel, grid->rowCount() - 1, 2);
    connect(ok, &QPushButton::clicked, this, [this] { RunAction({}, [this] { OkClick(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    connect(OldEdit, &QLineEdit::returnPressed, NewEdit, qOverload<>(&QWidget::setFocus));
    connect(NewEdit, &QLineEdit::returnPressed, ConfirmEdit, qOverload<>(&QWidget::setFocus));
    connect(ConfirmEdit, &QLineEdit::returnPressed, this, [this] { RunAction({}, [this] { OkClick(); }); });
}

void Txgmmf::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Filled in on each showing, so the name is the current operator's and not the one at
    // construction.
    UserEdit->setText(OperatorName);
    OldEdit->setFocus();
}

void Txgmmf::OkClick() {
    // The server compares the old password and stores the new one: stored passwords never reach
    // the client.
    const QString old = OldEdit->text().trimmed();
    // Both calls send the old password, and "0" is the one answer that means success. "check" goes
    // with an empty new password.
    auto change = [&](const QString& fresh, const char* mode) {
        QVariantList args{old, fresh, QString::fromLatin1(mode)};
        return dm->SocketConnection1->call(QStringLiteral("ChangePassword"), args).toString();
    };
    // Stays empty when the call throws, so the change goes ahead on an explicit "0" alone.
    QString checked;
    try {
        checked = change(QString(), "check");
    } catch (const Error&) {
        LogCaught();
    }
    if (checked != QLatin1String("0")) {
        MessageBox(QStringLiteral("原密码输入错误，请重新输入！"), QStringLiteral("提示"),
                   MsgIcon::Information);
        OldEdit->clear();
        OldEdit->setFocus();
        return;
    }
    // Outer blanks do not count: a password of blanks is treated as empty, and the repetition is
    // trimmed the same way.
    const QString fresh = NewEdit->text().trimmed();
    if (fresh.isEmpty()) {
        MessageBox(QStringLiteral("请输入新密码！"), QStringLiteral("提示"), MsgIcon::Warning);
        NewEdit->setFocus();
        NewEdit->selectAll();
        return;
    }
    if (fresh != ConfirmEdit->text().trimmed()) {
        MessageBox(QStringLiteral("新密码两次输入不一致！"), QStringLiteral("提示"), MsgIcon::Information);
        NewEdit->clear();
        ConfirmEdit->clear();
        NewEdit->setFocus();
        return;
    }
    try {
        // Throwing here sends a refusal by the server down the same path as a failed call, so
        // neither reaches the remembered login.
        if (change(fresh, "change") != QLatin1String("0")) throw DataSetError(QStringLiteral("refused"));
    } catch (const Error&) {
        MessageBox(FailureWords(QStringLiteral("密码修改失败！")), QStringLiteral("提示"), MsgIcon::Warning);
        return;
    }
    // A reconnect logs in with the new password.
    RememberSessionLogin(DealerCode, BranchCode, OperatorName, fresh);
    MessageBox(QStringLiteral("密码修改成功！"), QStringLiteral("提示"), MsgIcon::Information);
    close();
}

} // namespace tarvik
