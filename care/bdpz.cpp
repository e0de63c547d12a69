/*
 * Shows the call-centre account and lets the operator change it. The constructor fills the boxes
 * from three shared values; okClick copies the boxes back into them and then writes them to the
 * ini file, while cancelling leaves both as they were. The boxes are filled only at construction,
 * so a dialog shown again keeps whatever was last typed.
 */
#include "care/bdpz.h"

#include "core/pubdevices.h"
#include "platform/text/utf8.h"
#include "platform/ui/errorboundary.h"
#include "platform/win/inifile.h"
#include "platform/win/protectedsetting.h"
#include "platform/win/system.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tarvik {

Tbdpz_f::Tbdpz_f(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("bdpz_f"));
    setWindowTitle(S("本地400电话配置"));
    // Closing only hides the dialog, so its parent or whoever created it has to delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* grid = new QGridLayout(this);
    auto edit = [&](int row, const char* label, const char* name, const QString& value) {
        grid->addWidget(new QLabel(S(label), this), row, 0, Qt::AlignRight);
        auto* e = new QLineEdit(value, this);
        e->setObjectName(QLatin1String(name));
        grid->addWidget(e, row, 1);
        return e;
    };
    Edit1 = edit(0, "企业ID", "Edit1", CallCentreId);
    Edit2 = edit(1, "本地电话", "Edit2", CallCentrePhone);
    Edit3 = edit(2, "密码", "Edit3", CallCentrePassword);
    Edit3->setEchoMode(QLineEdit::Password);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ok_btn = new QPushButton(S("确定"), this);
    ok_btn->setObjectName(QStringLiteral("ok_btn"));
    cancel_btn = new QPushButton(S("取消"), this);
    cancel_btn->setObjectName(QStringLiteral("cancel_btn"));
    for (QPushButton* b : {ok_btn, cancel_btn}) {
        // A button in a QDialog is auto-default unless told otherwise, and Enter in a box would
        // then press one.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    grid->addLayout(buttons, 3, 0, 1, 2);
    connect(ok_btn, &QPushButton::clicked, this, [this] { RunGuarded([this] { okClick(); }); });
    connect(cancel_btn, &QPushButton::clicked, this, &QDialog::reject);
}

void Tbdpz_f::okClick() {
    // Memory changes before the file, so a failed write does not bring the old account back.
    CallCentreId = Edit1->text().trimmed();
    CallCentrePhone = Edit2->text().trimmed();
    CallCentrePassword = Edit3->text().trimmed();
    IniFile ini(QDir(GetExeDir()).filePath(QStringLiteral("configure.ini")));
    const QString login = QStringLiteral("login");
    ini.WriteString(login, QStringLiteral("CentrexId"), CallCentreId);
    ini.WriteString(login, QStringLiteral("PhoneNo"), CallCentrePhone);
    // Never the password itself: its protected form only.
    WriteProtected(ini, login, QStringLiteral("Password"), CallCentrePassword);
}

} // namespace tarvik
