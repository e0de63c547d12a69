/*
 * Leads each press of a form action to one path: menus, keys, tool bars and the buttons made here
 * call run(), which hands the spec and body to RunAction. There the right code, the current row
 * and the confirmation are tested in that order inside RunGuarded, and the first refusal ends the
 * action. The right checker is a single function shared by all actions.
 */
#include "platform/ui/formaction.h"

#include "platform/data/clientdataset.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/errorboundary.h"
#include "platform/ui/workforms.h"

#include <QApplication>
#include <QPushButton>
#include <QToolBar>
#include <optional>

namespace tarvik {

namespace {

RightChecker& checker() {
    static RightChecker c;
    return c;
}

} // namespace

RightChecker SetRightChecker(RightChecker c) {
    RightChecker previous = std::move(checker());
    checker() = std::move(c);
    return previous;
}

bool CheckRightCode(const QString& rightCode) {
    if (rightCode.isEmpty() || !checker()) return true;
    return checker()(rightCode);
}

bool RunAction(const ActionSpec& decl, const std::function<void()>& body) {
    bool ended = false;
    RunGuarded([&] {
        if (!CheckRightCode(decl.rightCode)) return;
        if (decl.needsRow && (!decl.needsRow->Active() || decl.needsRow->IsEmpty())) {
            ShowInfo(decl.noRowMessage);
            return;
        }
        if (!decl.confirm.isEmpty() && AskOkCancel(decl.confirm, decl.confirmDefaultOk) != mbOk) return;
        // Lives until the lambda is left, so when body throws the scope has ended before
        // RunGuarded reports the error.
        std::optional<BusyScope> busy;
        if (!decl.busyText.isEmpty()) {
            QWidget* area = decl.busyArea ? decl.busyArea : QApplication::activeWindow();
            if (area) busy.emplace(area, decl.busyText);
        }
        if (body) body();
        // Reached only when nothing refused or threw; an empty body counts as run.
        ended = true;
    });
    return ended;
}

// The base class reads decl.caption before spec_ takes decl over by move.
FormAction::FormAction(ActionSpec decl, std::function<void()> body, QObject* parent)
    : QAction(decl.caption, parent), spec_(std::move(decl)), body_(std::move(body)) {
    if (!spec_.shortcut.isEmpty()) setShortcut(QKeySequence(spec_.shortcut));
    connect(this, &QAction::triggered, this, [this] { run(); });
}

bool FormAction::run() {
    // Needed for code that calls run() directly, without a button or menu that could be disabled.
    if (!isEnabled()) return false;
    return RunAction(spec_, body_);
}

QAbstractButton* FormAction::makeButton(QWidget* parent) {
    auto* button = new QPushButton(text(), parent);
    button->setEnabled(isEnabled());
    connect(button, &QPushButton::clicked, this, [this] { run(); });
    connect(this, &QAction::changed, button, [this, button] {
        button->setText(text());
        button->setEnabled(isEnabled());
        button->setVisible(isVisible());
    });
    return button;
}

void FormAction::addTo(QToolBar* toolBar) {
    toolBar->addAction(this);
}

} // namespace tarvik
