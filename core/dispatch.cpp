/*
 * Turns a function code into an action. OpenChild looks the code up in the shared table, checks
 * the operator's rights and passes the row to perform, which branches on the row's special kind;
 * PerformWithoutRight takes the same path without the checks. Forms are made by class name through
 * the registry, and OpenChildForm reuses a live work form or creates one. Subsystems must
 * therefore have added both their rows and their factories before a code is dispatched.
 * OpenChildForm closes other forms before it creates one, which is why several branches ask the
 * registry first.
 */
#include "core/dispatch.h"

#include "core/datam.h"
#include "core/login.h"
#include "core/mainwindow.h"
#include "core/pub.h"
#include "core/publogin.h"
#include "core/pubmodes.h"
#include "core/sharedroutines.h"
#include "core/statements.h"

#include <QApplication>
#include <QDialog>
#include <QMdiSubWindow>

namespace tarvik {

namespace {

// Not owned; while it is null, Forms() falls back to its own static registry.
FormRegistry* g_registry = nullptr;

// Drawing of the work area stays off while a code is dispatched and comes back on every way out.
class FrozenArea {
  public:
    // The area must not be null and must outlive this object.
    explicit FrozenArea(QWidget* area) : area_(area) { area_->setUpdatesEnabled(false); }
    ~FrozenArea() {
        area_->setUpdatesEnabled(true);
        area_->update();
    }
    // A copy would switch drawing back on as soon as it was destroyed, while the dispatch was
    // still running.
    FrozenArea(const FrozenArea&) = delete;
    FrozenArea& operator=(const FrozenArea&) = delete;

