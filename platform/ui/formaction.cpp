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

bool RunAction(const ActionSpec& spec, const std::function<void()>& body) {
    bool ended = false;
    RunGuarded([&] {
        if (!CheckRightCode(spec.rightCode)) return;
        if (spec.needsRow && (!spec.needsRow->Active() || spec.needsRow->IsEmpty())) {
            ShowInfo(spec.noRowMessage);
            return;
        }
        if (!spec.confirm.isEmpty() && AskOkCancel(spec.confirm, spec.confirmDefaultOk) != mbOk) return;
        std::optional<BusyScope> busy;
        if (!spec.busyText.isEmpty()) {
            QWidget* area = spec.busyArea ? spec.busyArea : QApplication::activeWindow();
            if (area) busy.emplace(area, spec.busyText);
        }
        if (body) body();
        ended = true;
    });
    return ended;
}

FormAction::FormAction(ActionSpec spec, std::function<void()> body, QObject* parent)
    : QAction(spec.caption, parent), spec_(std::move(spec)), body_(std::move(body)) {
    if (!spec_.shortcut.isEmpty()) setShortcut(QKeySequence(spec_.shortcut));
    connect(this, &QAction::triggered, this, [this] { run(); });
}

bool FormAction::run() {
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
