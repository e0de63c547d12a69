#include "platform/ui/failurewords.h"

#include "platform/data/applyerrors.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"

namespace tarvik {

namespace {

// The server's refusals (its own, its procedures', a right's, a stale row's) are written in the
// operator's words; a text without a Chinese character is a database's or a library's own
// ("relation … is locked"), which the operator is never shown.
bool inOperatorsWords(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) return true;
    return false;
}

} // namespace

QString FailureWords(const QString& words, const Error& error) {
    qCWarning(lcUi).noquote() << "failed:" << words.trimmed() << "because:" << error.message();
    if (!dynamic_cast<const ServerError*>(&error) || RefusalTold(error)) return words;
    const QString reason = RefusalInUserWords(error.message()).trimmed();
    if (!inOperatorsWords(reason)) return words;
    error.setTold();
    return words + QLatin1Char('\n') + reason;
}

QString FailureWords(const QString& words, const std::exception_ptr& error) {
    if (!error) return words;
    try {
        std::rethrow_exception(error);
    } catch (const Error& e) {
        return FailureWords(words, e);
    } catch (const std::exception& e) {
        qCWarning(lcUi).noquote() << "failed:" << words.trimmed() << "because:" << e.what();
    } catch (...) {
        qCWarning(lcUi).noquote() << "failed:" << words.trimmed();
    }
    return words;
}

} // namespace tarvik
