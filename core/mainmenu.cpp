// The main window's menu bar, the program-update check, the notice reminder in the tray icon, the
// hand-over to the after-sales client, the application-wide error rule and the device retries.
#include "core/datam.h"
#include "core/datam2.h"
#include "core/listscope.h"
#include "core/queries.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/data/querybuilder.h"
#include "core/dispatch.h"
#include "core/mainf.h"
#include "core/pub.h"
#include "core/pubconnection.h"
#include "core/publogin.h"
#include "core/pubmodes.h"
#include "core/sharedroutines.h"
#include "core/update.h"
#include "platform/devices/devices.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/failurewords.h"
#include "platform/win/inifile.h"
#include "platform/win/system.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QTimer>

namespace tarvik {

namespace {

// The owner deletes the timer as its child. With running false only the interval is set, so a
// later start() without an argument uses it. A timer started here cannot fire before control is
// back in the event loop, which leaves the caller time to connect it.
QTimer* newTimer(QObject* owner, const QString& name, int intervalMs, bool running) {
    auto* t = new QTimer(owner);
    t->setObjectName(name);
    t->setInterval(intervalMs);
    if (running) t->start();
    return t;
}

// The tray images: the still icon and the frames the blinking cycles through.
QVector<QIcon> trayImages() {
    QVector<QIcon> icons;
    // The order matters: the first colour makes the still icon, since buildTimers shows element 0,
    // and the blinking then runs through blue, red and an empty frame.
    const QColor colours[] = {QColor(0x2a, 0x6a, 0xc8), QColor(0xe0, 0x30, 0x30),
                              QColor(0xff, 0xff, 0xff, 0)};
    for (const QColor& c : colours) {
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(c);
        // The fully transparent colour also gets a transparent outline. With a darker() pen the
        // third frame could still show a border instead of vanishing.
        p.setPen(c.alpha() ? c.darker() : Qt::transparent);
        p.drawRoundedRect(1, 3, 14, 10, 2, 2);
        icons << QIcon(pm);
    }
    return icons;
}

} // namespace

// The menu "订货处理" (below).
void BuildOrderMenu(Tmainf* w, QMenuBar* bar);
// The menus of promotion, the dealer's network and the notices (below).
void BuildNetworkMenus(Tmainf* w, QMenuBar* bar);

// Menus stand on the bar in the order they are added: the seven direct commands, then the order
// menu, then the network menus. A new entry therefore takes its place by where it is added here.
void Tmainf::buildMenu() {
    QMenuBar* bar = menuBar();
    const struct {
        const char* name;
        const char* caption;
        void (Tmainf::*handler)();
    } items[] = {
        {"N95", "行事历", &Tmainf::N95Click},    {"N96", "在线升级", &Tmainf::N96Click},
        {"N97", "注销", &Tmainf::N97Click},      {"N13", "在线消息", &Tmainf::N13Click},
        {"BBS2", "BBS论坛", &Tmainf::BBS2Click}, {"nXSWZ", "销售网站", &Tmainf::nXSWZClick},
        {"ToWX", "售后", &Tmainf::ToWXClick},
    };
    for (const auto& item : items) {
        // The captions are UTF-8 literals, so they go through fromUtf8; fromLatin1, used below for
        // form names, would garble them.
        QAction* action = bar->addAction(QString::fromUtf8(item.caption));
        action->setObjectName(QString::fromUtf8(item.name));
        connect(action, &QAction::triggered, this, item.handler);
    }
    BuildOrderMenu(this, bar);
    BuildNetworkMenus(this, bar);
}

// The menu "订货处理": forms opened by their names, without a right check and without closing the
// other work forms; a form not built yet answers the plain message.
void BuildOrderMenu(Tmainf* w, QMenuBar* bar) {
    QMenu* menu = bar->addMenu(QStringLiteral("订货处理"));
    menu->setObjectName(QStringLiteral("N_dhcl"));
    // The closure keeps its own copy of the routine, because the click comes long after this
    // builder has returned. RunGuarded stands around each command of this menu, so an item needs
    // no error handling of its own.
    auto item = [w, menu](const char* caption, std::function<void()> open) {
        QAction* action = menu->addAction(QString::fromUtf8(caption));
        QObject::connect(action, &QAction::triggered, w, [open] { RunGuarded(open); });
    };
    auto named = [w](const char* formClass, const char* formName) {
        // Only the two pointers are kept until the click. They must point to string literals,
        // which live for the whole run; a temporary string's data would be gone by then.
        return [w, formClass, formName] { w->ShowNamedForm(QString::fromLatin1(formClass), QString::fromLatin1(formName)); };
    };
    // The plan list: 预测计划 brings an open list forward with its kind; the two other kinds start
    // a new list.
    auto plans = [w](int kind) {
        // The kind is fixed when the menu is built, while the search for an open list happens at
        // each click. The main window is captured by pointer, and the connection ends with it
        // because it is the receiver.
        return [w, kind] {
            WorkForm* open = w->FindForm(QStringLiteral("dhjhf"));
            if (open && kind == 0) return w->showForm(open);
            // Reached with an open list only for kinds 1 and 2, as kind 0 has returned above. The
            // w of the inner statement is the list's subwindow and hides the main window w for
            // that statement alone.
            if (open)
                if (QMdiSubWindow* w = open->subWindow()) w->close();
            QWidget* made = Forms().create(QStringLiteral("Tdhjhf"));
            auto* work = qobject_cast<WorkForm*>(made);
            // The factory may answer null or a widget that is not a WorkForm. The cast gives null
            // for both, and the delete then frees the widget that nobody owns yet, or does nothing
            // for null.
            if (!work) {
                delete made;
                return ShowInfo(QString::fromUtf8(kNotProvided));
            }
            // The kind is handed over as text, "1" for 预测修改计划, before the form is added and shown,
            // so the form knows it by the time it appears. DispatchTarget is found by a cast at
            // run time; a form without it is shown with no argument.
            if (auto* target = dynamic_cast<DispatchTarget*>(static_cast<QWidget*>(work)))
                target->DispatchArgument(QString(), QString::number(kind));
            w->addForm(work);
            w->showForm(work);
        };
    };
    // Both accessory items open the same form and differ only in the global AccessoryOrderKind. It
    // is set at the click, before the form is opened, and not while the menu is built, where the
    // later item would overwrite the earlier one.
    auto accessories = [named](const char* kind) {
        return [named, kind] {
            AccessoryOrderKind = QString::fromLatin1(kind);
            named("Tjpdd_f", "jpdd_f")();
        };
    };
    item("运单处理", named("Tydxxf", "ydxxf"));
    item("折扣申请", named("Tdhbgf", "dhbgf"));
    item("网络运营费", named("Twlyybgf", "wlyybgf"));
    item("客户支持费", named("Tkhzcf", "khzcf"));
    item("预测计划", plans(0));
    item("预测修改计划", plans(1));
    item("月确认计划", plans(2));
    // The only item here that goes through a function code instead of a form name.
    item("订单管理", [w] { w->dispatcher().PerformWithoutRight(QStringLiteral("ZFCJH")); });
    item("往来帐查询", named("Twlzcxf", "wlzcxf"));
    item("精品订货", accessories("2"));
    item("养护品订货", accessories("3"));
    item("精品库存查询", named("Tkccx_f", "kccx_f"));
    item("商家退车", named("Tjxstcclmlf", "jxstcclmlf"));
    item("保险代理", named("Tbxdlf", "bxdlf"));
    item("调拨处理", named("Tdbmlf", "dbmlf"));
    item("质损处理", named("Txxclf", "xxclf"));
    item("装潢材料", named("Tzsclf", "zsclf"));
    item("销售查询", named("Txscxf", "xscxf"));
}

// Menus whose items open their forms by form name, without a right check and without closing the
// other work forms ("订单管理" and "BBS论坛" stand in "订货处理" and on the bar; "网络运营评估" of
// "信息管理" is the only way to the operation evaluations, which have no function code).
void BuildNetworkMenus(Tmainf* w, QMenuBar* bar) {
    struct Item {
        const char* caption;
        const char* formClass; // null: a separator
        const char* formName;
    };
    // The list of items lives only for the duration of this call, so whatever a click needs later
    // is copied out of it into the action or its closure.
    auto menu = [w, bar](const char* title, const char* name, std::initializer_list<Item> items) {
        QMenu* m = bar->addMenu(QString::fromUtf8(title));
        m->setObjectName(QString::fromLatin1(name));
        for (const Item& item : items) {
            // A separator carries nulls in all its fields, so this test has to come before the
            // caption and the form name are read.
            if (!item.formClass) {
                m->addSeparator();
                continue;
            }
            QAction* action = m->addAction(QString::fromUtf8(item.caption));
            action->setObjectName(QString::fromLatin1(item.formName));
            // Copied into strings of their own because item refers into the list, which no longer
            // exists when the action is triggered.
            const QString formClass = QString::fromLatin1(item.formClass);
            const QString formName = QString::fromLatin1(item.formName);
            QObject::connect(action, &QAction::triggered, w, [w, formClass, formName] {
                RunGuarded([&] {
                    // The message dialog has its own way in through the dispatcher and never
                    // reaches ShowNamedForm. For the photo form the dealer's photo set is opened
                    // first, but only if the form class is registered; ShowNamedForm then runs in
                    // either case.
                    if (formClass == QLatin1String("Tfdx")) return w->dispatcher().ShowSmsDialog();
                    if (formClass == QLatin1String("Tfwzzp") && Forms().contains(formClass))
                        w->dispatcher().OpenDealerPhotoSet();
                    w->ShowNamedForm(formClass, formName);
                });
            });
        }
        return m;
    };
    // The null rows split this menu into groups of one, six and two items.
    menu("市场推广", "N_sctg",
         {{"发送短信", "Tfdx", "fdx"},
          {nullptr, nullptr, nullptr},
          {"促销活动计划", "Tewcxmlf", "ewcxmlf"},
          {"Corvel车·Velisto专区", "Txzcxmlf", "xzcxmlf"},
          {"额度内广告计划", "Tencxmlf", "encxmlf"},
          {"终端专项推广", "Tzxcxmlf", "zxcxmlf"},
          {"开业支持推广", "Tkycxmlf", "kycxmlf"},
          {"远程服务快车专区", "Tyccxmlf", "yccxmlf"},
          {nullptr, nullptr, nullptr},
          {"广告成本分析", "Tggcbmlf", "ggcbmlf"},
          {"广告质量评估", "Tggzlpgf", "ggzlpgf"}});
    menu("网点管理", "N_wdgl",
         {{"场地设备", "Tfwzzb", "fwzzb"},
          {"商家照片", "Tfwzzp", "fwzzp"},
          {nullptr, nullptr, nullptr},
          {"销售网点", "Tfgsf", "fgsf"},
          {"销售员", "Txsyf", "xsyf"},
          {"二级网点申请", "Tfgssqf", "fgssqf"},
          {"市场分析报告", "Tscfxf", "scfxf"},
          {"员工", "Tfwzxx", "fwzxx"}});
    menu("通知培训", "N_tzpx",
         {{"通知公告", "Ttzgggl", "tzgggl"},
          {"函件信息", "Thjxxgl", "hjxxgl"},
          {"培训申请", "Tpxsqdgl", "pxsqdgl"},
          {"培训通知", "Tpxywgl", "pxywgl"},
          {"文件下载", "Twjxzgl", "wjxzgl"},
          {"项目管理", "Txmgl", "xmgl"}});
    menu("信息管理", "N_xxgl",
         {{"竞争品牌分析", "Tjzppjcf", "jzppjcf"},
          {"违规举报报告", "Twgjbbgf", "wgjbbgf"},
          {"随车资料补办", "Tsczlbbf", "sczlbbf"},
          {"试乘试驾车申请", "Tscsjmlf", "scsjmlf"},
          {"网络运营评估", "Tlckhgl", "lckhgl"}});
    menu("财务处理", "N_cwcl", {{"财务打款", "Tcwdkf", "cwdkf"}});
}

// Timer2, ywxtztime and Timer3 run from here on; the others are only prepared with their interval
// and wait to be started, as cstcqTimer does with getklxx. The window owns them all.
void Tmainf::buildTimers() {
    Timer2 = newTimer(this, QStringLiteral("Timer2"), 60000, true);
    ywxtztime = newTimer(this, QStringLiteral("ywxtztime"), 600000, true);
    getklxx = newTimer(this, QStringLiteral("getklxx"), 5000, false);
    cstcq = newTimer(this, QStringLiteral("cstcq"), 60000, false);
    csdhb = newTimer(this, QStringLiteral("csdhb"), 6000, false);
    qinuo = newTimer(this, QStringLiteral("qinuo"), 1000, false);
    dhbdc = newTimer(this, QStringLiteral("dhbdc"), 1000, false);
    gjzl = newTimer(this, QStringLiteral("gjzl"), 2000, false);
    wjld = newTimer(this, QStringLiteral("wjld"), 4000, false);
    getdhbxx = newTimer(this, QStringLiteral("getdhbxx"), 1000, false);
    TrayCycle = newTimer(this, QStringLiteral("TrayCycle"), 400, false);
    connect(Timer2, &QTimer::timeout, this, &Tmainf::Timer2Timer);
    Timer3 = newTimer(this, QStringLiteral("Timer3"), 600000, true);
    connect(Timer3, &QTimer::timeout, this, [this] {
        // Setting the interval of a running timer re-arms it. The first call thus comes 600000 ms
        // after the start and the next one 3600000 ms after that; later calls set the same value
        // again.
        Timer3->setInterval(3600000);
        Timer3Timer();
    });
    connect(ywxtztime, &QTimer::timeout, this, &Tmainf::ywxtztimeTimer);
    connect(cstcq, &QTimer::timeout, this, &Tmainf::cstcqTimer);
    connect(csdhb, &QTimer::timeout, this, &Tmainf::csdhbTimer);
    connect(gjzl, &QTimer::timeout, this, &Tmainf::gjzlTimer);
    connect(TrayCycle, &QTimer::timeout, this, [this] {
        // Guards the remainder below against a division by zero. With three images the index runs
        // 1, 2, 0, 1 and so on, so the first step of the blinking already changes the picture.
        if (ImageList1.isEmpty()) return;
        TrayImageIndex = (TrayImageIndex + 1) % int(ImageList1.size());
        TrayIcon1->setIcon(ImageList1[TrayImageIndex]);
    });

    // Whenever the application becomes active, a lost main connection is opened again.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // The signal also reports the change to inactive, hidden or suspended, which must not
        // start a connection attempt.
        if (state == Qt::ApplicationActive) ApplicationEvents1Activate();
    });

    // The images must exist before the next line takes the first of them. TrayCycle uses TrayIcon1
    // without a null test, which holds because the cycle is not started until later.
    ImageList1 = trayImages();
    TrayIcon1 = new QSystemTrayIcon(ImageList1[0], this);
    TrayIcon1->setObjectName(QStringLiteral("TrayIcon1"));
    TrayIcon1->setToolTip(QStringLiteral("整车销售经销商端"));
    // The reason of the activation is ignored, so every kind of click brings the window forward.
    // showNormal restores a minimised window, but also returns a maximised one to its normal size.
    connect(TrayIcon1, &QSystemTrayIcon::activated, this, [this] {
        showNormal();
        raise();
        activateWindow();
    });
}

