#pragma once

// The main window: the MDI frame of the client from the end of the login to the end of the run.
// Creating it reads the dealer's switches; showing it starts the operator's work: server date,
// caption, background picture, status bar, the three function trees, the devices, the visible
// salespeople, the tray icon, the day counters, the password reminder and the start function.
// Function codes are dispatched through OpenChild (dispatch.h); the menu, the update check, the
// notice reminder and the application-wide handlers live in mainmenu.cpp. The units it opens see it
// as a MainWindowBase (mainwindow.h).

#include "core/dispatch.h"
#include "core/mainwindow.h"

#include <QDateTime>
#include <QIcon>
#include <QPixmap>
#include <QVector>
#include <functional>

class QLabel;
class QSplitter;
class QSystemTrayIcon;
class QTabWidget;
class QTimer;
class QToolButton;
class QTreeWidget;

namespace tarvik {

namespace report {
class Report;
}
class ClientDataSet;
class PhoneBoxEvents;
class PhoneBoxPoller;

class Tmainf : public MainWindowBase {
    Q_OBJECT
  public:
    explicit Tmainf(QWidget* parent = nullptr);
    ~Tmainf() override;

    // --- fields other forms read or write
    QString RecordingFolder;    // recordings of the second telephone box type
    QString UpgradeStarted;     // "1": close without asking
    QString StartFunction;      // the function the command line's start code opened ("YSCL" for "CLJS")
    int StatusBarClickX = 0;
    bool CounterFirstRead = false;
    bool PhoneBoxReady = false;
    int MinRecordLength = 0;
    // call state of the first telephone box type
    bool Ringing = false, CallAnswered = false, DigitsDialled = false, CallerIdShown = false,
         PhonePollPaused = false, AwaitingCallerId = false;
    int CallKind = 0; // 0 no call, 1 incoming, 2 outgoing
    QString CallerIdText, DialledNumber;
    QString CallerAreaCode, CallerNumber;         // the last caller number, split
    QString RecordingMsgPath, RecordingWavPath;   // the current call's recording and its wave copy
    QDateTime LastRingTime, CallStartTime;        // workstation times of the incoming call
    QDateTime OutgoingStartTime, OutgoingEndTime; // workstation times of the outgoing call
    PhoneBoxPoller* GetInNum = nullptr;           // the first box's polling thread once it is open
    // state of the second telephone box type
    bool SwindRecording = false, SwindCallerIdShown = false, SwindCallAppended = false,
         SwindFirstTick = false;
    PhoneBoxEvents* PhoneEvents = nullptr; // events of the first box type once it is open

    // --- controls
    QWidget* Panel2 = nullptr; // the day counters
    QLabel *Label4 = nullptr, *Label5 = nullptr, *Label6 = nullptr;
    QLabel *DayProspectsValue = nullptr, *MonthContractsValue = nullptr, *DayDeliveriesValue = nullptr;
    QWidget* Panel1 = nullptr;
    QToolButton *left_btn = nullptr, *right_btn = nullptr;
    QWidget* pnlLeft = nullptr;
    QSplitter* TreeSplitter = nullptr; // between the tree panel and the work area
    QTreeWidget *yw_tv = nullptr, *bb_tv = nullptr, *xt_tv = nullptr;
    QVector<QLabel*> StatusPanels; // seven panels (200, 200, 120, 120, 200, 200, 50)
    QPixmap BackgroundPicture;     // Image1: stretched over the work area

    // --- non-visual parts
    ClientDataSet* CzyGn_cds = nullptr;  // catalogue reader of the trees
    ClientDataSet* copy_cds = nullptr;   // work dataset of the link with other dealer systems
    report::Report* RMReport1 = nullptr; // report component of the contract print centre
    QTimer *Timer2 = nullptr, *ywxtztime = nullptr, *cstcq = nullptr, *csdhb = nullptr, *qinuo = nullptr,
           *gjzl = nullptr, *wjld = nullptr, *getdhbxx = nullptr;
    QTimer* Timer3 = nullptr; // the used-car prospect reminder: ten minutes after the start, then hourly
    QSystemTrayIcon* TrayIcon1 = nullptr;
    QVector<QIcon> ImageList1;
    QTimer* TrayCycle = nullptr; // 400 ms while the tray icon blinks
    int TrayImageIndex = 0;
    bool TrayBlinking() const;

    QString StatusText(int panel) const;

