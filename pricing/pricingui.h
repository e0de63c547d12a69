#pragma once

// Small helpers the pricing forms share: their message boxes, the row-count choices, a server
// procedure run through the scratch dataset, the list-is-open-and-not-empty test.

#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QToolBar;
class QVBoxLayout;
class QWidget;
class QLineEdit;

namespace tarvik {

class ClientDataSet;

// A dialog's tool bar at the top of its layout.
QToolBar* TopToolBar(QWidget* form, QVBoxLayout* layout);
// An action of a dialog, a button of its tool bar.
FormAction* AddToolAction(QWidget* owner, QToolBar* bar, const ActionSpec& decl, std::function<void()> body);
// The same with a caption alone.
FormAction* AddToolAction(QWidget* owner, QToolBar* bar, const QString& caption, std::function<void()> body);
// The same with a hint (none when empty).
FormAction* AddToolAction(QWidget* owner, QToolBar* bar, const QString& caption, const QString& hint,
                          std::function<void()> body);

// A box with one OK button and the information icon.
void Say(const QString& text, const QString& caption = QStringLiteral("提示"));
// A Yes/No question; true for Yes.
bool AskYes(const QString& text, const QString& caption = QStringLiteral("提示"), bool defaultYes = true);
// The dataset is open and holds a row.
bool HasRows(const ClientDataSet* ds);
// Sets a selection mark column of every row (posting each) and goes back to the first row.
void MarkEveryRow(ClientDataSet* ds, const QString& field, const QString& value);
// The "检索条数" choices, "100" chosen.
void FillRowCountChoices(QComboBox* box);
// The server's date of the run (read from the server when the main window has not stored it).
QDate ServerToday();
// Upper-case typing for an edit.
void UpperCaseInput(QLineEdit* edit);
// Runs body; a failure answers false and its message in error (the server's own text; none for a
// refusal of a right or a dealer, told as the client received it).
bool RunReporting(const std::function<void()>& body, QString& error);
// Runs a server procedure of the dealer ("exec sp_jjtz :jxsh") through the scratch dataset; the
// success text, or the failure prefix followed by the server's message, is shown.
void RunDealerProcedure(const QString& procedure, const QString& ok, const QString& failedPrefix);

} // namespace tarvik