// ---------------------------------------------------------------- menu commands

void Tmainf::N95Click() {
    ShowNamedForm(QStringLiteral("Txslf"), QStringLiteral("xslf"));
}

// SkipUpdateCheck turns off the manual command as well as the periodic question of Timer2Timer. An
// up-to-date program may still be downloaded again; only the wording of the question differs.
void Tmainf::N96Click() {
    if (SkipUpdateCheck) return;
    const QString question =
        IsNewerVersion(dm->LatestVersion, dm->ProgramVersion)
            ? QStringLiteral("发现新版本<") + dm->LatestVersion + QStringLiteral(">,是否需要升级？")
            : QStringLiteral("您当前使用的版本为<") + dm->ProgramVersion +
                  QStringLiteral(">，已经是最新版本，需要重新升级吗？");
    // Any answer other than No starts the download, whereas the logout below goes on only with
    // Yes.
    if (MessageBox(question, QStringLiteral("警告"), MsgIcon::Question, {mbYes, mbNo}, mbYes) != mbNo)
        StartUpgradeDownload();
}

void Tmainf::N97Click() {
    // Works on a list of its own, from the last form back to the first, so that forms leaving the
    // window while they close do not disturb the loop. The form of class Tczlcf stays open.
    const QList<WorkForm*> forms = workForms();
    for (auto it = forms.crbegin(); it != forms.crend(); ++it)
        if (FormClassName(*it) != QLatin1String("Tczlcf"))
            if (QMdiSubWindow* w = (*it)->subWindow()) w->close();
    // The work forms are closed before this question, so an answer other than Yes keeps the
    // session but does not bring them back.
    if (MessageBox(QStringLiteral("注销后将重新登录，确定？"), QStringLiteral("警告"), MsgIcon::Question,
                   {mbYes, mbNo}, mbYes) != mbYes)
        return;
    // A new instance shows the login form again; this one ends without the closing question.
    UpgradeStarted = QStringLiteral("1");
    StartProgram(QDir(GetAppPath()).filePath(QLatin1String(kClientProgram)), {});
    EndProgram();
}

