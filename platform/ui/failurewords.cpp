#include "platform/ui/failurewords.h"

#include "platform/data/applyerrors.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"

namespace tarvik {

QString FailureWords(const QString& words, const Error& error) {
    qCWarning(lcUi).noquote() << "failed:" << words.trimmed() << "because:" << error.message();
    if (!dynamic_cast<const ServerError*>(&error) || RefusalTold(error)) return words;
    const QString reason = RefusalInUserWords(error.message()).trimmed();
    error.setTold();
    if (reason.isEmpty()) return words;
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
