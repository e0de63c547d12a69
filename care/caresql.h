#pragma once

// The named statements of customer care: the archive, its family members, its pick lists, its
// audit and the copy to the after-sales system.

#include "platform/data/namedstatements.h"
#include "platform/data/params.h"

#include <QStringList>
#include <functional>

class QBoxLayout;
class QObject;
class QToolBar;
class QWidget;

namespace tarvik {

const StatementSet& CareStatements();
inline QString CareSql(const char* name) {
    return CareStatements().text(name);
}

class ClientDataSet;
// A dataset a form holds itself, on the main connection under the provider's name; the reconcile
// handler of `reconcileLike` (a data module dataset) tells the operator of rejected rows.
ClientDataSet* NewCareDataSet(const QString& name, const QString& provider, QObject* parent,
                              ClientDataSet* reconcileLike = nullptr);

// Adds a customer to the text-message recipients (dm->cds_phone) when the number is a mobile: 11
// characters, trimmed, beginning with "1". Answers whether it was added.
bool AddMessageRecipient(const QString& number, const QString& name);
// The text-message dialog (by class name) for the dealer's account, the number and the name given,
// sent by the operator.
void OpenTextMessage(const QString& mobile, const QString& name);

// The values of a statement's first column, trimmed, each once, after an empty entry: a pick list.
QStringList CareValues(const char* statement, const Params& params = {});

struct ActionSpec;
class FormAction;
class WorkForm;
// A box of a care form made editable (the window's base colour) or read-only (grey); a control that is
// no text box is enabled or disabled.
void ShowBoxEditable(QWidget* box, bool editable);
// Closes a work form by its window (the form itself when it has none).
void CloseWorkForm(WorkForm* form);
// The tool bar of a care form, put into the layout (at `at`, or last), buttons with their text under
// the icon; and an action on it, named `name` when given.
QToolBar* CareToolBar(QWidget* form, QBoxLayout* layout, int at = -1);
FormAction* CareTool(QWidget* owner, QToolBar* bar, const ActionSpec& action, std::function<void()> body,
                     const char* name = nullptr);

} // namespace tarvik
