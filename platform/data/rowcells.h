#pragma once

// The rows of a list as read, held without an object per value: each row is a run of eight-byte
// cells in a slab of many rows, with a kind byte per cell. Numbers and flags sit in the cell itself.
// A text read from a list stays in its UTF-8 bytes, copied into a store of bytes (equal texts read
// down a column share one copy), and becomes a QString when it is read: a list is mostly texts, and
// most of them are never looked at. A text handed over as a QString is an index into a table of
// QStrings; anything else (stamps, bytes, nested packets, values of unusual kinds) an index into a
// table of values. A 100k-row list then takes a few hundred slabs and byte blocks instead of a row
// buffer and a value object per field.
//
// value() gives back exactly the QVariant that was stored (its kind, a null string, ...); a UTF-8
// text reads as QString::fromUtf8 of its bytes, made once for a text the same thread reads again.
//
// Rows received from the server may also be kept as the bytes they came in (keep()), checked but
// not yet decoded: they count at once, and each received part is decoded into its cells when one of
// its rows is first read. A list opened, counted and handed on, or shown a page at a time, decodes
// only the parts that are read. Reading from several threads at once is safe: a part is decoded
// under a lock, and until every kept part is decoded readers take that lock.

#include "platform/data/receivebuffers.h"
#include "platform/data/repeatedvalues.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace tarvik {

class RowCells {
  public:
    enum Kind : quint8 { Null = 0, Int, Double, Bool, Text, Other, Utf8 };

    explicit RowCells(int width) : width_(width < 0 ? 0 : width) {
        // About 64 kB of cells per slab, and a power of two of rows so that a row's slab is a shift.
        const size_t perRow = size_t(std::max(width_, 1)) * (sizeof(quint64) + 1);
        while (shift_ < 12 && (size_t(2) << shift_) * perRow <= kSlabBytes)
            ++shift_;
    }
    RowCells(const RowCells&) = delete;
    RowCells& operator=(const RowCells&) = delete;
    ~RowCells() {
        for (const auto& k : kept_)
            receivebuffers::give(std::move(k->bytes));
    }

    int width() const { return width_; }
    // The rows stored and kept (see keep()).
    quint32 size() const { return rows_; }
    // Tells these cells from any others made in the process's life (a reader that remembers where
    // it kept a value checks that it still fills the same cells).
    quint64 id() const { return id_; }

    // The cells of the next row, to be filled and then committed; the row does not count before.
    struct RowRef {
        quint64* bits;
        quint8* kinds;
    };
    RowRef nextRow() { return rowAt(rows_); }
    void commitRow() { ++rows_; }
    // The cells of a row by its number, its slab made when it has none yet (a kept part's rows are
    // filled where they stand).
    RowRef rowAt(quint32 row) {
        const quint32 slab = row >> shift_;
        if (slab >= slabs_.size()) slabs_.resize(size_t(slab) + 1);
        Slab& s = slabs_[slab];
        if (!s.bits) {
            const size_t n = size_t(width_) << shift_;
            s.bits.reset(new quint64[n]);
            s.kinds.reset(new quint8[n]);
        }
        const size_t at = size_t(row & mask()) * size_t(width_);
        return {s.bits.get() + at, s.kinds.get() + at};
    }