  private:
    QWidget* area_;
};

void notProvided() {
    ShowInfo(QString::fromUtf8(kNotProvided));
}

} // namespace

namespace {

// The rows added so far, the core's own first (the after-sales hand-over, the messages, the menu
// commands); each subsystem adds its forms' rows beside them. Reserved ahead, so that a row found
// stays where it is while the subsystems add theirs at the start.
QVector<FunctionCodeRow>& functionCodeRows() {
    // Built on first use, so a subsystem may add rows at any point of the start without depending
    // on the order in which static objects are set up.
    static QVector<FunctionCodeRow> rows = [] {
        QVector<FunctionCodeRow> r{
            {"SHJS", "B0310", 0, nullptr, nullptr, DispatchSpecial::AfterSales, "CLJS", nullptr},
            {"ZXXX", "B0802", 0, "Tmessagef", "【在线消息】", DispatchSpecial::None, nullptr, nullptr},
            {"LJLJ", nullptr, 0, nullptr, nullptr, DispatchSpecial::Nothing, nullptr, nullptr},
            {"XTSJ", nullptr, 0, nullptr, nullptr, DispatchSpecial::Upgrade, nullptr, nullptr},
            {"TCXT", nullptr, 0, nullptr, nullptr, DispatchSpecial::CloseMain, nullptr, nullptr},
            {"WSFK", nullptr, 0, nullptr, nullptr, DispatchSpecial::Nothing, nullptr, nullptr},
            {"BZNR", nullptr, 0, nullptr, nullptr, DispatchSpecial::Nothing, nullptr, nullptr},
            {"GY", "B1002", 0, "Taboutf", "Vornel整车销售管理系统", DispatchSpecial::KeepOthers, "aboutf",
             nullptr},
        };
        // Pointers from FindFunctionCode point into this storage. They hold only while the table
        // stays within 512 rows, since a further append would move it.
        r.reserve(512);
        return r;
    }();
    return rows;
}

// Compares the text, not the addresses, because equal literals in different source files may lie
// at different places. Two nulls are equal; a null and an empty string are not.
bool sameText(const char* a, const char* b) {
    return (!a && !b) || (a && b && qstrcmp(a, b) == 0);
}

bool sameRow(const FunctionCodeRow& a, const FunctionCodeRow& b) {
    return sameText(a.code, b.code) && sameText(a.rightCode, b.rightCode) && a.position == b.position &&
           sameText(a.formClass, b.formClass) && sameText(a.caption, b.caption) && a.special == b.special &&
           sameText(a.argument, b.argument) && sameText(a.secondClass, b.secondClass);
}

} // namespace

// Each row is looked up just before it is added, so a code repeated within the same batch is
// caught too.
void AddFunctionCodes(const QVector<FunctionCodeRow>& rows) {
    QVector<FunctionCodeRow>& table = functionCodeRows();
    for (const FunctionCodeRow& row : rows) {
        const FunctionCodeRow* known = FindFunctionCode(QString::fromLatin1(row.code));
        if (known && sameRow(*known, row)) continue; // added again (a test's registry of its own)
        if (known) qFatal("function code %s added twice with different rows", row.code);
        table.append(row);
    }
}

const QVector<FunctionCodeRow>& FunctionCodeTable() {
    return functionCodeRows();
}

const FunctionCodeRow* FindFunctionCode(const QString& code) {
    // Only the searched code is upper-cased, so the table must hold its codes in upper case: "gy"
    // finds "GY", but a row written "gy" would never be found.
    const QString upper = code.toUpper();
    for (const FunctionCodeRow& row : FunctionCodeTable())
        if (upper == QLatin1String(row.code)) return &row;
    return nullptr;
}

// ---------------------------------------------------------------- registry

void FormRegistry::add(const QString& className, FormFactory factory) {
    // A second factory under the same class name replaces the first.
    factories_.insert(className, std::move(factory));
}

bool FormRegistry::contains(const QString& className) const {
    return factories_.contains(className);
}

QWidget* FormRegistry::create(const QString& className) const {
    auto it = factories_.constFind(className);
    if (it == factories_.constEnd()) return nullptr;
    QWidget* form = it.value()();
    // Stamps the registered name on the form, unless its constructor gave one, so that
    // FormClassName later finds it under the name the dispatch table uses, whatever its C++ class
    // is called.
    if (form && form->property("formClass").toString().isEmpty()) form->setProperty("formClass", className);
    return form;
}

QStringList FormRegistry::classNames() const {
    return factories_.keys();
}

FormRegistry& Forms() {
    static FormRegistry run;
    return g_registry ? *g_registry : run;
}

void SetFormRegistry(FormRegistry* registry) {
    g_registry = registry;
}

// The "formClass" property wins over the C++ class name. Otherwise the namespace is cut off: in
// "tarvik::Tgkjdf" the last colon is at index 7, so the name starts at 8, "Tgkjdf". Without a
// colon lastIndexOf gives -1 and the whole name is kept.
QString FormClassName(const QWidget* form) {
    if (!form) return QString();
    const QString given = form->property("formClass").toString();
    if (!given.isEmpty()) return given;
    const QString name = QString::fromLatin1(form->metaObject()->className());
    return name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
}

// ---------------------------------------------------------------- dispatcher

void Dispatcher::OpenChild(const QString& functionCode) {
    // Set before the lookup, so an unknown or refused code is also left here as the current one.
    main_.CurrentFunctionCode = functionCode.toUpper();
    // A copy of its own, so the action still gets this code if CurrentFunctionCode changes
    // meanwhile.
    const QString code = main_.CurrentFunctionCode;
    FrozenArea frozen(main_.mdiArea());
    const FunctionCodeRow* row = FindFunctionCode(code);
    if (!row) return;
    // Kinds of accessory order are set before the check, so a refused one still changes the kind.
    if (row->special == DispatchSpecial::AccessoryKind) AccessoryOrderKind = QString::fromUtf8(row->argument);
    // A row with both a right code and a position must pass both checks; one with neither, such as
    // "TCXT", is open to every operator.
    if (row->rightCode && !CheckCzyQx(QString::fromUtf8(row->rightCode), true)) return;
    if (row->position > 0 && !CheckRight(row->position)) return;
    perform(*row, code);
}

void Dispatcher::PerformWithoutRight(const QString& functionCode) {
    const QString code = functionCode.toUpper();
    if (const FunctionCodeRow* row = FindFunctionCode(code)) perform(*row, code);
}

// Reports through found whether the form was already alive, before any is created. The other forms
// are closed first, so they are gone even when the class then turns out not to be registered.
WorkForm* Dispatcher::OpenChildForm(const QString& formClass, bool closeOthers, bool* found) {
    WorkForm* form = nullptr;
    for (WorkForm* f : main_.workForms())
        if (FormClassName(f) == formClass) {
            form = f;
            break;
        }
    if (found) *found = form != nullptr;
    if (closeOthers) {
        // Walks a list of its own, because closing a form can change the main window's list.
        const QList<WorkForm*> forms = main_.workForms();
        for (auto it = forms.crbegin(); it != forms.crend(); ++it) {
            WorkForm* f = *it;
            // Every form of the wanted class is spared, not just the one found above.
            if (FormClassName(f) == formClass || f->keepOpen()) continue;
            if (QMdiSubWindow* w = f->subWindow()) w->close();
        }
    }
    if (!form) {
        QWidget* made = Forms().create(formClass);
        // Something that is not a WorkForm cannot live in the work area and is deleted here; for
        // an unregistered class made is null and the delete does nothing.
        form = qobject_cast<WorkForm*>(made);
        if (!form) {
            delete made;
            return nullptr;
        }
        main_.addForm(form);
    }
    return form;
}

// Tells the user itself when the class is not registered, so callers getting null just return
// without a second message.
QWidget* Dispatcher::createForm(const QString& formClass) {
    QWidget* form = Forms().create(formClass);
    if (!form) notProvided();
    return form;
}

void Dispatcher::openUsual(const QString& formClass) {
    // Asked before OpenChildForm, which would otherwise close the user's other forms for a
    // function that cannot be opened.
    if (!Forms().contains(formClass)) return notProvided();
    WorkForm* form = OpenChildForm(formClass, true);
    if (!form) return notProvided();
    main_.showForm(form);
}

// Looks for a work form of that name first, then for a visible top-level window with both the name
// and the class, and creates one only when neither exists. A hidden window is passed over.
void Dispatcher::ShowNamedForm(const QString& formClass, const QString& formName) {
    QWidget* form = nullptr;
    if (WorkForm* open = main_.FindForm(formName)) form = open;
    if (!form)
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName().compare(formName, Qt::CaseInsensitive) == 0 &&
                FormClassName(w) == formClass && w->isVisible()) {
                form = w;
                break;
            }
    if (!form) form = createForm(formClass);
    if (!form) return;
    // Work forms are shown through the main window; any other widget is shown as a window of its
    // own and brought to the front.
    if (auto* work = qobject_cast<WorkForm*>(form)) return main_.showForm(work);
    form->show();
    form->raise();
    form->activateWindow();
}

