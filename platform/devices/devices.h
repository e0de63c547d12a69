#pragma once

// Stand-ins for the device libraries the main window starts: the showroom traffic counter and the
// two kinds of telephone box. Each library is an interface with the calls the client makes; the
// installed backend answers them. Without a device backend every device reports "not found", so
// the client runs on a PC without devices. Events of a box reach the client on the GUI thread.

#include <QObject>
#include <QString>
#include <array>

namespace tarvik {

// The showroom traffic counter (four counters per device handle).
class TrafficCounterLibrary {
  public:
    virtual ~TrafficCounterLibrary() = default;
    // Opens the counter on a serial port ("COM1", "/dev/ttyUSB0"); a handle, 0 when none answers.
    virtual int FluxOpen(const QString& port) = 0;
    // Starts counting on a handle; non-zero when the counter runs.
    virtual int FluxStart(int handle, int mode) = 0;
    // Reads the four counters; false when the read fails.
    virtual bool FluxGetCounter(int handle, std::array<int, 4>& counters) = 0;
    virtual void FluxClearCounter(int handle) = 0;
};

// What a telephone box reports to the window that registered itself with it.
class PhoneBoxEvents : public QObject {
    Q_OBJECT
  signals:
    void ringing();
    void callerId(const QString& number);
    void digit(const QString& digit);
    void offHook();
    void onHook();
    void silence();
};

// The first kind of telephone box.
class PhoneBoxLibrary {
  public:
    virtual ~PhoneBoxLibrary() = default;
    // Opens the box; true when one answers. `key` is the value the box's library expects.
    virtual bool BeginCard(int line, int key) = 0;
    // The object whose signals carry the box's events to the main window.
    virtual PhoneBoxEvents* RegisteAppMainWndHandle() = 0;
    virtual void ResetCallerIDBuffer(int line) = 0;
    virtual bool HookDetect(int line) = 0; // true while the handset is lifted
    virtual bool StartPlayFile(int line, const QString& file) = 0;
};

// The second kind of telephone box.
class SecondPhoneBoxLibrary {
  public:
    virtual ~SecondPhoneBoxLibrary() = default;
    virtual void SW_Init() = 0;
    virtual int SW_GetCount() = 0; // boxes attached
    virtual void SW_SetType(int type) = 0;
};

// The libraries in force: the installed backend, or one that finds no device.
TrafficCounterLibrary& TrafficCounter();
PhoneBoxLibrary& PhoneBox();
SecondPhoneBoxLibrary& SecondPhoneBox();

// Installs backends (not owned); nullptr puts back the one that finds no device.
void SetTrafficCounter(TrafficCounterLibrary* library);
void SetPhoneBox(PhoneBoxLibrary* library);
void SetSecondPhoneBox(SecondPhoneBoxLibrary* library);

// The key the first box's library expects at BeginCard.
inline constexpr int kPhoneBoxKey = 20070101;

} // namespace tarvik