    // How kept rows are decoded: fill puts count rows of bytes (checked when they were kept) into
    // the cells from row first on, through rowAt.
    class Decoder {
      public:
        virtual ~Decoder() = default;
        virtual void fill(QByteArrayView bytes, quint32 count, RowCells& cells, quint32 first) = 0;
        // The same rows straight into rows of values (out[0] to out[count - 1]), each value as
        // value() reads it from the cells fill would fill. first: the first part of a run of
        // makeRows, whose kept bytes all stay where they are until the run ends.
        virtual void rows(QByteArrayView bytes, quint32 count, QVector<QVariant>* out, bool first) = 0;
    };
    // Keeps count rows as the bytes they came in, after the rows there are; they count at once and
    // are decoded by how when one of them is first read. Called while the cells are filled (by one
    // thread, before anyone reads them).
    void keep(QByteArray bytes, quint32 count, std::shared_ptr<Decoder> how) {
        if (count == 0) return;
        auto k = std::make_unique<Kept>();
        k->bytes = std::move(bytes);
        k->first = rows_;
        k->count = count;
        k->how = std::move(how);
        kept_.push_back(std::move(k));
        rows_ += count;
        // Every slab the kept rows need is in the table from now on: decoding them later only fills it.
        slabs_.resize(size_t((rows_ - 1) >> shift_) + 1);
        undecoded_.fetch_add(1, std::memory_order_release);
    }
    // Decodes every kept part not decoded yet (before reading the cells through storedRow).
    void decodeAll() const {
        if (!undecoded_.load(std::memory_order_acquire)) return;
        std::lock_guard lock(keptMutex_);
        for (const auto& k : kept_)
            decodeLocked(*k);
    }

    // Every row as values into out (size() of them), for a reader that makes them all once and then
    // drops the cells: a kept part not decoded yet goes from its bytes straight into its rows, without
    // filling its cells; the rest are made by stored(first, count), which reads them through storedRow.
    // Goes on after the parts makeAhead made: their rows are in out already.
    template <class Stored> void makeRows(QVector<QVariant>* out, Stored stored) const {
        std::lock_guard lock(keptMutex_);
        quint32 at = madeRows_;
        bool first = madeAhead_ == 0;
        for (size_t i = madeAhead_; i < kept_.size(); ++i) {
            const Kept& k = *kept_[i];
            if (k.decoded) continue;
            if (k.first > at) stored(at, k.first - at);
            k.how->rows(k.bytes, k.count, out + k.first, first);
            first = false;
            at = k.first + k.count;
        }
        if (rows_ > at) stored(at, rows_ - at);
    }
    // The rows of the next kept part into out (which has room for every row counted so far), as
    // makeRows makes them, for a reader that makes them all while later parts still arrive: makeRows
    // then goes on after the parts made so. False when the next rows are no kept part of its own
    // that nothing decoded (they are left to makeRows). Called by the thread that fills the cells.
    bool makeAhead(QVector<QVariant>* out) {
        std::lock_guard lock(keptMutex_);
        if (madeAhead_ >= kept_.size()) return false;
        Kept& k = *kept_[madeAhead_];
        if (k.decoded || k.first != madeRows_) return false;
        k.how->rows(k.bytes, k.count, out + k.first, madeAhead_ == 0);
        ++madeAhead_;
        madeRows_ = k.first + k.count;
        return true;
    }
    // The rows makeAhead made, from the first.
    quint32 madeAheadRows() const { return madeRows_; }

    // A copy of UTF-8 text bytes, for setUtf8; it stays where it is while the cells live.
    quint64 addUtf8(QByteArrayView bytes) {
        const size_t n = size_t(bytes.size());
        const size_t need = sizeof(quint32) + n;
        char* at;
        if (need > kBigText) {
            // A long text (a memo) takes a block of its own.
            bytes_.emplace_back(new char[need]);
            at = bytes_.back().get();
        } else {
            if (need > left_) {
                bytes_.emplace_back(new char[kByteBlock]);
                free_ = bytes_.back().get();
                left_ = kByteBlock;
            }
            at = free_;
            free_ += need;
            left_ -= need;
        }
        const quint32 len = quint32(n);
        std::memcpy(at, &len, sizeof len);
        if (n) std::memcpy(at + sizeof len, bytes.data(), n);
        return quint64(reinterpret_cast<quintptr>(at));
    }
    // The bytes kept by addUtf8.
    static QByteArrayView utf8Bytes(quint64 text) {
        const char* at = reinterpret_cast<const char*>(quintptr(text));
        quint32 len;
        std::memcpy(&len, at, sizeof len);
        return QByteArrayView(at + sizeof len, qsizetype(len));
    }
    static void setUtf8(RowRef r, int col, quint64 text) {
        r.kinds[col] = Utf8;
        r.bits[col] = text;
    }

