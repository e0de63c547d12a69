#include "rowchunk.h"

#include "packetcodec.h"
#include "rowcells.h"
#include "textblocks.h"

#include <array>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace tarvik {

QByteArray encodeRowChunk(const QVector<Row>& rows, qsizetype from, qsizetype count,
                          const QVector<FieldDef>& fields) {
    CborWriter w;
    const int nf = int(fields.size());
    for (qsizetype k = from; k < from + count; ++k) {
        const Row& row = rows[k];
        w.head(4, quint64(nf));
        const int have = int(row.size());
        for (int i = 0; i < nf; ++i) {
            if (i < have)
                packetcodec::writeValue(w, row[i], fields[i]);
            else
                w.null();
        }
    }
    return w.take();
}

namespace {

// Equal texts down a column of rows made straight from kept chunks share one string, found by the
// kept bytes themselves, which stay where they are while the rows are made (nothing is copied to
// find them): the text above first, then a table of the texts seen, which starts after the first
// kColdTexts texts that differ from the one above (a short list would spend more on it than it
// saves). Started over for each run of rows made.
class KeptStrings {
  public:
    template <class Make> const QString& text(QByteArrayView bytes, Make make) {
        if (haveLast_ && last_.size() == bytes.size() &&
            sameBytes(last_.data(), bytes.data(), size_t(bytes.size())))
            return lastString_;
        const bool warm = cold_ == 0;
        if (!warm) --cold_;
        if (const QString* seen = warm ? seen_.find(bytes) : nullptr) {
            lastString_ = *seen;
        } else {
            lastString_ = make();
            if (warm) seen_.remember(bytes, lastString_);
        }
        last_ = bytes;
        haveLast_ = true;
        return lastString_;
    }

  private:
    static constexpr int kColdTexts = 128;
    int cold_ = kColdTexts;
    bool haveLast_ = false;
    QByteArrayView last_;
    QString lastString_;
    SeenTable<QByteArrayView, QString> seen_;
};

} // namespace

struct RowChunkDecoder::Impl {
    // How a column reads, settled once for the list: the common encodings of its type are read on
    // the spot, the rest through readValue (which also refuses what does not fit the field), or
    // for an untyped column through readNatural.
    enum Way : quint8 { General, Untyped, TextWay, IntWay, RealWay };
    // A column and what was seen down it, in one place: a value reaches its column's state with one
    // index.
    struct Column {
        Way way = General;
        RepeatedValues repeated; // values read the general way
        // For decode: the texts read on the spot, kept as strings so that a row's cell is made from
        // the shared string straight away.
        RepeatedOf<QString> strings;
        // For rows made straight from kept chunks: the texts seen (valid during one run of rows
        // made), and the column's short texts in blocks of their own (a string kept from one column
        // holds no other column's texts).
        KeptStrings kept;
        TextBlocks blocks;
        // For decodeInto: where each text seen was kept.
        RepeatedTexts texts;
        // For decodeInto: the last value read the general way that was kept as a value of its own
        // (a stamp), as encoded, and where, so that the same one on the rows below shares it.
        struct LastOther {
            quint64 cells = 0; // RowCells::id() of the cells it went into; 0: none
            std::string encoded;
            quint64 index = 0;
        } lastOther;
        // For the check of kept chunks: the last value read the general way that passed, as encoded.
        std::string lastPassed;
        bool passed = false;
    };
    QVector<FieldDef> fields;
    std::vector<Column> columns;
    std::vector<const quint8*> steps;   // each column's steps for the check of kept chunks (see check)
    std::unique_ptr<bool[]> textColumn; // whether each column reads texts on the spot (TextWay)
};

namespace {
const std::array<std::array<quint8, 256>, 6>& stepTables();
}

