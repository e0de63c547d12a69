#pragma once

#include <QString>

namespace tarvik {

// A text of the sources as a QString: the sources are UTF-8 and their Chinese texts are the system's
// own captions and messages.
inline QString S(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace tarvik
