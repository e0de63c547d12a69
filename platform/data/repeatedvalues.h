#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QVariant>
#include <cstring>
#include <string>

namespace tarvik {

// Values repeat down a column of a list (dealer codes, states, salespeople, stamps): equal encoded
// values share one decoded value, found by their bytes without decoding them again: fewer
// allocations and less memory for large lists. The previous row's value is checked first; then a
// small table of the values seen, emptied when it grows past kMaxShared. A column whose table filled
// up with fewer hits than entries holds mostly distinct values (numbers, names, phones): the table
// only costs there, and the column stops using it.
class RepeatedValues {
  public:
    // The value for bytes: make() decodes them when they were not seen (it may throw).
    template <typename Make> const QVariant& value(QByteArrayView bytes, Make make) {
        if (haveLast_ && size_t(bytes.size()) == last_.size() &&
            std::memcmp(bytes.data(), last_.data(), last_.size()) == 0)
            return lastValue_;
        auto it = useShared_ ? shared_.constFind(QByteArray::fromRawData(bytes.data(), bytes.size()))
                             : shared_.constEnd();
        if (it != shared_.constEnd()) {
            lastValue_ = it.value();
            ++hits_;
        } else {
            lastValue_ = make();
            remember(bytes);
        }
        last_.assign(bytes.data(), size_t(bytes.size()));
        haveLast_ = true;
        return lastValue_;
    }

  private:
    static constexpr int kMaxShared = 512;

    void remember(QByteArrayView bytes) {
        if (!useShared_) return;
        if (shared_.size() >= kMaxShared) {
            useShared_ = hits_ >= kMaxShared;
            shared_.clear();
            hits_ = 0;
            if (!useShared_) return;
        }
        shared_.insert(QByteArray(bytes.data(), bytes.size()), lastValue_);
    }

    bool haveLast_ = false;
    std::string last_;
    QVariant lastValue_;
    QHash<QByteArray, QVariant> shared_;
    bool useShared_ = true;
    int hits_ = 0;
};

} // namespace tarvik
