#pragma once

// The polling thread of the first telephone box: every 350 ms it takes the call flags from the GUI
// thread and asks the box for a dialled digit (handset lifted) or a caller number (no answered
// call), and reports what it found by signals that reach the GUI thread in order. A pass can also
// be run directly (tests, the simulator); its signals are then delivered at once.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace tarvik {

class PhoneBoxPoller : public QObject {
    Q_OBJECT
  public:
    struct Flags {
        bool ringing = false;
        bool callAnswered = false;
        bool awaitingCallerId = true;
    };
    static constexpr int kIntervalMs = 350;

    // `flags` is read on the thread that owns this object.
    explicit PhoneBoxPoller(std::function<Flags()> flags, QObject* parent = nullptr);
    ~PhoneBoxPoller() override; // stops the thread

    void start(); // the thread runs until stop() or the end of this object
    void stop();
    bool running() const;
    void pass(const Flags& flags); // one pass with the given flags

  signals:
    void ringWatch();                       // the call is still marked as ringing
    void callerIdRead(const QString& text); // a caller number (at most 33 characters)
    void digit(int code);                   // a dialled digit's code

  private:
    struct Thread;
    std::function<Flags()> flags_;
    std::unique_ptr<Thread> thread_;
};

} // namespace tarvik