RowChunkDecoder::RowChunkDecoder(const QVector<FieldDef>& fields, const QVector<int>& untyped)
    : d(std::make_shared<Impl>()) {
    d->fields = fields;
    d->columns.resize(size_t(fields.size()));
    for (int c = 0; c < fields.size(); ++c) {
        const FieldType t = fields[c].type;
        d->columns[size_t(c)].way = isTextType(t)                                           ? Impl::TextWay
                                    : (t == FieldType::Integer || t == FieldType::LargeInt) ? Impl::IntWay
                                    : (t == FieldType::Float || t == FieldType::Bcd)        ? Impl::RealWay
                                                                                            : Impl::General;
    }
    for (int c : untyped)
        if (c >= 0 && c < fields.size()) d->columns[size_t(c)].way = Impl::Untyped;
    d->steps.resize(d->columns.size());
    d->textColumn.reset(new bool[d->columns.size()]());
    for (size_t c = 0; c < d->columns.size(); ++c) {
        const bool flag =
            d->columns[c].way == Impl::General && fields[qsizetype(c)].type == FieldType::Boolean;
        d->steps[c] = stepTables()[flag ? 5 : d->columns[c].way].data();
        d->textColumn[c] = d->columns[c].way == Impl::TextWay;
    }
}

RowChunkDecoder::~RowChunkDecoder() = default;

// Reads the value of column c where the reader stands, as readRowChunk reads every value: the
// common encodings of the column's type go to the target on the spot, the rest through readValue
// (which also refuses what does not fit the field).
template <class Target>
Q_ALWAYS_INLINE void readCell(RowChunkDecoder::Impl& d, packetcodec::CborReader& r, int c, Target& target) {
    using Impl = RowChunkDecoder::Impl;
    using Reader = packetcodec::CborReader;
    if (r.atEnd()) throw Reader::Unhandled();
    Impl::Column& column = d.columns[size_t(c)];
    const uchar first = *r.pos();
    const quint8 major = quint8(first >> 5);
    const Impl::Way way = column.way;
    if (first == 0xf6 || first == 0xf7) { // null, undefined
        r.head();
        target.null(c);
    } else if (way == Impl::TextWay && major == 3) {
        const Reader::Head h = r.head();
        target.text(c, column, r.content(h.arg), r);
    } else if ((way == Impl::IntWay || way == Impl::RealWay) && (major == 0 || major == 1)) {
        const Reader::Head h = r.head();
        if (h.arg > quint64(std::numeric_limits<qint64>::max())) throw Reader::Unhandled();
        const qint64 n = h.major == 0 ? qint64(h.arg) : -1 - qint64(h.arg);
        if (way == Impl::IntWay)
            target.integer(c, n);
        else
            target.real(c, double(n));
    } else if (way == Impl::RealWay && first == 0xfb) {
        const Reader::Head h = r.head();
        double v;
        const quint64 bits = h.arg;
        memcpy(&v, &bits, sizeof v);
        target.real(c, v);
    } else if (way == Impl::Untyped) {
        target.value(c, packetcodec::readNatural(r, column.repeated));
    } else {
        const uchar* from = r.pos();
        QVariant v = packetcodec::readValue(r, d.fields[c], column.repeated);
        target.general(c, column, QByteArrayView(from, r.pos() - from), std::move(v));
    }
}

// Reads count rows of a chunk cell by cell (see readCell). The target takes row(), null(c),
// text(c, column, bytes, reader), integer(c, n), real(c, v), value(c, v) (an untyped column's),
// general(c, column, encoded, v) (any other value), rowDone().
template <class Target>
void readRowChunk(RowChunkDecoder::Impl& d, QByteArrayView chunk, qint64 count, Target& target) {
    using Reader = packetcodec::CborReader;
    const packetcodec::NestingGuard guard;
    Reader r(chunk);
    r.setLenientText(true);
    const int nf = int(d.fields.size());
    try {
        // Every row takes a byte at least: a count beyond the bytes cannot be true.
        if (count < 0 || quint64(count) > quint64(chunk.size())) throw Reader::Unhandled();
        for (qint64 i = 0; i < count; ++i) {
            const Reader::Head rh = r.head();
            if (rh.major != 4 || rh.arg != quint64(nf)) throw Reader::Unhandled();
            target.row();
            for (int c = 0; c < nf; ++c)
                readCell(d, r, c, target);
            target.rowDone();
        }
        if (!r.atEnd()) throw Reader::Unhandled();
    } catch (const Reader::Unhandled&) { // Not logged: passed on as a malformed answer
        packetcodec::malformed("row chunk");
    }
}

