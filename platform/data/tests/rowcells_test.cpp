// Rows kept as cells: every value comes back exactly as stored, a row chunk decodes into cells as
// it decodes into rows, a packet that keeps a list as cells reads as one filled with rows, and a
// dataset filled with cells behaves as one filled with rows.
#include "platform/data/errors.h"
#include "platform/data/receivebuffers.h"
#include "platform/data/rowcells.h"
#include "platform/data/rowstream.h"
#include "platform/text/utf8.h"
#include "testutil.h"

#include <QDateTime>
#include <QSet>
#include <QThread>
#include <atomic>
#include <climits>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

using tarvik::S;

DataPacket nestedPacket() {
    DataPacket n;
    n.fields = {test::fd("n", FieldType::String, 10)};
    n.rows = {Row{S("明细")}};
    return n;
}

// Every field type, nulls, repeated and distinct texts, whole numbers in numeric columns.
DataPacket everyTypePacket(int rows) {
    FieldDef nf = test::fd("det", FieldType::DataSet);
    nf.nestedFields = std::make_shared<QVector<FieldDef>>(nestedPacket().fields);
    DataPacket p;
    p.tableName = S("t");
    p.fields = {test::fd("s", FieldType::String, 10),
                test::fd("c", FieldType::FixedChar, 1),
                test::fd("m", FieldType::Memo),
                test::fd("i", FieldType::Integer),
                test::fd("l", FieldType::LargeInt),
                test::fd("f", FieldType::Float),
                test::fd("b", FieldType::Bcd, 18),
                test::fd("o", FieldType::Boolean),
                test::fd("d", FieldType::DateTime),
                test::fd("x", FieldType::Blob),
                nf};
    const QDateTime when(QDate(2024, 2, 29), QTime(13, 5, 7, 250));
    for (int k = 0; k < rows; ++k) {
        switch (k % 3) {
        case 0:
            p.rows.append(Row{S("张三"), S("1"), S("第%1行\n备注").arg(k), qint64(-k), qint64(1) << 40,
                              3.25 * k, double(k), k % 2 == 0, when.addSecs(k), QByteArray("\x00\xff", 2),
                              QVariant::fromValue(nestedPacket())});
            break;
        case 1:
            p.rows.append(Row{QString(""), QString(""), QString(""), qint64(0), qint64(0), 0.0, 0.0, false,
                              QVariant(), QByteArray(), QVariant()});
            break;
        default:
            p.rows.append(Row(11));
            break;
        }
    }
    return p;
}

QVector<Row> decodeRows(const QVector<FieldDef>& fields, const QByteArray& chunk, qint64 count,
                        const QVector<int>& untyped = {}) {
    QVector<Row> out;
    RowChunkDecoder(fields, untyped).decode(chunk, count, [&out](Row&& r) { out.append(std::move(r)); });
    return out;
}

QVector<Row> decodeCells(const QVector<FieldDef>& fields, const QByteArray& chunk, qint64 count,
                         const QVector<int>& untyped = {}) {
    RowCells cells(int(fields.size()));
    RowChunkDecoder(fields, untyped).decodeInto(chunk, count, cells);
    QVector<Row> out;
    for (quint32 i = 0; i < cells.size(); ++i)
        out.append(cells.row(i));
    return out;
}

void expectSameRows(const QVector<Row>& a, const QVector<Row>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (int i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].size(), b[i].size()) << "row " << i;
        for (int c = 0; c < a[i].size(); ++c) {
            EXPECT_EQ(a[i][c].typeId(), b[i][c].typeId()) << "row " << i << " column " << c;
            EXPECT_EQ(a[i][c], b[i][c]) << "row " << i << " column " << c;
        }
    }
}

// A connection that answers every list with the parts it is given, as the list reader takes them
// from the network, and passes on what the rows' sink refused.
struct PartsConnection : test::FakeConnection {
    QList<RecordPart> parts;
    void getRecordsInto(const QString&, const QString&, const Params&, RowSink& sink) override {
        RecordPartReader reader(sink);
        for (const RecordPart& p : parts)
            reader.take(p);
        if (reader.sinkFailure()) std::rethrow_exception(reader.sinkFailure());
    }
};

} // namespace

TEST(RowCells, KeepEveryValueAsStored) {
    DataPacket packet = nestedPacket();
    const QVariant values[] = {QVariant(),
                               QVariant(qint64(-1) << 50),
                               QVariant(2.5),
                               QVariant(true),
                               QVariant(false),
                               QVariant(S("中文")),
                               QVariant(QString()),
                               QVariant(QString("")),
                               QVariant(int(7)), // a hand-built packet's int stays an int
                               QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))),
                               QVariant(QByteArray("\x00\x01", 2)),
                               QVariant::fromValue(packet)};
    const int kinds = int(std::size(values));
    // Rows enough to fill several slabs, of three widths.
    for (const int width : {1, 3, 40}) {
        RowCells cells(width);
        const int rows = 3000;
        for (int r = 0; r < rows; ++r) {
            const RowCells::RowRef row = cells.nextRow();
            for (int c = 0; c < width; ++c)
                cells.set(row, c, values[(r + c) % kinds]);
            cells.commitRow();
        }
        ASSERT_EQ(cells.size(), quint32(rows));
        for (int r = 0; r < rows; r += 7)
            for (int c = 0; c < width; ++c) {
                const QVariant& want = values[(r + c) % kinds];
                const QVariant got = cells.value(quint32(r), c);
                EXPECT_EQ(got.typeId(), want.typeId()) << width << " " << r << " " << c;
                EXPECT_EQ(got, want) << width << " " << r << " " << c;
                if (want.typeId() == QMetaType::QString) {
                    EXPECT_EQ(got.toString().isNull(), want.toString().isNull());
                }
            }
        // Out of range reads null; a replaced value reads back.
        EXPECT_FALSE(cells.value(quint32(rows), 0).isValid());
        EXPECT_FALSE(cells.value(0, width).isValid());
        cells.replace(5, 0, QVariant(S("换")));
        EXPECT_EQ(cells.value(5, 0), QVariant(S("换")));
        EXPECT_EQ(cells.row(5).size(), width);
    }
}

