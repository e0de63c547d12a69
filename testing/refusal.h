#pragma once

// What a call was refused with, for the tests of what a session may do.

#include "platform/data/errors.h"

#include <QString>
#include <functional>

namespace tarvik::testing {

// The message of the E the call threw ("(refused)" for one without a message), empty when it went
// through; any other exception stays the test's own failure.
template <class E = ServerError> QString refusal(const std::function<void()>& f) {
    try {
        f();
    } catch (const E& e) {
        return e.message().isEmpty() ? QStringLiteral("(refused)") : e.message();
    }
    return QString();
}

} // namespace tarvik::testing
