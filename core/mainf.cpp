#include "core/mainf.h"

#include "core/about.h"
#include "core/czlc.h"
#include "core/datam.h"
#include "core/functiontree.h"
#include "core/login.h"
#include "core/message.h"
#include "core/pub.h"
#include "core/pubdevices.h"
#include "core/publogin.h"
#include "core/pubsales.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "core/splash.h"
#include "core/startup.h"
#include "core/update.h"
#include "core/zxhf.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/devices/devices.h"
#include "platform/devices/phonepoller.h"
#include "platform/report/report.h"
#include "platform/win/download.h"
#include "platform/win/inifile.h"
#include "platform/win/safepaths.h"
#include "platform/win/system.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <utility>

namespace tarvik {

Tmainf* mainf = nullptr;

namespace {

const int kPanelWidths[] = {200, 200, 120, 120, 200, 200, 50};
const QColor kCream(0xfb, 0xf6, 0xe6);

DeviceRoutines& deviceRoutines() {
    static DeviceRoutines routines;
    return routines;
}

IniFile configureIni() {
    return IniFile(QDir(GetExeDir()).filePath(QStringLiteral("configure.ini")));
}

// A whole number of an ini value, or the fallback when the value is missing or no whole number.
int wholeNumber(const QString& text, int fallback) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : fallback;
}

QLabel* counterLabel(QWidget* parent, const QString& name, const QString& text, bool value) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    if (value) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
        label->setStyleSheet(QStringLiteral("color: #b00000;"));
        label->setMinimumWidth(40);
    }
    return label;
}

// A function tree whose one column is as wide as its longest caption and at least as wide as the
// tree, so that a selected node is marked across the whole tree.
class FunctionTreeView : public QTreeWidget {
  public:
    using QTreeWidget::QTreeWidget;

    // The width that shows the longest entry whole at its depth, expanded or not, beside a vertical
    // scroll bar and inside the tree's frame.
    int wholeWidth() const {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        int widest = 0;
        for (QTreeWidgetItemIterator it(const_cast<FunctionTreeView*>(this)); *it; ++it) {
            int depth = rootIsDecorated() ? 1 : 0;
            for (const QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
                ++depth;
            const QModelIndex index = indexFromItem(*it);
            widest = qMax(widest, depth * indentation() +
                                      itemDelegateForIndex(index)->sizeHint(option, index).width());
        }
        return widest + 2 * frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    }

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QTreeWidget::resizeEvent(event);
        header()->setMinimumSectionSize(viewport()->width());
    }
};

QTreeWidget* functionTree(QWidget* parent, const QString& name) {
    auto* tree = new FunctionTreeView(parent);
    tree->setObjectName(name);
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setIndentation(16);
    // Captions are never cut: the column is as wide as its longest entry, and the tree scrolls
    // sideways when the panel is narrower.
    tree->setTextElideMode(Qt::ElideNone);
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    return tree;
}

// The tree panel's width at start: the designed one, or the wider one the operator dragged it to
// (kept in "configure.ini").
constexpr int kTreePanelWidth = 161;
constexpr int kTreePanelShownWidth = 185; // what the toggle gives back
const QString kTreeWidthKey = QStringLiteral("treewidth");

int keptTreeWidth() {
    return configureIni().ReadInteger(QStringLiteral("login"), kTreeWidthKey, 0);
}

// The tree panel's width that shows every entry of the trees whole, the panel's frame around the
// tree included, up to a quarter of the screen (beyond it the trees scroll sideways).
int entriesWidth(const Tmainf& w) {
    int entries = 0;
    for (QTreeWidget* tree : {w.yw_tv, w.bb_tv, w.xt_tv})
        entries = qMax(entries, static_cast<FunctionTreeView*>(tree)->wholeWidth());
    const int frame =
        2 * w.function_pc->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w.function_pc) + 2;
    const QScreen* screen = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
    const int quarter = screen ? screen->availableGeometry().width() / 4 : entries + frame;
    return qMin(entries + frame, quarter);
}

// A shown tree panel narrower than its entries widens to them: a caption cut at the panel's edge
// ("环境设施(FED)整改") is not read whole without scrolling sideways.
void fitTreePanel(Tmainf& w) {
    const QList<int> sizes = w.TreeSplitter->sizes();
    if (sizes.value(0) <= 0) return; // hidden by the toggle
    const int wanted = entriesWidth(w);
    if (wanted > sizes.value(0)) w.TreeSplitter->setSizes({wanted, QWIDGETSIZE_MAX / 2});
}

// The lists the window's creation reads (FormCreate).
const QString kDealersSql = QStringLiteral("select * from jxsk ");
const QString kOutletsSql = QStringLiteral("select * from jxs_fgs where jxsh = :jxsh");
const QString kInterestRateSql = QStringLiteral("select lxcb from b_lxcb where jxsh = :jxsh");