TEST(RowCells, ChunksDecodeIntoCellsAsIntoRows) {
    const DataPacket p = everyTypePacket(300);
    const QByteArray chunk = encodeRowChunk(p.rows, 0, p.rows.size(), p.fields);
    expectSameRows(decodeCells(p.fields, chunk, p.rows.size()), decodeRows(p.fields, chunk, p.rows.size()));
    expectSameRows(decodeCells(p.fields, chunk, p.rows.size()), p.rows);

    // Texts as the list sent them: long ones, and bytes that are not UTF-8 (read as the server
    // would have read them).
    QVector<FieldDef> memo = {test::fd("m", FieldType::Memo)};
    QVector<Row> memos;
    for (int k = 0; k < 40; ++k)
        memos.append(Row{QString(k * 997, QChar(0x4e00 + k))});
    const QByteArray memoChunk = encodeRowChunk(memos, 0, memos.size(), memo);
    expectSameRows(decodeCells(memo, memoChunk, memos.size()), memos);
    const QByteArray notUtf8("\x81\x63\x61\xff\x62\x81\x62\xc3\x28", 9);
    expectSameRows(decodeCells(memo, notUtf8, 2), decodeRows(memo, notUtf8, 2));
    EXPECT_EQ(decodeCells(memo, notUtf8, 2)[0][0].toString().size(), 3);

    // Texts that repeat from far back, in many chunks read by one decoder: past the first values, the
    // table of texts seen, and its emptying when full; a text column also read the general way.
    {
        const QVector<FieldDef> tf = {test::fd("s", FieldType::String, 20),
                                      test::fd("c", FieldType::FixedChar, 4)};
        QVector<Row> texts;
        for (int k = 0; k < 3000; ++k)
            texts.append(Row{k % 5 == 4 ? QVariant() : QVariant(S("客户%1").arg((k * 7919) % 700)),
                             QVariant(k % 3 ? S("甲") : QString(""))});
        RowChunkDecoder rowsWay(tf), cellsWay(tf);
        QVector<Row> byRows;
        RowCells cells(int(tf.size()));
        for (int from = 0; from < texts.size(); from += 250) {
            const QByteArray part = encodeRowChunk(texts, from, 250, tf);
            rowsWay.decode(part, 250, [&byRows](Row&& r) { byRows.append(std::move(r)); });
            cellsWay.decodeInto(part, 250, cells);
        }
        expectSameRows(byRows, texts);
        ASSERT_EQ(cells.size(), quint32(texts.size()));
        for (int k = 0; k < texts.size(); k += 13)
            EXPECT_EQ(cells.row(quint32(k)), texts[k]) << k;
    }

    // Untyped columns keep each value in its own kind.
    QVector<FieldDef> fields = {test::fd("a", FieldType::String), test::fd("b", FieldType::String)};
    QVector<Row> rows = {Row{qint64(5), S("x")}, Row{2.5, S("y")}, Row{S("文本"), QVariant()},
                         Row{QByteArray("\x01", 1), S("x")}, Row{QVariant(), S("z")}};
    QVector<FieldDef> natural = {test::fd("a", FieldType::Blob), fields[1]};
    // Written each in its own encoding: an integer, a double, a text, bytes.
    QByteArray mixed;
    for (const Row& r : rows) {
        FieldDef f = fields[0];
        switch (r[0].typeId()) {
        case QMetaType::LongLong:
            f.type = FieldType::Integer;
            break;
        case QMetaType::Double:
            f.type = FieldType::Float;
            break;
        case QMetaType::QByteArray:
            f.type = FieldType::Blob;
            break;
        default:
            break;
        }
        mixed += encodeRowChunk({r}, 0, 1, {f, fields[1]});
    }
    expectSameRows(decodeCells(fields, mixed, rows.size(), {0}), decodeRows(fields, mixed, rows.size(), {0}));
    expectSameRows(decodeCells(fields, mixed, rows.size(), {0}), rows);
}

// A text is shared with the one above it only when every byte is the same: texts of every length
// up to past eight words, each followed by itself with one byte changed at each place in turn, then
// by itself again.
TEST(RowCells, ATextDifferingInOneByteFromTheOneAboveKeepsItsOwnBytes) {
    const QVector<FieldDef> tf = {test::fd("s", FieldType::String, 80)};
    QVector<Row> texts;
    for (int n = 0; n <= 80; ++n) {
        QByteArray base(n, 'a');
        for (int i = 0; i < n; ++i)
            base[i] = char('a' + (i * 7) % 26);
        texts.append(Row{QString::fromLatin1(base)});
        for (int at = 0; at < n; ++at) {
            QByteArray other = base;
            other[at] = char(other[at] == 'z' ? 'y' : other[at] + 1);
            texts.append(Row{QString::fromLatin1(other)});
            texts.append(Row{QString::fromLatin1(base)});
        }
    }
    const QByteArray chunk = encodeRowChunk(texts, 0, texts.size(), tf);
    expectSameRows(decodeCells(tf, chunk, texts.size()), texts);
    expectSameRows(decodeRows(tf, chunk, texts.size()), texts);
}

// Stamps and bytes equal to the ones above them in their column share one stored value, across
// the chunks of a list; a value between them of another form (a null, a flag) does not mix them up,
// and a decoder that goes on into other cells keeps the values it reads there in those.
TEST(RowCells, ValuesEqualToTheOnesAboveThemShareOneStoredValue) {
    const QVector<FieldDef> fields = {test::fd("d", FieldType::DateTime), test::fd("x", FieldType::Blob),
                                      test::fd("o", FieldType::Boolean)};
    const QDateTime a(QDate(2024, 5, 17), QTime(9, 30, 15)), b(QDate(2024, 5, 18), QTime(10, 0));
    const QByteArray x("\x00\xff", 2), y("\x01", 1);
    const QVector<Row> rows = {Row{a, x, true}, Row{a, x, false},         Row{a, y, QVariant()},
                               Row{b, y, true}, Row{b, QVariant(), true}, Row{QVariant(), y, false},
                               Row{b, x, true}, Row{a, x, true},          Row{a, x, true}};
    RowChunkDecoder decoder(fields);
    RowCells cells(int(fields.size()));
    for (int from = 0; from < rows.size(); from += 3)
        decoder.decodeInto(encodeRowChunk(rows, from, 3, fields), 3, cells);
    ASSERT_EQ(cells.size(), quint32(rows.size()));
    for (int k = 0; k < rows.size(); ++k)
        EXPECT_EQ(cells.row(quint32(k)), rows[k]) << k;
    const auto index = [&cells](int row, int col) {
        const RowCells::ConstRowRef r = cells.storedRow(quint32(row));
        EXPECT_EQ(r.kinds[col], RowCells::Other) << row << " " << col;
        return r.bits[col];
    };
    EXPECT_EQ(index(0, 0), index(2, 0)); // across chunks
    EXPECT_EQ(index(2, 0), index(1, 0));
    EXPECT_EQ(index(3, 0), index(6, 0)); // past a null
    EXPECT_NE(index(6, 0), index(7, 0));
    EXPECT_EQ(index(0, 1), index(1, 1));
    EXPECT_NE(index(1, 1), index(2, 1));
    EXPECT_EQ(index(2, 1), index(3, 1));
    EXPECT_EQ(index(5, 1), index(3, 1)); // past a null
    EXPECT_EQ(index(7, 1), index(8, 1));

    // The same decoder into other cells: the stamp above, kept in the first cells, is not theirs.
    RowCells other(int(fields.size()));
    const QVector<Row> more = {Row{a, x, true}, Row{a, x, true}};
    decoder.decodeInto(encodeRowChunk(more, 0, 2, fields), 2, other);
    ASSERT_EQ(other.size(), 2u);
    for (int k = 0; k < more.size(); ++k)
        EXPECT_EQ(other.row(quint32(k)), more[k]) << k;
}

// A decoder that goes on into other cells keeps the texts it reads there in those, not in the
// cells it filled before (which may be gone by the time the others are read): a text equal to the
// one above it, or to one seen down the column before, is kept again.
TEST(RowCells, ADecoderIntoOtherCellsKeepsItsTextsInThose) {
    const QVector<FieldDef> fields = {test::fd("s", FieldType::String, 20), test::fd("m", FieldType::Memo)};
    const QVector<Row> rows = {Row{S("张三"), S("备注")}, Row{S("李四"), S("备注")},
                               Row{S("张三"), S("备注")}};
    const QByteArray chunk = encodeRowChunk(rows, 0, rows.size(), fields);
    RowChunkDecoder decoder(fields);
    auto first = std::make_unique<RowCells>(int(fields.size()));
    decoder.decodeInto(chunk, rows.size(), *first);
    RowCells second(int(fields.size()));
    decoder.decodeInto(chunk, rows.size(), second);
    for (quint32 k = 0; k < quint32(rows.size()); ++k)
        for (int c = 0; c < 2; ++c) {
            const RowCells::ConstRowRef a = first->storedRow(k), b = second.storedRow(k);
            ASSERT_EQ(b.kinds[c], RowCells::Utf8) << k << " " << c;
            EXPECT_NE(RowCells::utf8Bytes(a.bits[c]).data(), RowCells::utf8Bytes(b.bits[c]).data())
                << k << " " << c;
        }
    first.reset();
    for (quint32 k = 0; k < quint32(rows.size()); ++k)
        EXPECT_EQ(second.row(k), rows[int(k)]) << k;
}

