#include "app/fontwarmup.h"
#include "platform/data/logcategories.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QString>
#include <dlfcn.h>

namespace tarvik {

FontConfigWarmUp::FontConfigWarmUp() {
    // Fontconfig is loaded with Qt's GUI library; it is looked up rather than linked, so that a
    // Qt without it (another platform integration) only skips this.
    using InitFunction = int (*)();
    const auto init = reinterpret_cast<InitFunction>(dlsym(RTLD_DEFAULT, "FcInit"));
    if (!init) return;
    try {
        thread_ = std::thread([this, init] { run(init); });
    } catch (...) {
        LogCaught();
        // No thread: Qt reads the configuration itself when it needs it.
    }
}

FontConfigWarmUp::~FontConfigWarmUp() {
    wait();
}

void FontConfigWarmUp::run(int (*init)()) {
    init();
    {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [this] { return applicationReady_ || ending_; });
        if (!applicationReady_) return;
    }
    // Every font of the system listed, and the fonts found that stand in for what the application's
    // font lacks, for Latin text and for Chinese characters (its bold shares them).
    QFontDatabase::families();
    const QFontMetrics metrics(QGuiApplication::font());
    metrics.horizontalAdvance(QStringLiteral("Vornel"));
    metrics.horizontalAdvance(QStringLiteral("经销商号网点用户名密码登录"));
}

void FontConfigWarmUp::applicationReady() {
    std::lock_guard<std::mutex> lock(mutex_);
    applicationReady_ = true;
    ready_.notify_one();
}

void FontConfigWarmUp::wait() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
        ready_.notify_one();
    }
    thread_.join();
}

} // namespace tarvik
