#include "platform/devices/ratingdevice.h"

namespace tarvik {

namespace {

// No device: the port cannot be opened and nothing is read.
class NoRatingDevice : public RatingDeviceLibrary {
  public:
    bool ClosePort() override { return true; }
    bool OpenPort(int) override { return false; }
    bool SearchHdIdOnCurrentCommPort(QByteArray&) override { return false; }
    void SetCurrentHdID(int) override {}
    bool SetScoreTimeLimit(int) override { return false; }
    bool SetVolumeNums(int) override { return false; }
    bool SetStarNums(int) override { return false; }
    bool TouchDevice(int) override { return false; }
    bool GetRecordOnTop(std::array<int, 8>&) override { return false; }
    void DelRecordOnTop() override {}
};

NoRatingDevice noDevice;
// Kept as a bare pointer, so an installed library has to outlive its use or be replaced by nullptr
// first.
RatingDeviceLibrary* installed = nullptr;

} // namespace

RatingDeviceLibrary& RatingDevice() {
    return installed ? *installed : noDevice;
}

void SetRatingDevice(RatingDeviceLibrary* library) {
    installed = library;
}

bool SimulatedRatingDevice::ClosePort() {
    open_ = false;
    return true;
}

bool SimulatedRatingDevice::OpenPort(int) {
    open_ = true;
    return true;
}

bool SimulatedRatingDevice::SearchHdIdOnCurrentCommPort(QByteArray& id) {
    if (!open_) return false;
    id = QByteArrayLiteral("000A1B2");
    return true;
}

bool SimulatedRatingDevice::TouchDevice(int) {
    touched_ = open_;
    return open_;
}

bool SimulatedRatingDevice::GetRecordOnTop(std::array<int, 8>& values) {
    values.fill(0);
    if (!open_) return false;
    // Stays 1 over repeated reads until DelRecordOnTop. The rating is filled in even without a
    // touch, so values[0] has to be tested first.
    values[0] = touched_ ? 1 : 0;
    values[1] = rating_;
    return true;
}

} // namespace tarvik