    // --- creation, show, closing
    void FormCreate();
    void FormShow();       // the start of work; runs when the window is first shown
    void setVisible(bool visible) override;
    bool FormCloseQuery(); // the closing question; true when the window may close
    void drtj();           // the three day counters
    static QString getZMPath();
    void StatusBar1Click(); // acts on the panel under StatusBarClickX
    void left_btnClick();
    void right_btnClick();
    void N1Click(); // the password change dialog, modally

    // --- trees and dispatch
    void IniCzyGn(const QString& prefix, QTreeWidget* tree);
    // The business, system and report trees from one read of the catalogue.
    void IniCzyGnTrees();
    void LocateNode(const QString& functionCode) override;
    void OpenChild(const QString& functionCode) override;
    void TreeClick(QTreeWidget* tree); // yw_tvClick, bb_tvClick, xt_tvClick
    Dispatcher& dispatcher() override { return dispatcher_; }
    void ShowNamedForm(const QString& formClass, const QString& formName) override;

    // --- menu (mainmenu.cpp)
    void N95Click();          // "行事历"
    void N96Click() override; // "在线升级"
    void N97Click();          // "注销"
    void N13Click();          // "在线消息"
    void BBS2Click();         // "BBS论坛"
    void nXSWZClick();        // "销售网站"
    void ToWXClick();         // "售后"
    void StartUpgradeDownload();
    void StartAfterSalesClient(const QString& functionCode) override;
    void Timer2Timer();
    // The used-car prospects due for a follow-up today, buyers then sellers: each side with any asks
    // whether to follow them up now and on Yes opens that side's prospect list.
    void Timer3Timer();
    void ywxtztimeTimer();
    void StartTrayBlinking();
    // The application-wide error rule is the data module's (Tdm::HandleApplicationError).
    void ApplicationEvents1Exception(const QString& message);
    void ApplicationEvents1Activate();
    // Device timers that belong to the start of work.
    void cstcqTimer();
    void csdhbTimer();
    void gjzlTimer();
    // Resets the call state of the first telephone box type and releases the line.
    void InitGetNumber();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    friend void PrepareMainWindow();
    friend Tmainf* CreateMainWindow();
    struct LayoutOnly {};
    // The window's layout alone, its creation's lists asked for ahead: no menu, timers, lists read
    // nor settings (PrepareMainWindow).
    Tmainf(LayoutOnly, QWidget* parent);
    // The rest of the creation after the layout: the menu, the timers and FormCreate.
    void completeCreation();
    void buildLayout();
    void buildMenu();
    void buildTimers();
    // Asks the server for the lists FormCreate opens before the widgets are built.
    void askCreationListsAhead();
    // Asks for what the start of work reads first while the window is laid out and mapped.
    void askStartAhead();
    void readDealerSwitches();
    void loadBackgroundPicture();
    void readDeviceSettings();
    void startTrafficCounter();
    void startPhoneBoxes();
    void openFirstPhoneBox(); // the first type answered: its start, also from the retry
    void readVisibleSalespeople();
    int countNotices();
    bool countNoticesAndDays(); // the start's notice count and day counters in one statement
    void showDayCounters(ClientDataSet& counts);
    void remindOldPassword();
    void stretchBackground();

    Dispatcher dispatcher_;
    bool shownOnce_ = false;
    bool startListsAsked_ = false; // the catalogue and the salespeople asked for as the window was shown
};

// The main window of the run (null before it exists).
extern Tmainf* mainf;

// The main window's layout built ahead of its creation, while the server records the login: it is
// shown nowhere, reads nothing (the lists its creation reads are asked for ahead, after the record)
// and is not yet the run's main window (mainf). Only one is kept. CreateMainWindow completes it;
// DiscardPreparedMainWindow drops it.
void PrepareMainWindow();
void DiscardPreparedMainWindow();
// The run's main window, created: the one prepared ahead, or a new one.
Tmainf* CreateMainWindow();

// The slogan of the last status panel; clicking it opens the maker's web site.
inline constexpr const char* kSlogan = "Vornel的软件  Vornel的服务";
// The maker's web site the slogan opens: the supplier's web address of "configure.ini".
QString MakerWebSite();

// "2024年5月7日" from "2024-05-07".
QString ChineseDateText(const QString& serverDate);

// Routines a subsystem attaches to the main window once its devices are started (the showroom
// counter and telephone handling of the prospects subsystem). Answers the previous one.
using DeviceRoutines = std::function<void(Tmainf&)>;
DeviceRoutines SetDeviceRoutines(DeviceRoutines attach);

// Registers the core's own forms with the dispatcher (the navigation picture, the online messages,
// the about box).
void RegisterCoreForms();

} // namespace tarvik
