/*
 * Shows the login form and carries a login from the typed values to its record on the server.
 * RunLogin either shows the form in its own loop or hands it stored values, and both ways end in
 * Image2Click, which calls login(). The steps there run in a fixed order, because each leaves
 * results for the next in dm, in session variables such as DealerCode and BranchCode, and in the
 * scratch dataset dm->cds_tmp. The first step that fails ends the attempt, and the form then
 * either stays for another try or closes. RunLogin reads the outcome from the form's flags.
 */
#include "core/login.h"

#include "core/configure.h"
#include "core/datam.h"
#include "core/ljfs.h"
#include "core/localmachine.h"
#include "core/lxwm.h"
#include "core/pub.h"
#include "core/pubdevices.h"
#include "core/publogin.h"
#include "core/pubsales.h"
#include "core/queries.h"
#include "core/sessionlogin.h"
#include "core/sharedroutines.h"
#include "core/splash.h"
#include "core/statements.h"
#include "core/update.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/remote/socketconnection.h"
#include "platform/ui/failurewords.h"
#include "platform/win/inifile.h"

#include <QDir>
#include <QEventLoop>
#include <QGridLayout>
#include <QGuiApplication>
#include <QImageReader>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QScreen>
#include <QSysInfo>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <utility>

namespace tarvik {

// Set by the constructor and cleared by the destructor. RunLogin creates a form only while this is
// null and otherwise reuses the existing one, with its state.
Tloginf* loginf = nullptr;

namespace {

// Optional hooks set from outside. An unset upgrade routine is skipped in upgradeSchema, and unset
// meanwhile functions are skipped in recordLogin.
std::function<void()> g_upgradeRoutine;
LoginMeanwhile g_meanwhile;

const QString kLogin = QStringLiteral("login");

// One dataset serves the queries of this form. Opening the next query replaces the row that
// field() reads, so values must be copied out before then.
ClientDataSet* tmp() {
    return dm->cds_tmp;
}

// Opens the scratch dataset with a select; answers whether it holds a row.
bool openQuery(const QString& sql, const Params& params = {}) {
    return OpenWith(*tmp(), sql, params);
}

QString field(const char* name) {
    return tmp()->FieldByName(QLatin1String(name)).AsString();
}

// The operator's row of the login (its stored password reads empty).
Params operatorRowParams() {
    // Used both for asking ahead and for the read itself in verifyOperator, so that the two ask
    // for the same row.
    return {{QStringLiteral("czydm"), OperatorCode}, {QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("fgsh"), BranchCode}};
}

// The dealer's switch that keeps it from logging in, for its dealer and outlet.
Params dealerSwitchParams() {
    // Shared by askFirstReadsAhead and dealerSwitchedOff for the same reason.
    return {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("fgsh"), BranchCode}};
}

// Any kind other than "1" and "3", an empty one included, is treated as "2".
QString deployKindOf(const QString& lx) {
    if (lx == QLatin1String("1") || lx == QLatin1String("3")) return lx;
    return QStringLiteral("2");
}

// The image readers of the platform (their plugins found and read) are set up on a worker thread
// while the login talks to the server: the main window's menu bar and work area read the style's
// pictures as they are built, and would otherwise wait for it on the user-interface thread.
void prepareImageReadersMeanwhile() {
    static bool started = false;
    // The exchange gives the old value: false on the first call, which starts the work, and true
    // on later login attempts, which return here.
    if (std::exchange(started, true)) return;
    QThreadPool::globalInstance()->start([] { QImageReader::supportedImageFormats(); });
}

} // namespace

// Example: "a/b/logo.png" gives "logo.png". A path without a slash gives an empty text, not the
// path itself.
QString LastPathSegment(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.mid(slash + 1);
}

QString MakeBranchFilterSql(const QString& branchCode, const QString& branchKind) {
    // The result is a piece of SQL to be appended to a where clause, hence the leading " and ".
    // For an outlet of this kind, code 01 gives " and fgsh like '%01%' ".
    if (branchKind == QStringLiteral("其它分店")) {
        QString code = branchCode;
        // The code is pasted into the statement and not bound, so a quote in it is doubled to stay
        // part of the text: a'b becomes a''b.
        code.replace(QLatin1Char('\''), QLatin1String("''"));
        return QStringLiteral(" and fgsh like '%") + code + QStringLiteral("%' ");
    }
    // For any other kind the filter keeps the rows without an outlet, whether fgsh is null or
    // empty.
    return QStringLiteral(" and coalesce(fgsh,'')='' ");
}

void SetSchemaUpgradeRoutine(std::function<void()> routine) {
    g_upgradeRoutine = std::move(routine);
}

void SetLoginMeanwhile(LoginMeanwhile meanwhile) {
    g_meanwhile = std::move(meanwhile);
}

// --- DropDownComboBox

DropDownComboBox::DropDownComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    // Typed text is not added to the list when Enter is pressed; the list holds what the drop-down
    // handler loaded.
    setInsertPolicy(QComboBox::NoInsert);
}

void DropDownComboBox::showPopup() {
    // The handler refills the list just before it opens. When it answers false, as after a failed
    // dealer check, the list stays closed.
    if (onDropDown && !onDropDown()) return;
    QComboBox::showPopup();
}

// --- Tloginf: construction

