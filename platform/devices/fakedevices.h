#pragma once

// Simulated devices that tests and demonstrations drive: they install themselves while they live,
// record the calls the client makes and answer what the test sets.

#include "platform/devices/devices.h"

#include <QList>
#include <QMap>
#include <QMutex>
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
    bool recordingStarts = true; // what StartRecordFile answers
    QStringList callerIds;       // numbers GetCallerIDMessage hands out, first first
    QList<int> digits;           // codes GetDtmfCode hands out, first first
    QStringList calls;           // the calls the polling pass makes are not recorded
    PhoneBoxEvents events;       // emit its signals to simulate the line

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
    // From another thread than the polling one (the simulator's window).
    void queueCallerId(const QString& number) {
        QMutexLocker lock(&queue_);
        callerIds << number;
    }
    void queueDigit(int code) {
        QMutexLocker lock(&queue_);
        digits << code;
    }
    bool GetCallerIDMessage(int, QByteArray& number) override {
        QMutexLocker lock(&queue_);
        if (callerIds.isEmpty()) return false;
        const QByteArray id = callerIds.takeFirst().toLatin1();
        number.fill('\0', 33);
        number.replace(0, qMin(id.size(), 33), id.left(33));
        return true;
    }
    int GetDtmfCode(int) override {
        QMutexLocker lock(&queue_);
        return digits.isEmpty() ? 255 : digits.takeFirst();
    }
    void HookControl(int line, int state) override {
        calls << QStringLiteral("HookControl(%1,%2)").arg(line).arg(state);
    }
    bool HookDetect(int) override { return handsetLifted; }
    bool StartPlayFile(int line, const QString& file) override {
        calls << QStringLiteral("StartPlayFile(%1,%2)").arg(line).arg(file);
        return true;
    }
    void StopPlayFile(int line) override { calls << QStringLiteral("StopPlayFile(%1)").arg(line); }
    bool StartRecordFile(int line, const QString& file) override {
        calls << QStringLiteral("StartRecordFile(%1,%2)").arg(line).arg(file);
        return recordingStarts;
    }
    void StopRecordFile(int line) override { calls << QStringLiteral("StopRecordFile(%1)").arg(line); }
    void RecordFileToWaveFile(const QString& recording, const QString& wave) override {
        calls << QStringLiteral("RecordFileToWaveFile(%1,%2)").arg(recording, wave);
    }

  private:
    QMutex queue_;
};

class FakeSecondPhoneBox : public SecondPhoneBoxLibrary {
  public:
    FakeSecondPhoneBox() { SetSecondPhoneBox(this); }
    ~FakeSecondPhoneBox() override { SetSecondPhoneBox(nullptr); }

    int count = 1;
    int offHook = 0;           // what SW_CheckOffHook answers (1, 0, -1)
    int cidResult = 0;         // what SW_ReceiveCID answers while no number waits
    QStringList callerIds;     // numbers SW_ReceiveCID hands out, first first
    int recordStartResult = 0; // what SW_StartFileRecord answers (-1: not started)
    int recordEndResult = 1;   // what SW_CheckFileRecordEnd answers
    QStringList calls;         // SW_CheckOffHook, SW_ReceiveCID and SW_CheckFileRecordEnd are not recorded

    void SW_Init() override { calls << QStringLiteral("SW_Init"); }
    int SW_GetCount() override { return count; }
    void SW_SetType(int type) override { calls << QStringLiteral("SW_SetType(%1)").arg(type); }
    int SW_CheckOffHook(int) override { return offHook; }
    int SW_ReceiveCID(int, QByteArray& number) override {
        if (callerIds.isEmpty()) return cidResult;
        const QByteArray id = callerIds.takeFirst().toLatin1();
        number.fill('\0', 17);
        number.replace(0, qMin(id.size(), 17), id.left(17));
        return 1;
    }
    int SW_StartFileRecord(int channel, const QString& file, int size) override {
        calls << QStringLiteral("SW_StartFileRecord(%1,%2,%3)").arg(channel).arg(file).arg(size);
        return recordStartResult;
    }
    int SW_CheckFileRecordEnd(int) override { return recordEndResult; }
    void SW_StopFileRecord(int channel) override {
        calls << QStringLiteral("SW_StopFileRecord(%1)").arg(channel);
    }
};