Params dealerParams() {
    return {{QStringLiteral("jxsh"), DealerCode}};
}

// The dealer's switches of its own outlet (or of the dealer itself without one).
QString dealerSwitchesSql() {
    return BranchCode.isEmpty()
               ? QStringLiteral("select bh, mc from jxs_cssz where jxsh = :jxsh and (fgsh is null or fgsh = '')")
               : QStringLiteral("select bh, mc from jxs_cssz where jxsh = :jxsh and fgsh = :fgsh");
}

Params dealerSwitchesParams() {
    Params params = dealerParams();
    if (!BranchCode.isEmpty()) params.append({QStringLiteral("fgsh"), BranchCode});
    return params;
}

// The window's three function trees and the catalogue codes each shows.
QVector<FunctionTreeOf> functionTreesOf(const Tmainf& window) {
    return {{QStringLiteral("B"), window.yw_tv}, {QStringLiteral("S"), window.xt_tv}, {QStringLiteral("R"), window.bb_tv}};
}

void askStartListsAhead(Tmainf& window, bool listsAsked);

const QString kVisibleSalespeopleSql = QStringLiteral("exec xszy :czymc");

Params salespeopleParams() {
    return {{QStringLiteral("czymc"), OperatorName}};
}

// The first two lists the start of work reads after the server's date: the trees' catalogue and the
// salespeople the operator sees.
void askCatalogueAndSalespeopleAhead(Tmainf& window) {
    AskCatalogueAhead(functionTreesOf(window), window.CzyGn_cds);
    AskAheadOfPrivateQuery(kVisibleSalespeopleSql, salespeopleParams());
}

} // namespace

QString ChineseDateText(const QString& serverDate) {
    if (serverDate.size() < 10) return QString();
    return serverDate.left(4) + QStringLiteral("年") + QString::number(serverDate.mid(5, 2).toInt()) +
           QStringLiteral("月") + QString::number(serverDate.mid(8, 2).toInt()) + QStringLiteral("日");
}

QString MakerWebSite() {
    return WebUrl(LoadSupplierContact().web);
}

// ---------------------------------------------------------------- construction

Tmainf::Tmainf(QWidget* parent) : Tmainf(LayoutOnly{}, parent) {
    completeCreation();
}

Tmainf::Tmainf(LayoutOnly, QWidget* parent) : MainWindowBase(parent), dispatcher_(*this) {
    setObjectName(QStringLiteral("mainf"));
    setWindowTitle(QStringLiteral("整车销售经销商端"));
    if (dm) askCreationListsAhead();
    buildLayout();
}

void Tmainf::completeCreation() {
    mainf = this;
    buildMenu();
    buildTimers();
    CzyGn_cds = new ClientDataSet(QStringLiteral("CzyGn_cds"), this);
    copy_cds = new ClientDataSet(QStringLiteral("copy_cds"), this);
    RMReport1 = new report::Report(this);
    RMReport1->setObjectName(QStringLiteral("RMReport1"));
    if (dm) {
        for (ClientDataSet* ds : {CzyGn_cds, copy_cds}) {
            ds->SetRemoteServer(dm->SocketConnection1);
            ds->SetProviderName(QStringLiteral("dsp_pub"));
        }
        FormCreate();
    }
}

Tmainf::~Tmainf() {
    if (mainf == this) mainf = nullptr;
    // The workspace activates its remaining windows as they go with it, and the focus moves, after
    // this destructor has run: the day counters are not counted on a window that is no longer one.
    if (QMdiArea* area = mdiArea()) disconnect(area, nullptr, this, nullptr);
    disconnect(qApp, nullptr, this, nullptr);
}

namespace {

QPointer<Tmainf> g_prepared;

} // namespace

void PrepareMainWindow() {
    if (!g_prepared) g_prepared = new Tmainf(Tmainf::LayoutOnly{}, nullptr);
}

void DiscardPreparedMainWindow() {
    delete g_prepared.data();
}

Tmainf* CreateMainWindow() {
    Tmainf* window = g_prepared.data();
    if (!window) return new Tmainf;
    g_prepared = nullptr;
    window->completeCreation();
    return window;
}

