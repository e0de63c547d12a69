#pragma once

// The logging categories of the layers, off by default: nothing is printed unless a support person
// switches a category on, e.g. QT_LOGGING_RULES="tarvik.*=true" (or "tarvik.data.warning=true").
// Each logs why an action failed where the failure is met: a refused apply (tarvik.data), a broken
// or refused request (tarvik.remote), a failure a form or the error boundary told the operator with
// the error behind it (tarvik.ui).
#include <QLoggingCategory>

namespace tarvik {

Q_DECLARE_LOGGING_CATEGORY(lcData)
Q_DECLARE_LOGGING_CATEGORY(lcRemote)
Q_DECLARE_LOGGING_CATEGORY(lcUi)

} // namespace tarvik