void Dispatcher::showNavigationPicture() {
    if (WorkForm* picture = OpenChildForm(QStringLiteral("Tczlcf"), true)) main_.showForm(picture);
}

void Dispatcher::ForumSession() {
    // Only the operator's own row of his dealer is marked (made when missing), in one transaction,
    // so that one dealer's forum visit never takes over another's session rows.
    const Params values{{QStringLiteral("czymc"), OperatorName},
                        {QStringLiteral("fwzh"), DealerCode},
                        {QStringLiteral("fwzjc"), DealerShortName},
                        {QStringLiteral("czydm"), OperatorCode}};
    // Marking runs before adding, and both statements take the same values. The batch answers "1"
    // on success; any other answer is the error text, which is thrown.
    const QString done = RunSqlBatch(dm->SocketConnection1, {{CoreSql("forum_session_mark"), values},
                                                             {CoreSql("forum_session_add"), values}});
    if (done != QLatin1String("1")) throw ServerError(done);
}

void Dispatcher::OpenDealerPhotoSet() {
    ClientDataSet* photos = dm->fwzzp_cds;
    // The set is closed before its statement is replaced, and the parameter is filled before
    // opening, so it never shows the rows of an earlier query.
    photos->Close();
    photos->SetCommandText(QStringLiteral("select * from fwzzp where fwzh = :fwzh"));
    photos->ParamByName(QStringLiteral("fwzh")).value = DealerCode;
    photos->Open();
}

void Dispatcher::ShowSmsDialog(const QString& functionCode) {
    const QString formClass = QStringLiteral("Tfdx");
    QWidget* form = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("fdx") && FormClassName(w) == formClass) form = w;
    // Remembers who owns the dialog: one that was found belongs to others and survives the call,
    // one made here is deleted at the end.
    const bool created = !form;
    if (!form) form = createForm(formClass);
    auto* dialog = qobject_cast<QDialog*>(form);
    if (!dialog) {
        if (created) delete form;
        return;
    }
    // QDialog and DispatchTarget are unrelated types, so only a dynamic_cast on the real object
    // can tell whether the form takes an argument. Forms that do not implement it are simply
    // shown.
    if (auto* target = dynamic_cast<DispatchTarget*>(static_cast<QWidget*>(dialog)))
        target->DispatchArgument(functionCode, DealerCode);
    // Every record of the dialog names the operator who sent it.
    dialog->setProperty("SmsSenderCode", OperatorCode);
    ExecModal(*dialog);
    if (created) delete dialog;
}

