/*
 * Builds the dialog that sets how the client reaches its server, and keeps the choice in the ini
 * file at ConfigFilePath(). The constructor creates the widgets and fills them from that file.
 * OkClick checks the fields of the selected mode, points the shared connection in dm at the new
 * address and opens it as a test. A failed check or test returns early and leaves the dialog open
 * with what was typed. The port is saved last, for whichever mode was chosen.
 */
#include "core/ljfs.h"

#include "core/configure.h"
#include "core/datam.h"
#include "platform/data/logcategories.h"
#include "platform/remote/socketconnection.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/failurewords.h"
#include "platform/win/inifile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// Shared by all instances of the dialog and empty until SetDefaultProxyHosts is called; the
// carrier box copies one of them into proxy_edt.
QString g_proxyTelecom, g_proxyNetcom;

// Ini sections of the three server groups. Each holds the two keys below, kL1 for the 电信 list and
// kL2 for the 网通 list.
const QString kIp = QStringLiteral("ip"), kWx = QStringLiteral("wxip"), kZb = QStringLiteral("zbip");
const QString kL1 = QStringLiteral("computerserver1"), kL2 = QStringLiteral("computerserver2");

QLineEdit* addressEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

QGroupBox* addressGroup(QWidget* parent, const QString& title, QLineEdit* first, QLineEdit* second) {
    auto* box = new QGroupBox(title, parent);
    auto* form = new QFormLayout(box);
    // The edits arrive as children of the dialog and move into the box, which owns them from here
    // on; the dialog's member pointers stay valid.
    first->setParent(box);
    second->setParent(box);
    form->addRow(QStringLiteral("电信IP"), first);
    form->addRow(QStringLiteral("网通IP"), second);
    return box;
}

// An address list ends with "/" so that its last address counts.
void terminate(QLineEdit* edit) {
    // Example: "a/b" becomes "a/b/", while "a/b/" and an empty field stay as they are, so repeated
    // clicks on OK add no further slashes.
    const QString text = edit->text().trimmed();
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('/'))) edit->setText(text + QLatin1Char('/'));
}

} // namespace

void Tljfs_f::SetDefaultProxyHosts(const QString& telecom, const QString& netcom) {
    g_proxyTelecom = telecom;
    g_proxyNetcom = netcom;
}

