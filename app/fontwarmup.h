#pragma once

// The font configuration read ahead. Fontconfig reads its configuration files and font caches the
// first time the program lays out a text (about 10 ms, all on the processor); the login form is the
// first to do so, after QApplication has connected to the display. Started at the top of main(),
// this reads them on a thread of its own meanwhile, and Qt later finds them read.

#include <thread>

namespace tarvik {

class FontConfigWarmUp {
  public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp&) = delete;
    FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

    // Waits until the configuration is read (at once when it is, or when it was never started);
    // called before the first widget, so that Qt's own font set-up never runs beside it.
    void wait();

  private:
    std::thread thread_;
};

} // namespace tarvik