void Dispatcher::perform(const FunctionCodeRow& row, const QString& code) {
    // A null text in the row becomes an empty QString, so rows without a form or argument can be
    // converted before the branch is chosen.
    const QString formClass = QString::fromUtf8(row.formClass);
    const QString argument = QString::fromUtf8(row.argument);
    switch (row.special) {
    case DispatchSpecial::None:
        return openUsual(formClass);
    case DispatchSpecial::StockModeFirst:
    case DispatchSpecial::StockModeAfter:
        // Both stock kinds are handled alike; the mode is set before the form is created or shown.
        StockFormMode = argument;
        return openUsual(formClass);
    case DispatchSpecial::AccessoryKind: {
        // A new order form starts with the new kind.
        if (WorkForm* open = main_.FindForm(QStringLiteral("jpdd_f")))
            if (QMdiSubWindow* w = open->subWindow()) w->close();
        return openUsual(formClass);
    }
    case DispatchSpecial::OrderPlanItem:
    case DispatchSpecial::Forum: {
        if (!Forms().contains(formClass)) return notProvided();
        // Runs before OpenChildForm, so when the server refuses, the exception leaves the other
        // work forms open.
        if (row.special == DispatchSpecial::Forum) ForumSession();
        WorkForm* form = OpenChildForm(formClass, true);
        if (!form) return notProvided();
        // The forum page is built from the operator's code and replaces the row's argument; an
        // order-plan row hands over its argument unchanged. Either way the form has it before it
        // is shown.
        QString handed = argument;
        if (row.special == DispatchSpecial::Forum)
            handed = ServerWebUrl(QStringLiteral("/xsbbs/index.asp?dm=") + OperatorCode);
        if (auto* target = dynamic_cast<DispatchTarget*>(static_cast<QWidget*>(form)))
            target->DispatchArgument(code, handed);
        return main_.showForm(form);
    }
    case DispatchSpecial::OrderEntry: {
        // Without a login form the mode is empty, and with any mode other than "1" or "0" nothing
        // is opened.
        const QString mode = loginf ? loginf->OrderEntryMode : QString();
        if (mode == QLatin1String("1")) {
            QWidget* made = createForm(formClass);
            if (auto* dialog = qobject_cast<QDialog*>(made)) {
                // The dialog is deleted explicitly below; if closing deleted it as well, it would
                // be freed twice.
                dialog->setAttribute(Qt::WA_DeleteOnClose, false);
                ExecModal(*dialog);
                delete dialog;
            } else {
                // Reached with null when the class is not registered, which createForm has already
                // reported, or with a form that is no dialog.
                delete made;
            }
        } else if (mode == QLatin1String("0")) {
            // A new order form beside the open ones.
            QWidget* made = createForm(QString::fromUtf8(row.secondClass));
            if (!made) return;
            if (auto* work = qobject_cast<WorkForm*>(made)) {
                main_.addForm(work);
                main_.showForm(work);
            } else {
                delete made;
                notProvided();
            }
        }
        return;
    }
    case DispatchSpecial::ContractChooser: {
        if (!Forms().contains(formClass)) return notProvided();
        // Closed before the chooser is created or shown, so it does not start with the contracts
        // of an earlier use.
        dm->cds_xsht->Close();
        WorkForm* form = OpenChildForm(formClass, true);
        if (!form) return notProvided();
        form->setWindowTitle(argument);
        main_.showForm(form);
        // Has to follow both the caption and showForm, because the handler runs again for a form
        // that is already shown under its new title.
        if (auto* target = dynamic_cast<DispatchTarget*>(static_cast<QWidget*>(form)))
            target->FormShowAgain();
        return;
    }
    case DispatchSpecial::AfterSales:
        main_.StartAfterSalesClient(argument);
        return;
    case DispatchSpecial::DealerPhotos:
    case DispatchSpecial::FreezePainting: {
        if (!Forms().contains(formClass)) return notProvided();
        // Done while painting is still on, so a failing query cannot leave the main window frozen.
        if (row.special == DispatchSpecial::DealerPhotos) OpenDealerPhotoSet();
        main_.setUpdatesEnabled(false);
        WorkForm* form = nullptr;
        try {
            form = OpenChildForm(formClass, true);
        } catch (...) {
            // Painting must come back on this way out too, or the whole main window would stay
            // frozen after a failed creation.
            main_.setUpdatesEnabled(true);
            throw;
        }
        main_.setUpdatesEnabled(true);
        if (!form) return notProvided();
        return main_.showForm(form);
    }
    case DispatchSpecial::CompanyProfile:
        // The organisation subsystem's profile form where it is part of the client; the core's
        // read-only one otherwise.
        if ((DeployKind == QLatin1String("1") || DeployKind == QLatin1String("2")) &&
            Forms().contains(QString::fromUtf8(row.secondClass)))
            return ShowNamedForm(QString::fromUtf8(row.secondClass), QStringLiteral("dwgkf_d"));
        return openUsual(formClass);
    case DispatchSpecial::ChangePassword: {
        showNavigationPicture();
        QWidget* made = createForm(formClass);
        if (!made) return;
        // The window is not modal and this method returns at once, keeping no pointer, so the form
        // has to delete itself when closed.
        made->setAttribute(Qt::WA_DeleteOnClose);
        made->show();
        return;
    }
    case DispatchSpecial::Nothing:
        return;
    case DispatchSpecial::Upgrade:
        main_.N96Click();
        return;
    case DispatchSpecial::SendSms:
        showNavigationPicture();
        return ShowSmsDialog(code);
    case DispatchSpecial::CloseMain:
        main_.close();
        return;
    case DispatchSpecial::KeepOthers:
        // For these rows the argument is the object name to look for: "GY" shows the form named
        // "aboutf" of class "Taboutf".
        return ShowNamedForm(formClass, argument);
    }
}

} // namespace tarvik
