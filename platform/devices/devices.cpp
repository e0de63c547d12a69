/*
 * Holds one replaceable backend for each kind of device and hands it out by reference, so callers
 * need no null check: with nothing installed they get an object that answers as if no device were
 * there. Installed backends are plain pointers that are not owned, so each must outlive its time
 * in force. The first telephone box differs: its callers get a wrapper that locks a mutex and
 * looks up the backend anew on each call. The rest is a gateway that accepts messages locally, a
 * replaceable clock and small helpers for settings and device buffers.
 */
#include "platform/devices/devices.h"

#include <QMutex>
#include <QMutexLocker>

namespace tarvik {

namespace {

// A handle of 0 tells the caller that no counter answered. A failed read leaves the caller's four
// counters as they were.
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
    // Never null even without a box, so the caller can connect to the signals; nothing in this
    // class emits them.
    PhoneBoxEvents* RegisteAppMainWndHandle() override { return &events_; }
    void ResetCallerIDBuffer(int) override {}
    bool GetCallerIDMessage(int, QByteArray&) override { return false; }
    // 255 means no digit waiting; 0 would read as the code of a digit.
    int GetDtmfCode(int) override { return 255; }
    void HookControl(int, int) override {}
    bool HookDetect(int) override { return false; }
    bool StartPlayFile(int, const QString&) override { return false; }
    void StopPlayFile(int) override {}
    bool StartRecordFile(int, const QString&) override { return false; }
    void StopRecordFile(int) override {}
    void RecordFileToWaveFile(const QString&, const QString&) override {}

  private:
    PhoneBoxEvents events_;
};

class NoSecondPhoneBox : public SecondPhoneBoxLibrary {
  public:
    void SW_Init() override {}
    int SW_GetCount() override { return 0; }
    void SW_SetType(int) override {}
    int SW_CheckOffHook(int) override { return -1; }
    // Must not be positive: any value other than -1 and 0 tells the caller that a number stands in
    // the buffer, which is not filled here.
    int SW_ReceiveCID(int, QByteArray&) override { return -1; }
    int SW_StartFileRecord(int, const QString&, int) override { return -1; }
    int SW_CheckFileRecordEnd(int) override { return -1; }
    void SW_StopFileRecord(int) override {}
};

// Without a gateway library no connection is made.
class NoSmsGateway : public SmsGatewayLibrary {
  public:
    void Sms_Proxy(int, const QString&, int, int, int) override {}
    int Sms_Connect(const QString&, qint64, const QString&, const QString&, int, int) override { return -1; }
    int Sms_Send(const QString&, const QString&, int&) override { return -1; }
    int Sms_KYSms() override { return 0; }
    void Sms_DisConnect() override {}
};

// Without a reader nothing opens.
class NoCardReader : public CardReaderLibrary {
  public:
    // Here 0 is a failure, since a valid handle is greater than 0. For the card calls below 0
    // means success, so they answer 1.
    int open_reader(int, int) override { return 0; }
    int close_reader(int) override { return 0; }
    int load_key_hex(int, int, int, const QString&) override { return 1; }
    int find_card(int, int, quint32&) override { return 1; }
    int read_block_hex(int, int, int, QString&) override { return 1; }
    int write_block_hex(int, int, int, const QString&) override { return 1; }
    int cmd_beep(int, int, int) override { return 0; }
    int sleep_card(int) override { return 0; }
};

// Null in any of these pointers means that the accessor falls back to its object without a device.
CardReaderLibrary* g_cardReader = nullptr;
TrafficCounterLibrary* g_counter = nullptr;
SmsGatewayLibrary* g_smsGateway = nullptr;
PhoneBoxLibrary* g_phoneBox = nullptr;
SecondPhoneBoxLibrary* g_secondPhoneBox = nullptr;
std::function<QDateTime()> g_clock;
QMutex g_phoneBoxMutex; // held by every call into the first box and by its replacement

// Call only with g_phoneBoxMutex held, as one() does; otherwise SetPhoneBox could change the
// pointer between the test and its use.
PhoneBoxLibrary& installedPhoneBox() {
    static NoPhoneBox none;
    return g_phoneBox ? *g_phoneBox : none;
}

// The first box's library is called from the GUI thread and the polling thread; the library itself
// is not made for that, so its calls pass one at a time.
class SerialPhoneBox : public PhoneBoxLibrary {
  public:
    // Looks up the backend under the lock and keeps the lock until the call returns, so a call
    // runs on one backend from start to end. The mutex is not recursive: a backend that calls
    // PhoneBox() or SetPhoneBox() on the same thread from inside a call would wait for itself.
    template <typename F>
    auto one(F&& call) {
        QMutexLocker lock(&g_phoneBoxMutex);
        return call(installedPhoneBox());
    }
    bool BeginCard(int line, int key) override {
        return one([&](PhoneBoxLibrary& b) { return b.BeginCard(line, key); });
    }
    // The lock covers only fetching the pointer. The object belongs to the backend in force at
    // that moment, so after SetPhoneBox the caller has to ask again to hear the new one.
    PhoneBoxEvents* RegisteAppMainWndHandle() override {
        return one([&](PhoneBoxLibrary& b) { return b.RegisteAppMainWndHandle(); });
    }
    void ResetCallerIDBuffer(int line) override {
        one([&](PhoneBoxLibrary& b) { b.ResetCallerIDBuffer(line); });
    }
    bool GetCallerIDMessage(int line, QByteArray& number) override {
        return one([&](PhoneBoxLibrary& b) { return b.GetCallerIDMessage(line, number); });
    }
    int GetDtmfCode(int line) override {
        return one([&](PhoneBoxLibrary& b) { return b.GetDtmfCode(line); });
    }
    void HookControl(int line, int state) override {
        one([&](PhoneBoxLibrary& b) { b.HookControl(line, state); });
    }
    bool HookDetect(int line) override {
        return one([&](PhoneBoxLibrary& b) { return b.HookDetect(line); });
    }
    bool StartPlayFile(int line, const QString& file) override {
        return one([&](PhoneBoxLibrary& b) { return b.StartPlayFile(line, file); });
    }
    void StopPlayFile(int line) override {
        one([&](PhoneBoxLibrary& b) { b.StopPlayFile(line); });
    }
    bool StartRecordFile(int line, const QString& file) override {
        return one([&](PhoneBoxLibrary& b) { return b.StartRecordFile(line, file); });
    }
    void StopRecordFile(int line) override {
        one([&](PhoneBoxLibrary& b) { b.StopRecordFile(line); });
    }
    void RecordFileToWaveFile(const QString& recording, const QString& wave) override {
        one([&](PhoneBoxLibrary& b) { b.RecordFileToWaveFile(recording, wave); });
    }
};

} // namespace