void Tmainf::buildLayout() {
    mdiArea()->setBackground(kCream);
    mdiArea()->installEventFilter(this);

    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    Panel2 = new QWidget(central);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(33);
    auto* strip = new QHBoxLayout(Panel2);
    strip->setContentsMargins(12, 0, 12, 0);
    Label4 = counterLabel(Panel2, QStringLiteral("Label4"), QStringLiteral("本日集客数："), false);
    DayProspectsValue = counterLabel(Panel2, QStringLiteral("DayProspectsValue"), QString(), true);
    Label5 = counterLabel(Panel2, QStringLiteral("Label5"), QStringLiteral("本月合同数(未交车)："), false);
    MonthContractsValue = counterLabel(Panel2, QStringLiteral("MonthContractsValue"), QString(), true);
    Label6 = counterLabel(Panel2, QStringLiteral("Label6"), QStringLiteral("本日交车数："), false);
    DayDeliveriesValue = counterLabel(Panel2, QStringLiteral("DayDeliveriesValue"), QString(), true);
    for (QLabel* l : {Label4, DayProspectsValue, Label5, MonthContractsValue, Label6, DayDeliveriesValue})
        strip->addWidget(l);
    strip->addStretch();
    outer->addWidget(Panel2);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);

    Panel1 = new QWidget(central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedWidth(8);
    auto* toggles = new QVBoxLayout(Panel1);
    toggles->setContentsMargins(0, 0, 0, 0);
    left_btn = new QToolButton(Panel1);
    left_btn->setObjectName(QStringLiteral("left_btn"));
    left_btn->setArrowType(Qt::LeftArrow);
    right_btn = new QToolButton(Panel1);
    right_btn->setObjectName(QStringLiteral("right_btn"));
    right_btn->setArrowType(Qt::RightArrow);
    for (QToolButton* b : {left_btn, right_btn}) {
        b->setFixedSize(8, 40);
        b->setAutoRaise(true);
        toggles->addWidget(b);
    }
    toggles->addStretch();
    right_btn->hide();
    connect(left_btn, &QToolButton::clicked, this, &Tmainf::left_btnClick);
    connect(right_btn, &QToolButton::clicked, this, &Tmainf::right_btnClick);

    pnlLeft = new QWidget(central);
    pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
    auto* left = new QVBoxLayout(pnlLeft);
    left->setContentsMargins(0, 0, 0, 0);
    function_pc = new QTabWidget(pnlLeft);
    function_pc->setObjectName(QStringLiteral("function_pc"));
    yw_tv = functionTree(function_pc, QStringLiteral("yw_tv"));
    bb_tv = functionTree(function_pc, QStringLiteral("bb_tv"));
    xt_tv = functionTree(function_pc, QStringLiteral("xt_tv"));
    function_pc->addTab(yw_tv, QStringLiteral("业务"));
    function_pc->addTab(bb_tv, QStringLiteral("报表"));
    function_pc->addTab(xt_tv, QStringLiteral("系统"));
    left->addWidget(function_pc);
    for (QTreeWidget* tree : {yw_tv, bb_tv, xt_tv})
        connect(tree, &QTreeWidget::itemClicked, this, [this, tree] { TreeClick(tree); });

    // The MDI area moves from the central place into the body, right of the trees; the operator
    // widens the tree panel by dragging the splitter between them, and the width is kept.
    QWidget* area = takeCentralWidget();
    TreeSplitter = new QSplitter(Qt::Horizontal, central);
    TreeSplitter->setObjectName(QStringLiteral("TreeSplitter"));
    TreeSplitter->addWidget(pnlLeft);
    TreeSplitter->addWidget(area);
    TreeSplitter->setStretchFactor(0, 0);
    TreeSplitter->setStretchFactor(1, 1);
    TreeSplitter->setCollapsible(0, true);
    TreeSplitter->setCollapsible(1, false);
    TreeSplitter->setSizes({qMax(kTreePanelWidth, keptTreeWidth()), QWIDGETSIZE_MAX / 2});
    connect(TreeSplitter, &QSplitter::splitterMoved, this, [this] {
        const int width = TreeSplitter->sizes().value(0);
        if (width <= 0) return; // dragged shut: the toggles show it again
        configureIni().WriteInteger(QStringLiteral("login"), kTreeWidthKey, width);
        left_btn->setVisible(true);
        right_btn->setVisible(false);
    });
    body->addWidget(Panel1);
    body->addWidget(TreeSplitter, 1);
    outer->addLayout(body, 1);
    setCentralWidget(central);

    for (int i = 0; i < 7; ++i) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFixedWidth(kPanelWidths[i]);
        panel->setFrameShape(QFrame::StyledPanel);
        if (i >= 2 && i <= 5) panel->setAlignment(Qt::AlignCenter);
        panel->installEventFilter(this);
        // The last panel reaches to the right edge.
        if (i == 6) {
            panel->setMinimumWidth(kPanelWidths[i]);
            panel->setMaximumWidth(QWIDGETSIZE_MAX);
            statusBar()->addWidget(panel, 1);
        } else {
            statusBar()->addWidget(panel);
        }
        StatusPanels.append(panel);
    }
}

QString Tmainf::StatusText(int panel) const {
    return panel >= 0 && panel < StatusPanels.size() ? StatusPanels[panel]->text() : QString();
}

// ---------------------------------------------------------------- creation

