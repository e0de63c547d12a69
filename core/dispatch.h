#pragma once

// The dispatcher of function codes: every function of the client is opened through OpenChild with
// the code of a tree node, a hot spot of the navigation picture or the command line. Each code of
// the table has a right check (a right code, a position of OperatorRights, or none) and an action,
// usually opening the work form of a class inside the main window and closing the other work
// forms. The subsystems register their forms by class name and their codes' rows beside them
// (AddFunctionCodes); the core keeps only the mechanism and its own rows. A code whose form is not
// registered yet opens nothing and says so.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class QWidget;

namespace tarvik {

class MainWindowBase;
class WorkForm;

// What a row does besides (or instead of) opening its form.
enum class DispatchSpecial {
    None,
    StockModeFirst,  // StockFormMode := argument, then open
    StockModeAfter,  // open after the check with StockFormMode := argument
    AccessoryKind,   // AccessoryOrderKind := argument before the check; an open "jpdd_f" is closed
    OrderPlanItem,   // the form gets its radio item (argument) before it is shown
    OrderEntry,      // by OrderEntryMode: "1" the dialog class modally, "0" a new second class form
    ContractChooser, // cds_xsht closed, the chooser captioned with the argument and shown again
    AfterSales,      // hands the work to the after-sales client with the argument as its code
    DealerPhotos,    // opens fwzzp_cds with the dealer's photos, window painting frozen meanwhile
    FreezePainting,  // window painting frozen while the form is created
    Forum,           // wx_session marked for the operator, then the forum page in the form
    CompanyProfile,  // DeployKind "1"/"2": the second class, other forms kept; else the first
    ChangePassword,  // navigation picture back, then the dialog non-modally
    Nothing,         // the code does nothing
    Upgrade,         // the menu command "在线升级"
    SendSms,         // navigation picture back, then the text-message dialog modally
    CloseMain,       // closes the main window
    KeepOthers,      // the form of its name shown or created; other work forms stay open
};

struct FunctionCodeRow {
    const char* code;
    const char* rightCode; // null: no right code
    int position;          // > 0: CheckRight of this position of OperatorRights
    const char* formClass; // null: no form
    const char* caption;
    DispatchSpecial special;
    const char* argument;    // the row's setting (mode, caption, kind), null when none
    const char* secondClass; // the other form of OrderEntry / CompanyProfile rows
};

// The rows of the function codes: each subsystem adds those of its forms in its Register…Forms(),
// beside the forms themselves; the core's own rows stand in the table from the start. A code stands
// once: a row added again is passed over (a test registers its forms more than once), another row
// for a code already added stops the program, a fault of the build that the first start shows.
void AddFunctionCodes(const QVector<FunctionCodeRow>& rows);
// Every row added, in the order added.
const QVector<FunctionCodeRow>& FunctionCodeTable();
// The first row of a code (compared upper-cased), null when none.
const FunctionCodeRow* FindFunctionCode(const QString& code);

// --- the registry of forms by class name

// Creates a form: a WorkForm opens inside the main window, a QDialog as a dialog.
using FormFactory = std::function<QWidget*()>;

class FormRegistry {
  public:
    void add(const QString& className, FormFactory factory);
    bool contains(const QString& className) const;
    QWidget* create(const QString& className) const; // null when not registered
    QStringList classNames() const;

  private:
    QHash<QString, FormFactory> factories_;
};

// The registry of the run; tests install their own while they live.
FormRegistry& Forms();
void SetFormRegistry(FormRegistry* registry); // nullptr: back to the registry of the run

// A form's class name as the dispatch table gives it ("Tgkjdf").
QString FormClassName(const QWidget* form);

// A form that a dispatch row hands something to.
class DispatchTarget {
  public:
    virtual ~DispatchTarget() = default;
    // The row's setting: the radio item of the order-plan list ("0".."2"), the forum page, the
    // text-message account key.
    virtual void DispatchArgument(const QString& functionCode, const QString& argument) = 0;
    // The contract chooser runs its show handler again once its caption is set.
    virtual void FormShowAgain() {}
};

// The text of a code whose form is not built.
inline constexpr const char* kNotProvided = "该功能尚未提供。";

// The dispatcher of the main window.
class Dispatcher {
  public:
    explicit Dispatcher(MainWindowBase& mainWindow) : main_(mainWindow) {}

    void OpenChild(const QString& functionCode);
    // The live work form of a class (first in creation order); with closeOthers every other work
    // form except the navigation picture is closed, from the last to the first; created (not
    // shown) when none lives. Null when the class is not registered or is no work form.
    WorkForm* OpenChildForm(const QString& formClass, bool closeOthers, bool* found = nullptr);
    // The form of that name shown again, or created and shown; the other work forms stay open.
    void ShowNamedForm(const QString& formClass, const QString& formName);
    // Marks the operator's row of the forum session table (the forum page reads it); raises the
    // server's message when it cannot.
    void ForumSession();
    // Reopens the dealer photo set on the dealer's row (before the photo form shows it).
    void OpenDealerPhotoSet();
    // The text-message dialog, modal, on the dealer's account; an open one is shown again.
    void ShowSmsDialog(const QString& functionCode = QString());
    // What a function code opens, without its right check (the main menu's items).
    void PerformWithoutRight(const QString& functionCode);

  private:
    void perform(const FunctionCodeRow& row, const QString& code);
    void openUsual(const QString& formClass);
    void showNavigationPicture();
    QWidget* createForm(const QString& formClass);

    MainWindowBase& main_;
};

} // namespace tarvik
