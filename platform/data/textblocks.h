#pragma once

// The texts of rows made from a list in one go: short texts are written one after another into
// shared blocks of UTF-16, each string holding its block as any QString holds its data, so that
// making and later freeing a large list costs an allocation per block instead of one per text. A
// string changed while others share its block copies itself out first, as any shared QString does;
// the block goes when its last string goes. Each text reads exactly as QString::fromUtf8 of its
// bytes (terminated, null only for null bytes).

#include <QByteArrayView>
#include <QString>
#include <cstring>

namespace tarvik {

class TextBlocks {
  public:
    TextBlocks() = default;
    TextBlocks(const TextBlocks&) = delete;
    TextBlocks& operator=(const TextBlocks&) = delete;
    ~TextBlocks() { release(); }

    QString make(QByteArrayView utf8) {
        const qsizetype n = utf8.size();
        // Empty texts are Qt's shared empty string; memos take their own allocation.
        if (n == 0 || n > kLongest) return QString::fromUtf8(utf8);
        // UTF-8 never takes fewer bytes than the UTF-16 units it decodes to; one more ends the string.
        if (left_ < n + 1) renew();
        char16_t* const out = free_;
        const auto* in = reinterpret_cast<const uchar*>(utf8.data());
        uchar high = 0;
        for (qsizetype i = 0; i < n; ++i)
            high |= in[i];
        qsizetype len = n;
        if (high < 0x80) {
            for (qsizetype i = 0; i < n; ++i)
                out[i] = char16_t(in[i]);
        } else {
            // Anything else as Qt decodes it (replacement characters for what is not UTF-8).
            const QString s = QString::fromUtf8(utf8);
            len = s.size();
            std::memcpy(out, s.utf16(), size_t(len) * sizeof(char16_t));
        }
        out[len] = u'\0';
        free_ += len + 1;
        left_ -= len + 1;
        block_->ref();
        return QString(QStringPrivate(block_, out, len));
    }

  private:
    using Data = QTypedArrayData<char16_t>;
    static constexpr qsizetype kBlock = 16 * 1024; // UTF-16 units: 32 kB
    static constexpr qsizetype kLongest = 256;     // bytes; longer texts are allocated on their own

    void renew() {
        release();
        auto [d, p] = Data::allocate(kBlock);
        if (!d) qBadAlloc();
        block_ = d;
        free_ = p;
        left_ = kBlock;
    }
    void release() {
        if (block_ && !block_->deref()) Data::deallocate(block_);
        block_ = nullptr;
        left_ = 0;
    }

    Data* block_ = nullptr; // held by this object too until it moves on to the next
    char16_t* free_ = nullptr;
    qsizetype left_ = 0;
};

} // namespace tarvik