void Tmainf::askCreationListsAhead() {
    // The server reads them while the window builds its widgets; FormCreate then opens them in this
    // order with the same statements and takes the answers.
    try {
        AskAheadWith(*dm->GlobalJxsk_cds, kDealersSql);
        AskAheadWith(*dm->cds_fgsjc, kOutletsSql, dealerParams());
        AskAheadWith(*dm->cds_tmp, dealerSwitchesSql(), dealerSwitchesParams());
        AskAheadOfPrivateQuery(kInterestRateSql, dealerParams());
    } catch (...) {
        LogCaught();
        // Nothing more is asked ahead: FormCreate asks for what is missing as always.
    }
}

void Tmainf::FormCreate() {
    OpenWith(*dm->GlobalJxsk_cds, kDealersSql);
    OpenWith(*dm->cds_fgsjc, kOutletsSql, dealerParams());

    readDealerSwitches();
    DesktopDir = getZMPath();
    // The link with another maker's dealer system ("上海大众", "斯柯达") is created by that
    // subsystem when it registers itself; nothing else is needed here.

    InterestRate = 0;
    try {
        QString rate;
        if (QueryString(kInterestRateSql, QStringLiteral("lxcb"), rate, dealerParams()))
            InterestRate = rate.toDouble();
    } catch (...) {
        LogCaught();
        InterestRate = 0;
    }
}

void Tmainf::readDealerSwitches() {
    ClientDataSet* ds = dm->cds_tmp;
    OpenWith(*ds, dealerSwitchesSql(), dealerSwitchesParams());
    DirectSaleAllowed = false;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const QString code = ds->FieldByName(QStringLiteral("bh")).AsString().trimmed();
        const QString value = ds->FieldByName(QStringLiteral("mc")).AsString();
        const bool on = value == QLatin1String("1");
        if (code == QLatin1String("ZHCL"))
            DecorationInContracts = on;
        else if (code == QLatin1String("ZHCLKCS"))
            AllowZeroStockDecoration = on;
        else if (code == QLatin1String("XSHTXJ"))
            DirectSaleAllowed = on;
        else if (code == QLatin1String("XSHTXCHCX"))
            FreeVehicleSearch = on;
        else if (code == QLatin1String("QKTSJBC"))
            AllowDuplicateProspectPhone = on;
        else if (code == QLatin1String("BXFKFS"))
            InsurancePayMode = value;
        else if (code == QLatin1String("SPFKFS"))
            PlateFeePayMode = value;
        else if (code == QLatin1String("SKFS"))
            ReceiptMode = value;
        else if (code == QLatin1String("ZBIPDX")) {
            IniFile ini = configureIni();
            const QString address = value.isEmpty() ? QString() : value + QLatin1Char('/');
            ini.BeginUpdate();
            ini.WriteString(QStringLiteral("zbip"), QStringLiteral("computerserver1"), address);
            ini.WriteString(QStringLiteral("zbip"), QStringLiteral("computerserver2"), address);
            ini.EndUpdate();
        }
    }
    ds->Close();
}