Tljfs_f::Tljfs_f(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ljfs_f"));
    setWindowTitle(QStringLiteral("服务器连接方式设置"));
    auto* layout = new QVBoxLayout(this);

    ip_rb = new QRadioButton(QStringLiteral("应用服务器IP"), this);
    ip_rb->setObjectName(QStringLiteral("ip_rb"));
    layout->addWidget(ip_rb);
    ip1_edt = addressEdit(this, "ip1_edt");
    ip2_edt = addressEdit(this, "ip2_edt");
    wxip1_edt = addressEdit(this, "wxip1_edt");
    wxip2_edt = addressEdit(this, "wxip2_edt");
    zbip1_edt = addressEdit(this, "zbip1_edt");
    zbip2_edt = addressEdit(this, "zbip2_edt");
    layout->addWidget(addressGroup(this, QStringLiteral("销售系统服务器IP"), ip1_edt, ip2_edt));
    layout->addWidget(addressGroup(this, QStringLiteral("售后系统服务器IP"), wxip1_edt, wxip2_edt));
    layout->addWidget(addressGroup(this, QStringLiteral("总部系统服务器IP"), zbip1_edt, zbip2_edt));

    auto* lineRow = new QHBoxLayout;
    dx_ck = new QCheckBox(QStringLiteral("电信"), this);
    dx_ck->setObjectName(QStringLiteral("dx_ck"));
    wt_ck = new QCheckBox(QStringLiteral("网通"), this);
    wt_ck->setObjectName(QStringLiteral("wt_ck"));
    // The two boxes exclude each other, though both can be off. Unchecking the other box calls its
    // handler with false, which does nothing, so the pair cannot loop.
    connect(dx_ck, &QCheckBox::toggled, this, [this](bool on) {
        if (on) wt_ck->setChecked(false);
    });
    connect(wt_ck, &QCheckBox::toggled, this, [this](bool on) {
        if (on) dx_ck->setChecked(false);
    });
    lineRow->addWidget(dx_ck);
    lineRow->addWidget(wt_ck);
    lineRow->addStretch();
    layout->addLayout(lineRow);

    // Hidden modes: dynamic host name and proxy host.
    dns_rb = new QRadioButton(QStringLiteral("花生壳"), this);
    // Has the same parent as ip_rb and proxy_rb, so Qt keeps at most one of the three checked.
    dns_rb->setObjectName(QStringLiteral("dns_rb"));
    dns_edt = addressEdit(this, "dns_edt");
    proxy_rb = new QRadioButton(QStringLiteral("代理服务器"), this);
    proxy_rb->setObjectName(QStringLiteral("proxy_rb"));
    proxy_edt = addressEdit(this, "proxy_edt");
    pcid_edt = addressEdit(this, "pcid_edt");
    pcid_edt->setPlaceholderText(QStringLiteral("特征码"));
    carrier_cb = new QComboBox(this);
    carrier_cb->setObjectName(QStringLiteral("carrier_cb"));
    carrier_cb->addItems({QStringLiteral("电信"), QStringLiteral("网通")});
    // The activated signal comes from the user's choice only, so filling the dialog from the file
    // does not overwrite the stored proxy address.
    connect(carrier_cb, &QComboBox::activated, this,
            [this](int index) { proxy_edt->setText(index == 0 ? g_proxyTelecom : g_proxyNetcom); });
    // The widgets are created and filled although they are invisible: a mode stored in the file
    // still checks its radio button, and OkClick then follows that mode.
    for (QWidget* w :
         std::initializer_list<QWidget*>{dns_rb, dns_edt, proxy_rb, proxy_edt, pcid_edt, carrier_cb}) {
        layout->addWidget(w);
        w->setVisible(false);
    }

    auto* portRow = new QHBoxLayout;
    portRow->addWidget(new QLabel(QStringLiteral("端口（默认80）："), this));
    port_edt = new DigitEdit(this);
    port_edt->setObjectName(QStringLiteral("port_edt"));
    port_edt->setClipboardKeys(false);
    port_edt->setEnterAction([this] { OkClick(); });
    portRow->addWidget(port_edt);
    layout->addLayout(portRow);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("确定（&O）"), this);
    ok->setObjectName(QStringLiteral("ok_btn"));
    // Enter in an address field already calls OkClick through returnPressed. With autoDefault on,
    // the dialog would press a button for the same key as well and could run the save twice.
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("取消（&C）"), this);
    cancel->setObjectName(QStringLiteral("cancel_btn"));
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(cancel, &QPushButton::clicked, this, [this] { CancelClick(); });
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    for (QLineEdit* e : {ip1_edt, ip2_edt, wxip1_edt, wxip2_edt, zbip1_edt, zbip2_edt})
        connect(e, &QLineEdit::returnPressed, this, [this] { OkClick(); });
    // Comes last because it writes into the widgets created above.
    loadSettings();
}

void Tljfs_f::loadSettings() {
    IniFile ini(ConfigFilePath());
    ip1_edt->setText(ini.ReadString(kIp, kL1));
    ip2_edt->setText(ini.ReadString(kIp, kL2));
    wxip1_edt->setText(ini.ReadString(kWx, kL1));
    wxip2_edt->setText(ini.ReadString(kWx, kL2));
    zbip1_edt->setText(ini.ReadString(kZb, kL1));
    zbip2_edt->setText(ini.ReadString(kZb, kL2));
    port_edt->setText(ini.ReadString(QStringLiteral("port"), QStringLiteral("port")));
    // Any text other than 电信, an empty one included, selects 网通, so exactly one of the two boxes
    // is checked after loading.
    const bool telecom =
        ini.ReadString(QStringLiteral("dlxx"), QStringLiteral("wl")) == QLatin1String("电信");
    dx_ck->setChecked(telecom);
    wt_ck->setChecked(!telecom);
    dns_edt->setText(ini.ReadString(QStringLiteral("dns"), QStringLiteral("dns")));
    proxy_edt->setText(ini.ReadString(QStringLiteral("dlip"), QStringLiteral("dlip")));
    pcid_edt->setText(ini.ReadString(QStringLiteral("dlip"), QStringLiteral("pcid")));
    // The mode is "1" for the address lists, "2" for the host name and "3" for the proxy. With any
    // other stored value no button is checked, and OkClick then saves the port alone.
    const QString mode = ini.ReadString(QStringLiteral("lwlx"), QStringLiteral("lwlx"), QStringLiteral("1"));
    ip_rb->setChecked(mode == QLatin1String("1"));
    dns_rb->setChecked(mode == QLatin1String("2"));
    proxy_rb->setChecked(mode == QLatin1String("3"));
}

// Opens the main connection on the address just set; the message and false when it fails.
bool Tljfs_f::testConnection() {
    // The connection is closed first so that open() connects anew with the address just set. A
    // failure to close is logged and does not stop the test.
    try {
        dm->SocketConnection1->close();
    } catch (...) {
        LogCaught();
    }
    try {
        dm->SocketConnection1->open();
        return true;
    } catch (const std::exception&) {
        MessageBox(FailureWords(QStringLiteral(" 服务器连接不上，请设置服务器连接方式！")),
                   QStringLiteral("信息"), MsgIcon::Warning);
        return false;
    }
}