void Tmainf::N13Click() {
    ShowNamedForm(QStringLiteral("Tmessagef"), QStringLiteral("messagef"));
}

void Tmainf::BBS2Click() {
    // The session update comes first because the page is opened only after it has succeeded.
    try {
        dispatcher_.ForumSession();
    } catch (...) {
        LogCaught();
        return; // an error in the update opens nothing
    }
    ShellOpen(ServerWebUrl(QStringLiteral("/xsbbs/index.asp?dm=") + OperatorCode));
}

void Tmainf::nXSWZClick() {
    // For other brands the menu item does nothing, without a message.
    if (DealerBrand != QStringLiteral("广汽丰田") && DealerBrand != QStringLiteral("一汽丰田") &&
        DealerBrand != QStringLiteral("沃尔沃"))
        return;
    QString address;
    // The address of "System.ini" takes precedence over the brand's row in t_copy. A failed read
    // is logged and leaves the address empty, which leads on to the table just like a missing
    // entry.
    try {
        address = IniFile(QDir(GetExeDir()).filePath(QStringLiteral("System.ini")))
                      .ReadString(QStringLiteral("default"), QStringLiteral("url"));
    } catch (...) {
        LogCaught();
    }
    if (address.isEmpty())
        QueryString(QStringLiteral("select mb_threadName from t_copy where cp = :cp"),
                    QStringLiteral("mb_threadName"), address, {{QStringLiteral("cp"), DealerBrand}});
    if (address.isEmpty()) return;
    // The browser form belongs to the link with other dealer systems; it receives the address.
    if (WorkForm* open = FindForm(QStringLiteral("webbrowserform_f"))) return showForm(open);
    // The link's browser is a window of its own: an open one is only shown again, on its page.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("webbrowserform_f")) {
            top->show();
            top->raise();
            top->activateWindow();
            return;
        }
    // When no browser form is registered, the system's own browser opens the address instead.
    QWidget* made = Forms().create(QStringLiteral("TWebBrowserForm_f"));
    if (!made) {
        ShellOpen(address);
        return;
    }
    // The address is passed before the window is shown. A work form then appears inside the main
    // window, any other widget as a top-level window, which is the kind the search above looks for
    // by object name.
    if (auto* target = dynamic_cast<DispatchTarget*>(made)) target->DispatchArgument(QString(), address);
    if (auto* work = qobject_cast<WorkForm*>(made)) return showForm(work);
    made->show();
}