QString Tmainf::getZMPath() {
    QString folder = GetDesktopDir().trimmed();
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

// ---------------------------------------------------------------- show

void Tmainf::setVisible(bool visible) {
    if (visible && !shownOnce_ && !isVisible() && dm) askStartAhead();
    MainFrame::setVisible(visible);
}

void Tmainf::askStartAhead() {
    // The server answers while the window is laid out and mapped; the start of work then reads them in
    // this order with the same requests and takes the answers. The lists only when the parameters the
    // start reads before them are held already (an automatic start): a read of the parameters would
    // come first otherwise.
    try {
        dm->AskServerDateAhead();
        if (SystemParametersHeld()) {
            askCatalogueAndSalespeopleAhead(*this);
            startListsAsked_ = true;
        }
    } catch (...) {
        LogCaught();
        // The start of work asks for what is missing as always.
    }
}

void Tmainf::showEvent(QShowEvent* event) {
    MainFrame::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    FormShow();
}

void Tmainf::FormShow() {
    SetSplashStep(QStringLiteral("主程序初始化......"));
    // The start asks for several system parameters: one read of the table answers them.
    const SystemParameterSnapshot parameters;

    // Today is the server's date for the whole run.
    GetServerDate(&ServerDateCompact, &ServerTimeCompact);
    ServerDate = ServerDateCompact.mid(0, 4) + QLatin1Char('-') + ServerDateCompact.mid(4, 2) +
                 QLatin1Char('-') + ServerDateCompact.mid(6, 2);
    ServerTime = ServerTimeCompact.mid(0, 2) + QLatin1Char(':') + ServerTimeCompact.mid(2, 2) +
                 QLatin1Char(':') + ServerTimeCompact.mid(4, 2);

    setWindowTitle(QStringLiteral("【") + dm->SystemTitle + QStringLiteral("】"));
    loadBackgroundPicture();

    StatusPanels[0]->setText(QStringLiteral("  【") + DealerCode + QStringLiteral("】") + DealerShortName);
    if (!BranchShortName.isEmpty())
        StatusPanels[1]->setText(QStringLiteral("【") + BranchCode + QStringLiteral("】") + BranchShortName);
    StatusPanels[4]->setText(QStringLiteral("系统版本号:") + dm->ProgramVersion);
    StatusPanels[5]->setText(QStringLiteral("数据库版本号:") + dm->DatabaseVersion);
    StatusPanels[6]->setText(QString::fromUtf8(kSlogan));
    StatusPanels[3]->setText(ChineseDateText(ServerDate));
    StatusPanels[2]->setText(QStringLiteral("操作员：") + OperatorName.trimmed());

    const QString tip = SystemParameter(QStringLiteral("TS"));
    askStartListsAhead(*this, startListsAsked_); // after the parameters' read, which the start of work needs first
    if (!tip.isEmpty()) MessageBox(tip, QStringLiteral("温馨提示"), MsgIcon::Information);

    IniCzyGnTrees();

    CloseSplash();

    ICCardParameter = SystemParameter(QStringLiteral("IC"));
    SiteCompanyName = SystemParameter(QStringLiteral("01"));

    readDeviceSettings();
    startTrafficCounter();
    startPhoneBoxes();
    if (deviceRoutines()) deviceRoutines()(*this);
    readVisibleSalespeople();

    if (ShowCalendar) ShowNamedForm(QStringLiteral("Txslf"), QStringLiteral("xslf"));

    TrayImageIndex = 0;
    if (!ImageList1.isEmpty()) TrayIcon1->setIcon(ImageList1[0]);
    if (QSystemTrayIcon::isSystemTrayAvailable()) TrayIcon1->show();
    // The notice count and the day counters in one statement; should it fail, each is counted alone.
    if (!countNoticesAndDays()) {
        if (countNotices() != 0) StartTrayBlinking();
        drtj();
    }
    // The day counters count again whenever the operator comes back to the main window: a form
    // opened, closed or switched to, or a dialog closed over it (a visitor registered, a contract
    // signed), not only at the next login.
    connect(mdiArea(), &QMdiArea::subWindowActivated, this, [this] { drtj(); });
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* w) {
        if (w && w == windowHandle()) drtj();
    });
    remindOldPassword();

    // The command line's start code "CLJS" opens the pre-receipts; other codes open nothing.
    StartFunction = StartFunctionTarget(dm->StartFunctionCode);
    if (!StartFunction.isEmpty()) {
        function_pc->setCurrentIndex(0);
        LocateNode(StartFunction);
        OpenChild(StartFunction);
    }
}

void Tmainf::loadBackgroundPicture() {
    if (dm->HeaderPicturePath.isEmpty()) return;
    const QString folder = QDir(GetExeDir()).filePath(QStringLiteral("images"));
    QDir().mkpath(folder); // a folder that cannot be made leaves the window without a picture
    const QString local = JoinUnderFolder(folder, dm->HeaderPictureFile);
    if (local.isEmpty()) return; // a name that would leave the folder: no picture
    if (QFileInfo::exists(local)) {
        BackgroundPicture.load(local);
    } else {
        if (!DownloadToFile(QUrl(ServerWebUrl(dm->HeaderPicturePath)), local, nullptr, 5000)) return;
        BackgroundPicture.load(local);
        configureIni().WriteString(QStringLiteral("login"), QStringLiteral("picture"), local);
    }
    stretchBackground();
}