    quint32 addText(QString s) {
        texts_.push_back(std::move(s));
        return quint32(texts_.size() - 1);
    }
    quint32 addOther(QVariant v) {
        others_.push_back(std::move(v));
        return quint32(others_.size() - 1);
    }

    static void setInt(RowRef r, int col, qint64 v) {
        r.kinds[col] = Int;
        std::memcpy(r.bits + col, &v, sizeof v);
    }
    static void setDouble(RowRef r, int col, double v) {
        r.kinds[col] = Double;
        std::memcpy(r.bits + col, &v, sizeof v);
    }
    static void setNull(RowRef r, int col) {
        r.kinds[col] = Null;
        r.bits[col] = 0;
    }
    static void setText(RowRef r, int col, quint32 text) {
        r.kinds[col] = Text;
        r.bits[col] = text;
    }
    // Any value, in the cell form its kind takes.
    void set(RowRef r, int col, const QVariant& v) {
        switch (v.typeId()) {
        case QMetaType::UnknownType:
            setNull(r, col);
            return;
        case QMetaType::LongLong:
            setInt(r, col, *static_cast<const qint64*>(v.constData()));
            return;
        case QMetaType::Double:
            setDouble(r, col, *static_cast<const double*>(v.constData()));
            return;
        case QMetaType::Bool:
            r.kinds[col] = Bool;
            r.bits[col] = *static_cast<const bool*>(v.constData()) ? 1 : 0;
            return;
        case QMetaType::QString:
            setText(r, col, addText(*static_cast<const QString*>(v.constData())));
            return;
        default:
            r.kinds[col] = Other;
            r.bits[col] = addOther(v);
            return;
        }
    }

    QVariant value(quint32 row, int col) const {
        if (row >= rows_ || col < 0 || col >= width_) return QVariant();
        if (undecoded_.load(std::memory_order_acquire)) {
            std::lock_guard lock(keptMutex_);
            decodeRowLocked(row);
            return storedValue(row, col);
        }
        return storedValue(row, col);
    }

    // One cell as stored: its kind, and its number, text or value by that kind (see storedRow); its
    // part decoded first when it was kept undecoded. For a reader that turns a cell into what it
    // shows without a value around it.
    struct StoredCell {
        quint8 kind;
        quint64 bits;
    };
    StoredCell storedCell(quint32 row, int col) const {
        if (row >= rows_ || col < 0 || col >= width_) return {Null, 0};
        if (undecoded_.load(std::memory_order_acquire)) {
            std::lock_guard lock(keptMutex_);
            decodeRowLocked(row);
        }
        const size_t at = size_t(row & mask()) * size_t(width_) + size_t(col);
        const Slab& s = slabs_[row >> shift_];
        return {s.kinds[at], s.bits[at]};
    }
    // The string of a cell of kind Text or Utf8 (for Utf8 as value() hands it out: the one this
    // thread made lately when it is short).
    QString storedText(const StoredCell& c) const {
        if (c.kind == Text) return texts_[qsizetype(c.bits)];
        if (const QString* made = madeUtf8Text(c.bits)) return *made;
        return QString::fromUtf8(utf8Bytes(c.bits));
    }

    // Replaces one stored value (a column whose type the whole list settled).
    void replace(quint32 row, int col, const QVariant& v) {
        if (row >= rows_ || col < 0 || col >= width_) return;
        if (undecoded_.load(std::memory_order_acquire)) {
            std::lock_guard lock(keptMutex_);
            decodeRowLocked(row);
        }
        const size_t at = size_t(row & mask()) * size_t(width_);
        const Slab& s = slabs_[row >> shift_];
        set(RowRef{s.bits.get() + at, s.kinds.get() + at}, col, v);
    }

