#pragma once

#include "appserver/clock.h"

namespace tarvik {

// Fixes the server clock for a scope and restores what was there before.
class ScopedFixedClock {
  public:
    explicit ScopedFixedClock(const QDateTime& moment) : previous_(Clock::fixed()) {
        Clock::setFixed(moment);
    }
    ~ScopedFixedClock() {
        if (previous_)
            Clock::setFixed(*previous_);
        else
            Clock::clearFixed();
    }
    // Moves the fixed clock.
    void set(const QDateTime& moment) { Clock::setFixed(moment); }
    ScopedFixedClock(const ScopedFixedClock&) = delete;
    ScopedFixedClock& operator=(const ScopedFixedClock&) = delete;

  private:
    std::optional<QDateTime> previous_;
};

} // namespace tarvik
