#pragma once

// The one place where an error of a form action ends: every action runs inside RunGuarded, and
// the application object catches whatever still escapes an event handler. Either way the error
// goes to the application's error handler (the data module installs the application-wide rule:
// reconnect, or the standard box) and the program goes on.

#include <QApplication>
#include <exception>
#include <functional>

namespace tarvik {

using ErrorHandler = std::function<void(const QString& message)>;

// Installs the application-wide error handler; nullptr restores the default (ShowError with the
// message). Answers the previous one (empty when it was the default).
ErrorHandler SetErrorHandler(ErrorHandler handler);

// The operator's text of an error: the message of our errors, what() of others.
QString ErrorMessage(const std::exception_ptr& error);

// Hands the error to the handler. Never throws: a handler that fails is logged.
void ReportError(const std::exception_ptr& error);

// Runs the action; an exception it throws is reported and ends it. Answers true when the action
// ended normally.
bool RunGuarded(const std::function<void()>& action);

// A slot that runs f inside the boundary: connect(button, &QPushButton::clicked, Guarded([=] {...})).
template <class F> auto Guarded(F f) {
    return
        [f = std::move(f)](auto&&... args) { RunGuarded([&] { f(std::forward<decltype(args)>(args)...); }); };
}

// The application object of the client and of the test programs: event delivery is the backstop
// of the boundary, so that no exception reaches Qt's event loop; it installs the window rules.
class Application : public QApplication {
    Q_OBJECT
  public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
    // Errors the backstop caught during the run (tests).
    static int backstopCount();
};

} // namespace tarvik