void Tmainf::ToWXClick() {
    StartAfterSalesClient(QString());
}

void Tmainf::StartUpgradeDownload() {
    // Must be set before close(), because it is what lets the window close without the closing
    // question.
    UpgradeStarted = QStringLiteral("1");
    // Deploy kinds "1" and "2" download from the update server's host, all others from the
    // server's web address.
    const bool ownHost = DeployKind == QLatin1String("1") || DeployKind == QLatin1String("2");
    // A failure to start the update program is not reported: the window closes in any case.
    StartGetPack(ownHost ? dm->UpdateServerHost : dm->ServerWebAddress, dm->LatestVersion);
    close();
}

void Tmainf::StartAfterSalesClient(const QString& functionCode) {
    // The after-sales client lies in the folder "wx" beside a two-letter program folder.
    const QString programDir = QDir(GetAppPath()).absolutePath() + QLatin1Char('/');
    // The three characters cut off are the two letters of the folder and the slash added above:
    // "/opt/app/xs/" becomes "/opt/app/" and then "/opt/app/wx/servdesk". A program folder with a
    // longer or shorter name would give a wrong path.
    const QString program = programDir.left(programDir.size() - 3) + QStringLiteral("wx/servdesk");
    // Checked before the window is hidden, so a missing program leaves it on the screen untouched.
    if (!QFileInfo::exists(program)) {
        ShowPlainMessage(QStringLiteral("找不到售后系统有关程序！      "));
        return;
    }
    // The window disappears while the other client starts; the failure branch at the end has to
    // show it again.
    hide();
    // The order of the arguments is fixed. An empty one still holds its place, as functionCode
    // does in seventh position when the call comes from ToWXClick.
    const QStringList args = {
        DealerCode,  OperatorName,        OperatorPassword,
        ConnectMode, QStringLiteral("0"), BranchCode.isEmpty() ? QStringLiteral("kvqt9999") : QString(),
        functionCode};
    if (StartProgram(program, args)) {
        UpgradeStarted = QStringLiteral("1"); // the sales client ends without asking
        EndProgram();
        return;
    }
    MessageBox(QStringLiteral("售后系统程序已经损坏，请重新安装！     "), QStringLiteral("警告"),
               MsgIcon::Warning);
    show();
}