namespace {

// Decodes count rows of a chunk into cells: after the rows there are, or (fillAt) into the rows
// from *fillAt on, which a kept chunk's rows already count.
void cellsOf(RowChunkDecoder::Impl& d, QByteArrayView chunk, qint64 count, RowCells& out, quint32* fillAt) {
    using Impl = RowChunkDecoder::Impl;
    // Texts kept as the UTF-8 they came in (decoded when read: lenient, as decodeText).
    struct Cells {
        RowCells& out;
        quint32* fillAt;
        RowCells::RowRef at{};
        void row() { at = fillAt ? out.rowAt((*fillAt)++) : out.nextRow(); }
        void null(int c) { RowCells::setNull(at, c); }
        void text(int c, Impl::Column& column, QByteArrayView b, packetcodec::CborReader&) {
            RowCells::setUtf8(at, c, column.texts.text(b, out));
        }
        void integer(int c, qint64 n) { RowCells::setInt(at, c, n); }
        void real(int c, double v) { RowCells::setDouble(at, c, v); }
        void value(int c, QVariant&& v) { out.set(at, c, v); }
        // A value encoded as the one above it in its column shares its stored value (stamps repeat
        // down a list: one day's work, a default stamp); the cells never change a stored value in
        // place.
        void general(int c, Impl::Column& column, QByteArrayView encoded, QVariant&& v) {
            Impl::Column::LastOther& last = column.lastOther;
            if (last.cells == out.id() && size_t(encoded.size()) == last.encoded.size() &&
                sameBytes(encoded.data(), last.encoded.data(), last.encoded.size())) {
                at.kinds[c] = RowCells::Other;
                at.bits[c] = last.index;
                return;
            }
            out.set(at, c, v);
            if (at.kinds[c] == RowCells::Other) {
                last.cells = out.id();
                last.encoded.assign(encoded.data(), size_t(encoded.size()));
                last.index = at.bits[c];
            } else {
                last.cells = 0;
            }
        }
        void rowDone() {
            if (!fillAt) out.commitRow();
        }
    } cells{out, fillAt};
    for (Impl::Column& column : d.columns)
        column.texts.keepIn(out);
    readRowChunk(d, chunk, count, cells);
}

// What the check of a kept chunk does with a value by its first byte, as readCell would read it in
// its column: the bytes it takes where it stands (a text whose length is in its first byte: its
// head and its bytes), a text whose length follows in one or two bytes, or Slow to read it through
// readCell.
enum Step : quint8 { Slow = 0, Text1 = 254, Text2 = 255 };
using Steps = std::array<quint8, 256>;

// The steps of every way (the index of RowChunkDecoder::Impl::Way) and, last, of a flag column.
const std::array<Steps, 6>& stepTables() {
    using Impl = RowChunkDecoder::Impl;
    static const std::array<Steps, 6> tables = [] {
        std::array<Steps, 6> t{};
        for (Steps& s : t)
            s[0xf6] = s[0xf7] = 1; // null, undefined
        Steps& text = t[Impl::TextWay];
        for (int b = 0x60; b <= 0x77; ++b)
            text[b] = quint8(1 + (b & 0x1f));
        text[0x78] = Text1;
        text[0x79] = Text2;
        for (Steps* s : {&t[Impl::IntWay], &t[Impl::RealWay]}) {
            for (int major : {0x00, 0x20}) {
                for (int b = 0; b < 24; ++b)
                    (*s)[major + b] = 1;
                (*s)[major + 24] = 2;
                (*s)[major + 25] = 3;
                (*s)[major + 26] = 5; // eight bytes may pass the largest integer: readCell sees to them
            }
        }
        t[Impl::RealWay][0xfb] = 9;
        t[5][0xf4] = t[5][0xf5] = 1; // false, true
        return t;
    }();
    return tables;
}

// Reads a chunk as cellsOf does and keeps nothing: what it refuses, cellsOf would, and what it
// passes, cellsOf reads. The common encodings of a column's type are stepped over by their first
// byte; the rest is read as cellsOf reads it, except a value encoded as the one that passed above
// it in its column (a stamp down a list), which passes as that one did.
void check(RowChunkDecoder::Impl& d, QByteArrayView chunk, qint64 count) {
    using Impl = RowChunkDecoder::Impl;
    using Reader = packetcodec::CborReader;
    struct Nothing {
        void row() {}
        void null(int) {}
        void text(int, Impl::Column&, QByteArrayView, Reader&) {}
        void integer(int, qint64) {}
        void real(int, double) {}
        void value(int, QVariant&&) {}
        void general(int, Impl::Column&, QByteArrayView, QVariant&&) {}
        void rowDone() {}
    } nothing;
    const packetcodec::NestingGuard guard;
    Reader r(chunk);
    r.setLenientText(true);
    const int nf = int(d.fields.size());
    const quint8* const* const steps = d.steps.data();
    const bool* const textColumn = d.textColumn.get();
    const uchar* p = reinterpret_cast<const uchar*>(chunk.data());
    const uchar* const end = p + chunk.size();
    // A row's head as the server writes it: an array of the list's width.
    const uchar rowHead[2] = {uchar(nf < 24 ? 0x80 + nf : 0x98), uchar(nf)};
    const qsizetype rowHeadSize = nf < 24 ? 1 : nf < 256 ? 2 : 0;
    const auto slow = [&](int c) {
        Impl::Column& column = d.columns[size_t(c)];
        if (column.way != Impl::General && column.way != Impl::Untyped) {
            r.moveTo(p);
            readCell(d, r, c, nothing);
            return r.pos();
        }
        // Where the value ends: a text or bytes (a stamp is a text) whose length stands in its first
        // byte or the next, else as the reader skips it.
        const uchar* after = nullptr;
        const size_t left = size_t(end - p);
        if (const uchar b = *p; (b & 0xc0) == 0x40 && (b & 0x1f) <= 24) {
            const size_t n = (b & 0x1f) < 24 ? 1 + size_t(b & 0x1f) : left < 2 ? left + 1 : 2 + size_t(p[1]);
            if (n <= left) after = p + n;
        } else {
            try {
                r.moveTo(p);
                r.skip();
                after = r.pos();
            } catch (const Reader::Unhandled&) {
                // Not logged: read as cellsOf reads it below, which refuses it or not.
            }
        }
        if (after && column.passed && size_t(after - p) == column.lastPassed.size() &&
            sameBytes(reinterpret_cast<const char*>(p), column.lastPassed.data(), column.lastPassed.size()))
            return after;
        r.moveTo(p);
        readCell(d, r, c, nothing);
        column.lastPassed.assign(reinterpret_cast<const char*>(p), size_t(r.pos() - p));
        column.passed = true;
        return r.pos();
    };
    try {
        // Every row takes a byte at least: a count beyond the bytes cannot be true.
        if (count < 0 || quint64(count) > quint64(chunk.size())) throw Reader::Unhandled();
        for (qint64 i = 0; i < count; ++i) {
            if (rowHeadSize && end - p >= rowHeadSize && p[0] == rowHead[0] &&
                (rowHeadSize == 1 || p[1] == rowHead[1])) {
                p += rowHeadSize;
            } else {
                r.moveTo(p);
                const Reader::Head rh = r.head();
                if (rh.major != 4 || rh.arg != quint64(nf)) throw Reader::Unhandled();
                p = r.pos();
            }
            for (int c = 0; c < nf; ++c) {
                if (p == end) throw Reader::Unhandled();
                const size_t left = size_t(end - p);
                const uchar b = *p;
                size_t n;
                // A text whose length is in its first byte or the next (nearly every text of a list)
                // takes its bytes without a branch on which: the next byte is read either way.
                if (textColumn[c] && left >= 2 && quint8(b - 0x60) <= 0x18) {
                    n = b < 0x78 ? 1 + size_t(b & 0x1f) : 2 + size_t(p[1]);
                    if (n > left) throw Reader::Unhandled();
                    p += n;
                    continue;
                }
                n = steps[c][b];
                if (n >= Text1) {
                    if (left < n - Text1 + 2u) throw Reader::Unhandled();
                    n = n == Text1 ? 2 + size_t(p[1]) : 3 + (size_t(p[1]) << 8 | size_t(p[2]));
                } else if (n == Slow) {
                    p = slow(c);
                    continue;
                }
                if (n > left) throw Reader::Unhandled();
                p += n;
            }
        }
        if (p != end) throw Reader::Unhandled();
    } catch (const Reader::Unhandled&) { // Not logged: passed on as a malformed answer
        packetcodec::malformed("row chunk");
    }
}

// Decodes count rows of a chunk into out[0] to out[count - 1], each value as cellsOf would store it
// and the cells give it back: a text as QString::fromUtf8 of its bytes, equal texts down a column
// sharing one string; a column's short texts are written into shared blocks (see textblocks.h).
void rowsOf(RowChunkDecoder::Impl& d, QByteArrayView chunk, qint64 count, Row* out) {
    using Impl = RowChunkDecoder::Impl;
    struct Rows {
        Row* next;
        const int width;
        Row* at = nullptr;
        void row() {
            at = next++;
            at->reserve(width);
        }
        void null(int) { at->emplace_back(); }
        void text(int, Impl::Column& column, QByteArrayView b, packetcodec::CborReader&) {
            at->emplace_back(column.kept.text(b, [&column, b] { return column.blocks.make(b); }));
        }
        void integer(int, qint64 n) { at->emplace_back(n); }
        void real(int, double v) { at->emplace_back(v); }
        void value(int, QVariant&& v) { at->push_back(std::move(v)); }
        void general(int, Impl::Column&, QByteArrayView, QVariant&& v) { at->push_back(std::move(v)); }
        void rowDone() {}
    } rows{out, int(d.fields.size())};
    readRowChunk(d, chunk, count, rows);
}

// Decodes the chunks of one list kept in cells, with the decoder's state of that list.
class KeptChunks : public RowCells::Decoder {
  public:
    explicit KeptChunks(std::shared_ptr<RowChunkDecoder::Impl> d) : d_(std::move(d)) {}
    void fill(QByteArrayView bytes, quint32 count, RowCells& cells, quint32 first) override {
        cellsOf(*d_, bytes, count, cells, &first);
    }
    void rows(QByteArrayView bytes, quint32 count, Row* out, bool first) override {
        // The texts seen by a run before may stand in bytes given back since.
        if (first)
            for (RowChunkDecoder::Impl::Column& column : d_->columns)
                column.kept = KeptStrings();
        rowsOf(*d_, bytes, count, out);
    }