void Tmainf::stretchBackground() {
    if (BackgroundPicture.isNull()) return;
    const QSize size = mdiArea()->viewport()->size();
    if (size.isEmpty()) return;
    mdiArea()->setBackground(
        QBrush(BackgroundPicture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

void Tmainf::readDeviceSettings() {
    IniFile ini = configureIni();
    const QString section = QStringLiteral("login");
    auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    CounterEnabled = ini.ReadString(section, QStringLiteral("kltcq"), flag(CounterEnabled)).trimmed() ==
                     QLatin1String("1");
    CounterPollMs =
        wholeNumber(ini.ReadString(section, QStringLiteral("klltcpl"), QString::number(CounterPollMs)), 5000);
    PhoneBoxEnabled = ini.ReadString(section, QStringLiteral("dhbtcq"), flag(PhoneBoxEnabled)).trimmed() ==
                      QLatin1String("1");
    CounterPort = ini.ReadString(section, QStringLiteral("comk"), CounterPort);
    MinRecordSeconds = wholeNumber(
        ini.ReadString(section, QStringLiteral("dhlyyxsj"), QString::number(MinRecordSeconds)), 0);
    NoticePollMs =
        wholeNumber(ini.ReadString(section, QStringLiteral("ywxtz"), QString::number(NoticePollMs)), 600000);
    ShowCalendar =
        ini.ReadString(section, QStringLiteral("xsl"), flag(ShowCalendar)).trimmed() == QLatin1String("1");
    // A run with simulated devices has them on for that run only.
    if (SimulatedDevicesRequested()) CounterEnabled = PhoneBoxEnabled = true;
    if (CounterPollMs <= 0) CounterPollMs = 5000;
    if (NoticePollMs <= 0) NoticePollMs = 600000;
    MinRecordLength = MinRecordSeconds;
    getklxx->setInterval(CounterPollMs);
    ywxtztime->setInterval(NoticePollMs);
}

void Tmainf::startTrafficCounter() {
    if (!CounterEnabled) {
        getklxx->stop();
        return;
    }
    CounterHandle = TrafficCounter().FluxOpen(CounterPort);
    if (CounterHandle == 0) return;
    if (TrafficCounter().FluxStart(CounterHandle, 1) != 0) {
        CounterFirstRead = true;
        getklxx->start();
        TrafficEntryOpen = false;
        return;
    }
    if (MessageBox(QStringLiteral("无法检测到客流探测器，请检查探测器是否正常，电源是否打开？\n\n"
                                  "该电脑是否安装有客流探测器？"),
                   QStringLiteral("提示"), MsgIcon::Question, {mbYes, mbNo}, mbYes) == mbNo)
        configureIni().WriteString(QStringLiteral("login"), QStringLiteral("kltcq"), QStringLiteral("0"));
    else
        cstcq->start();
}

void Tmainf::openFirstPhoneBox() {
    // The sound device selector runs by itself; its start is not waited for nor checked.
    StartProgram(QDir(GetExeDir()).filePath(QStringLiteral("wavechoice")), {});
    Ringing = CallAnswered = DigitsDialled = CallerIdShown = PhonePollPaused = false;
    AwaitingCallerId = true;
    CallKind = 0;
    if (!GetInNum) {
        GetInNum = new PhoneBoxPoller(
            [this] {
                return PhoneBoxPoller::Flags{.ringing = Ringing,
                                             .callAnswered = CallAnswered,
                                             .awaitingCallerId = AwaitingCallerId};
            },
            this);
        GetInNum->setObjectName(QStringLiteral("GetInNum"));
    }
    GetInNum->start();
    PhoneEvents = PhoneBox().RegisteAppMainWndHandle();
    PhoneBox().ResetCallerIDBuffer(0);
    PhoneBoxReady = true;
    // A box found by the retry reaches the call handling too.
    if (deviceRoutines()) deviceRoutines()(*this);
}

void Tmainf::InitGetNumber() {
    Ringing = CallAnswered = CallerIdShown = false;
    AwaitingCallerId = true;
    CallKind = 0;
    CallerIdText.clear();
    DialledNumber.clear();
    PhoneBox().HookControl(0, 0);
}

void Tmainf::startPhoneBoxes() {
    if (!PhoneBoxEnabled) {
        getdhbxx->stop();
        return;
    }
    if (PhoneBox().BeginCard(0, kPhoneBoxKey)) {
        openFirstPhoneBox();
        return;
    }
    SecondPhoneBox().SW_Init();
    if (SecondPhoneBox().SW_GetCount() >= 1) {
        SecondPhoneBox().SW_SetType(1);
        SwindRecording = SwindCallerIdShown = SwindCallAppended = false;
        SwindFirstTick = true;
        qinuo->start();
        QString folder;
        if (QueryString(
                QStringLiteral("select mc from jxs_cssz where jxsh = :jxsh and fgsh = :fgsh and bh = 'LY'"),
                QStringLiteral("mc"), folder,
                {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("fgsh"), BranchCode}}))
            RecordingFolder = folder;
        else
            RecordingFolder = QDir(GetExeDir()).filePath(QStringLiteral("call")) + QLatin1Char('/');
        return;
    }
    MessageBox(QStringLiteral("找不到Vornel电话宝，请检查连接是否正常。"), QStringLiteral("温馨提示"),
               MsgIcon::Information);
    csdhb->start();
}

void Tmainf::readVisibleSalespeople() {
    QString list;
    QueryString(kVisibleSalespeopleSql, QStringLiteral("s"), list, salespeopleParams());
    VisibleSalespeople = list;
}

int Tmainf::countNotices() {
    int num = 0;
    QueryInteger(QStringLiteral("select count(*) as num from tzggml where zt <> '0' and bh in "
                                "(select bh from tzggnr where fwzh = :fwzh)"),
                 QStringLiteral("num"), num, {{QStringLiteral("fwzh"), DealerCode}});
    return num;
}

namespace {

// The three day counters as columns visits, contracts and deliveries. An empty branch counts only the
// rows of the dealer itself (fgsh = ''). The month's contracts not yet delivered are the confirmed,
// invoiced and inspected ones: counting the confirmed alone made a contract leave 本月合同数(未交车)
// at its invoice while its car still stood in the showroom.
const char* const kDayCounterColumns =
    "(select count(*) from jxs_gkjd where jxsh = :jxsh and fgsh = :fgsh and jqrq = :rq) as visits, "
    "(select count(*) from xsht where jxsh = :jxsh and fgsh = :fgsh and zt in ('1', '2', '3') and "
    "substr(qyrq, 1, 6) = :ny) as contracts, "
    "(select count(*) from xsht where jxsh = :jxsh and fgsh = :fgsh and jcrq = :rq) as deliveries";

Params dayCounterParams() {
    return {{QStringLiteral("jxsh"), DealerCode},
            {QStringLiteral("fgsh"), BranchCode},
            {QStringLiteral("rq"), ServerDateCompact},
            {QStringLiteral("ny"), ServerDateCompact.left(6)}};
}

} // namespace

void Tmainf::drtj() {
    // The three counters in one statement.
    PrivateQuery q;
    q.open(QStringLiteral("select ") + QLatin1String(kDayCounterColumns), dayCounterParams());
    showDayCounters(q.ds());
}

void Tmainf::showDayCounters(ClientDataSet& counts) {
    DayProspectsValue->setText(QString::number(counts.FieldByName(QStringLiteral("visits")).AsInteger()));
    MonthContractsValue->setText(QString::number(counts.FieldByName(QStringLiteral("contracts")).AsInteger()));
    DayDeliveriesValue->setText(QString::number(counts.FieldByName(QStringLiteral("deliveries")).AsInteger()));
}

namespace {

// The notices of the dealer's receipt rows in a state other than "0", as countNotices counts them,
// and the day counters.
QString noticesAndDaysSql() {
    return QStringLiteral("select (select count(*) from tzggml where zt <> '0' and bh in "
                          "(select bh from tzggnr where fwzh = :fwzh)) as num, ") +
           QLatin1String(kDayCounterColumns);
}

Params noticesAndDaysParams() {
    Params params = dayCounterParams();
    params.append({QStringLiteral("fwzh"), DealerCode});
    return params;
}

// The lists the start of work reads after the server's date (the trees' catalogue, the visible
// salespeople, unless they were asked for as the window was shown, the notices and day counters),
// asked for before it fills the window: the server reads them meanwhile, and the start of work then
// reads them in this order with the same statements and takes the answers.
void askStartListsAhead(Tmainf& window, bool listsAsked) {
    try {
        if (!listsAsked) askCatalogueAndSalespeopleAhead(window);
        AskAheadOfPrivateQuery(noticesAndDaysSql(), noticesAndDaysParams());
    } catch (...) {
        LogCaught();
        // Nothing more is asked ahead: the start of work asks for what is missing as always.
    }
}

} // namespace

bool Tmainf::countNoticesAndDays() {
    PrivateQuery q;
    int notices = 0;
    try {
        q.open(noticesAndDaysSql(), noticesAndDaysParams());
        notices = int(q->FieldByName(QStringLiteral("num")).AsInteger());
    } catch (const std::exception&) {
        LogCaught();
        return false;
    }
    if (notices != 0) StartTrayBlinking();
    showDayCounters(q.ds());
    return true;
}

void Tmainf::remindOldPassword() {
    const QString text = SystemParameter(QStringLiteral("MR"));
    bool ok = false;
    const int days = text.trimmed().toInt(&ok);
    if (!ok) throw Error(QStringLiteral("'%1' is not a valid integer value").arg(text));
    if (days <= 0) return;
    const QDate changed = QDate::fromString(PasswordChangedDate.left(8), QStringLiteral("yyyyMMdd"));
    const QDate today = QDate::fromString(ServerDateCompact, QStringLiteral("yyyyMMdd"));
    if (PasswordChangedDate.isEmpty() || !changed.isValid() || changed.daysTo(today) > days) {
        MessageBox(QStringLiteral("您的密码已长时间没修改，请修改！"), QStringLiteral("警告"),
                   MsgIcon::Warning);
        N1Click();
    }
}

void Tmainf::N1Click() {
    QWidget* made = Forms().create(QStringLiteral("Txgmmf"));
    auto* dialog = qobject_cast<QDialog*>(made);
    if (!dialog) {
        delete made;
        ShowInfo(QString::fromUtf8(kNotProvided));
        return;
    }
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    ExecModal(*dialog);
    delete dialog;
}

// ---------------------------------------------------------------- trees and dispatch

void Tmainf::IniCzyGn(const QString& prefix, QTreeWidget* tree) {
    const bool expand =
        configureIni().ReadString(QStringLiteral("login"), QStringLiteral("cdzk")) == QLatin1String("1");
    tarvik::IniCzyGn(prefix, tree, CzyGn_cds, expand);
    fitTreePanel(*this);
}

void Tmainf::IniCzyGnTrees() {
    const bool expand =
        configureIni().ReadString(QStringLiteral("login"), QStringLiteral("cdzk")) == QLatin1String("1");
    tarvik::IniCzyGnTrees(functionTreesOf(*this), CzyGn_cds, expand);
    fitTreePanel(*this);
}

void Tmainf::LocateNode(const QString& functionCode) {
    LocateNodeIn(yw_tv, functionCode);
}

void Tmainf::OpenChild(const QString& functionCode) {
    dispatcher_.OpenChild(functionCode);
}

void Tmainf::TreeClick(QTreeWidget* tree) {
    QTreeWidgetItem* node = tree->currentItem();
    if (!node || node->childCount() > 0) return; // group nodes only fold
    OpenChild(NodeData(node).FunctionCode);
}

void Tmainf::ShowNamedForm(const QString& formClass, const QString& formName) {
    dispatcher_.ShowNamedForm(formClass, formName);
}

// ---------------------------------------------------------------- status bar, panel toggles

void Tmainf::StatusBar1Click() {
    int left = 0;
    for (int i = 0; i < StatusPanels.size(); ++i) {
        const bool last = i == StatusPanels.size() - 1;
        const int right = left + kPanelWidths[i];
        if (StatusBarClickX >= left && (last || StatusBarClickX < right)) {
            if (StatusPanels[i]->text() == QString::fromUtf8(kSlogan)) {
                const QString site = MakerWebSite();
                if (!site.isEmpty()) ShellOpen(site);
            }
            return;
        }
        left = right;
    }
}

void Tmainf::left_btnClick() {
    TreeSplitter->setSizes({0, TreeSplitter->width()});
    left_btn->setVisible(!left_btn->isVisible());
    right_btn->setVisible(!right_btn->isVisible());
}

void Tmainf::right_btnClick() {
    TreeSplitter->setSizes(
        {std::max({kTreePanelShownWidth, keptTreeWidth(), entriesWidth(*this)}), TreeSplitter->width()});
    left_btn->setVisible(!left_btn->isVisible());
    right_btn->setVisible(!right_btn->isVisible());
}

bool Tmainf::eventFilter(QObject* watched, QEvent* event) {
    if (watched == mdiArea() && event->type() == QEvent::Resize) {
        stretchBackground();
    } else if (event->type() == QEvent::MouseButtonPress) {
        for (int i = 0; i < StatusPanels.size(); ++i)
            if (watched == StatusPanels[i]) {
                // The position across the whole bar, as the panels lie side by side.
                auto* press = static_cast<QMouseEvent*>(event);
                int x = 0;
                for (int j = 0; j < i; ++j)
                    x += kPanelWidths[j];
                StatusBarClickX = x + int(press->position().x());
                StatusBar1Click();
                break;
            }
    }
    return MainFrame::eventFilter(watched, event);
}

// ---------------------------------------------------------------- closing

bool Tmainf::FormCloseQuery() {
    auto disconnect = [] {
        try {
            if (dm && dm->SocketConnection1->connected()) dm->SocketConnection1->close();
        } catch (...) {
            LogCaught();
        }
    };
    if (UpgradeStarted == QLatin1String("1")) {
        disconnect();
        return true;
    }
    if (MessageBox(QStringLiteral("您确定要退出本系统吗？"), QStringLiteral("提示！"), MsgIcon::Question,
                   {mbYes, mbNo}, mbNo) != mbYes)
        return false;
    // Errors while closing do not keep the window open.
    try {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (FormClassName(w) == QLatin1String("TForm_ExcelContainer")) w->close();
    } catch (...) {
        LogCaught();
    }
    disconnect();
    try {
        if (getklxx->isActive()) {
            TrafficCounter().FluxClearCounter(CounterHandle);
            // The counter restarts from 0, so the total already turned into visits does too.
            configureIni().WriteString(QStringLiteral("login"), QStringLiteral("zjkll"), QStringLiteral("0"));
        }
    } catch (...) {
        LogCaught();
    }
    return true;
}

void Tmainf::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    if (TrayIcon1) TrayIcon1->hide();
    MainFrame::closeEvent(event);
}

// ---------------------------------------------------------------- the core's forms

void RegisterCoreForms() {
    FormRegistry& forms = Forms();
    forms.add(QStringLiteral("Tczlcf"), [] { return new Tczlcf; });
    forms.add(QStringLiteral("Tmessagef"), [] { return new Tmessagef; });
    // The message opened elsewhere than from the message list (the calendar's double click) is the
    // current one of the messages read; without one there is nothing to show.
    forms.add(QStringLiteral("Tzxhff"), []() -> QWidget* {
        if (!dm || !dm->cds_ywxx->Active() || dm->cds_ywxx->IsEmpty()) return nullptr;
        return new Tzxhff;
    });
    forms.add(QStringLiteral("Taboutf"), [] {
        auto* box = new Taboutf(mainf);
        box->adjustSize();
        if (mainf) box->move(mainf->geometry().center() - box->rect().center());
        return box;
    });
}

DeviceRoutines SetDeviceRoutines(DeviceRoutines attach) {
    return std::exchange(deviceRoutines(), std::move(attach));
}

} // namespace tarvik
