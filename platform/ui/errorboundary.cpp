#include "platform/ui/errorboundary.h"

#include "platform/data/applyerrors.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/readonlylook.h"
#include "platform/ui/windowrules.h"

#include <QDebug>
#include <atomic>

namespace tarvik {

namespace {

ErrorHandler& handler() {
    static ErrorHandler h;
    return h;
}

std::atomic<int> g_backstop{0};
int g_reporting = 0;

} // namespace

ErrorHandler SetErrorHandler(ErrorHandler h) {
    ErrorHandler previous = std::move(handler());
    handler() = std::move(h);
    return previous;
}

QString ErrorMessage(const std::exception_ptr& error) {
    // Not logged: the error is read for its text only, which the caller reports (and logs).
    try {
        std::rethrow_exception(error);
    } catch (const ServerError& e) {
        return RefusalInUserWords(e.message()); // a refused row in the operator's words
    } catch (...) {
        return FailureText(error, QStringLiteral("未知错误"));
    }
}

void ReportError(const std::exception_ptr& error) {
    const QString message = ErrorMessage(error);
    qCWarning(lcUi).noquote() << "error reported to the operator:" << message;
    // A second error while the first is reported (the box's own event loop runs actions) is logged
    // rather than stacked.
    if (g_reporting > 0) {
        qWarning().noquote() << "error while reporting an error:" << message;
        return;
    }
    ++g_reporting;
    try {
        if (handler())
            handler()(message);
        else
            ShowError(message);
    } catch (...) {
        qWarning().noquote() << "the error handler failed on:" << message;
    }
    --g_reporting;
}

bool RunGuarded(const std::function<void()>& action) {
    try {
        if (action) action();
        return true;
    } catch (...) {
        ReportError(std::current_exception());
        return false;
    }
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    InstallWindowRules(*this); // default buttons, Enter and window placement: the same in every form
    InstallReadOnlyLook(*this); // read-only edits drawn as such
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ++g_backstop;
        ReportError(std::current_exception());
        return false;
    }
}

int Application::backstopCount() {
    return g_backstop.load();
}

} // namespace tarvik