// In the address list and host name modes the file is written only after the test has succeeded,
// so a failed test leaves their stored settings as they were.
void Tljfs_f::OkClick() {
    for (QLineEdit* e : {ip1_edt, ip2_edt, wxip1_edt, wxip2_edt, zbip1_edt, zbip2_edt})
        terminate(e);
    IniFile ini(ConfigFilePath());
    // Null when there is no dm or its connection is of another class; the address is then not set.
    auto* socket = dm ? qobject_cast<SocketConnection*>(dm->SocketConnection1) : nullptr;
    if (ip_rb->isChecked()) {
        // Both sales lists are required whichever line is checked; the after-sales and head-office
        // lists may stay empty.
        if (ip1_edt->text().isEmpty()) {
            ShowWarning(QStringLiteral("销售电信IP不能为空！"));
            ip1_edt->setFocus();
            return;
        }
        if (ip2_edt->text().isEmpty()) {
            ShowWarning(QStringLiteral("销售网通IP不能为空！"));
            ip2_edt->setFocus();
            return;
        }
        // Clears an address that the host name or proxy mode may have set on the same connection,
        // before the list is loaded.
        if (socket) socket->setAddress(QString());
        // The test uses the first sales list; the other five lists are stored as typed.
        LoadServerList(dm->SimpleObjectBroker1, ip1_edt->text());
        if (!testConnection()) return;
        ini.WriteString(QStringLiteral("dlxx"), QStringLiteral("wl"),
                        dx_ck->isChecked() ? QStringLiteral("电信") : QStringLiteral("网通"));
        ini.WriteString(QStringLiteral("lwlx"), QStringLiteral("lwlx"), QStringLiteral("1"));
        ini.WriteString(kIp, kL1, ip1_edt->text().trimmed());
        ini.WriteString(kIp, kL2, ip2_edt->text().trimmed());
        ini.WriteString(kWx, kL1, wxip1_edt->text().trimmed());
        ini.WriteString(kWx, kL2, wxip2_edt->text().trimmed());
        ini.WriteString(kZb, kL1, zbip1_edt->text().trimmed());
        ini.WriteString(kZb, kL2, zbip2_edt->text().trimmed());
    } else if (dns_rb->isChecked()) {
        if (dns_edt->text().isEmpty()) {
            ShowWarning(QStringLiteral("请输入“花生壳”域名！    "));
            dns_edt->setFocus();
            return;
        }
        if (socket) socket->setAddress(dns_edt->text());
        if (!testConnection()) return;
        ini.WriteString(QStringLiteral("lwlx"), QStringLiteral("lwlx"), QStringLiteral("2"));
        ini.WriteString(QStringLiteral("dns"), QStringLiteral("dns"), dns_edt->text());
    } else if (proxy_rb->isChecked()) {
        if (proxy_edt->text().isEmpty()) {
            ShowWarning(QStringLiteral("请输入代理服务器IP！        "));
            proxy_edt->setFocus();
            return;
        }
        if (pcid_edt->text().isEmpty()) {
            ShowWarning(QStringLiteral("请输入特征码！      "));
            pcid_edt->setFocus();
            return;
        }
        // Here the mode and its inputs are stored before the address is fetched, so they remain in
        // the file even when the test below fails.
        ini.WriteString(QStringLiteral("lwlx"), QStringLiteral("lwlx"), QStringLiteral("3"));
        ini.WriteString(QStringLiteral("dlip"), QStringLiteral("dlip"), proxy_edt->text());
        ini.WriteString(QStringLiteral("dlip"), QStringLiteral("pcid"), pcid_edt->text());
        QString address;
        if (!FetchProxyServerAddress(proxy_edt->text(), pcid_edt->text(), &address,
                                     dm ? dm->IdHTTP1 : nullptr))
            address.clear();
        // After a failed fetch the address is empty, and the test runs with that.
        if (socket) socket->setAddress(address.trimmed());
        if (!testConnection()) return;
        // The fetched address goes into the first sales list, closed with the same slash that
        // terminate() puts after typed lists.
        ini.WriteString(kIp, kL1, address + QLatin1Char('/'));
    }
    // An empty port is stored as 80, the default named in the caption.
    const QString port = port_edt->text().trimmed();
    ini.WriteString(QStringLiteral("port"), QStringLiteral("port"),
                    port.isEmpty() ? QStringLiteral("80") : port);
    accept();
}

void Tljfs_f::CancelClick() {
    reject();
}

} // namespace tarvik