Tloginf::Tloginf(QWidget* parent) : Tloginf(Controls::Now, parent) {}

// The timer exists from here on, but the controls may come later or not at all. Methods that can
// run before buildControls therefore test their control pointers first.
Tloginf::Tloginf(Controls controls, QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog) {
    setObjectName(QStringLiteral("loginf"));
    loginf = this;
    setWindowTitle(ApplicationTitle());
    setFixedSize(480, 300);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xe8, 0xf0, 0xfa));
    setPalette(pal);

    xtsj_tim = new QTimer(this);
    xtsj_tim->setObjectName(QStringLiteral("xtsj_tim"));
    xtsj_tim->setInterval(1000);
    connect(xtsj_tim, &QTimer::timeout, this, &Tloginf::xtsj_timTimer);
    if (controls == Controls::Now) buildControls();
}

void Tloginf::buildControls() {
    // Edit_jxsh also serves as the mark that the controls exist, so the repeated calls from
    // setVisible and FormShow build them once.
    if (Edit_jxsh) return;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 12, 24, 16);

    auto* top = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("VornelQIRN—整车销售"), this);
    title->setObjectName(QStringLiteral("title_lb"));
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 5);
    big.setBold(true);
    title->setFont(big);
    top->addWidget(title);
    top->addStretch();
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("设置"));
    SpeedButton1->setToolTip(QStringLiteral("服务器连接方式设置"));
    Image7 = new QToolButton(this);
    Image7->setObjectName(QStringLiteral("Image7"));
    Image7->setText(QStringLiteral("升级"));
    Image7->setToolTip(QStringLiteral("强制升级，当系统遭到破坏时点此升级"));
    top->addWidget(Image7);
    top->addWidget(SpeedButton1);
    outer->addLayout(top);
    outer->addStretch();

    auto* grid = new QGridLayout;
    Edit_jxsh = new QLineEdit(this);
    Edit_jxsh->setObjectName(QStringLiteral("Edit_jxsh"));
    FC_CB = new DropDownComboBox(this);
    FC_CB->setObjectName(QStringLiteral("FC_CB"));
    ComboBox_czymc = new DropDownComboBox(this);
    ComboBox_czymc->setObjectName(QStringLiteral("ComboBox_czymc"));
    Edit_czymm = new QLineEdit(this);
    Edit_czymm->setObjectName(QStringLiteral("Edit_czymm"));
    Edit_czymm->setEchoMode(QLineEdit::Password);
    // The captions and the editors below are matched by index, one grid row each.
    const char* captions[] = {"经销商号：", "网    点：", "用 户 名：", "密    码："};
    QWidget* editors[] = {Edit_jxsh, FC_CB, ComboBox_czymc, Edit_czymm};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(captions[i]), this), i, 0);
        grid->addWidget(editors[i], i, 1);
    }
    outer->addLayout(grid);
    outer->addStretch();

    auto* bottom = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("联系Vornel"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setCursor(Qt::PointingHandCursor);
    // A label has no clicked signal, so eventFilter watches for the mouse release on it.
    Label1->installEventFilter(this);
    bottom->addWidget(Label1);
    bottom->addStretch();
    Image2 = new QToolButton(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setText(QStringLiteral("登录"));
    Image2->setAutoRaise(true);
    Image3 = new QToolButton(this);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setText(QStringLiteral("退出"));
    Image3->setAutoRaise(true);
    bottom->addWidget(Image2);
    bottom->addWidget(Image3);
    outer->addLayout(bottom);

    // The dealer number is shown in capitals.
    connect(Edit_jxsh, &QLineEdit::textChanged, this, [this](const QString& text) {
        // setText raises textChanged again, this time with text that equals its capitals, so the
        // second call returns at once. The cursor is put back because setText moves it to the end.
        const QString upper = text.toUpper();
        if (upper == text) return;
        const int pos = Edit_jxsh->cursorPosition();
        Edit_jxsh->setText(upper);
        Edit_jxsh->setCursorPosition(pos);
    });
    FC_CB->onDropDown = [this] { return FC_CBDropDown(); };
    ComboBox_czymc->onDropDown = [this] { return ComboBox_czymcDropDown(); };
    connect(ComboBox_czymc, &QComboBox::activated, this, [this] { Edit_czymm->setFocus(); });
    connect(ComboBox_czymc, &QComboBox::currentIndexChanged, this, [this] { Edit_czymm->setFocus(); });
    connect(Edit_czymm, &QLineEdit::returnPressed, this, [this] {
        // Image2Click deals with standard exceptions itself; this catches anything else before it
        // reaches the event loop.
        try {
            Image2Click();
        } catch (...) {
            LogCaught();
        }
    });
    connect(Image2, &QToolButton::clicked, this, &Tloginf::Image2Click);
    connect(Image3, &QToolButton::clicked, this, &Tloginf::Image3Click);
    connect(Image7, &QToolButton::clicked, this, &Tloginf::Image7Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &Tloginf::SpeedButton1Click);

    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The values of a log-in the form took before it had its controls.
    if (!typed_.dealer.isEmpty() || !typed_.branch.isEmpty() || !typed_.operatorName.isEmpty() ||
        !typed_.password.isEmpty())
        EnterLogin(typed_.dealer, typed_.branch, typed_.operatorName, typed_.password);
}

void Tloginf::setVisible(bool visible) {
    // Every way of showing the dialog passes through here, so the controls exist before showEvent
    // fills them.
    if (visible) buildControls();
    QDialog::setVisible(visible);
}

void Tloginf::EnterLogin(const QString& dealer, const QString& branch, const QString& operatorName,
                         const QString& password) {
    // With controls the values go straight into them. Without controls they wait in typed_, from
    // where login() can read them, or buildControls takes them over if the form is shown after
    // all.
    if (Edit_jxsh) {
        Edit_jxsh->setText(dealer);
        FC_CB->setEditText(branch);
        ComboBox_czymc->setEditText(operatorName);
        Edit_czymm->setText(password);
        return;
    }
    typed_ = {dealer.toUpper(), branch, operatorName, password}; // the dealer number as its edit shows it
}

Tloginf::TypedLogin Tloginf::typedLogin() const {
    // login() reads the values through this method and so works the same whether or not the form
    // was ever built.
    if (!Edit_jxsh) return typed_;
    return {Edit_jxsh->text(), FC_CB->currentText(), ComboBox_czymc->currentText(), Edit_czymm->text()};
}

void Tloginf::clearPassword() {
    // Both places are cleared, because typed_ keeps its copy even after buildControls has passed
    // the values to the edits.
    typed_.password.clear();
    if (Edit_czymm) Edit_czymm->clear();
}

Tloginf::~Tloginf() {
    // A form created later may have taken over the pointer, and that one must not be cleared.
    if (loginf == this) loginf = nullptr;
}

bool Tloginf::automaticStart() const {
    return dm && dm->StartMode == QLatin1String("1");
}

bool Tloginf::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Label1 && event->type() == QEvent::MouseButtonRelease) {
        Label1Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Tloginf::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The form is shown again after a refused login. Without this test the fields would be filled
    // from the ini file again, over what the operator has typed.
    if (shownOnce_) return;
    shownOnce_ = true;
    if (automaticStart()) return;
    // The last login stands in the fields when the form appears; what the form asks the server
    // follows once it is on the screen (the first turn of its message loop), so that the form does
    // not wait for the connection to appear.
    fillLastLogin();
    // Whichever comes first, the timer below or a click that needs the settings, does the read and
    // clears the flag; the other then finds nothing to do.
    startSettingsPending_ = true;
    QTimer::singleShot(0, this, [this] { readPendingStartSettings(); });
}