// A text read again is handed out as the string made the first time: equal texts down a column
// (which share one kept copy) and a cell read twice come back as one string, not each decoded and
// allocated anew; texts of cells made after others are gone (whose bytes may be kept where theirs
// were) read as their own, on every thread.
TEST(RowCells, ATextReadAgainIsHandedOutAsTheStringMadeBefore) {
    const QVector<FieldDef> fields = {test::fd("s", FieldType::String, 20), test::fd("n", FieldType::String, 20)};
    QVector<Row> rows;
    for (int k = 0; k < 300; ++k)
        rows.append(Row{S("展厅来店"), S("客户%1").arg(k)});
    RowChunkDecoder decoder(fields);
    RowCells cells(int(fields.size()));
    decoder.decodeInto(encodeRowChunk(rows, 0, rows.size(), fields), rows.size(), cells);
    // Every string read is held, so that none is made where one freed before was.
    QList<QString> read;
    QSet<const QChar*> strings;
    for (quint32 k = 0; k < quint32(rows.size()); ++k) {
        const QString same = cells.value(k, 0).toString(), own = cells.value(k, 1).toString();
        ASSERT_EQ(same, S("展厅来店")) << k;
        ASSERT_EQ(own, rows[int(k)][1].toString()) << k;
        const QString again = cells.value(k, 1).toString();
        EXPECT_EQ(again.constData(), own.constData()) << k;
        strings.insert(same.constData());
        read << same << own << again;
    }
    // A string made may give way to another text's now and then, never once a row.
    EXPECT_LE(strings.size(), 8);
    const auto freshCells = [&fields](int round) {
        std::atomic<int> wrong{0};
        for (int k = 0; k < 2000; ++k) {
            const QString text = S("第%1轮%2").arg(round).arg(k);
            RowChunkDecoder d(fields);
            RowCells c(int(fields.size()));
            d.decodeInto(encodeRowChunk({Row{text, text}}, 0, 1, fields), 1, c);
            if (c.value(0, 0).toString() != text || c.value(0, 1).toString() != text) ++wrong;
        }
        return wrong.load();
    };
    EXPECT_EQ(freshCells(0), 0);
    std::atomic<int> wrong{0};
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 1; t <= 4; ++t)
        threads.emplace_back(QThread::create([&wrong, &freshCells, t] { wrong += freshCells(t); }));
    for (auto& t : threads)
        t->start();
    for (auto& t : threads)
        t->wait();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(RowCells, AFaultyChunkIsRefusedAndKeepsOnlyWholeRows) {
    const DataPacket p = everyTypePacket(6);
    const QByteArray chunk = encodeRowChunk(p.rows, 0, p.rows.size(), p.fields);
    QVector<FieldDef> ints = {test::fd("i", FieldType::Integer)};
    const struct {
        const char* what;
        QVector<FieldDef> fields;
        QByteArray bytes;
        qint64 count;
        quint32 wholeRows;
    } cases[] = {
        {"cut short", p.fields, chunk.left(chunk.size() - 3), 6, 5},
        {"fewer rows than said", p.fields, chunk, 7, 6},
        {"more rows than said", p.fields, chunk, 5, 5},
        {"rows of another width", QVector<FieldDef>(p.fields.mid(1)), chunk, 6, 0},
        {"text in an integer column", ints,
         encodeRowChunk({Row{S("x")}}, 0, 1, {test::fd("s", FieldType::String)}), 1, 0},
        {"a count beyond the bytes", ints, QByteArray("\x81\x01", 2), 1000, 0},
        {"a negative count", ints, QByteArray("\x81\x01", 2), -1, 0},
    };
    for (const auto& c : cases) {
        RowCells cells(int(c.fields.size()));
        RowChunkDecoder decoder(c.fields);
        EXPECT_THROW(decoder.decodeInto(c.bytes, c.count, cells), DataSetError) << c.what;
        EXPECT_EQ(cells.size(), c.wholeRows) << c.what;
        // Kept as received, the chunk is refused on arrival, not when a row is first read, and
        // keeps no row: the rows before it stay as they were.
        RowCells kept(int(c.fields.size()));
        RowChunkDecoder keeper(c.fields);
        if (c.fields.size() == p.fields.size()) keeper.keepInto(chunk, 6, kept);
        const quint32 before = kept.size();
        EXPECT_THROW(keeper.keepInto(c.bytes, c.count, kept), DataSetError) << c.what;
        EXPECT_EQ(kept.size(), before) << c.what;
        for (quint32 r = 0; r < before; ++r)
            EXPECT_EQ(kept.row(r), p.rows[int(r)]) << c.what << " row " << r;
    }
}

// A kept part is checked by stepping over the common encodings by their first byte. Whatever a
// damaged part holds (every byte of a part of every kind changed in turn, or the part cut there,
// after a part that passed), it is refused exactly where decoding refuses it, and what passes reads
// as decoded: texts of every length form, integers of every width, stamps repeating down a column.
TEST(RowCells, AKeptPartIsRefusedExactlyWhereDecodingRefusesIt) {
    const DataPacket p = everyTypePacket(6);
    QVector<FieldDef> fields = p.fields;
    fields.append(test::fd("u", FieldType::Integer)); // untyped: any kind passes
    const int width = int(fields.size());
    const qint64 ints[] = {0, 23, 24, 255, 256, 65535, 65536, qint64(1) << 32, -1, -25, LLONG_MAX, LLONG_MIN};
    QVector<Row> rows;
    for (int k = 0; k < 8; ++k) {
        Row r = p.rows[k % 6];
        r[0] = QString(k, QChar('a' + k));
        r[2] = QString(QList<int>{0, 5, 23, 24, 200, 255, 256, 300}.at(k), QChar('m'));
        if (k % 6 == 0) r[8] = r[8].toDateTime().toUTC(); // a stamp of 24 bytes, repeated
        r[3] = ints[k];
        r[4] = ints[11 - k];
        rows.append(r << ints[k + 2]);
    }
    const QByteArray chunk = encodeRowChunk(rows, 0, rows.size(), fields),
                     before = encodeRowChunk(rows, 0, 3, fields);
    const auto same = [](const QVariant& a, const QVariant& b) {
        return a.typeId() == b.typeId() && (a == b || (a != a && b != b)); // NaN is not itself
    };
    const auto refuses = [](const auto& f) {
        try {
            f();
        } catch (const DataSetError&) {
            return true;
        }
        return false;
    };
    int refused = 0, passed = 0;
    for (qsizetype at = 0; at < chunk.size(); ++at)
        for (const int change : {0x01, 0x20, 0x80, 0x100, 0x1f6, 0x178, 0x179, 0x17b, 0x11b, 0x1fb, -1}) {
            QByteArray bad = change < 0 ? chunk.left(at) : chunk;
            if (change >= 0) bad[at] = char(change & 0x100 ? change & 0xff : uchar(bad[at]) ^ change);
            RowCells decoded(width), kept(width);
            const bool decodeRefused =
                refuses([&] { RowChunkDecoder(fields, {width - 1}).decodeInto(bad, 8, decoded); });
            RowChunkDecoder keeper(fields, {width - 1});
            keeper.keepInto(before, 3, kept);
            const bool keepRefused = refuses([&] { keeper.keepInto(bad, 8, kept); });
            ASSERT_EQ(keepRefused, decodeRefused) << "byte " << at << " change " << change;
            ASSERT_EQ(kept.size(), keepRefused ? 3u : 3u + decoded.size()) << at << " " << change;
            (keepRefused ? refused : passed)++;
            for (quint32 r = 0; !keepRefused && r < decoded.size(); ++r)
                for (int c = 0; c < width; ++c)
                    ASSERT_TRUE(same(kept.value(3 + r, c), decoded.value(r, c))) << at << " " << change;
        }
    EXPECT_TRUE(refused > 1000 && passed > 1000) << refused << " refused, " << passed << " passed";
}

