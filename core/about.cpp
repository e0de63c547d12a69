/*
 * Reads the supplier's contact data from the configuration file and shows them, with the software
 * and database versions, in a small dialog. The address helpers turn configured text into link
 * targets, and LinkLabel keeps such a target apart from its visible text and opens it on a click.
 * The dialog reads the contact data when it is built but takes the title and versions when it is
 * shown. ShowAboutBox creates it on the heap, as its deletion on close requires.
 */
#include "core/about.h"

#include "core/configure.h"
#include "core/datam.h"
#include "core/publogin.h"
#include "platform/ui/dialogs.h"
#include "platform/win/inifile.h"
#include "platform/win/safepaths.h"
#include "platform/win/system.h"

#include <QEnterEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvik {

// Without a configuration file the result has seven empty strings, so callers need no separate
// error path. The file is read on each call, and an edited setting appears the next time the box
// is created.
SupplierContact LoadSupplierContact() {
    SupplierContact c;
    if (!QFileInfo::exists(ConfigFilePath())) return c;
    const IniFile ini(ConfigFilePath());
    const QString s = QStringLiteral("supplier");
    c.name = ini.ReadString(s, QStringLiteral("name"));
    c.address = ini.ReadString(s, QStringLiteral("address"));
    c.tel = ini.ReadString(s, QStringLiteral("tel"));
    c.fax = ini.ReadString(s, QStringLiteral("fax"));
    c.qq = ini.ReadString(s, QStringLiteral("qq"));
    c.email = ini.ReadString(s, QStringLiteral("email"));
    c.web = ini.ReadString(s, QStringLiteral("web"));
    return c;
}

// An empty address stays empty instead of becoming a bare "mailto:", because LinkLabel takes an
// empty target to mean that there is nothing to open.
QString MailUrl(const QString& address) {
    return address.isEmpty() ? QString() : QStringLiteral("mailto:") + address;
}

// Text that already contains "://" keeps its own scheme and is returned unchanged, as is empty
// text. Anything else goes through ConfiguredUrl with Http as the scheme.
QString WebUrl(const QString& address) {
    if (address.isEmpty() || address.contains(QLatin1String("://"))) return address;
    return ConfiguredUrl(address, QString(), UrlScheme::Http).toString();
}

LinkLabel::LinkLabel(const QString& text, HoverStyle style, QWidget* parent)
    : QLabel(text, parent), style_(style) {
    setCursor(Qt::PointingHandCursor);
}

// A refusal message takes precedence over the target: when refused is set, the click shows the
// warning and opens nothing, even if target is filled. With both empty the click has no effect.
void LinkLabel::click() {
    if (!refused.isEmpty()) {
        ShowWarning(refused);
        return;
    }
    if (!target.isEmpty()) ShellOpen(target);
}

// The hover look is undone in leaveEvent, so a change to either style branch needs its counterpart
// there. Underlining alters only that one property of the current font; the other style replaces
// the label's whole style sheet.
void LinkLabel::enterEvent(QEnterEvent* event) {
    if (style_ == HoverStyle::Underline) {
        QFont f = font();
        f.setUnderline(true);
        setFont(f);
    } else {
        setStyleSheet(QStringLiteral("color: blue;"));
    }
    QLabel::enterEvent(event);
}

void LinkLabel::leaveEvent(QEvent* event) {
    if (style_ == HoverStyle::Underline) {
        QFont f = font();
        f.setUnderline(false);
        setFont(f);
    } else {
        // Sets black explicitly instead of clearing the style sheet, so after the first hover the
        // label no longer takes its text colour from the palette.
        setStyleSheet(QStringLiteral("color: black;"));
    }
    QLabel::leaveEvent(event);
}

// The link opens on the press, not on the release. The base class handles the event first, before
// click can show a warning or open the target.
void LinkLabel::mousePressEvent(QMouseEvent* event) {
    QLabel::mousePressEvent(event);
    click();
}

Taboutf::Taboutf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("aboutf"));
    setWindowTitle(QStringLiteral("Vornel整车销售管理系统"));
    // Closing deletes the dialog, so it must be created with new and a pointer to it must not be
    // used after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    const SupplierContact c = LoadSupplierContact();

    auto* layout = new QVBoxLayout(this);
    title_lb = new QLabel(this);
    title_lb->setObjectName(QStringLiteral("title_lb"));
    QFont big = title_lb->font();
    // The title is sized relative to the default font: a 9 point font gives a 13 point title.
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    title_lb->setFont(big);
    layout->addWidget(title_lb);

    auto* grid = new QFormLayout;
    auto* name_lb = new QLabel(this);
    version_lb = new QLabel(this);
    version_lb->setObjectName(QStringLiteral("version_lb"));
    dbversion_lb = new QLabel(this);
    dbversion_lb->setObjectName(QStringLiteral("dbversion_lb"));
    grid->addRow(QStringLiteral("软件名称："), name_lb);
    grid->addRow(QStringLiteral("系统版本号："), version_lb);
    grid->addRow(QStringLiteral("数据库版本号："), dbversion_lb);
    grid->addRow(QStringLiteral("公司名称："), new QLabel(c.name, this));
    grid->addRow(QStringLiteral("公司地址："), new QLabel(c.address, this));
    grid->addRow(QStringLiteral("客服电话："), new QLabel(c.tel, this));
    grid->addRow(QStringLiteral("传    真："), new QLabel(c.fax, this));
    web_lb = new LinkLabel(c.web, LinkLabel::HoverStyle::Blue, this);
    web_lb->setObjectName(QStringLiteral("web_lb"));
    // The label shows the address as configured, while the target may have gained a scheme; the
    // e-mail label below works the same way.
    web_lb->target = WebUrl(c.web);
    email_lb = new LinkLabel(c.email, LinkLabel::HoverStyle::Blue, this);
    email_lb->setObjectName(QStringLiteral("email_lb"));
    email_lb->target = MailUrl(c.email);
    grid->addRow(QStringLiteral("网    址："), web_lb);
    grid->addRow(QStringLiteral("电子邮箱："), email_lb);
    layout->addLayout(grid);
    // The software name repeats the title label.
    connect(this, &QDialog::windowTitleChanged, name_lb, &QLabel::setText);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("ok_btn"));
    connect(ok, &QPushButton::clicked, this, &Taboutf::OkClick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    layout->addLayout(buttons);
}

// These values are filled in on showing, so they reflect what dm and the login hold at that
// moment. Without dm the title and the software version are empty.
void Taboutf::showEvent(QShowEvent* event) {
    const QString title = dm ? dm->SystemTitle : QString();
    setWindowTitle(title);
    title_lb->setText(title);
    version_lb->setText(dm ? dm->LatestVersion : QString());
    dbversion_lb->setText(DatabaseVersionAtLogin);
    QDialog::showEvent(event);
}

void Taboutf::OkClick() {
    close();
}

// The size is settled first because centring depends on it. With the main window's centre at (500,
// 400) and the box's own centre at (150, 100), the box moves to (350, 300). Without a main window
// no position is set. The returned pointer is valid only until the box is closed.
Taboutf* ShowAboutBox(QWidget* mainWindow) {
    auto* box = new Taboutf(mainWindow);
    box->adjustSize();
    if (mainWindow) box->move(mainWindow->geometry().center() - box->rect().center());
    box->show();
    return box;
}

} // namespace tarvik
