#include "platform/data/logcategories.h"

#include "platform/data/errors.h"

#include <exception>

namespace tarvik {

// QtCriticalMsg: warnings, information and debug lines stay off until QT_LOGGING_RULES enables them.
Q_LOGGING_CATEGORY(lcData, "tarvik.data", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcRemote, "tarvik.remote", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcUi, "tarvik.ui", QtCriticalMsg)

QString FailureText(const std::exception_ptr& failure, const QString& otherwise) {
    if (!failure) return otherwise;
    // Not logged: the failure is read for its text, which its handler logs or tells.
    try {
        std::rethrow_exception(failure);
    } catch (const Error& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return otherwise;
    }
}

void LogCaught(const QLoggingCategory& (*category)(), std::source_location where) noexcept {
    if (!category) category = lcUi;
    if (!category().isWarningEnabled()) return;
    try {
        const QString text =
            FailureText(std::current_exception(), QStringLiteral("(a failure of a kind without a text)"));
        qCWarning(category).noquote() << "failure handled at" << QString::fromUtf8(where.file_name())
                                      << QStringLiteral("line %1").arg(where.line()) << "in"
                                      << QString::fromUtf8(where.function_name()) << ":" << text;
    } catch (...) {
        // Not logged: logging must not raise a failure of its own inside the catch it serves; a line
        // that cannot be written (out of memory) is given up.
    }
}

} // namespace tarvik
