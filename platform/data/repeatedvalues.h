#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QVariant>
#include <cstring>
#include <string>

namespace tarvik {

// Whether n bytes at a and at b are the same, for texts compared with the one above them in their
// column: short ones without a call, and the last eight bytes first, since texts that differ down a
// column mostly differ at their end (running numbers, phone numbers, codes).
// Texts of a list are mostly short: up to 64 bytes they are compared a word at a time in place.
Q_ALWAYS_INLINE bool sameBytes(const char* a, const char* b, size_t n) {
    if (n >= 8) {
        quint64 x, y;
        std::memcpy(&x, a + n - 8, 8);
        std::memcpy(&y, b + n - 8, 8);
        if (x != y) return false;
        if (n > 64) return std::memcmp(a, b, n - 8) == 0;
        // The words before the last eight bytes (the last of them may overlap those).
        for (size_t i = 0; i + 8 < n; i += 8) {
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            if (x != y) return false;
        }
        return true;
    }
    if (n >= 4) {
        quint32 x, y, u, v;
        std::memcpy(&x, a, 4);
        std::memcpy(&y, b, 4);
        std::memcpy(&u, a + n - 4, 4);
        std::memcpy(&v, b + n - 4, 4);
        return x == y && u == v;
    }
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Values repeat down a column of a list (dealer codes, states, salespeople, stamps): equal encoded
// values share one decoded value, found by their bytes without decoding them again: fewer
// allocations and less memory for large lists. The previous row's value is checked first; then a
// small table of the values seen, emptied when it grows past kMaxShared. A column whose table filled
// up with fewer hits than entries holds mostly distinct values (numbers, names, phones): the table
// only costs there, and the column stops using it. The table starts after the first kColdValues
// values that differ from the row before: a short list (the most frequent kind) would spend more on
// filling it than it saves.
// The table of the values seen down a column, keyed by their bytes (or by a view of bytes kept
// elsewhere): emptied when it grows past kMaxShared; once it filled up with fewer hits than entries,
// the column stops using it.
template <typename Key, typename V> class SeenTable {
  public:
    const V* find(const Key& key) {
        if (!use_) return nullptr;
        const auto it = map_.constFind(key);
        if (it == map_.constEnd()) return nullptr;
        ++hits_;
        return &it.value();
    }
    void remember(const Key& key, const V& value) {
        if (!use_) return;
        if (map_.size() >= kMaxShared) {
            use_ = hits_ >= kMaxShared;
            map_.clear();
            hits_ = 0;
            if (!use_) return;
        }
        map_.insert(key, value);
    }

  private:
    static constexpr int kMaxShared = 512;
    QHash<Key, V> map_;
    bool use_ = true;
    int hits_ = 0;
};

// V is the decoded value: a QVariant in general; a QString where the reader makes the cell itself,
// so that a shared text goes into its cell without a copy through the variant's type interface.
template <typename V> class RepeatedOf {
  public:
    // The value for bytes: make() decodes them when they were not seen (it may throw).
    template <typename Make> const V& value(QByteArrayView bytes, Make make) {
        if (haveLast_ && size_t(bytes.size()) == last_.size() && sameBytes(bytes.data(), last_.data(), last_.size()))
            return lastValue_;
        const bool warm = cold_ == 0;
        if (!warm) --cold_;
        if (const V* seen =
                warm ? shared_.find(QByteArray::fromRawData(bytes.data(), bytes.size())) : nullptr) {
            lastValue_ = *seen;
        } else {
            lastValue_ = make();
            if (warm) shared_.remember(QByteArray(bytes.data(), bytes.size()), lastValue_);
        }
        last_.assign(bytes.data(), size_t(bytes.size()));
        haveLast_ = true;
        return lastValue_;
    }

  private:
    static constexpr int kColdValues = 128;
    int cold_ = kColdValues;
    bool haveLast_ = false;
    std::string last_;
    V lastValue_;
    SeenTable<QByteArray, V> shared_;
};

using RepeatedValues = RepeatedOf<QVariant>;

} // namespace tarvik
