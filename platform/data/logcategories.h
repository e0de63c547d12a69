#pragma once

// The logging categories of the layers, off by default: nothing is printed unless a support person
// switches a category on, e.g. QT_LOGGING_RULES="tarvik.*=true" (or "tarvik.data.warning=true").
// Each logs why an action failed where the failure is met: a refused apply (tarvik.data), a broken
// or refused request (tarvik.remote), a failure a form or the error boundary told the operator with
// the error behind it (tarvik.ui).
#include <QLoggingCategory>
#include <exception>
#include <source_location>

namespace tarvik {

Q_DECLARE_LOGGING_CATEGORY(lcData)
Q_DECLARE_LOGGING_CATEGORY(lcRemote)
Q_DECLARE_LOGGING_CATEGORY(lcUi)

// The text of a failure: an Error's message, a standard exception's what(), `otherwise` for anything
// else or for no failure.
QString FailureText(const std::exception_ptr& failure, const QString& otherwise);

// Logs the failure that the enclosing catch handles (its error's text, or its kind when it has none)
// with the place that handled it, in the category of the layer (tarvik.ui unless given). Every catch
// that does not pass its failure on calls it, whether it tells the operator in words of its own, falls
// back to a default or goes on quietly, so that the failure is in the log all the same. Costs a test
// of the category when the category is off.
void LogCaught(const QLoggingCategory& (*category)() = lcUi,
               std::source_location where = std::source_location::current()) noexcept;

} // namespace tarvik