namespace {

// A list of every kind in parts of 97 rows kept as received (mixed kinds in an untyped column,
// nulls beside empty texts, memos, bytes, stamps), and the rows it must read as.
struct KeptList {
    QVector<FieldDef> fields;
    QVector<Row> want;
    QList<QByteArray> parts;
    QList<qint64> counts;
    void keepInto(RowCells& cells) const {
        RowChunkDecoder decoder(fields, {11});
        for (int k = 0; k < parts.size(); ++k)
            decoder.keepInto(parts[k], counts[k], cells);
    }
};

KeptList keptList() {
    KeptList l;
    const DataPacket p = everyTypePacket(1000);
    l.fields = p.fields;
    l.fields.append(test::fd("u", FieldType::String));
    for (int k = 0; k < p.rows.size(); ++k) {
        Row r = p.rows[k];
        r[2] = k % 7 == 0 ? QVariant(QString(20000 + k, QChar(0x4e00 + k % 50))) : r[2];
        const QVariant mixed[] = {qint64(k), 0.5 * k, S("文%1").arg(k % 9), QByteArray(k % 5, char(k)),
                                  QVariant()};
        r.append(mixed[k % 5]);
        l.want.append(r);
    }
    for (int from = 0; from < l.want.size(); from += 97) {
        const qsizetype n = std::min<qsizetype>(97, l.want.size() - from);
        QByteArray part;
        for (qsizetype i = from; i < from + n; ++i) {
            // The untyped column in each value's own encoding.
            QVector<FieldDef> written = l.fields;
            const int t = l.want[i][11].typeId();
            written[11].type = t == QMetaType::LongLong     ? FieldType::Integer
                               : t == QMetaType::Double     ? FieldType::Float
                               : t == QMetaType::QByteArray ? FieldType::Blob
                                                            : FieldType::String;
            part += encodeRowChunk(l.want, i, 1, written);
        }
        l.parts.append(part);
        l.counts.append(n);
    }
    return l;
}

} // namespace

// Parts kept as received count at once and are decoded when one of their rows is first read, in
// whatever order they are read: last part first, a row in the middle of a part, a value replaced
// before its part was read.
TEST(RowCells, KeptPartsReadAsDecodedInWhateverOrderTheyAreRead) {
    const KeptList l = keptList();
    {
        RowCells cells(int(l.fields.size()));
        l.keepInto(cells);
        ASSERT_EQ(cells.size(), quint32(l.want.size()));
        for (int r = l.want.size() - 1; r >= 0; --r)
            ASSERT_EQ(cells.row(quint32(r)), l.want[r]) << r;
    }
    {
        RowCells cells(int(l.fields.size()));
        l.keepInto(cells);
        for (const quint32 r : {500u, 96u, 97u, 999u, 0u, 501u})
            for (int c = 0; c < l.fields.size(); ++c) {
                const QVariant got = cells.value(r, c), &want = l.want[int(r)][c];
                EXPECT_EQ(got.typeId(), want.typeId()) << r << " " << c;
                EXPECT_EQ(got, want) << r << " " << c;
                if (want.typeId() == QMetaType::QString) {
                    EXPECT_EQ(got.toString().isNull(), want.toString().isNull()) << r << " " << c;
                }
            }
        cells.replace(700, 0, S("换"));
        EXPECT_EQ(cells.value(700, 0), QVariant(S("换")));
        EXPECT_EQ(cells.value(700, 1), l.want[700][1]);
        EXPECT_EQ(cells.value(quint32(l.want.size()), 0), QVariant());
        cells.decodeAll();
        for (int r = 0; r < l.want.size(); r += 37)
            if (r != 700) {
                EXPECT_EQ(cells.row(quint32(r)), l.want[r]) << r;
            }
    }
}

// A packet makes its rows from parts kept as received straight from their bytes, and from parts
// already decoded into their cells (one of their rows read before) through the cells: either way,
// and with both in one list, every row reads as sent.
TEST(RowCells, RowsMadeFromKeptAndFromDecodedPartsReadAsSent) {
    const KeptList l = keptList();
    const std::vector<quint32> readBefore[] = {
        {}, {0}, {999}, {150, 500}, {0, 97, 194, 291, 388, 485, 582, 679, 776, 873, 970}};
    for (const auto& read : readBefore) {
        auto cells = std::make_unique<RowCells>(int(l.fields.size()));
        l.keepInto(*cells);
        for (const quint32 r : read) {
            EXPECT_EQ(cells->value(r, 0), l.want[int(r)][0]) << r;
        }
        DataPacket p;
        p.fields = l.fields;
        p.rows = PacketRows::fromCells(std::move(cells));
        ASSERT_EQ(p.rows.size(), l.want.size());
        for (int r = 0; r < l.want.size(); ++r) {
            ASSERT_EQ(p.rows[r].size(), l.want[r].size()) << r;
            for (int c = 0; c < l.want[r].size(); ++c) {
                EXPECT_EQ(p.rows[r][c].typeId(), l.want[r][c].typeId()) << r << " " << c;
                EXPECT_EQ(p.rows[r][c], l.want[r][c]) << r << " " << c;
                if (l.want[r][c].typeId() == QMetaType::QString) {
                    EXPECT_EQ(p.rows[r][c].toString().isNull(), l.want[r][c].toString().isNull())
                        << r << " " << c;
                }
            }
        }
    }
}

// Rows made twice from the same cells, a part decoded in between (its bytes given back to be received
// into again and written over), read as sent both times: the second run finds no text by bytes the
// first one saw.
TEST(RowCells, RowsMadeAgainAfterAPartWasDecodedReadAsSent) {
    const KeptList l = keptList();
    RowCells cells(int(l.fields.size()));
    l.keepInto(cells);
    const auto made = [&cells] {
        QVector<Row> out(qsizetype(cells.size()));
        // The rows of decoded parts are read once the run is over (it holds the cells' lock).
        std::vector<std::pair<quint32, quint32>> stored;
        cells.makeRows(out.data(), [&](quint32 first, quint32 count) { stored.emplace_back(first, count); });
        for (const auto& [first, count] : stored)
            for (quint32 r = first; r < first + count; ++r)
                out[r] = cells.row(r);
        return out;
    };
    expectSameRows(made(), l.want);
    EXPECT_EQ(cells.value(100, 0), l.want[100][0]);
    QByteArray reused = receivebuffers::take();
    reused.fill('\x61', std::max<qsizetype>(reused.capacity(), 1));
    expectSameRows(made(), l.want);
}

