/*
 * Builds the contact dialog entirely in its constructor: the supplier's details are read once,
 * laid out as plain labels and two links, and the finished window is centred on the primary
 * screen.
 */
#include "core/lxwm.h"

#include "core/about.h"

#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace tarvik {

Tlxwm_f::Tlxwm_f(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("lxwm_f"));
    setWindowTitle(QStringLiteral("联系我们"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xff, 0xfb, 0xf0)); // cream
    setPalette(pal);
    const SupplierContact c = LoadSupplierContact();

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("客服电话"), new QLabel(c.tel, this));
    form->addRow(QStringLiteral("传    真"), new QLabel(c.fax, this));
    form->addRow(QStringLiteral("客服 QQ"), new QLabel(c.qq, this));
    // The label shows the contact text as loaded; the link opened is kept apart in `target`.
    email_lb = new LinkLabel(c.email, LinkLabel::HoverStyle::Underline, this);
    email_lb->setObjectName(QStringLiteral("email_lb"));
    email_lb->target = MailUrl(c.email);
    web_lb = new LinkLabel(c.web, LinkLabel::HoverStyle::Underline, this);
    web_lb->setObjectName(QStringLiteral("web_lb"));
    web_lb->target = WebUrl(c.web);
    form->addRow(QStringLiteral("电子邮箱"), email_lb);
    form->addRow(QStringLiteral("网    址"), web_lb);
    // `form` has no parent until this call hands it to `layout`.
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("Vornel的软件"), this));
    layout->addWidget(new QLabel(QStringLiteral("Vornel的服务"), this));

    // Sizing comes first because the centring uses `rect()`: a 300x200 dialog on a 1920x1040 area
    // at 0,0 moves to 959-149, 519-99 = 810,420.
    adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

} // namespace tarvik
