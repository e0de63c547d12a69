#include "devices/formwords.h"

#include "core/sharedroutines.h"

namespace tarvik {

void Tell(const QString& text) {
    MessageBox(text, QStringLiteral("提示"), MsgIcon::Information);
}

void Warn(const QString& text) {
    MessageBox(text, QStringLiteral("警告"), MsgIcon::Warning);
}

} // namespace tarvik