// ---------------------------------------------------------------- timers and tray

void Tmainf::Timer2Timer() {
    // Until a newer version is seen the timer simply goes on comparing once a minute.
    if (SkipUpdateCheck || !IsNewerVersion(dm->LatestVersion, dm->ProgramVersion)) return;
    // Stopped before the question and not after it, since timers keep firing while a message box
    // is open. After a No the update can still be started through N96Click.
    Timer2->stop(); // asks once per run
    if (MessageBox(QStringLiteral("系统最新版本已发布，是否要更新系统？"), QStringLiteral("提示"),
                   MsgIcon::Question, {mbYes, mbNo}, mbYes) != mbNo)
        StartUpgradeDownload();
}

void Tmainf::Timer3Timer() {
    // The timer may fire while a data module does not exist; that turn is then skipped and the
    // next one tries again.
    if (!dm || !dm2) return;
    struct Side {
        const char* table;
        bool limited;
        const char* question;
        const char* functionCode;
    };
    // The buyers' count is narrowed to the operator only if he is no administrator and customer
    // sharing is off. The sellers' count below is not narrowed for anyone.
    const bool buyersLimited = !IsAdministrator() && !CustomerSharingOn();
    const Side sides[] = {
        {"esc_jxs_gkjd", buyersLimited, "位二手车销售潜在客户需要根据，现在就跟进吗？", "ESC_QZKHXS"},
        {"esc_jxs_gkjd_sg", false, "位二手车收购潜在客户需要根据，现在就跟进吗？", "ESC_QZKHSG"},
    };
    QString date, time;
    int due[2] = {0, 0};
    // Both counts are finished before the first question is asked. An Error in either of them, or
    // in reading the date, therefore drops the reminder for both sides until the next turn.
    try {
        // The day comes from the server, so a wrong workstation clock does not shift what is due.
        GetServerDate(&date, &time);
        // The prospects are head-office tables.
        PrivateQuery q(dm->zb_sktcnt, dm2->esc_tmp->ProviderName());
        for (int i = 0; i < 2; ++i) {
            QueryBuilder count(QStringLiteral("select count(*) as n from %1").arg(QLatin1String(sides[i].table)));
            // Overdue follow-ups count too: on 2024-05-07 a prospect planned for 2024-05-01 is
            // still included as long as its result is 待定. The dealer code is trimmed on both sides
            // of the comparison, so padding in the column does not matter.
            count.where(QStringLiteral("rtrim(jxsh) = :jxsh and zhjg = :zhjg and xcgjrq <= :today"),
                        {{QStringLiteral("jxsh"), DealerCode.trimmed()},
                         {QStringLiteral("zhjg"), QStringLiteral("待定")},
                         {QStringLiteral("today"), date}});
            if (sides[i].limited) {
                // The scope is left without a dealer column because the condition above already
                // fixes the dealer. Sharing was weighed in buyersLimited, so it is not to lift the
                // limit a second time; what remains is the salesperson column czy.
                ListScope scope;
                scope.dealerColumn.clear();
                scope.sharingLiftsLimit = false;
                scope.salespersonColumns = {QStringLiteral("czy")};
                ScopeToOperator(count, scope);
            }
            // The statement is transferred only now, after the optional limit has been added. Both
            // rounds use the same query object, so each count is read before the next statement
            // replaces it.
            count.applyTo(q.ds());
            q->Open();
            due[i] = q->FieldByName(QStringLiteral("n")).AsInteger();
        }
    } catch (const Error&) {
        LogCaught();
        return; // without the head office there is nothing to remind of
    }
    for (int i = 0; i < 2; ++i) {
        // A side with nothing due asks nothing. With three due buyers the text begins
        // "今天有3位二手车销售潜在客户"; only Yes opens the list, and the sellers' question follows after that.
        if (due[i] <= 0) continue;
        if (MessageBox(QStringLiteral("今天有%1").arg(due[i]) + QString::fromUtf8(sides[i].question),
                       QStringLiteral("提示"), MsgIcon::Question, {mbYes, mbNo}) == mbYes)
            OpenChild(QLatin1String(sides[i].functionCode));
    }
}