// Readers of kept parts on several threads at once decode each part once and all read what was sent.
TEST(RowCells, KeptPartsReadFromManyThreadsAtOnce) {
    const KeptList l = keptList();
    for (int round = 0; round < 3; ++round) {
        RowCells cells(int(l.fields.size()));
        l.keepInto(cells);
        std::vector<std::unique_ptr<QThread>> readers;
        std::atomic<int> wrong{0};
        for (int t = 0; t < 8; ++t) {
            readers.emplace_back(QThread::create([&, t] {
                // Each thread from another end: parts are first read by different threads.
                for (int k = 0; k < l.want.size(); ++k) {
                    const int r = (k * 7 + t * 131) % l.want.size();
                    if (cells.value(quint32(r), t % 12) != l.want[r][t % 12]) ++wrong;
                    if (k % 50 == t && cells.row(quint32(r)) != l.want[r]) ++wrong;
                }
            }));
            readers.back()->start();
        }
        for (auto& r : readers)
            r->wait();
        EXPECT_EQ(wrong.load(), 0) << round;
    }
}

namespace {

using test::StreamingConnection;

// What a dataset shows: every visible row's fields, with its update status and old values.
QStringList shown(ClientDataSet& ds) {
    QStringList out;
    for (int row = 0; row < ds.viewRowCount(); ++row) {
        QStringList cells;
        for (int i = 0; i < ds.FieldCount(); ++i)
            cells << ds.displayTextAt(row, ds.Fields(i));
        out << cells.join(QLatin1Char('|'));
    }
    out << QString::number(ds.ChangeCount());
    if (ds.RecordCount() > 0) {
        ds.First();
        do {
            QStringList olds;
            for (int i = 0; i < ds.FieldCount(); ++i)
                olds << ds.Fields(i).OldValue().toString();
            out << QString::number(int(ds.GetUpdateStatus())) + QLatin1Char(':') +
                       olds.join(QLatin1Char('|'));
            ds.Next();
        } while (!ds.Eof());
    }
    return out;
}

// The same work on a dataset over rows and one over cells, step by step: what they show and the
// deltas they send must be the same.
template <class Step> void sameOnBoth(const char* what, Step step) {
    test::FakeConnection rows;
    StreamingConnection cells;
    rows.packet = cells.packet = test::samplePacket();
    ClientDataSet a, b;
    for (auto [ds, conn] : {std::pair<ClientDataSet*, AppServerConnection*>{&a, &rows}, {&b, &cells}}) {
        ds->SetRemoteServer(conn);
        ds->SetProviderName(S("dsp_gkjd"));
        ds->AddCalcField(S("dbl"), FieldType::Float);
        ds->OnCalcFields = [](ClientDataSet& d) {
            d.FieldByName("dbl").SetAsFloat(d.FieldByName("je").AsFloat() * 2 + d.RecNo());
        };
        ds->Open();
    }
    step(a);
    step(b);
    EXPECT_EQ(shown(a), shown(b)) << what;
    EXPECT_EQ(a.Delta().toCbor(), b.Delta().toCbor()) << what;
    EXPECT_EQ(a.Data(), b.Data()) << what;
    a.ApplyUpdates(0);
    b.ApplyUpdates(0);
    ASSERT_EQ(rows.deltas.size(), cells.deltas.size()) << what;
    for (int i = 0; i < rows.deltas.size(); ++i)
        EXPECT_EQ(rows.deltas[i].toCbor(), cells.deltas[i].toCbor()) << what;
    EXPECT_EQ(shown(a), shown(b)) << what;
}

} // namespace

TEST(RowCells, ADataSetOverCellsBehavesAsOverRows) {
    const auto setJe = [](ClientDataSet& ds, int recNo, double je) {
        ds.SetRecNo(recNo);
        ds.Edit();
        ds.FieldByName("je").SetAsFloat(je);
        ds.Post();
    };
    sameOnBoth("as read", [](ClientDataSet&) {});
    sameOnBoth("edited", [&](ClientDataSet& ds) { setJe(ds, 2, 999.5); });
    sameOnBoth("edited back", [&](ClientDataSet& ds) {
        setJe(ds, 2, 1.0);
        setJe(ds, 2, 250.5);
    });
    sameOnBoth("edit cancelled", [](ClientDataSet& ds) {
        ds.SetRecNo(3);
        ds.Edit();
        ds.FieldByName("xm").SetAsString(S("改"));
        ds.Cancel();
    });
    sameOnBoth("deleted and inserted", [](ClientDataSet& ds) {
        ds.SetRecNo(3);
        ds.Delete();
        ds.Append();
        ds.FieldByName("id").SetAsInteger(9);
        ds.FieldByName("xm").SetAsString(S("新"));
        ds.Post();
    });
    sameOnBoth("reverted and cancelled", [&](ClientDataSet& ds) {
        setJe(ds, 1, 5.0);
        ds.SetRecNo(1);
        ds.RevertRecord();
        setJe(ds, 4, 6.0);
        ds.SetRecNo(5);
        ds.Delete();
        ds.CancelUpdates();
    });
    sameOnBoth("merged", [&](ClientDataSet& ds) {
        setJe(ds, 1, 7.0);
        ds.MergeChangeLog();
        setJe(ds, 1, 8.0);
    });
    sameOnBoth("sorted and filtered", [&](ClientDataSet& ds) {
        ds.SetIndexFieldNames(S("xsy;je"));
        setJe(ds, 1, 1.0);
        ds.SetFilter(S("je > 60"));
        ds.SetFiltered(true);
    });
    sameOnBoth("located and calculated", [](ClientDataSet& ds) {
        ASSERT_TRUE(ds.Locate(S("xsy"), S("张小明")));
        ds.Edit();
        ds.FieldByName("zt").SetAsString(S("9"));
        ds.Post();
    });
}

// A field reads the row its dataset stands on, in whatever state the dataset is: a row browsed
// reads its cells, the edit buffer while a row is edited or inserted, the row being calculated or
// filtered inside those handlers (not the current one), a row posted its new values, and a closed
// dataset nothing.
TEST(RowCells, AFieldReadsTheRowItsDataSetStandsOnInEveryState) {
    StreamingConnection conn;
    conn.packet = test::samplePacket();
    const QVector<Row>& sent = conn.packet.rows;
    ClientDataSet ds;
    ds.SetRemoteServer(&conn);
    ds.SetProviderName(S("dsp_gkjd"));
    ds.AddCalcField(S("dbl"), FieldType::Float);
    ds.OnCalcFields = [](ClientDataSet& d) { d.FieldByName("dbl").SetAsFloat(d.FieldByName("je").AsFloat() * 2); };
    ds.Open();
    Field &id = ds.FieldByName("id"), &xm = ds.FieldByName("xm"), &je = ds.FieldByName("je");
    const auto row = [&] { return sent[ds.RecNo() - 1]; };

    for (ds.First(); !ds.Eof(); ds.Next())
        for (int f = 0; f < 5; ++f)
            EXPECT_EQ(ds.Fields(f).Value(), row()[f]) << "browsed, row " << ds.RecNo() << " field " << f;

    // The other rows' calculated values, made while the dataset stands on the first row.
    ds.First();
    for (int r = 0; r < ds.viewRowCount(); ++r)
        EXPECT_EQ(ds.valueAt(r, ds.FieldByName("dbl")).toDouble(), sent[r][2].toDouble() * 2) << "calculated, row " << r;

    ds.SetRecNo(2);
    ds.Edit();
    xm.SetAsString(S("改过"));
    EXPECT_EQ(xm.Value(), QVariant(S("改过"))) << "edited";
    EXPECT_EQ(je.Value(), sent[1][2]) << "edited, a field left as it was";
    ds.Cancel();
    EXPECT_EQ(xm.Value(), sent[1][1]) << "edit cancelled";

    ds.Append();
    EXPECT_TRUE(id.Value().isNull()) << "inserted";
    EXPECT_TRUE(xm.Value().isNull()) << "inserted";
    ds.Cancel();
    EXPECT_EQ(id.Value(), row()[0]) << "insert cancelled";

    ds.SetRecNo(3);
    ds.Edit();
    je.SetAsFloat(61.5);
    ds.Post();
    EXPECT_EQ(je.Value().toDouble(), 61.5) << "posted";
    EXPECT_EQ(xm.Value(), sent[2][1]) << "posted, a field left as it was";

    // A filter reads each row it is asked about, whatever row the dataset stood on.
    ds.SetRecNo(1);
    ds.OnFilterRecord = [](ClientDataSet& d) { return d.FieldByName("je").AsFloat() > 60; };
    ds.SetFiltered(true);
    EXPECT_EQ(test::ids(ds), (QList<qint64>{1, 2, 3, 5}));

    ds.Close();
    EXPECT_FALSE(xm.Value().isValid()) << "closed";
}