    // A stored row's cells, to read a whole row at once: a cell's kind, and its number, text
    // (textAt, utf8Bytes) or value (otherAt) by that kind. Kept rows are read so after decodeAll.
    struct ConstRowRef {
        const quint64* bits;
        const quint8* kinds;
    };
    ConstRowRef storedRow(quint32 row) const {
        const size_t at = size_t(row & mask()) * size_t(width_);
        const Slab& s = slabs_[row >> shift_];
        return {s.bits.get() + at, s.kinds.get() + at};
    }
    const QString& textAt(quint64 bits) const { return texts_[qsizetype(bits)]; }
    const QVariant& otherAt(quint64 bits) const { return others_[qsizetype(bits)]; }

    // The row as values.
    QVector<QVariant> row(quint32 row) const {
        QVector<QVariant> out(width_);
        if (row >= rows_) return out;
        std::unique_lock<std::mutex> lock;
        if (undecoded_.load(std::memory_order_acquire)) {
            lock = std::unique_lock(keptMutex_);
            decodeRowLocked(row);
        }
        for (int c = 0; c < width_; ++c)
            out[c] = storedValue(row, c);
        return out;
    }

  private:
    static constexpr size_t kSlabBytes = 64 * 1024;
    static constexpr size_t kByteBlock = 64 * 1024;
    static constexpr size_t kBigText = 8 * 1024;
    // The strings made from kept texts that a thread keeps (see madeUtf8Text): 2^kSharedTextBits of
    // them, each of at most kSharedTextBytes bytes of UTF-8.
    static constexpr int kSharedTextBits = 8;
    static constexpr qsizetype kSharedTextBytes = 256;
    quint32 mask() const { return (quint32(1) << shift_) - 1; }

    QVariant storedValue(quint32 row, int col) const {
        const size_t at = size_t(row & mask()) * size_t(width_) + size_t(col);
        const Slab& s = slabs_[row >> shift_];
        const quint64 bits = s.bits[at];
        switch (s.kinds[at]) {
        case Int: {
            qint64 v;
            std::memcpy(&v, &bits, sizeof v);
            return QVariant(v);
        }
        case Double: {
            double v;
            std::memcpy(&v, &bits, sizeof v);
            return QVariant(v);
        }
        case Bool:
            return QVariant(bits != 0);
        case Text:
            return QVariant(texts_[qsizetype(bits)]);
        case Other:
            return others_[qsizetype(bits)];
        case Utf8:
            if (const QString* made = madeUtf8Text(bits)) return QVariant(*made);
            return QVariant(QString::fromUtf8(utf8Bytes(bits)));
        default:
            return QVariant();
        }
    }

    // A text kept as UTF-8 as a QString. The strings this thread made lately stay with it, found by
    // where their bytes are kept and in which cells: a text read again (equal texts down a column
    // share one kept copy, see RepeatedTexts, and a grid reads its shown rows on every paint) is
    // handed out as the string made before, where each read made and freed one of its own. Kept
    // bytes never change while their cells live, and no other cells ever take the same id(), so an
    // entry found is that text. The string stays in this thread's table until this thread makes
    // another text: the caller copies it at once (into the value it hands out), which costs one
    // count on the string where a copy returned and copied again cost two and a release. Long texts
    // are not kept (nullptr), so that a thread keeps little: they are made afresh on each read.
    const QString* madeUtf8Text(quint64 bits) const {
        const QByteArrayView bytes = utf8Bytes(bits);
        if (bytes.size() > kSharedTextBytes) return nullptr;
        struct Made {
            quint64 cells = 0; // no cells have id 0
            quint64 bits = 0;
            QString text;
        };
        thread_local std::array<Made, size_t(1) << kSharedTextBits> made;
        Made& m = made[size_t((bits * 0x9E3779B97F4A7C15ull) >> (64 - kSharedTextBits))];
        if (m.bits != bits || m.cells != id_) {
            m.text = QString::fromUtf8(bytes);
            m.bits = bits;
            m.cells = id_;
        }
        return &m.text;
    }