void Tmainf::ywxtztimeTimer() {
    // The check goes on every ten minutes even while the icon blinks; further hits then change
    // nothing.
    if (countNotices() != 0) StartTrayBlinking();
}

// The test for a running timer keeps repeated calls from re-arming it, which would delay the next
// frame.
void Tmainf::StartTrayBlinking() {
    // Once notices wait, the icon blinks for the rest of the run.
    if (!TrayCycle->isActive()) TrayCycle->start();
}

bool Tmainf::TrayBlinking() const {
    // Also answers before buildTimers has run, when TrayCycle is still null: false.
    return TrayCycle && TrayCycle->isActive();
}

// ---------------------------------------------------------------- application-wide handlers

void Tmainf::ApplicationEvents1Exception(const QString& message) {
    // Without a data module, for example early in the start, the message is shown plainly so that
    // it is not lost.
    if (dm)
        dm->HandleApplicationError(message);
    else
        ShowPlainMessage(message);
}

void Tmainf::ApplicationEvents1Activate() {
    // A missing data module and a missing connection both end as null here and make the handler
    // return quietly.
    AppServerConnection* conn = dm ? dm->SocketConnection1 : nullptr;
    if (!conn || conn->connected()) return;
    // Everything is caught because this runs inside a Qt signal handler, and Qt does not support
    // exceptions passing through its event loop.
    try {
        conn->open();
    } catch (...) {
        MessageBox(FailureWords(QStringLiteral("无法连接到服务器，请检查网络是否正常！")),
                   QStringLiteral("警告"), MsgIcon::Warning);
    }
}

