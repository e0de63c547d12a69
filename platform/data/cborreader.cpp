#include "cborreader.h"

#include "errors.h"

namespace tarvik::packetcodec {

void malformed(const char* what) {
    throw DataSetError(QStringLiteral("数据包格式错误：%1").arg(QLatin1String(what)));
}

namespace {
// Levels this thread may still go down (an initialised thread-local: the linker gives it a place in
// the file rather than an empty one at the edge of a page, which mold 1.10 can put where the
// loader then fails to protect it).
thread_local int t_levelsLeft = kMaxNesting;
} // namespace

NestingGuard::NestingGuard() {
    if (--t_levelsLeft < 0) {
        ++t_levelsLeft;
        malformed("nesting too deep");
    }
}

NestingGuard::~NestingGuard() {
    ++t_levelsLeft;
}

} // namespace tarvik::packetcodec
