#pragma once

// The fonts read ahead. Fontconfig reads its configuration files and font caches the first time
// the program lays out a text (about 10 ms, all on the processor); Qt then lists every font of the
// system and looks up which fonts stand in for what the chosen font lacks, for Latin text and for
// Chinese characters (a few ms more). The first window needs all of it, after QApplication has
// connected to the display. Started at the top of main(), a thread of its own reads the
// configuration while QApplication connects; once the application exists, it has Qt list the fonts
// and find those stand-ins for the application's font while the main thread sets up the data
// modules and builds the first window's controls. Qt keeps the list and the stand-ins for every
// thread (behind its own lock), so the first window's text finds them made.

#include <condition_variable>
#include <mutex>
#include <thread>

namespace tarvik {

class FontConfigWarmUp {
  public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp&) = delete;
    FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

    // Called once QApplication exists: the thread goes on with Qt's font list and stand-ins.
    void applicationReady();
    // Waits until the thread is done (at once when it is, or when it was never started); called
    // before the application goes.
    void wait();

  private:
    void run(int (*init)());

    std::mutex mutex_;
    std::condition_variable ready_;
    bool applicationReady_ = false;
    bool ending_ = false;
    std::thread thread_;
};

// Waits for the warm-up when it leaves its scope: declared after the application object, so that
// the thread is done before the application goes, however main() is left.
class FontWarmUpEnd {
  public:
    explicit FontWarmUpEnd(FontConfigWarmUp& warmUp) : warmUp_(warmUp) {}
    ~FontWarmUpEnd() { warmUp_.wait(); }
    FontWarmUpEnd(const FontWarmUpEnd&) = delete;
    FontWarmUpEnd& operator=(const FontWarmUpEnd&) = delete;

  private:
    FontConfigWarmUp& warmUp_;
};

} // namespace tarvik