class FakeSmsGateway : public SmsGatewayLibrary {
  public:
    FakeSmsGateway() { SetSmsGateway(this); }
    ~FakeSmsGateway() override { SetSmsGateway(nullptr); }

    int connectResult = 0;  // what Sms_Connect answers
    QList<int> sendResults; // what Sms_Send answers, first first; 0 once they are used up
    int left = 100;         // what Sms_KYSms answers; each sent message takes one
    QStringList calls;      // "Sms_Connect(host,123,name,***)", "Sms_Send(139...,text)"

    void Sms_Proxy(int kind, const QString& address, int port, int a, int b) override {
        calls << QStringLiteral("Sms_Proxy(%1,%2,%3,%4,%5)").arg(kind).arg(address).arg(port).arg(a).arg(b);
    }
    int Sms_Connect(const QString& host, qint64 account, const QString& login, const QString& password, int a,
                    int b) override {
        calls << QStringLiteral("Sms_Connect(%1,%2,%3,%4,%5,%6)")
                     .arg(host)
                     .arg(account)
                     .arg(login, password)
                     .arg(a)
                     .arg(b);
        return connectResult;
    }
    int Sms_Send(const QString& mobile, const QString& text, int& messageId) override {
        calls << QStringLiteral("Sms_Send(%1,%2)").arg(mobile, text);
        const int result = sendResults.isEmpty() ? 0 : sendResults.takeFirst();
        if (result >= 0) --left;
        messageId = result;
        return result;
    }
    int Sms_KYSms() override { return left; }
    void Sms_DisConnect() override { calls << QStringLiteral("Sms_DisConnect"); }
};

// A card reader with one card on it: the card keeps its blocks; a key other than the card's fails
// to authenticate; the card can leave the field after a number of searches.
class FakeCardReader : public CardReaderLibrary {
  public:
    FakeCardReader() { SetCardReader(this); }
    ~FakeCardReader() override { SetCardReader(nullptr); }

    bool readerPresent = true;   // what open_reader answers (a handle or 0)
    bool cardPresent = true;     // a card lies on the reader
    quint32 serial = 305419896;  // the card's serial
    QString cardKey = QStringLiteral("FFFFFFFFFFFF");
    int searchesBeforeGone = -1; // the card leaves the field after this many searches (-1: never)
    QMap<int, QString> blocks;   // written blocks by number; others read as 32 "0"
    QStringList calls;           // open, close, key loads, writes, beeps, sleeps

    int open_reader(int port, int speed) override {
        calls << QStringLiteral("open_reader(%1,%2)").arg(port).arg(speed);
        return readerPresent ? 3 : 0;
    }
    int close_reader(int handle) override {
        calls << QStringLiteral("close_reader(%1)").arg(handle);
        return 0;
    }
    int load_key_hex(int, int, int sector, const QString& key) override {
        calls << QStringLiteral("load_key_hex(%1)").arg(sector);
        loadedKey_ = key;
        return 0;
    }
    int find_card(int, int, quint32& found) override {
        if (searchesBeforeGone == 0) cardPresent = false;
        if (searchesBeforeGone > 0) --searchesBeforeGone;
        if (!cardPresent) return 1;
        found = serial;
        return 0;
    }
    int read_block_hex(int, int, int block, QString& hex) override {
        if (!cardPresent || loadedKey_.compare(cardKey, Qt::CaseInsensitive) != 0) return 1;
        hex = blocks.value(block, QString(32, QLatin1Char('0')));
        return 0;
    }
    int write_block_hex(int, int, int block, const QString& hex) override {
        if (!cardPresent || loadedKey_.compare(cardKey, Qt::CaseInsensitive) != 0) return 1;
        calls << QStringLiteral("write_block_hex(%1)").arg(block);
        blocks.insert(block, hex);
        return 0;
    }
    int cmd_beep(int, int a, int b) override {
        calls << QStringLiteral("cmd_beep(%1,%2)").arg(a).arg(b);
        return 0;
    }
    int sleep_card(int) override {
        calls << QStringLiteral("sleep_card");
        return 0;
    }

  private:
    QString loadedKey_;
};

} // namespace tarvik