TEST(RowCells, ADataSetSettlesUntypedColumnsInItsCells) {
    // An untyped column of whole numbers and a fraction settles as floating point.
    auto head = std::make_shared<DataPacket>();
    head->fields = {test::fd("id", FieldType::Integer), test::fd("n", FieldType::String)};
    QVector<FieldDef> written = {head->fields[0], test::fd("n", FieldType::Integer)};
    RecordPart first;
    first.head = head;
    first.untyped = {1};
    first.rows = encodeRowChunk({Row{qint64(1), qint64(2)}, Row{qint64(2), QVariant()}}, 0, 2, written);
    first.count = 2;
    RecordPart last;
    written[1].type = FieldType::Float;
    last.rows = encodeRowChunk({Row{qint64(3), 0.5}}, 0, 1, written);
    last.count = 1;
    last.last = true;
    last.settled = {head->fields[0], test::fd("n", FieldType::Float)};

    PartsConnection conn;
    conn.parts = {first, last};
    ClientDataSet ds;
    ds.SetRemoteServer(&conn);
    ds.SetProviderName(S("dsp"));
    ds.Open();
    EXPECT_EQ(ds.FieldByName("n").DataType(), FieldType::Float);
    const QVariant want[] = {QVariant(2.0), QVariant(), QVariant(0.5)};
    for (int row = 0; row < 3; ++row) {
        const QVariant got = ds.valueAt(row, ds.FieldByName("n"));
        EXPECT_EQ(got.typeId(), want[row].typeId()) << row;
        EXPECT_EQ(got, want[row]) << row;
    }
}

namespace {

// A list received in parts of rowsPerPart rows by a sink.
template <class Sink> DataPacket receive(const QList<RecordPart>& parts) {
    Sink sink;
    RecordPartReader reader(sink);
    for (const RecordPart& p : parts)
        reader.take(p);
    EXPECT_TRUE(reader.done());
    if (reader.sinkFailure()) std::rethrow_exception(reader.sinkFailure());
    return sink.take();
}

QList<RecordPart> partsOf(const DataPacket& p, qsizetype rowsPerPart) {
    struct Parts : RecordStream {
        QList<RecordPart> parts;
        void part(RecordPart&& p) override { parts.push_back(std::move(p)); }
    } out;
    streamPacket(p, out, rowsPerPart);
    return out.parts;
}

// An untyped column of integers, doubles, texts, bytes and nulls in three parts, settled as text;
// another of integers and a double, settled as floating point.
QList<RecordPart> untypedParts() {
    auto head = std::make_shared<DataPacket>();
    head->fields = {test::fd("id", FieldType::Integer), test::fd("u", FieldType::String),
                    test::fd("n", FieldType::String)};
    const auto written = [&](FieldType u, FieldType n) {
        return QVector<FieldDef>{head->fields[0], test::fd("u", u), test::fd("n", n)};
    };
    QList<RecordPart> parts(3);
    parts[0].head = head;
    parts[0].untyped = {1, 2};
    parts[0].rows =
        encodeRowChunk({Row{qint64(1), qint64(7), qint64(2)}, Row{qint64(2), QVariant(), QVariant()}}, 0, 2,
                       written(FieldType::Integer, FieldType::Integer));
    parts[0].count = 2;
    parts[1].rows =
        encodeRowChunk({Row{qint64(3), 2.5, qint64(-4)}}, 0, 1,
                       written(FieldType::Float, FieldType::Integer)) +
        encodeRowChunk({Row{qint64(4), S("文本"), 0.5}}, 0, 1, written(FieldType::String, FieldType::Float));
    parts[1].count = 2;
    parts[2].rows = encodeRowChunk({Row{qint64(5), QByteArray("\x01\xff", 2), qint64(3)}}, 0, 1,
                                   written(FieldType::Blob, FieldType::Integer));
    parts[2].count = 1;
    parts[2].last = true;
    parts[2].settled = {head->fields[0], test::fd("u", FieldType::String, 10),
                        test::fd("n", FieldType::Float)};
    return parts;
}

// Texts that repeat from far back and next to each other, nulls and empty fixed texts among them.
DataPacket repeatedTexts() {
    DataPacket repeats;
    repeats.fields = {test::fd("s", FieldType::String, 20), test::fd("c", FieldType::FixedChar, 4),
                      test::fd("i", FieldType::Integer)};
    for (int k = 0; k < 5000; ++k)
        repeats.rows.append(Row{k % 5 == 4 ? QVariant() : QVariant(S("客户%1").arg((k * 7919) % 700)),
                                QVariant(k % 3 ? S("甲") : QString("")), qint64(k / 3)});
    return repeats;
}

// Memos of a few hundred kilobytes beside short ones, and bytes.
DataPacket memosBesideShortTexts() {
    DataPacket memos;
    memos.fields = {test::fd("m", FieldType::Memo), test::fd("x", FieldType::Blob)};
    for (int k = 0; k < 12; ++k)
        memos.rows.append(Row{QString(k % 2 ? 3 : k * 40000, QChar(0x4e00 + k)),
                              k % 3 ? QVariant(QByteArray(k * 5000, char(k))) : QVariant()});
    return memos;
}

// The same values, kinds and nulls in the same order, texts null where the other's are null.
void expectSameValues(const DataPacket& got, const DataPacket& want) {
    EXPECT_EQ(got.fields, want.fields);
    EXPECT_EQ(got.tableName, want.tableName);
    ASSERT_EQ(got.rows.size(), want.rows.size());
    for (qsizetype i = 0; i < want.rows.size(); ++i) {
        ASSERT_EQ(got.rows[i].size(), want.rows[i].size()) << "row " << i;
        for (qsizetype c = 0; c < want.rows[i].size(); ++c) {
            const QVariant &g = got.rows[i][c], &w = want.rows[i][c];
            EXPECT_EQ(g.typeId(), w.typeId()) << "row " << i << " column " << c;
            EXPECT_EQ(g, w) << "row " << i << " column " << c;
            EXPECT_EQ(g.isNull(), w.isNull()) << "row " << i << " column " << c;
            if (w.typeId() == QMetaType::QString) {
                EXPECT_EQ(g.toString().isNull(), w.toString().isNull()) << "row " << i << " column " << c;
            }
        }
    }
    EXPECT_TRUE(got == want);
    EXPECT_EQ(got.toCbor(), want.toCbor());
}

} // namespace

