#pragma once

// The actions of a form: what a button, a menu item or a key does, declared once with the checks
// every action of the system makes before it runs (the operator's right code, a current row, a
// confirmation) and the wait text while it runs. Every action runs inside the error boundary.
//
//   auto* del = new FormAction({.caption = "删除", .rightCode = "B010203", .needsRow = dm->cds_gkjd,
//                               .confirm = "确实要删除该记录吗？"},
//                              [this] { deleteProspect(); }, this);
//   del->addTo(toolbar);            // or del->run() from code that "presses" it

#include <QAction>
#include <QPointer>
#include <functional>

class QAbstractButton;
class QToolBar;
class QWidget;

namespace tarvik {

class ClientDataSet;

// Checks a right code of the logged-in operator (the data module installs the real check, which
// tells the operator when it refuses). Answers the previous checker; nullptr grants every code.
using RightChecker = std::function<bool(const QString& rightCode)>;
RightChecker SetRightChecker(RightChecker checker);
bool CheckRightCode(const QString& rightCode);

struct ActionSpec {
    QString caption;
    QString rightCode;                 // checked before anything else; empty: none
    ClientDataSet* needsRow = nullptr; // the action works on this dataset's current row
    QString noRowMessage = QStringLiteral("请先选择一条记录！");
    QString confirm;               // asked with OK / Cancel; Cancel ends the action
    bool confirmDefaultOk = false; // the question's default button (Cancel unless set)
    QString busyText;              // shown over busyArea (or the active window) while it runs
    QWidget* busyArea = nullptr;
    QString shortcut; // "Ctrl+F", "F5", ...
};

// Runs body after the checks the declaration asks for, inside the error boundary. Answers true when the body
// ran to its end.
bool RunAction(const ActionSpec& decl, const std::function<void()>& body);

// An action object: the QAction of menus, tool bars and keys, and the buttons it makes.
class FormAction : public QAction {
    Q_OBJECT
  public:
    FormAction(ActionSpec decl, std::function<void()> body, QObject* parent);
    const ActionSpec& decl() const { return spec_; }
    // What a press does; code that "presses" the button calls it.
    bool run();
    // A push button with the caption that runs the action.
    QAbstractButton* makeButton(QWidget* parent);
    void addTo(QToolBar* toolBar);

  private:
    ActionSpec spec_;
    std::function<void()> body_;
};

} // namespace tarvik
