#pragma once

// The texts of rows made from a list in one go: short texts are written one after another into
// shared blocks of UTF-16, each string holding its block as any QString holds its data, so that
// making and later freeing a large list costs an allocation per block instead of one per text. A
// string changed while others share its block copies itself out first, as any shared QString does;
// the block goes when its last string goes. Each text reads exactly as QString::fromUtf8 of its
// bytes (terminated, null only for null bytes). Blocks start small and double up to 32 kB, so that
// a short list takes little, and a string kept after its list is gone holds at most one block.

#include <QByteArrayView>
#include <QString>
#include <algorithm>
#include <cstring>
#include <utility>

namespace tarvik {

class TextBlocks {
  public:
    TextBlocks() = default;
    TextBlocks(const TextBlocks&) = delete;
    TextBlocks& operator=(const TextBlocks&) = delete;
    TextBlocks(TextBlocks&& o) noexcept : block_(o.block_), free_(o.free_), left_(o.left_), next_(o.next_) {
        o.block_ = nullptr;
        o.left_ = 0;
    }
    TextBlocks& operator=(TextBlocks&& o) noexcept {
        if (this != &o) {
            release();
            std::swap(block_, o.block_);
            std::swap(free_, o.free_);
            std::swap(left_, o.left_);
            std::swap(next_, o.next_);
        }
        return *this;
    }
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
    static constexpr qsizetype kFirstBlock = 512;  // UTF-16 units: 1 kB
    static constexpr qsizetype kBlock = 16 * 1024; // the largest: 32 kB
    static constexpr qsizetype kLongest = 256;     // bytes; longer texts are allocated on their own

    void renew() {
        release();
        auto [d, p] = Data::allocate(next_);
        if (!d) qBadAlloc();
        block_ = d;
        free_ = p;
        left_ = next_;
        next_ = std::min(next_ * 2, kBlock);
    }
    void release() {
        if (block_ && !block_->deref()) Data::deallocate(block_);
        block_ = nullptr;
        left_ = 0;
    }

    Data* block_ = nullptr; // held by this object too until it moves on to the next
    char16_t* free_ = nullptr;
    qsizetype left_ = 0;
    qsizetype next_ = kFirstBlock; // the size of the next block
};

} // namespace tarvik
