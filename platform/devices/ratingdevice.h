#pragma once

// The customer rating device at the sales counter: the calls of its library as the client makes
// them, the library in force (a backend that finds no device unless one is installed), a simulated
// device for demonstrations and a scripted one for tests. Ratings: 1 satisfied, 2 fairly satisfied,
// 3 dissatisfied; 0 and -1 mean no rating.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>

namespace tarvik {

class RatingDeviceLibrary {
  public:
    virtual ~RatingDeviceLibrary() = default;
    virtual bool ClosePort() = 0;         // true when the serial port is (now) closed
    virtual bool OpenPort(int port) = 0;  // true when the port opened
    // True when a device answers on the port; `id` (seven characters, preset "000000_") then holds
    // its hardware id as hexadecimal text.
    virtual bool SearchHdIdOnCurrentCommPort(QByteArray& id) = 0;
    virtual void SetCurrentHdID(int id) = 0;
    virtual bool SetScoreTimeLimit(int seconds) = 0;
    virtual bool SetVolumeNums(int volume) = 0;
    virtual bool SetStarNums(int stars) = 0;
    virtual bool TouchDevice(int mode) = 0; // true when the device started asking for a rating
    // True when it could read; the record holds a rating when values[0] is not 0, the rating being
    // values[1].
    virtual bool GetRecordOnTop(std::array<int, 8>& values) = 0;
    virtual void DelRecordOnTop() = 0;
};

// The library in force, and its installation (not owned; nullptr: none found).
RatingDeviceLibrary& RatingDevice();
void SetRatingDevice(RatingDeviceLibrary* library);

// A device that does what it is asked and rates with the rating it is given (the demonstrations'
// device: TARVIK_SIMULATED_RATING names the rating, 1 when unset).
class SimulatedRatingDevice : public RatingDeviceLibrary {
  public:
    explicit SimulatedRatingDevice(int rating = 1) : rating_(rating) {}
    void setRating(int rating) { rating_ = rating; }
    bool ClosePort() override;
    bool OpenPort(int port) override;
    bool SearchHdIdOnCurrentCommPort(QByteArray& id) override;
    void SetCurrentHdID(int) override {}
    bool SetScoreTimeLimit(int) override { return open_; }
    bool SetVolumeNums(int) override { return open_; }
    bool SetStarNums(int) override { return open_; }
    bool TouchDevice(int) override;
    bool GetRecordOnTop(std::array<int, 8>& values) override;
    void DelRecordOnTop() override { touched_ = false; }

  private:
    int rating_;
    bool open_ = false, touched_ = false;
};

// A device whose answers a test scripts: each call answers its scripted result (true by default)
// and is recorded with its argument ("OpenPort 6", "SetCurrentHdID 161", ...).
class ScriptedRatingDevice : public RatingDeviceLibrary {
  public:
    QStringList calls;
    QStringList failing;            // names of the calls that answer false
    QByteArray hardwareId = "00000A1"; // what the search writes into the buffer
    bool readable = true;             // GetRecordOnTop's answer
    std::array<int, 8> record{1, 1}; // what GetRecordOnTop reads

    bool ClosePort() override { return answer(QStringLiteral("ClosePort")); }
    bool OpenPort(int port) override { return answer(QStringLiteral("OpenPort %1").arg(port), "OpenPort"); }
    bool SearchHdIdOnCurrentCommPort(QByteArray& id) override {
        calls << QStringLiteral("SearchHdIdOnCurrentCommPort ") + QString::fromLatin1(id);
        if (failing.contains(QStringLiteral("SearchHdIdOnCurrentCommPort"))) return false;
        id = hardwareId;
        return true;
    }
    void SetCurrentHdID(int id) override { calls << QStringLiteral("SetCurrentHdID %1").arg(id); }
    bool SetScoreTimeLimit(int s) override { return answer(QStringLiteral("SetScoreTimeLimit %1").arg(s), "SetScoreTimeLimit"); }
    bool SetVolumeNums(int v) override { return answer(QStringLiteral("SetVolumeNums %1").arg(v), "SetVolumeNums"); }
    bool SetStarNums(int n) override { return answer(QStringLiteral("SetStarNums %1").arg(n), "SetStarNums"); }
    bool TouchDevice(int m) override { return answer(QStringLiteral("TouchDevice %1").arg(m), "TouchDevice"); }
    bool GetRecordOnTop(std::array<int, 8>& values) override {
        calls << QStringLiteral("GetRecordOnTop");
        values = record;
        return readable;
    }
    void DelRecordOnTop() override { calls << QStringLiteral("DelRecordOnTop"); }

  private:
    bool answer(const QString& call, const char* name = nullptr) {
        calls << call;
        return !failing.contains(name ? QString::fromLatin1(name) : call);
    }
};

} // namespace tarvik