// The reference is to the backend in force now. Fetch it again for each use, since one that was
// kept does not follow a later SetTrafficCounter.
TrafficCounterLibrary& TrafficCounter() {
    static NoCounter none;
    return g_counter ? *g_counter : none;
}

// Always the same wrapper, so this reference may be kept: later calls through it reach whatever
// SetPhoneBox has installed since.
PhoneBoxLibrary& PhoneBox() {
    static SerialPhoneBox serial;
    return serial;
}

SecondPhoneBoxLibrary& SecondPhoneBox() {
    static NoSecondPhoneBox none;
    return g_secondPhoneBox ? *g_secondPhoneBox : none;
}

SmsGatewayLibrary& SmsGateway() {
    static NoSmsGateway none;
    return g_smsGateway ? *g_smsGateway : none;
}

void SetSmsGateway(SmsGatewayLibrary* library) {
    g_smsGateway = library;
}

// Strips spaces, case, brackets and port, then compares the whole name: " LocalHost:80" becomes
// "localhost" and "[::1]:8080" becomes "::1".
bool IsLoopbackGatewayHost(const QString& host) {
    QString name = host.trimmed().toLower();
    // A port is cut only when there is exactly one colon. A bare "::1" has two and stays whole;
    // cut at its first colon it would be empty and not match.
    if (name.startsWith(QLatin1Char('['))) name = name.mid(1, name.indexOf(QLatin1Char(']')) - 1);
    else if (name.count(QLatin1Char(':')) == 1) name = name.left(name.indexOf(QLatin1Char(':')));
    return name == QLatin1String("127.0.0.1") || name == QLatin1String("localhost") || name == QLatin1String("::1");
}

// Account and password are ignored; only the host decides. A refused host also ends a connection
// made earlier.
int LoopbackSmsGateway::Sms_Connect(const QString& host, qint64, const QString&, const QString&, int, int) {
    connected_ = IsLoopbackGatewayHost(host);
    return connected_ ? 0 : -1;
}

int LoopbackSmsGateway::Sms_Send(const QString& mobile, const QString& text, int& messageId) {
    if (!connected_) return -1;
    // Refused messages use up nothing and leave messageId untouched.
    if (mobile.trimmed().isEmpty() || text.isEmpty() || left_ <= 0) return -5;
    --left_;
    // Ids count up from 1, so the returned id is also a valid "sent" answer. The first message
    // leaves 999 and returns 1; reconnecting resets neither count.
    messageId = ++sent_;
    return messageId;
}

namespace {
// A local static is built on first use, so the setter and getter work even while other globals are
// still being initialised.
QString& simulatedWebGateway() {
    static QString host;
    return host;
}
} // namespace

QString SimulatedWebGateway() {
    return simulatedWebGateway();
}

void SetSimulatedWebGateway(const QString& host) {
    simulatedWebGateway() = host;
}

// Only the exact value "1" counts; "true" or an unset variable means no.
bool SimulatedDevicesRequested() {
    return qEnvironmentVariable("TARVIK_SIMULATED_DEVICES") == QLatin1String("1");
}

CardReaderLibrary& CardReader() {
    static NoCardReader none;
    return g_cardReader ? *g_cardReader : none;
}

void SetCardReader(CardReaderLibrary* library) {
    g_cardReader = library;
}

void SetTrafficCounter(TrafficCounterLibrary* library) {
    g_counter = library;
}

// Waits for a running call to finish. Once this returns, no call through PhoneBox() is still
// inside the previous backend.
void SetPhoneBox(PhoneBoxLibrary* library) {
    QMutexLocker lock(&g_phoneBoxMutex);
    g_phoneBox = library;
}

void SetSecondPhoneBox(SecondPhoneBoxLibrary* library) {
    g_secondPhoneBox = library;
}

// An empty function tests as false, which is how SetWorkstationClock({}) brings back the system
// clock.
QDateTime WorkstationNow() {
    return g_clock ? g_clock() : QDateTime::currentDateTime();
}

void SetWorkstationClock(std::function<QDateTime()> clock) {
    g_clock = std::move(clock);
}

// Cuts to the limit first, so a zero byte beyond it plays no part: "138", a zero and leftover
// bytes give "138", and without a zero the first `limit` bytes are the text. Latin-1 turns each
// byte into one character.
QString DeviceBufferText(const QByteArray& buffer, int limit) {
    QByteArray text = buffer.left(limit);
    const int zero = text.indexOf('\0');
    if (zero >= 0) text.truncate(zero);
    return QString::fromLatin1(text);
}

} // namespace tarvik