// ---------------------------------------------------------------- device retries

void Tmainf::cstcqTimer() {
    // A result other than 0 counts as started. The retry then ends and getklxx takes over, with
    // CounterFirstRead set before its first tick.
    if (TrafficCounter().FluxStart(CounterHandle, 1) != 0) {
        cstcq->stop();
        CounterFirstRead = true;
        getklxx->start();
        TrafficEntryOpen = false;
        return;
    }
    // Stopped before the question so that no further attempt runs behind the open box. Only the
    // answer that a counter exists starts it again; No writes "0" to the entry kltcq of
    // "configure.ini" and leaves the retry stopped.
    cstcq->stop();
    if (MessageBox(QStringLiteral("无法检测到客流探测器，请检查探测器是否正常。该电脑是否有客流探测器？"),
                   QStringLiteral("提示"), MsgIcon::Question, {mbYes, mbNo}, mbYes) == mbNo)
        IniFile(QDir(GetExeDir()).filePath(QStringLiteral("configure.ini")))
            .WriteString(QStringLiteral("login"), QStringLiteral("kltcq"), QStringLiteral("0"));
    else
        cstcq->start();
}

void Tmainf::csdhbTimer() {
    // Success ends the retry and continues with openFirstPhoneBox, which the normal start of the
    // device uses as well.
    if (PhoneBox().BeginCard(0, kPhoneBoxKey)) {
        csdhb->stop();
        openFirstPhoneBox();
        return;
    }
    // The timer rests while the message is open, so the six seconds to the next attempt count from
    // its closing and messages do not pile up.
    csdhb->stop();
    MessageBox(QStringLiteral("找不到Vornel电话宝，请检查连接是否正常"), QStringLiteral("温馨提示"),
               MsgIcon::Information);
    csdhb->start();
}

void Tmainf::gjzlTimer() {
    // Works as a single delay: the box counts as ready at the first tick, 2000 ms after gjzl was
    // started, and the timer then stops itself.
    PhoneBoxReady = true;
    gjzl->stop();
}

} // namespace tarvik
