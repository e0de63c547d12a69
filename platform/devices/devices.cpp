#include "platform/devices/devices.h"

namespace tarvik {

namespace {

class NoCounter : public TrafficCounterLibrary {
  public:
    int FluxOpen(const QString&) override { return 0; }
    int FluxStart(int, int) override { return 0; }
    bool FluxGetCounter(int, std::array<int, 4>&) override { return false; }
    void FluxClearCounter(int) override {}
};

class NoPhoneBox : public PhoneBoxLibrary {
  public:
    bool BeginCard(int, int) override { return false; }
    PhoneBoxEvents* RegisteAppMainWndHandle() override { return &events_; }
    void ResetCallerIDBuffer(int) override {}
    bool HookDetect(int) override { return false; }
    bool StartPlayFile(int, const QString&) override { return false; }

  private:
    PhoneBoxEvents events_;
};

class NoSecondPhoneBox : public SecondPhoneBoxLibrary {
  public:
    void SW_Init() override {}
    int SW_GetCount() override { return 0; }
    void SW_SetType(int) override {}
};

TrafficCounterLibrary* g_counter = nullptr;
PhoneBoxLibrary* g_phoneBox = nullptr;
SecondPhoneBoxLibrary* g_secondPhoneBox = nullptr;

} // namespace

TrafficCounterLibrary& TrafficCounter() {
    static NoCounter none;
    return g_counter ? *g_counter : none;
}

PhoneBoxLibrary& PhoneBox() {
    static NoPhoneBox none;
    return g_phoneBox ? *g_phoneBox : none;
}

SecondPhoneBoxLibrary& SecondPhoneBox() {
    static NoSecondPhoneBox none;
    return g_secondPhoneBox ? *g_secondPhoneBox : none;
}

void SetTrafficCounter(TrafficCounterLibrary* library) {
    g_counter = library;
}

void SetPhoneBox(PhoneBoxLibrary* library) {
    g_phoneBox = library;
}

void SetSecondPhoneBox(SecondPhoneBoxLibrary* library) {
    g_secondPhoneBox = library;
}

} // namespace tarvik