// A list received into a packet keeps its rows as cells until they are read: what it reads then is
// what the same list received row by row holds.
TEST(RowCells, AListKeptAsCellsInAPacketReadsAsOneReceivedRowByRow) {
    const DataPacket repeats = repeatedTexts();
    const DataPacket memos = memosBesideShortTexts();
    DataPacket none = everyTypePacket(0);
    const struct {
        const char* what;
        QList<RecordPart> parts;
    } cases[] = {
        {"every type, nulls and empty texts", partsOf(everyTypePacket(300), 64)},
        {"repeated texts in many parts", partsOf(repeats, 97)},
        {"long texts and bytes", partsOf(memos, 5)},
        {"no rows", partsOf(none, 64)},
        {"untyped columns of mixed kinds", untypedParts()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DataPacket rows = receive<PacketSink>(c.parts);
        DataPacket kept = receive<CellPacketSink>(c.parts);
        // Counted without being made.
        EXPECT_EQ(kept.rows.size(), rows.rows.size());
        EXPECT_EQ(kept.rows.isEmpty(), rows.rows.isEmpty());
        expectSameValues(std::as_const(kept), rows);
        expectSameValues(receive<CellPacketSink>(c.parts), rows);
    }
    // The mixed column settled to text converts every value; the other to floating point.
    const DataPacket untyped = receive<CellPacketSink>(untypedParts());
    const QVariant wantU[] = {S("7"), QVariant(), S("2.5"), S("文本"), S("\x01\xff")};
    const QVariant wantN[] = {2.0, QVariant(), -4.0, 0.5, 3.0};
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(untyped.rows[r][1].typeId(), wantU[r].typeId()) << r;
        EXPECT_EQ(untyped.rows[r][2].typeId(), wantN[r].typeId()) << r;
        EXPECT_EQ(untyped.rows[r][2], wantN[r]) << r;
    }
    EXPECT_EQ(untyped.rows[3][1], wantU[3]);
}

