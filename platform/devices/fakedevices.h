#pragma once

// Simulated devices that tests and demonstrations drive: they install themselves while they live,
// record the calls the client makes and answer what the test sets.

#include "platform/devices/devices.h"

#include <QStringList>

namespace tarvik {

class FakeTrafficCounter : public TrafficCounterLibrary {
  public:
    FakeTrafficCounter() { SetTrafficCounter(this); }
    ~FakeTrafficCounter() override { SetTrafficCounter(nullptr); }

    int handle = 7;                // what FluxOpen answers (0: no counter on the port)
    int startResult = 1;           // what FluxStart answers
    bool readSucceeds = true;      // what FluxGetCounter answers
    std::array<int, 4> counters{}; // the four counters
    QStringList calls;             // "FluxOpen(COM3)", "FluxStart(7,1)", "FluxClearCounter(7)"

    int FluxOpen(const QString& port) override {
        calls << QStringLiteral("FluxOpen(%1)").arg(port);
        return handle;
    }
    int FluxStart(int h, int mode) override {
        calls << QStringLiteral("FluxStart(%1,%2)").arg(h).arg(mode);
        return startResult;
    }
    bool FluxGetCounter(int h, std::array<int, 4>& out) override {
        calls << QStringLiteral("FluxGetCounter(%1)").arg(h);
        if (readSucceeds) out = counters;
        return readSucceeds;
    }
    void FluxClearCounter(int h) override { calls << QStringLiteral("FluxClearCounter(%1)").arg(h); }
};

class FakePhoneBox : public PhoneBoxLibrary {
  public:
    FakePhoneBox() { SetPhoneBox(this); }
    ~FakePhoneBox() override { SetPhoneBox(nullptr); }

    bool present = true; // what BeginCard answers
    bool handsetLifted = false;
    QStringList calls;
    PhoneBoxEvents events; // emit its signals to simulate the line

    bool BeginCard(int line, int key) override {
        calls << QStringLiteral("BeginCard(%1,%2)").arg(line).arg(key);
        return present;
    }
    PhoneBoxEvents* RegisteAppMainWndHandle() override {
        calls << QStringLiteral("RegisteAppMainWndHandle");
        return &events;
    }
    void ResetCallerIDBuffer(int line) override {
        calls << QStringLiteral("ResetCallerIDBuffer(%1)").arg(line);
    }
    bool HookDetect(int) override { return handsetLifted; }
    bool StartPlayFile(int line, const QString& file) override {
        calls << QStringLiteral("StartPlayFile(%1,%2)").arg(line).arg(file);
        return true;
    }
};

class FakeSecondPhoneBox : public SecondPhoneBoxLibrary {
  public:
    FakeSecondPhoneBox() { SetSecondPhoneBox(this); }
    ~FakeSecondPhoneBox() override { SetSecondPhoneBox(nullptr); }

    int count = 1;
    QStringList calls;

    void SW_Init() override { calls << QStringLiteral("SW_Init"); }
    int SW_GetCount() override { return count; }
    void SW_SetType(int type) override { calls << QStringLiteral("SW_SetType(%1)").arg(type); }
};

} // namespace tarvik