    // Rows kept as received (see keep()), decoded once.
    struct Kept {
        QByteArray bytes; // given back to be received into again once decoded (see receivebuffers.h)
        quint32 first = 0, count = 0;
        std::shared_ptr<Decoder> how;
        bool decoded = false;
    };
    // Under keptMutex_: decodes the kept part holding row, when the row is one of a part not
    // decoded yet.
    void decodeRowLocked(quint32 row) const {
        const auto after =
            std::upper_bound(kept_.begin(), kept_.end(), row,
                             [](quint32 r, const std::unique_ptr<Kept>& k) { return r < k->first; });
        if (after == kept_.begin()) return;
        Kept& k = **(after - 1);
        if (row - k.first < k.count) decodeLocked(k);
    }
    void decodeLocked(Kept& k) const {
        if (k.decoded) return;
        // Filling cells is not a change of what they hold: the rows read as if decoded when kept.
        auto& self = const_cast<RowCells&>(*this);
        k.how->fill(k.bytes, k.count, self, k.first);
        k.decoded = true;
        receivebuffers::give(std::move(k.bytes));
        k.bytes = QByteArray();
        k.how.reset();
        undecoded_.fetch_sub(1, std::memory_order_release);
    }

    struct Slab {
        std::unique_ptr<quint64[]> bits;
        std::unique_ptr<quint8[]> kinds;
    };
    static quint64 nextId() {
        static std::atomic<quint64> last{0};
        return ++last;
    }
    const quint64 id_ = nextId();
    int width_;
    int shift_ = 4; // at least 16 rows per slab
    quint32 rows_ = 0;
    std::vector<Slab> slabs_;
    QList<QString> texts_;
    QList<QVariant> others_;
    // UTF-8 texts: blocks of kByteBlock bytes (free_ points into the one being filled) and long
    // texts each in a block of its own.
    std::vector<std::unique_ptr<char[]>> bytes_;
    char* free_ = nullptr;
    size_t left_ = 0;
    std::vector<std::unique_ptr<Kept>> kept_;   // in the order of their rows
    size_t madeAhead_ = 0;                      // kept parts whose rows makeAhead made, from the first
    quint32 madeRows_ = 0;                      // the rows of those
    mutable std::atomic<quint32> undecoded_{0}; // kept parts not decoded yet
    mutable std::mutex keptMutex_;
};

// Equal texts down a column of a list kept as cells share one copy of their bytes, as
// RepeatedValues shares decoded values: the previous row's text is checked first, then the table of
// the texts seen. The table's keys are the kept bytes themselves: nothing is copied but the text,
// once.
class RepeatedTexts {
  public:
    // Starts over when the texts seen were kept in other cells than these (a decoder that fills two
    // sets of cells must not hand the second a text kept in the first). Called before a run of texts.
    void keepIn(const RowCells& cells) {
        if (cells.id() == cells_) return;
        *this = RepeatedTexts();
        cells_ = cells.id();
    }
    // Where the text of bytes is kept in cells (see keepIn).
    quint64 text(QByteArrayView bytes, RowCells& cells) {
        // The previous text's bytes are known here: an unequal length costs no visit to them.
        if (last_ && lastBytes_.size() == bytes.size() &&
            sameBytes(lastBytes_.data(), bytes.data(), size_t(bytes.size())))
            return last_;
        const bool warm = cold_ == 0;
        if (!warm) --cold_;
        if (const quint64* seen = warm ? shared_.find(bytes) : nullptr) {
            last_ = *seen;
        } else {
            last_ = cells.addUtf8(bytes);
            if (warm) shared_.remember(RowCells::utf8Bytes(last_), last_);
        }
        lastBytes_ = RowCells::utf8Bytes(last_);
        return last_;
    }

  private:
    // The table starts after the first texts that differ from the one above them, as RepeatedValues'
    // does: a short list would spend more on filling it than its few shared copies save.
    static constexpr int kColdTexts = 128;
    int cold_ = kColdTexts;
    quint64 cells_ = 0; // RowCells::id() of the cells the texts seen are kept in
    quint64 last_ = 0;
    QByteArrayView lastBytes_; // the kept bytes of last_
    SeenTable<QByteArrayView, quint64> shared_;
};

} // namespace tarvik
