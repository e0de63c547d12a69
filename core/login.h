#pragma once

// The login form: identifies dealer, outlet and operator, connects to the main server, loads the
// system parameters and the dealer's master data, brings the database schema up to date, checks
// the password and the operator's state, offers the program update and records the login. It
// writes the login state of pub.h and lives to the end of the run (`loginf`).

#include "core/publogin.h"
#include "core/startup.h"
#include "core/update.h"

#include <QComboBox>
#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;

namespace tarvik {

// A combo box whose list is filled when it drops down; the handler answers false to keep it closed.
class DropDownComboBox : public QComboBox {
    Q_OBJECT
  public:
    explicit DropDownComboBox(QWidget* parent = nullptr);
    std::function<bool()> onDropDown;
    void showPopup() override;
};

class Tloginf : public QDialog, public LoginUpdateForm {
    Q_OBJECT
  public:
    // The controls at once, or when the form is first shown (null until then; a log-in action
    // works on the values EnterLogin gave).
    enum class Controls { Now, WhenShown };
    explicit Tloginf(QWidget* parent = nullptr);
    explicit Tloginf(Controls controls, QWidget* parent = nullptr);
    ~Tloginf() override;

    // --- controls
    QLineEdit* Edit_jxsh = nullptr;             // dealer number, upper case
    DropDownComboBox* FC_CB = nullptr;          // outlet short name
    DropDownComboBox* ComboBox_czymc = nullptr; // operator name
    QLineEdit* Edit_czymm = nullptr;            // password; Enter logs in
    QToolButton* Image2 = nullptr;              // log in
    QToolButton* Image3 = nullptr;              // exit
    QToolButton* Image7 = nullptr;              // forced upgrade
    QToolButton* SpeedButton1 = nullptr;        // connection settings
    QLabel* Label1 = nullptr;                   // "联系Vornel"
    QTimer* xtsj_tim = nullptr;                 // shared-folder update, every second once enabled

    // Puts a log-in's values into the fields (kept for them while the controls are not built).
    void EnterLogin(const QString& dealer, const QString& branch, const QString& operatorName,
                    const QString& password);

    // --- read by the start sequence and other forms
    bool LoggedIn = false;
    QString OrderEntryMode;                                 // system parameter "RK"
    QString& LoginDatabaseVersion = DatabaseVersionAtLogin; // system parameter "DB" as read at login
    QString WebPortSetting;                                 // "configure.ini" "port"/"port"

    // --- actions
    void FormShow();               // interactive start: last login, parameters, web port
    // Showing the form fills the last login at once and reads the parameters and the web port
    // on the first turn of the message loop after it (or before a log-in action that comes first).
    void Image2Click();            // log in
    void Image3Click();            // cancel
    void Image7Click();            // forced upgrade
    void SpeedButton1Click();      // connection settings form
    void Label1Click();            // contact form
    bool FC_CBDropDown();          // fills the outlet list; false after a refusal
    bool ComboBox_czymcDropDown(); // fills the operator list
    void xtsj_timTimer();

    // Interactive start: shows the form modally until it closes (hiding it while the login works
    // does not end the modal state). Answers LoggedIn.
    bool RunModal();
    // Closes the form (ends RunModal); LoggedIn stays as it is.
    void CloseForm() override;
    void HideForm() override { hide(); }
    void StartSharedFolderTimer() override;
    void StopSharedFolderTimer() override;

  signals:
    void formClosed();

  public:
    void setVisible(bool visible) override; // builds the controls first

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct TypedLogin {
        QString dealer, branch, operatorName, password;
    };
    void buildControls();
    TypedLogin typedLogin() const; // what the fields hold
    void clearPassword();
    TypedLogin typed_; // the fields' values while the controls are not built
    bool automaticStart() const;
    bool checkDealerForList();
    void refuse();
    void abort();
    // The log-in action, step by step; a step that answers false has ended the try (refused,
    // aborted or handed over to an update) and said why.
    bool login();
    bool readTypedValues(QString* typedBranch, QString* typedOperator);
    bool findBranch(const QString& typedBranch);
    bool connectToServer();
    void readServerSettings();
    void startVersionCheck();
    void upgradeSchema();
    bool verifyOperator(const QString& typedBranch, const QString& typedOperator);
    bool readDealer();
    void readOperatorRow();
    bool decideUpdate();
    bool recordLogin();
    bool readSystemParameters();
    void readDeploymentSettings();
    bool dealerSwitchedOff();
    // The dealer's switch, the parameters and the server's clock, which the login reads next in this
    // order, asked for at once.
    void askFirstReadsAhead();
    void writeLastLogin(const QString& typedBranch, const QString& typedOperator);
    void fillLastLogin();            // the last login from "configure.ini"
    void readStartSettings();        // deployment and web port from the server, the port into "configure.ini"
    void readPendingStartSettings(); // readStartSettings() when showing the form left it for later
    bool startSettingsPending_ = false;
    bool shownOnce_ = false;
    bool closed_ = false;
};

// The login form of the run (it is not freed after the login).
extern Tloginf* loginf;

// The start sequence's login: automatic (hidden form filled from the start fields of `dm`, log-in
// action run once) or interactive (modal form).
LoginOutcome RunLogin(bool automatic);

// The schema upgrade the login runs when the database is older than the client (set by the
// client's main; nothing runs when none is set).
void SetSchemaUpgradeRoutine(std::function<void()> routine);

// What the login does while the server records it, its last answer (set by the client's main; nothing
// when none is set): `prepare` builds what the operator's work needs next, showing and asking nothing;
// `discard` drops it, before any message, when the record refuses the login or fails.
struct LoginMeanwhile {
    std::function<void()> prepare;
    std::function<void()> discard;
};
void SetLoginMeanwhile(LoginMeanwhile meanwhile);

// The last path segment of a picture path: the text after the last "/", empty when there is none.
QString LastPathSegment(const QString& path);

// " and fgsh like '%<code>%' " for an outlet of kind "其它分店", else " and coalesce(fgsh,'')='' ".
QString MakeBranchFilterSql(const QString& branchCode, const QString& branchKind);

} // namespace tarvik
