#include "rowchunk.h"

#include "packetcodec.h"
#include "rowcells.h"

#include <cstring>
#include <limits>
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

struct RowChunkDecoder::Impl {
    QVector<FieldDef> fields;
    std::vector<bool> untyped;
    std::vector<RepeatedValues> repeated;
    // For decode: the texts read on the spot, per column, kept as strings so that a row's cell is
    // made from the shared string straight away.
    std::vector<RepeatedOf<QString>> strings;
    // For decodeInto: where each text seen was kept, per column.
    std::vector<RepeatedTexts> texts;
    // How each column reads: the common encodings of its type are read on the spot, the rest
    // through readValue (which also refuses what does not fit the field).
    enum Way : quint8 { General, TextWay, IntWay, RealWay };
    std::vector<Way> ways;
};

RowChunkDecoder::RowChunkDecoder(const QVector<FieldDef>& fields, const QVector<int>& untyped)
    : d(std::make_unique<Impl>()) {
    d->fields = fields;
    d->untyped.assign(size_t(fields.size()), false);
    for (int c : untyped)
        if (c >= 0 && c < fields.size()) d->untyped[size_t(c)] = true;
    d->repeated.resize(size_t(fields.size()));
    d->strings.resize(size_t(fields.size()));
    d->ways.assign(size_t(fields.size()), Impl::General);
    for (int c = 0; c < fields.size(); ++c) {
        if (d->untyped[size_t(c)]) continue;
        const FieldType t = fields[c].type;
        d->ways[size_t(c)] = isTextType(t)                                           ? Impl::TextWay
                             : (t == FieldType::Integer || t == FieldType::LargeInt) ? Impl::IntWay
                             : (t == FieldType::Float || t == FieldType::Bcd)        ? Impl::RealWay
                                                                                     : Impl::General;
    }
}

RowChunkDecoder::~RowChunkDecoder() = default;

// Reads count rows of a chunk cell by cell: the common encodings of a column's type go to the
// target on the spot, the rest through readValue (which also refuses what does not fit the field).
// The target takes row(), null(c), text(c, bytes), integer(c, n), real(c, v), value(c, v), rowDone().
template <class Target>
void readRowChunk(RowChunkDecoder::Impl& d, QByteArrayView chunk, qint64 count, Target& target) {
    using Impl = RowChunkDecoder::Impl;
    const packetcodec::NestingGuard guard;
    packetcodec::CborReader r(chunk);
    r.setLenientText(true);
    const int nf = int(d.fields.size());
    const std::vector<Impl::Way>& ways = d.ways;
    try {
        // Every row takes a byte at least: a count beyond the bytes cannot be true.
        if (count < 0 || quint64(count) > quint64(chunk.size())) throw packetcodec::CborReader::Unhandled();
        for (qint64 i = 0; i < count; ++i) {
            const packetcodec::CborReader::Head rh = r.head();
            if (rh.major != 4 || rh.arg != quint64(nf)) throw packetcodec::CborReader::Unhandled();
            target.row();
            for (int c = 0; c < nf; ++c) {
                if (r.atEnd()) throw packetcodec::CborReader::Unhandled();
                const uchar first = *r.pos();
                const quint8 major = quint8(first >> 5);
                const Impl::Way way = ways[size_t(c)];
                if (first == 0xf6 || first == 0xf7) { // null, undefined
                    r.head();
                    target.null(c);
                } else if (way == Impl::TextWay && major == 3) {
                    const packetcodec::CborReader::Head h = r.head();
                    target.text(c, r.content(h.arg), r);
                } else if ((way == Impl::IntWay || way == Impl::RealWay) && (major == 0 || major == 1)) {
                    const packetcodec::CborReader::Head h = r.head();
                    if (h.arg > quint64(std::numeric_limits<qint64>::max()))
                        throw packetcodec::CborReader::Unhandled();
                    const qint64 n = h.major == 0 ? qint64(h.arg) : -1 - qint64(h.arg);
                    if (way == Impl::IntWay)
                        target.integer(c, n);
                    else
                        target.real(c, double(n));
                } else if (way == Impl::RealWay && first == 0xfb) {
                    const packetcodec::CborReader::Head h = r.head();
                    double v;
                    const quint64 bits = h.arg;
                    memcpy(&v, &bits, sizeof v);
                    target.real(c, v);
                } else {
                    target.value(c, d.untyped[size_t(c)]
                                        ? packetcodec::readNatural(r, d.repeated[size_t(c)])
                                        : packetcodec::readValue(r, d.fields[c], d.repeated[size_t(c)]));
                }
            }
            target.rowDone();
        }
        if (!r.atEnd()) throw packetcodec::CborReader::Unhandled();
    } catch (const packetcodec::CborReader::Unhandled&) {
        packetcodec::malformed("row chunk");
    }
}

void RowChunkDecoder::decodeInto(QByteArrayView chunk, qint64 count, RowCells& out) {
    const int nf = int(d->fields.size());
    if (out.width() != nf) packetcodec::malformed("row chunk");
    if (d->texts.size() != size_t(nf)) d->texts.resize(size_t(nf));
    // Texts kept as the UTF-8 they came in (decoded when read: lenient, as decodeText).
    struct Cells {
        Impl& d;
        RowCells& out;
        RowCells::RowRef at{};
        void row() { at = out.nextRow(); }
        void null(int c) { RowCells::setNull(at, c); }
        void text(int c, QByteArrayView b, packetcodec::CborReader&) {
            RowCells::setUtf8(at, c, d.texts[size_t(c)].text(b, out));
        }
        void integer(int c, qint64 n) { RowCells::setInt(at, c, n); }
        void real(int c, double v) { RowCells::setDouble(at, c, v); }
        void value(int c, QVariant&& v) { out.set(at, c, v); }
        void rowDone() { out.commitRow(); }
    } cells{*d, out};
    readRowChunk(*d, chunk, count, cells);
}

void RowChunkDecoder::decode(QByteArrayView chunk, qint64 count, const std::function<void(Row&&)>& onRow) {
    struct Rows {
        Impl& d;
        const std::function<void(Row&&)>& onRow;
        const int width;
        Row current;
        void row() {
            current = Row();
            current.reserve(width);
        }
        void null(int) { current.emplace_back(); }
        void text(int c, QByteArrayView b, packetcodec::CborReader& r) {
            current.emplace_back(d.strings[size_t(c)].value(b, [&r, b] { return r.decodeText(b); }));
        }
        void integer(int, qint64 n) { current.emplace_back(n); }
        void real(int, double v) { current.emplace_back(v); }
        void value(int, QVariant&& v) { current.push_back(std::move(v)); }
        void rowDone() { onRow(std::move(current)); }
    } rows{*d, onRow, int(d->fields.size()), Row()};
    readRowChunk(*d, chunk, count, rows);
}

} // namespace tarvik
