#include "platform/data/logcategories.h"

namespace tarvik {

// QtCriticalMsg: warnings, information and debug lines stay off until QT_LOGGING_RULES enables them.
Q_LOGGING_CATEGORY(lcData, "tarvik.data", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcRemote, "tarvik.remote", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcUi, "tarvik.ui", QtCriticalMsg)

} // namespace tarvik
