#pragma once

// The message boxes the subsystem's forms show: information under "提示", warnings under "警告".

class QString;

namespace tarvik {

void Tell(const QString& text);
void Warn(const QString& text);

} // namespace tarvik
