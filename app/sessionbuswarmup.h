#pragma once

// The D-Bus session bus asked for ahead. The first label the program makes (on the splash or the
// login form) has Qt's accessibility bridge of the X11 platform ask for the session bus, and the
// main thread waits there while Qt's D-Bus thread starts and connects to the bus (or finds that
// none can be reached). Asked for on a thread of its own as soon as the application exists, the
// connection is made (or refused) while the main thread sets up the data modules and the first
// window's controls; the bridge then finds it made.

#include <thread>

namespace tarvik {

class SessionBusWarmUp {
  public:
    // Called once QApplication exists.
    SessionBusWarmUp();
    // Waits for the thread: declared after the application object, so that it is done before the
    // application goes.
    ~SessionBusWarmUp();
    SessionBusWarmUp(const SessionBusWarmUp&) = delete;
    SessionBusWarmUp& operator=(const SessionBusWarmUp&) = delete;

  private:
    std::thread thread_;
};

} // namespace tarvik