void Tloginf::closeEvent(QCloseEvent* event) {
    QDialog::closeEvent(event);
    closed_ = true;
    emit formClosed();
}

void Tloginf::keyPressEvent(QKeyEvent* event) {
    // Escape cancels like the exit picture; Enter belongs to the password edit only.
    if (event->key() == Qt::Key_Escape) {
        Image3Click();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(event);
}

void Tloginf::mousePressEvent(QMouseEvent* event) {
    // The borderless form moves with the background; its top corners and edge resize it.
    QWindow* window = windowHandle();
    if (!window || event->button() != Qt::LeftButton) return QDialog::mousePressEvent(event);
    const QPoint p = event->position().toPoint();
    if (p.x() <= 4)
        window->startSystemResize(Qt::TopEdge | Qt::LeftEdge);
    else if (p.x() > width() - 5)
        window->startSystemResize(Qt::TopEdge | Qt::RightEdge);
    else if (p.y() <= 2)
        window->startSystemResize(Qt::TopEdge);
    else
        window->startSystemMove();
}

// Waits in a loop of its own because connectToServer hides the form during a login. Hiding would
// end QDialog's exec(), while this loop ends on formClosed alone, so refuse() can bring the form
// back for another try.
bool Tloginf::RunModal() {
    closed_ = false;
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    // The form may already have closed while it was being shown. The signal would then have
    // passed, and a loop started now would wait for good.
    if (!closed_) {
        QEventLoop loop;
        connect(this, &Tloginf::formClosed, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return LoggedIn;
}

void Tloginf::StartSharedFolderTimer() {
    xtsj_tim->start();
}

void Tloginf::StopSharedFolderTimer() {
    xtsj_tim->stop();
}

// hide() sends no close event, so the flag and the signal that closeEvent would give are set here.
void Tloginf::CloseForm() {
    hide();
    closed_ = true;
    emit formClosed();
}

// --- form show (interactive start)

void Tloginf::readDeploymentSettings() {
    // Kind "3" takes the latest version from the parameter table here; for kinds "1" and "2"
    // startVersionCheck starts a thread for it.
    DeployKind = deployKindOf(SystemParameter(QStringLiteral("LX")));
    if (DeployKind == QLatin1String("3")) dm->LatestVersion = SystemParameter(QStringLiteral("03"));
    dm->UpdateServerHost = SystemParameter(QStringLiteral("GX"));
}

// Does at once what showEvent spreads over two steps. Clearing the flag keeps a waiting timer from
// reading the settings a second time.
void Tloginf::FormShow() {
    buildControls();
    fillLastLogin();
    startSettingsPending_ = false;
    readStartSettings();
}

void Tloginf::fillLastLogin() {
    // Only start mode "0" offers the last login.
    if (dm->StartMode != QLatin1String("0")) return;
    try {
        const IniFile ini(ConfigFilePath());
        Edit_jxsh->setText(ini.ReadString(kLogin, QStringLiteral("jxsh")).trimmed());
        FC_CB->setEditText(ini.ReadString(kLogin, QStringLiteral("fgsjc")).trimmed());
        ComboBox_czymc->setEditText(ini.ReadString(kLogin, QStringLiteral("czymc")).trimmed());
        // No password is stored, so this field starts empty and takes the focus.
        Edit_czymm->clear();
        Edit_czymm->setFocus();
    } catch (...) {
        LogCaught();
    }
}

void Tloginf::readStartSettings() {
    readDeploymentSettings();
    // The port goes into the ini file because readServerSettings takes it from there to form the
    // web address. This must therefore run before that step, and an empty parameter is stored as
    // 80.
    dm->WebPort = SystemParameter(QStringLiteral("DK"));
    IniFile ini(ConfigFilePath());
    ini.WriteString(QStringLiteral("port"), QStringLiteral("port"),
                    dm->WebPort.isEmpty() ? QStringLiteral("80") : dm->WebPort);
}

void Tloginf::readPendingStartSettings() {
    if (!startSettingsPending_) return;
    startSettingsPending_ = false;
    readStartSettings();
}

// --- drop-down lists

bool Tloginf::checkDealerForList() {
    // Both drop-down lists pass through this check: a dealer number, a connection and an existing
    // dealer are needed, or the list does not open. A query that fails counts as a dealer not
    // found.
    const QString dealer = Edit_jxsh->text().trimmed();
    if (dealer.isEmpty()) {
        ShowWarning(QStringLiteral("经销商号不能为空！"));
        Edit_jxsh->setFocus();
        return false;
    }
    if (!ReconnectServer()) return false;
    bool found = false;
    try {
        found = openQuery(CoreSql("login_dealer_exists"), {{QStringLiteral("jxsh"), dealer}});
    } catch (const std::exception&) {
        LogCaught();
        found = false;
    }
    if (!found) {
        ShowInfo(QStringLiteral(" 该经销商不存在，请核对后重试！"));
        Edit_jxsh->setFocus();
        return false;
    }
    return true;
}

bool Tloginf::FC_CBDropDown() {
    if (!checkDealerForList()) return false;
    // clear() also empties the edit part, so the typed text is kept here and put back once the
    // list is filled.
    const QString typed = FC_CB->currentText();
    FC_CB->clear();
    // The blank first entry lets the operator choose no outlet.
    FC_CB->addItem(QString());
    try {
        openQuery(CoreSql("login_active_branches"), {{QStringLiteral("jxsh"), Edit_jxsh->text().trimmed()}});
        for (ClientDataSet* ds = tmp(); !ds->Eof(); ds->Next())
            FC_CB->addItem(field("fgsjc").trimmed());
    } catch (const std::exception&) {
        // A failed read still opens the list, with whatever was loaded until then.
        LogCaught();
    }
    FC_CB->setEditText(typed);
    return true;
}

bool Tloginf::ComboBox_czymcDropDown() {
    if (!checkDealerForList()) return false;
    const QString dealer = Edit_jxsh->text().trimmed();
    const QString typedBranch = FC_CB->currentText().trimmed();
    const QString typed = ComboBox_czymc->currentText();
    // Clearing and filling the list changes the current index, and the currentIndexChanged handler
    // would move the focus to the password while the list is opening.
    ComboBox_czymc->blockSignals(true);
    ComboBox_czymc->clear();
    ComboBox_czymc->addItem(QString());
    try {
        // Stays empty when no outlet is typed or its name is not found. It is copied out before
        // the next query, which uses the same dataset.
        QString branchCode;
        if (!typedBranch.isEmpty() &&
            openQuery(CoreSql("login_branch_code"),
                      {{QStringLiteral("jxsh"), dealer}, {QStringLiteral("fgsjc"), typedBranch}}))
            branchCode = field("fgsh").trimmed();
        openQuery(CoreSql("login_operator_names"),
                  {{QStringLiteral("jxsh"), dealer}, {QStringLiteral("fgsh"), branchCode}});
        for (ClientDataSet* ds = tmp(); !ds->Eof(); ds->Next())
            ComboBox_czymc->addItem(field("czymc").trimmed());
    } catch (const std::exception&) {
        LogCaught();
    }
    ComboBox_czymc->setEditText(typed);
    ComboBox_czymc->blockSignals(false);
    return true;
}

// --- buttons

void Tloginf::Image3Click() {
    // A connection that fails to close is logged, and the form closes all the same, so leaving the
    // program does not depend on the server.
    try {
        dm->cds_tmp->Close();
        dm->cds_bm->Close();
        if (dm->SocketConnection1->connected()) dm->SocketConnection1->close();
        if (dm->sc_sktcnt->connected()) dm->sc_sktcnt->close();
    } catch (...) {
        LogCaught();
    }
    CloseForm();
}

void Tloginf::SpeedButton1Click() {
    Tljfs_f form(this);
    ExecModal(form);
}

void Tloginf::Label1Click() {
    Tlxwm_f form(this);
    ExecModal(form);
}

// --- log in

void Tloginf::refuse() {
    // Refusing brings the form back so that the operator can correct the values. In an automatic
    // start RunLogin runs no loop to wait for a second try, so the form is closed as a failed
    // login.
    CloseSplash();
    if (automaticStart()) {
        LoggedIn = false;
        CloseForm();
        return;
    }
    show();
    raise();
    activateWindow();
}

// Used where another try from the form is not offered: no connection, unreadable system
// parameters, a dealer that may not log in, or a login record that failed or was turned down.
void Tloginf::abort() {
    CloseSplash();
    LoggedIn = false;
    CloseForm();
}

void Tloginf::askFirstReadsAhead() {
    try {
        // The requests follow the order in which login() needs the answers: the dealer's switch
        // first, then the system parameters, then the server's date.
        AskAheadWith(*tmp(), CoreSql("login_dealer_switched_off"), dealerSwitchParams());
        AskSystemParametersAhead();
        dm->AskServerDateAhead();
    } catch (...) {
        LogCaught();
        // Each is asked for in its turn, as always.
    }
}

// Only a row with the value "1" stops the login. A missing row, any other value and a failed read
// let it go on to the next step.
bool Tloginf::dealerSwitchedOff() {
    try {
        if (!openQuery(CoreSql("login_dealer_switched_off"), dealerSwitchParams())) return false;
        return field("mc").trimmed() == QLatin1String("1");
    } catch (...) {
        LogCaught();
        return false;
    }
}

bool Tloginf::readSystemParameters() {
    QVector<QPair<QString, QString>> rows;
    try {
        rows = SystemParameterRows(); // the login's one read of the table
    } catch (const std::exception&) {
        MessageBox(FailureWords(QStringLiteral("无法连接到数据库服务器，请检查网络")),
                   QStringLiteral("连接提示"), MsgIcon::None, {mbOk}, mbOk);
        return false;
    }
    // Emptied first because the table may have no row 75, and the picture of an earlier try would
    // then remain. The other settings keep their old value when their row is missing.
    dm->HeaderPicturePath.clear();
    dm->HeaderPictureFile.clear();
    for (const auto& [code, mc] : rows) {
        // Codes are compared without surrounding blanks, and rows with a code not listed here are
        // skipped.
        const QString bh = code.trimmed();
        if (bh == QLatin1String("02"))
            dm->SystemTitle = mc;
        else if (bh == QLatin1String("19"))
            dm->UpdateMode = mc.trimmed();
        else if (bh == QLatin1String("06"))
            dm->FtpUser = mc;
        else if (bh == QLatin1String("07"))
            dm->FtpPassword = mc.trimmed();
        else if (bh == QLatin1String("08"))
            dm->FtpBaseFolder = mc.trimmed();
        else if (bh == QLatin1String("RK"))
            OrderEntryMode = mc.trimmed();
        else if (bh == QLatin1String("75")) {
            dm->HeaderPicturePath = mc.trimmed();
            dm->HeaderPictureFile = LastPathSegment(dm->HeaderPicturePath);
        } else if (bh == QLatin1String("D9"))
            AfterSalesSync = mc.trimmed();
        else if (bh == QLatin1String("K2"))
            CarTreeMode = mc.trimmed();
        else if (bh == QLatin1String("WJ"))
            ShowPendingTabs = mc.trimmed();
    }
    return true;
}

void Tloginf::writeLastLogin(const QString& typedBranch, const QString& typedOperator) {
    // The password is never written: the last login keeps names and codes only.
    IniFile ini(ConfigFilePath());
    // The outlet and the operator name are stored as typed, so that the form offers the same text
    // next time. OperatorCode must already hold the server's answer when this is called.
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    ini.BeginUpdate(); // one save for the whole last login
    ini.WriteString(kLogin, QStringLiteral("jxsh"), DealerCode);
    ini.WriteString(kLogin, QStringLiteral("fgsjc"), typedBranch);
    ini.WriteString(kLogin, QStringLiteral("czydm"), OperatorCode);
    ini.WriteString(kLogin, QStringLiteral("czymc"), typedOperator);
    ini.WriteString(kLogin, QStringLiteral("time"),
                    locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                        now.time().toString(QStringLiteral("HH:mm:ss")));
    ini.EndUpdate();
}

void Tloginf::Image2Click() {
    try {
        if (!login()) return;
    } catch (const std::exception& e) {
        LogCaught();
        // An unexpected failure ends this try like a refusal, after saying what happened.
        CloseSplash();
        // The program's own errors carry their message as Unicode text; other exceptions offer
        // only bytes, which are read in the local encoding.
        const Error* err = dynamic_cast<const Error*>(&e);
        ShowPlainMessage(err ? err->message() : QString::fromLocal8Bit(e.what()));
        refuse();
    }
}

// Answers false when the login stopped (refused, aborted or handed over to an update).
bool Tloginf::login() {
    // The login asks for several system parameters: one read of the table answers them.
    const SystemParameterSnapshot parameters;
    prepareImageReadersMeanwhile();
    readPendingStartSettings(); // the web port the login reads back
    // A login remembered from an earlier try must not be used by the connections of this one.
    ForgetSessionLogin();
    QString typedBranch, typedOperator;
    if (!readTypedValues(&typedBranch, &typedOperator)) return false;
    if (!findBranch(typedBranch)) return false;
    if (!connectToServer()) return false;
    readServerSettings();
    // The steps after this depend on the parameters, such as the title and the update mode, so the
    // login does not go on without them.
    if (!readSystemParameters()) {
        abort();
        return false;
    }
    startVersionCheck();
    upgradeSchema();
    if (!verifyOperator(typedBranch, typedOperator)) return false;
    readOperatorRow();
    // The update is decided before the login is recorded, so a login that gives way to an update
    // leaves no record.
    if (!decideUpdate()) return false;
    return recordLogin();
}

// 1. - 2. the typed values, and those that are required
bool Tloginf::readTypedValues(QString* typedBranch, QString* typedOperator) {
    // The switch is read from the parent system's folder and not from the client's own ini file;
    // without an entry it is false.
    SkipUpdateCheck = IniFile(QDir(ParentSystemDirectory()).filePath(QStringLiteral("qirn.ini")))
                          .ReadBool(QStringLiteral("dlxx"), QStringLiteral("ycyx"), false);
    const TypedLogin typed = typedLogin();
    DealerCode = typed.dealer.trimmed();
    OperatorName = typed.operatorName.trimmed();
    OperatorPassword = typed.password.trimmed();
    // The typed outlet and operator are also handed back as copies. Later steps replace the
    // session variables with the stored names, while writeLastLogin still needs the text as typed.
    BranchShortName = typed.branch.trimmed();
    *typedBranch = BranchShortName;
    *typedOperator = OperatorName;

    // 2. required values
    if (DealerCode.isEmpty()) {
        ShowWarning(QStringLiteral("经销商号不能为空！"));
        // In an automatic start the form may have no controls, so there is nothing to focus.
        if (Edit_jxsh) Edit_jxsh->setFocus();
        return false;
    }
    if (OperatorName.isEmpty()) {
        ShowWarning(QStringLiteral("用户名不能为空，请检查！"));
        return false;
    }
    return true;
}

// 3. the outlet
bool Tloginf::findBranch(const QString& typedBranch) {
    if (!typedBranch.isEmpty()) {
        bool found = false;
        try {
            found = openQuery(CoreSql("login_branch"),
                              {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("fgsjc"), typedBranch}});
        } catch (const std::exception&) {
            LogCaught();
            found = false;
        }
        // A plain false is enough here and in readTypedValues: the form has not been hidden yet,
        // so it simply stays for correction.
        if (!found) {
            ShowInfo(QStringLiteral(" 该网点不存在或者未启用，请联系系统管理员！"));
            return false;
        }
        // The filter is built from the code and the kind, so both must be copied from the row
        // first.
        BranchCode = field("fgsh").trimmed();
        ServiceBranchCode = field("fc").trimmed();
        BranchKind = field("fdzl").trimmed();
        BranchFilterSql = MakeBranchFilterSql(BranchCode, BranchKind);
    } else {
        // Without an outlet the operator belongs to the dealer itself; an outlet of an earlier
        // try must not linger into this one.
        BranchCode.clear();
        ServiceBranchCode.clear();
        BranchKind.clear();
        BranchFilterSql.clear();
    }
    return true;
}

// 4. - 6. connect; a dealer that may not log in ends the program
bool Tloginf::connectToServer() {
    // From here on the form is hidden behind the splash, so a step that fails must end in refuse()
    // or abort(), or the operator would be left without a window.
    hide();
    ShowSplash(QStringLiteral("正在连接服务器......"));
    if (!ReconnectServer()) {
        abort();
        return false;
    }
    askFirstReadsAhead();

    // 6. a dealer that may not log in ends the program
    if (dealerSwitchedOff()) {
        MessageBox(QStringLiteral("对不起，您的经销商不允许登录厂家服务器。  "), QStringLiteral("错误"),
                   MsgIcon::Error, {mbOk}, mbOk);
        EndProgram();
        abort();
        return false;
    }
    return true;
}

// 7. - 9. deployment, the server's clock and the server addresses
void Tloginf::readServerSettings() {
    readDeploymentSettings();
    QString date, time;
    dm->GetServerDate(&date, &time);
    // Both texts must match their pattern exactly; "093005" reads as half past nine and five
    // seconds.
    LoginServerTime = QDateTime(QDate::fromString(date, QStringLiteral("yyyyMMdd")),
                                QTime::fromString(time, QStringLiteral("HHmmss")));

    // 9. server addresses
    SetSplashStep(QStringLiteral("连接服务器......"));
    auto* socket = qobject_cast<SocketConnection*>(dm->SocketConnection1);
    // A connection that is not a socket connection counts as one to this PC.
    dm->ServerAddress = socket ? socket->connectedHost() : QStringLiteral("127.0.0.1");
    WebPortSetting =
        IniFile(ConfigFilePath()).ReadString(QStringLiteral("port"), QStringLiteral("port")).trimmed();
    // The port is added only when it differs from the web default: host srv with port 8080 gives
    // "srv:8080", while 80 or an empty port gives "srv".
    dm->ServerWebAddress = (!WebPortSetting.isEmpty() && WebPortSetting != QLatin1String("80"))
                               ? dm->ServerAddress + QLatin1Char(':') + WebPortSetting
                               : dm->ServerAddress;
}

// 11. the version thread
void Tloginf::startVersionCheck() {
    SetSplashStep(QStringLiteral("获取版本号......"));
    // Kind "3" already has its version from readDeploymentSettings. A failure to start the thread
    // is logged and does not hold up the login.
    if (DeployKind == QLatin1String("1") || DeployKind == QLatin1String("2")) {
        try {
            const QString address = SystemParameter(QStringLiteral("BB"));
            TipThread::Start(address);
        } catch (...) {
            LogCaught();
        }
    }
}

// 12. the schema upgrade, before the password is checked
void Tloginf::upgradeSchema() {
    LoginDatabaseVersion = SystemParameter(QStringLiteral("DB"));
    // A database without a version counts as outdated. Versions are compared as text, so "0102" is
    // newer than "0101".
    if (LoginDatabaseVersion.isEmpty() || dm->DatabaseVersion > LoginDatabaseVersion) {
        SetSplashStep(QStringLiteral("数据库版本更新"));
        if (g_upgradeRoutine) {
            try {
                // A failed upgrade is logged and the login goes on. The snapshot is dropped in
                // both cases, since part of the work may have been done.
                g_upgradeRoutine();
            } catch (...) {
                LogCaught();
            }
            // The upgrade may have added or changed parameters the login reads after it.
            SystemParameterSnapshot::Forget();
        }
    }
}

// 13. - 19. the server checks the operator: the dealer, the password and the operator's state, in
// this order; the last login is written whatever the password check found.
bool Tloginf::verifyOperator(const QString& typedBranch, const QString& typedOperator) {
    SetSplashStep(QStringLiteral("密码验证......"));
    SetApplicationTitle(dm->SystemTitle + QStringLiteral("--经销商客户端"));
    // Emptied so that nothing from an earlier try survives if the check below fails.
    OperatorCode.clear();
    PasswordChangedDate.clear();
    DealerShortName.clear();
    // As used below, result "0" means the operator may go on, "1" a dealer that is missing or not
    // enabled, and "3" a disabled operator. Any other value is handled as a wrong password.
    SessionLogin answer;
    try {
        answer = LogInSession(*dm->SocketConnection1, DealerCode, BranchCode, OperatorName, OperatorPassword);
    } catch (const std::exception&) {
        LogCaught();
        // A check that could not be carried out ends with the dealer message below.
        answer.result = QStringLiteral("1");
    }
    OperatorCode = answer.operatorCode;
    PasswordChangedDate = answer.passwordChanged;

    // 15. the dealer
    if (answer.result == QLatin1String("1") || (answer.result == QLatin1String("0") && !readDealer())) {
        // With result "0" the dealer's row must be readable as well, so a right password can still
        // end here.
        ShowInfo(QStringLiteral(" 该经销商不存在或者未启用，请联系总部系统管理员！"));
        refuse();
        return false;
    }

    // 17. the last login, whatever the password check found; the server meanwhile reads the operator's
    // row that a right password reads next.
    if (answer.result == QLatin1String("0")) {
        // Asked ahead only after readDealer is done with the same dataset, and only for result
        // "0", since the other results return before the row is read.
        try {
            AskAheadWith(*tmp(), CoreSql("login_password"), operatorRowParams());
        } catch (...) {
            LogCaught();
        }
    }
    writeLastLogin(typedBranch, typedOperator);

    // 18. wrong password
    if (answer.result != QLatin1String("0") && answer.result != QLatin1String("3")) {
        ShowWarning(QStringLiteral("您输入的密码不正确，请重新输入！"));
        clearPassword();
        refuse();
        return false;
    }

    // 19. disabled operator
    if (answer.result == QLatin1String("3")) {
        OperatorName = answer.operatorName;
        ShowWarning(QStringLiteral("用户名【") + OperatorName +
                    QStringLiteral("】已被禁用，请与管理员联系！"));
        clearPassword();
        refuse();
        return false;
    }
    // The operator's row.
    try {
        // The row stays open after this method, because readOperatorRow takes its fields from it.
        // No query on dm->cds_tmp may come between the two.
        openQuery(CoreSql("login_password"), operatorRowParams());
    } catch (const std::exception&) {
        LogCaught();
    }
    OperatorName = field("czymc").trimmed();
    OperatorPosition = field("czyzw").trimmed();
    // From now on every connection of the run logs in as this operator.
    RememberSessionLogin(DealerCode, BranchCode, typedOperator, OperatorPassword);
    return true;
}

// The dealer's row; false when there is none or it cannot be read.
bool Tloginf::readDealer() {
    // The short name is also the mark of success: a row in which it is empty counts as no dealer.
    DealerShortName.clear();
    try {
        if (openQuery(CoreSql("login_dealer"), {{QStringLiteral("jxsh"), DealerCode}})) {
            DealerShortName = field("jxsjc").trimmed();
            DealerProvince = field("szsf").trimmed();
            DealerCity = field("szcs").trimmed();
            DealerDistrict = field("szqx").trimmed();
            DealerPostcode = field("yb").trimmed();
            DealerAreaCode = field("dhqh").trimmed();
            SapUser = field("sap_user").trimmed();
            SapPassword = field("sap_password").trimmed();
            ServiceStationNo = field("fwzh").trimmed();
            DealerBrand = field("cp").trimmed();
            StationKind = field("fwzlx").trimmed();
        }
    } catch (const std::exception&) {
        LogCaught();
        // The failure may come after the name was read, so it is emptied again to make the answer
        // false.
        DealerShortName.clear();
    }
    return !DealerShortName.isEmpty();
}

// 20. the operator's row and this computer
void Tloginf::readOperatorRow() {
    // Runs no query of its own but reads the row that verifyOperator left open.
    ClientDataSet* ds = tmp();
    OperatorRights = field("czyqx");
    OperatorCode = field("czydm").trimmed();
    // From here the outlet is the one in the operator's row, in place of the one found from the
    // typed name.
    BranchCode = field("fgsh").trimmed();
    BranchShortName = field("fgsjc").trimmed();
    BranchName = field("fgsmc").trimmed();
    CarDiscountLimit = ds->FieldByName(QStringLiteral("yhje")).AsFloat();
    MonthDiscountLimit = ds->FieldByName(QStringLiteral("yyhje")).AsFloat();
    PcName = QSysInfo::machineHostName().left(128);
    QString ip;
    // When the lookup fails, LocalIp holds a message and not an address, and that text goes into
    // the login record as it stands.
    LocalIp = GetLocalIp(ip) ? ip : QStringLiteral("获取内网IP失败");
    InternetIp.clear();
}

// 21. - 22. the program update
bool Tloginf::decideUpdate() {
    // False means the login does not continue here. The remembered session is dropped, because
    // verifyOperator had already stored it.
    if (!LoginUpdateDecision(*this)) {
        ForgetSessionLogin();
        CloseSplash();
        LoggedIn = false;
        // The decision may have closed the form itself; the test avoids announcing that a second
        // time.
        if (!closed_) CloseForm();
        return false;
    }
    if (BackgroundUpdate) HideSplash();
    return true;
}

// 23. record the login
bool Tloginf::recordLogin() {
    bool prepared = false;
    auto discard = [&prepared] {
        // Several failure paths call this. The exchange resets the flag, so the prepared work is
        // discarded at most once and only if prepare() was started.
        if (!std::exchange(prepared, false) || !g_meanwhile.discard) return;
        try {
            g_meanwhile.discard();
        } catch (...) {
            LogCaught();
        }
    };
    try {
        // The last of the nine arguments, index 8, is the place for the server's answer. It starts
        // empty, which reads as false, so a login counts only when the server sets it to true.
        QVariantList args{DealerCode,         DealerShortName, OperatorCode, OperatorName, PcName,
                          dm->ProgramVersion, LocalIp,         InternetIp,   QVariant()};
        AppServerConnection& server = *dm->SocketConnection1;
        if (g_meanwhile.prepare) {
            // The server records the login while the client builds what comes next; the record's
            // answer decides as always.
            server.callAhead(QStringLiteral("czrz"), args);
            // Set before prepare() runs, so that work left half done by an exception is discarded
            // too.
            prepared = true;
            try {
                g_meanwhile.prepare();
            } catch (...) {
                LogCaught();
                discard(); // what comes next is built as always
            }
        }
        // This call brings the answer that decides, whether or not the record was sent ahead; both
        // use the same argument list.
        server.call(QStringLiteral("czrz"), args);
        if (args.value(8).toBool()) {
            // Set before the form closes, because closing ends the loop in RunModal, which then
            // returns this value.
            LoggedIn = true;
            CloseForm();
            return true;
        }
        // What was built for the main window must go before the message is shown, since the
        // operator is not getting in.
        discard();
        ShowInfo(QStringLiteral("该用户已经登陆，不能再登陆，请核对。"));
        ForgetSessionLogin();
        abort();
    } catch (...) {
        LogCaught();
        // Reached when the record itself fails as well, so both the prepared work and the
        // remembered session are given up.
        discard();
        ForgetSessionLogin();
        abort();
    }
    return false;
}

// --- the start sequence's login

LoginOutcome RunLogin(bool automatic) {
    // An automatic start logs in without showing the form: its controls are built only if it is shown.
    if (!loginf) loginf = new Tloginf(automatic ? Tloginf::Controls::WhenShown : Tloginf::Controls::Now);
    // The form is not deleted here and remains reachable through loginf after the login.
    Tloginf& form = *loginf;
    if (automatic) {
        form.EnterLogin(dm->AutoLoginDealerCode, dm->AutoLoginBranch, dm->AutoLoginOperator, dm->AutoLoginPassword);
        // Runs the whole login before it returns. There is one try only, as no loop waits for
        // corrected values.
        form.Image2Click();
    } else {
        form.RunModal();
    }
    // The flags are copied, so the caller can act on the outcome without touching the form.
    LoginOutcome outcome;
    outcome.LoggedIn = form.LoggedIn;
    outcome.UpgradeStarted = form.UpgradeStarted;
    outcome.BackgroundUpdate = form.BackgroundUpdate;
    return outcome;
}

} // namespace tarvik

namespace tarvik {

void Tloginf::Image7Click() {
    // Does nothing when the settings have already been read; otherwise a click before the first
    // timer turn would find no deployment kind or update host.
    readPendingStartSettings(); // the deployment the upgrade follows
    ForcedUpgrade(*this);
}

void Tloginf::xtsj_timTimer() {
    // Runs once a second, but only between StartSharedFolderTimer and StopSharedFolderTimer; the
    // constructor creates the timer without starting it.
    SharedFolderTimerTick(*this);
}

} // namespace tarvik