  private:
    std::shared_ptr<RowChunkDecoder::Impl> d_;
};

} // namespace

void RowChunkDecoder::decodeInto(QByteArrayView chunk, qint64 count, RowCells& out) {
    if (out.width() != int(d->fields.size())) packetcodec::malformed("row chunk");
    cellsOf(*d, chunk, count, out, nullptr);
}

void RowChunkDecoder::keepInto(const QByteArray& chunk, qint64 count, RowCells& out) {
    if (out.width() != int(d->fields.size())) packetcodec::malformed("row chunk");
    check(*d, chunk, count);
    if (count > qint64(std::numeric_limits<quint32>::max() - out.size())) packetcodec::malformed("row chunk");
    if (!keeper_) keeper_ = std::make_shared<KeptChunks>(d);
    out.keep(chunk, quint32(count), keeper_);
}

void RowChunkDecoder::decode(QByteArrayView chunk, qint64 count, const std::function<void(Row&&)>& onRow) {
    struct Rows {
        const std::function<void(Row&&)>& onRow;
        const int width;
        Row current;
        void row() {
            current = Row();
            current.reserve(width);
        }
        void null(int) { current.emplace_back(); }
        void text(int, Impl::Column& column, QByteArrayView b, packetcodec::CborReader& r) {
            current.emplace_back(column.strings.value(b, [&r, b] { return r.decodeText(b); }));
        }
        void integer(int, qint64 n) { current.emplace_back(n); }
        void real(int, double v) { current.emplace_back(v); }
        void value(int, QVariant&& v) { current.push_back(std::move(v)); }
        void general(int, Impl::Column&, QByteArrayView, QVariant&& v) { current.push_back(std::move(v)); }
        void rowDone() { onRow(std::move(current)); }
    } rows{onRow, int(d->fields.size()), Row()};
    readRowChunk(*d, chunk, count, rows);
}

} // namespace tarvik
