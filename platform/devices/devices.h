#pragma once

// Stand-ins for the device libraries of the client: the showroom traffic counter, the two kinds of
// telephone box, the text-message gateway and the service cards' card reader. Each library is an interface with the calls the client makes; the
// installed backend answers them. Without a device backend every device reports "not found", so
// the client runs on a PC without devices. Events of a box reach the client on the GUI thread.
// The first box is called from the GUI thread and from its polling thread: the library in force
// (PhoneBox()) lets one call through at a time.

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <array>
#include <functional>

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

// What the first box's library reports to the window that registered itself with it.
class PhoneBoxEvents : public QObject {
    Q_OBJECT
  signals:
    void offHook();
    void onHook();
    void ringing();
};

// The first kind of telephone box. The line passed first is always 0.
class PhoneBoxLibrary {
  public:
    virtual ~PhoneBoxLibrary() = default;
    // Opens the box; true when one answers. `key` is the value the box's library expects.
    virtual bool BeginCard(int line, int key) = 0;
    // The object whose signals carry the box's events to the main window.
    virtual PhoneBoxEvents* RegisteAppMainWndHandle() = 0;
    virtual void ResetCallerIDBuffer(int line) = 0;
    // True when a caller number was received; it stands zero-terminated in `number` (33 bytes).
    virtual bool GetCallerIDMessage(int line, QByteArray& number) = 0;
    // The code of the next dialled digit, 255 when there is none.
    virtual int GetDtmfCode(int line) = 0;
    virtual void HookControl(int line, int state) = 0; // (0, 0) releases the line
    virtual bool HookDetect(int line) = 0;             // true while the handset is lifted
    virtual bool StartPlayFile(int line, const QString& file) = 0;
    virtual void StopPlayFile(int line) = 0;
    virtual bool StartRecordFile(int line, const QString& file) = 0;
    virtual void StopRecordFile(int line) = 0;
    virtual void RecordFileToWaveFile(const QString& recording, const QString& wave) = 0;
};

// The second kind of telephone box. The channel passed first is always 0.
class SecondPhoneBoxLibrary {
  public:
    virtual ~SecondPhoneBoxLibrary() = default;
    virtual void SW_Init() = 0;
    virtual int SW_GetCount() = 0; // boxes attached
    virtual void SW_SetType(int type) = 0;
    virtual int SW_CheckOffHook(int channel) = 0; // 1 off hook, 0 on hook, -1 error
    // -1 error, 0 nothing new, else a caller number stands zero-terminated in `number` (17 bytes).
    virtual int SW_ReceiveCID(int channel, QByteArray& number) = 0;
    virtual int SW_StartFileRecord(int channel, const QString& file, int size) = 0; // -1: not started
    virtual int SW_CheckFileRecordEnd(int channel) = 0; // -1 error, 0 the client stops the recording
    virtual void SW_StopFileRecord(int channel) = 0;
};

// The text-message gateway library of the message dialog: a connection to the provider, messages
// sent one at a time, the count left on the account.
class SmsGatewayLibrary {
  public:
    virtual ~SmsGatewayLibrary() = default;
    virtual void Sms_Proxy(int kind, const QString& address, int port, int a, int b) = 0;
    // 0 logged in, -1 connection failed, -2 timed out, -3 wrong account, -4 logged in elsewhere.
    virtual int Sms_Connect(const QString& host, qint64 account, const QString& login, const QString& password,
                            int a, int b) = 0;
    // 0 or more sent, -1 connection failed, -2 timed out, other negative values not sent.
    virtual int Sms_Send(const QString& mobile, const QString& text, int& messageId) = 0;
    virtual int Sms_KYSms() = 0; // messages left on the account
    virtual void Sms_DisConnect() = 0;
};

// The provider's stand-in on this computer, for demonstrations: configure.ini [sms] gateway naming
// this computer (127.0.0.1, localhost, ::1) makes the message dialog connect to it. It takes every
// login and every message and sends nothing out of this computer.
class LoopbackSmsGateway : public SmsGatewayLibrary {
  public:
    void Sms_Proxy(int, const QString&, int, int, int) override {}
    int Sms_Connect(const QString& host, qint64, const QString&, const QString&, int, int) override;
    int Sms_Send(const QString& mobile, const QString& text, int& messageId) override;
    int Sms_KYSms() override { return left_; }
    void Sms_DisConnect() override { connected_ = false; }

  private:
    bool connected_ = false;
    int left_ = 1000;
    int sent_ = 0;
};

// Whether a gateway setting names this computer.
bool IsLoopbackGatewayHost(const QString& host);

// The contactless card reader of the service cards (MIFARE Classic 1K cards: sectors of four
// 16-byte blocks, block number = sector x 4 + block). Every call answers 0 on success unless said.
class CardReaderLibrary {
  public:
    virtual ~CardReaderLibrary() = default;
    virtual int open_reader(int port, int speed) = 0; // a handle, greater than 0 when opened
    virtual int close_reader(int handle) = 0;
    virtual int load_key_hex(int handle, int mode, int sector, const QString& key) = 0; // 12 hex digits
    virtual int find_card(int handle, int mode, quint32& serial) = 0;
    virtual int read_block_hex(int handle, int mode, int block, QString& hex) = 0; // 32 hex digits
    virtual int write_block_hex(int handle, int mode, int block, const QString& hex) = 0;
    virtual int cmd_beep(int handle, int a, int b) = 0;
    virtual int sleep_card(int handle) = 0;
};

// The libraries in force: the installed backend, or one that finds no device.
TrafficCounterLibrary& TrafficCounter();
PhoneBoxLibrary& PhoneBox(); // serialised: one call at a time from any thread
SecondPhoneBoxLibrary& SecondPhoneBox();
SmsGatewayLibrary& SmsGateway();
CardReaderLibrary& CardReader();

// Installs backends (not owned); nullptr puts back the one that finds no device.
void SetTrafficCounter(TrafficCounterLibrary* library);
void SetPhoneBox(PhoneBoxLibrary* library);
void SetSecondPhoneBox(SecondPhoneBoxLibrary* library);
void SetSmsGateway(SmsGatewayLibrary* library);
void SetCardReader(CardReaderLibrary* library);

// The text-message web gateway ("host:port") that a simulation runs in place of the provider's;
// empty when none runs (the setting of the installation applies).
QString SimulatedWebGateway();
void SetSimulatedWebGateway(const QString& host);

// Whether the environment asks for simulated devices (TARVIK_SIMULATED_DEVICES "1"): the run that
// asks has its counter and telephone boxes on, whatever configure.ini says, and writes nothing there.
bool SimulatedDevicesRequested();

// The key the first box's library expects at BeginCard.
inline constexpr int kPhoneBoxKey = 20070101;

// The workstation clock of the device code (ring times, call lengths, recording names); tests and
// the simulator may replace it (an empty function puts back the system clock).
QDateTime WorkstationNow();
void SetWorkstationClock(std::function<QDateTime()> clock);

// Text of a zero-terminated device buffer: up to the first zero byte, at most `limit` bytes.
QString DeviceBufferText(const QByteArray& buffer, int limit);

} // namespace tarvik