// A list read into a packet whose rows are made while later parts still arrive (the receiver works
// ahead between parts, on all of them or on the first few, the rest made when first read) reads
// what the same list received row by row holds, texts repeated across the parts made ahead and
// after included. A list with untyped columns, and one of no rows, are left to be made when read.
TEST(RowCells, RowsMadeWhileTheListArrivesReadAsOneReceivedRowByRow) {
    const DataPacket repeats = repeatedTexts();
    const DataPacket memos = memosBesideShortTexts();
    // A list whose last part brings no rows: every row is made before it ends.
    QList<RecordPart> emptyLast = partsOf(everyTypePacket(300), 64);
    emptyLast.last().last = false;
    RecordPart end;
    end.last = true;
    emptyLast.push_back(end);
    const struct {
        const char* what;
        QList<RecordPart> parts;
        int aheadAfter; // parts after which the receiver works ahead (-1: after every part)
        bool madeAhead; // whether any work was there to do
    } cases[] = {
        {"every type and nulls, every part made ahead", partsOf(everyTypePacket(300), 64), -1, true},
        {"repeated texts, the first parts made ahead", partsOf(repeats, 97), 3, true},
        {"repeated texts, every part made ahead", partsOf(repeats, 97), -1, true},
        {"long texts and bytes, one by one", partsOf(memos, 1), -1, true},
        {"a last part of no rows", emptyLast, -1, true},
        {"no rows", partsOf(everyTypePacket(0), 64), -1, false},
        {"untyped columns", untypedParts(), -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DataPacket want = receive<PacketSink>(c.parts);
        CellPacketSink sink(true);
        RecordPartReader reader(sink);
        EXPECT_FALSE(reader.workAhead()); // nothing received yet
        int made = 0;
        for (int i = 0; i < c.parts.size(); ++i) {
            reader.take(c.parts[i]);
            if (c.aheadAfter < 0 || i < c.aheadAfter)
                while (reader.workAhead())
                    ++made;
        }
        ASSERT_TRUE(reader.done());
        EXPECT_FALSE(reader.workAhead()); // the list has ended
        EXPECT_EQ(made > 0, c.madeAhead);
        expectSameValues(sink.take(), want);
    }
    // A receiver that does not work ahead makes nothing before the rows are read.
    CellPacketSink lazy;
    RecordPartReader reader(lazy);
    reader.take(partsOf(repeats, 97).front());
    EXPECT_FALSE(reader.workAhead());
}

// Kept rows are made once, whoever reads them first; a copy of the packet changed on its own leaves
// the other as it was, and rows taken before stay good.
TEST(RowCells, KeptRowsAreMadeOnceAndCopiesChangeApart) {
    const DataPacket sent = everyTypePacket(900);
    const QList<RecordPart> parts = partsOf(sent, 128);
    const DataPacket want = receive<PacketSink>(parts);

    {
        const DataPacket kept = receive<CellPacketSink>(parts);
        std::vector<std::unique_ptr<QThread>> readers;
        std::atomic<int> wrong{0};
        for (int t = 0; t < 8; ++t) {
            readers.emplace_back(QThread::create([&, t] {
                for (qsizetype i = t; i < kept.rows.size(); i += 8)
                    if (kept.rows[i] != want.rows[i]) ++wrong;
            }));
            readers.back()->start();
        }
        for (auto& r : readers)
            r->wait();
        EXPECT_EQ(wrong.load(), 0);
        EXPECT_EQ(kept.rows.constData(), std::as_const(kept).rows.data());
    }

    DataPacket a = receive<CellPacketSink>(parts);
    DataPacket b = a;
    const Row& first = std::as_const(a).rows[0];
    b.rows[0][0] = S("改");
    b.rows.append(Row(11));
    EXPECT_EQ(a.rows.size(), want.rows.size());
    EXPECT_EQ(b.rows.size(), want.rows.size() + 1);
    EXPECT_EQ(a.rows[0][0], want.rows[0][0]);
    EXPECT_EQ(b.rows[0][0], QVariant(S("改")));
    // Alone with its rows now, a changes them where they are.
    a.rows[1][0] = S("也改");
    EXPECT_EQ(first, want.rows[0]);
    EXPECT_EQ(&first, &a.rows[0]);
    EXPECT_EQ(a.rows[1][0], QVariant(S("也改")));
    a.rows.append(Row(11));
    EXPECT_EQ(a.rows.size(), want.rows.size() + 1);
    a.rows.clear();
    EXPECT_TRUE(a.rows.isEmpty());
    EXPECT_EQ(b.rows[1], want.rows[1]);
}

// A kept part's buffer is received into again once its part is decoded or its cells dropped, and
// only then: the cells read what was sent however the buffer is written afterwards, a buffer held
// elsewhere as well is left to its holder, and no more than the limit is kept.
TEST(RowCells, APartsBufferIsReceivedIntoAgainOnlyWhenNoOneReadsIt) {
    namespace rb = receivebuffers;
    while (!rb::take().isNull()) {
    }
    ASSERT_EQ(rb::keptBytes(), 0);
    const KeptList l = keptList();
    // Each part in a buffer of its own, as received.
    const auto received = [&](int k) {
        QByteArray b;
        b.reserve(rb::kMinBuffer + l.parts[k].size());
        b.append(l.parts[k]);
        return b;
    };
    {
        RowCells cells(int(l.fields.size()));
        RowChunkDecoder decoder(l.fields, {11});
        QList<const char*> buffers;
        for (int k = 0; k < l.parts.size(); ++k) {
            QByteArray b = received(k);
            buffers.append(b.constData());
            decoder.keepInto(b, l.counts[k], cells);
        }
        QByteArray heldAlso = received(1);
        decoder.keepInto(heldAlso, l.counts[1], cells);
        EXPECT_EQ(rb::keptBytes(), 0);
        EXPECT_EQ(cells.row(500), l.want[500]);
        // The part of row 500 went back, and comes back empty with its allocation.
        EXPECT_GT(rb::keptBytes(), 0);
        QByteArray again = rb::take();
        EXPECT_TRUE(again.isEmpty());
        EXPECT_EQ(again.constData(), buffers[500 / 97]);
        EXPECT_EQ(rb::keptBytes(), 0);
        cells.decodeAll();
        // Every part but the one still held here went back; written over, they change no cell.
        std::vector<QByteArray> taken;
        for (QByteArray b = rb::take(); !b.isNull(); b = rb::take())
            taken.push_back(b);
        EXPECT_EQ(taken.size(), size_t(l.parts.size() - 1));
        again.fill('\xff', again.capacity());
        for (QByteArray& b : taken)
            b.fill('\xff', b.capacity());
        for (int r = 0; r < l.want.size(); ++r)
            ASSERT_EQ(cells.row(quint32(r)), l.want[r]) << r;
        for (quint32 r = 0; r < quint32(l.counts[1]); ++r)
            EXPECT_EQ(cells.row(quint32(l.want.size()) + r), l.want[97 + int(r)]);
    }
    {
        // Cells dropped before their parts were read give them back as well.
        auto cells = std::make_unique<RowCells>(int(l.fields.size()));
        RowChunkDecoder decoder(l.fields, {11});
        for (int k = 0; k < 3; ++k)
            decoder.keepInto(received(k), l.counts[k], *cells);
        cells.reset();
        qsizetype n = 0;
        for (QByteArray b = rb::take(); !b.isNull(); b = rb::take())
            ++n;
        EXPECT_EQ(n, 3);
    }
    // Small buffers, and more than the limit, go back to the allocator.
    rb::give(QByteArray(100, 'x'));
    EXPECT_EQ(rb::keptBytes(), 0);
    for (int k = 0; k < 2 * rb::kMaxBytes / rb::kMaxBuffer + 2; ++k)
        rb::give(QByteArray(rb::kMaxBuffer - 64, 'x'));
    EXPECT_LE(rb::keptBytes(), rb::kMaxBytes);
    EXPECT_GT(rb::keptBytes(), rb::kMaxBytes / 2);
    while (!rb::take().isNull()) {
    }
}

// The buffer a part after a list's first is received into has room for a part of about a megabyte:
// one kept with that room comes back as it is, a smaller one kept comes back with the room made,
// and filled to its room it stays where it is.
TEST(RowCells, ABufferForTheNextPartHasRoomForAPartOfAboutAMegabyte) {
    namespace rb = receivebuffers;
    while (!rb::take().isNull()) {
    }
    QByteArray fresh = rb::takePartRoom();
    EXPECT_TRUE(fresh.isEmpty());
    EXPECT_GE(fresh.capacity(), rb::kPartRoom);
    const char* at = fresh.constData();
    rb::give(std::move(fresh));
    QByteArray again = rb::takePartRoom();
    EXPECT_EQ(again.constData(), at);
    EXPECT_GE(again.capacity(), rb::kPartRoom);
    QByteArray small;
    small.reserve(rb::kMinBuffer);
    rb::give(std::move(small));
    QByteArray grown = rb::takePartRoom();
    EXPECT_EQ(rb::keptBytes(), 0);
    EXPECT_TRUE(grown.isEmpty());
    ASSERT_GE(grown.capacity(), rb::kPartRoom);
    const char* g = grown.constData();
    grown.resize(rb::kPartRoom);
    EXPECT_EQ(grown.constData(), g);
}

// A dataset filled part by part gives every row of the list its record, in the list's order, once
// the list is in: in many parts, one part, a row a part, no rows; a list with a part refused
// half-way leaves the dataset closed, and it opens whole afterwards; rows added and edited after the
// fill stand beside the rows read.
TEST(RowCells, ADataSetFilledPartByPartHoldsEveryRowOfTheList) {
    PartsConnection conn;
    DataPacket list;
    list.fields = {test::fd("id", FieldType::Integer), test::fd("xm", FieldType::String, 20)};
    for (int k = 0; k < 3000; ++k)
        list.rows.append(Row{qint64(k), S("客户%1").arg(k % 40)});
    ClientDataSet ds;
    ds.SetRemoteServer(&conn);
    ds.SetProviderName(S("dsp"));
    const auto expectRead = [&](int n, int count, const char* what) {
        ASSERT_EQ(ds.RecordCount(), count) << what;
        for (int row = 0; row < n; row += n / 40 + 1)
            for (int r : {row, n - 1}) {
                EXPECT_EQ(ds.valueAt(r, ds.FieldByName("id")), QVariant(qint64(r))) << what << " row " << r;
                EXPECT_EQ(ds.valueAt(r, ds.FieldByName("xm")), QVariant(S("客户%1").arg(r % 40)))
                    << what << " row " << r;
            }
    };
    const struct {
        const char* what;
        int rows;
        qsizetype perPart;
    } cases[] = {
        {"many parts", 3000, 7}, {"one part", 3000, 5000}, {"a row a part", 40, 1}, {"no rows", 0, 10}};
    for (const auto& c : cases) {
        DataPacket p = list;
        p.rows.resize(c.rows);
        conn.parts = partsOf(p, c.perPart);
        ds.Open();
        expectRead(c.rows, c.rows, c.what);
        ds.Close();
    }

    const QList<RecordPart> whole = partsOf(list, 100);
    conn.parts = whole;
    conn.parts[15].rows.chop(3);
    EXPECT_ANY_THROW(ds.Open());
    EXPECT_FALSE(ds.Active());
    conn.parts = whole;
    ds.Open();
    expectRead(3000, 3000, "opened after a refused part");

    // More rows than the records made for the list, so that the records move while edits are held.
    ds.SetRecNo(11); // the row at 10
    ds.Edit();
    ds.FieldByName("xm").SetAsString(S("改"));
    ds.Post();
    for (int k = 0; k < 2500; ++k) {
        ds.Append();
        ds.FieldByName("id").SetAsInteger(10000 + k);
        ds.FieldByName("xm").SetAsString(S("新%1").arg(k));
        ds.Post();
    }
    EXPECT_EQ(ds.RecordCount(), 5500);
    EXPECT_EQ(ds.ChangeCount(), 2501);
    EXPECT_EQ(ds.valueAt(10, ds.FieldByName("xm")), QVariant(S("改")));
    EXPECT_EQ(ds.valueAt(2999, ds.FieldByName("id")), QVariant(qint64(2999)));
    EXPECT_EQ(ds.valueAt(11, ds.FieldByName("xm")), QVariant(S("客户11")));
    EXPECT_EQ(ds.valueAt(5499, ds.FieldByName("xm")), QVariant(S("新2499")));
    ds.CancelUpdates();
    expectRead(3000, 3000, "changes cancelled");
}
