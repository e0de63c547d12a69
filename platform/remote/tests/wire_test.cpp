#include "platform/remote/wire.h"
#include "platform/data/cborwriter.h"
#include "platform/text/utf8.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamWriter>
#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>
#include <limits>

using namespace tarvik;
using namespace tarvik::wire;

namespace {

using tarvik::S;

DataPacket smallPacket() {
    DataPacket p;
    FieldDef a;
    a.name = S("zyh");
    a.size = 10;
    a.inKey = true;
    FieldDef b;
    b.name = S("je");
    b.type = FieldType::Bcd;
    b.size = 18;
    b.scale = 2;
    p.fields = {a, b};
    p.rows = {Row{S("K001"), 12.5}, Row{QString(), QVariant()}};
    p.tableName = S("klb");
    return p;
}

} // namespace

TEST(Wire, FramesCompressAndComeBack) {
    const QByteArray message = QByteArray(10000, 'x') + "tail";
    const QByteArray frame = encodeFrame(message);
    EXPECT_LT(frame.size(), 200);
    FrameReader reader(1 << 20);
    QByteArray body;
    // Fed a byte at a time, the frame is whole only at its end.
    for (int i = 0; i < frame.size(); ++i) {
        EXPECT_FALSE(reader.next(&body));
        reader.feed(frame.constData() + i, 1);
    }
    ASSERT_TRUE(reader.next(&body));
    EXPECT_EQ(decodeFrameBody(body, 1 << 20), message);
    EXPECT_FALSE(reader.pending());
}

TEST(Wire, BadFramesAreProtocolErrors) {
    const QByteArray frame = encodeFrame(QByteArray(5000, 'y'));
    const QByteArray body = frame.mid(kHeaderSize);
    // Over the frame limit: refused from the header alone.
    FrameReader small(10);
    small.feed(frame.constData(), kHeaderSize);
    QByteArray out;
    EXPECT_THROW(small.next(&out), ProtocolError);
    // Over the uncompressed limit, truncated, corrupt.
    EXPECT_THROW(decodeFrameBody(body, 4999), ProtocolError);
    EXPECT_THROW(decodeFrameBody(body.left(body.size() - 3), 1 << 20), ProtocolError);
    EXPECT_THROW(decodeFrameBody(body.left(2), 1 << 20), ProtocolError);
    QByteArray corrupt = body;
    corrupt[8] = char(corrupt[8] ^ 0x5a);
    EXPECT_THROW(decodeFrameBody(corrupt, 1 << 20), ProtocolError);
    QByteArray trailing = body + "zz";
    EXPECT_THROW(decodeFrameBody(trailing, 1 << 20), ProtocolError);
}

// A stored frame carries the message as it is, flagged in the top bit of its length; without a
// checksum, its length must still match the body exactly, and the limits hold as for compressed ones.
TEST(Wire, StoredFramesCarryTheMessageAsItIs) {
    const QByteArray message = QByteArray(5000, 'z') + "end";
    const QByteArray frame =
        encodeFramePieces({QByteArrayView(message).first(100), QByteArrayView(message).sliced(100)}, kStored);
    ASSERT_EQ(frame.size(), 2 * kHeaderSize + message.size());
    EXPECT_EQ(frame.sliced(2 * kHeaderSize), message);
    FrameReader reader(1 << 20);
    reader.feed(frame.constData(), frame.size());
    QByteArray body;
    ASSERT_TRUE(reader.next(&body));
    EXPECT_EQ(decodeFrameBody(body, 1 << 20), message);
    EXPECT_EQ(decodeFrameBody(encodeFrame(QByteArray(), kStored).mid(kHeaderSize), 1 << 20), QByteArray());

    EXPECT_THROW(decodeFrameBody(body, message.size() - 1), ProtocolError); // over the limit
    EXPECT_THROW(decodeFrameBody(body.chopped(1), 1 << 20), ProtocolError); // shorter than it says
    EXPECT_THROW(decodeFrameBody(body + "x", 1 << 20), ProtocolError);      // longer than it says
    QByteArray flagOnCompressed = encodeFrame(message).mid(kHeaderSize);
    flagOnCompressed[0] = char(flagOnCompressed[0] | 0x80);
    EXPECT_THROW(decodeFrameBody(flagOnCompressed, 1 << 20), ProtocolError);
    QByteArray flagOffStored = body;
    flagOffStored[0] = char(flagOffStored[0] & 0x7f);
    EXPECT_THROW(decodeFrameBody(flagOffStored, 1 << 20), ProtocolError);
    // A damaged message inside a stored frame is the message decoder's to refuse.
    QByteArray request = encodeFrame(encodeRequest(Request()), kStored).mid(2 * kHeaderSize);
    request[0] = char(0xff);
    EXPECT_THROW(decodeRequest(request), ProtocolError);
}

TEST(Wire, RequestsKeepEveryValueKind) {
    Request r;
    r.id = 42;
    r.op = Op::Call;
    r.method = S("zxxx");
    r.args = {QVariant(),
              QString(),
              S("中文"),
              qint64(9000000000LL),
              2.5,
              true,
              QByteArray("\0\1", 2),
              QDateTime(QDate(2024, 5, 17), QTime(9, 30, 15)),
              QDate(2024, 2, 29),
              QVariant::fromValue(smallPacket()),
              QVariantList{1, S("a")}};
    const Request back = decodeRequest(encodeRequest(r));
    EXPECT_EQ(back.id, 42);
    EXPECT_EQ(back.op, Op::Call);
    EXPECT_EQ(back.method, S("zxxx"));
    ASSERT_EQ(back.args.size(), r.args.size());
    EXPECT_TRUE(back.args[0].isNull());
    EXPECT_FALSE(back.args[1].isNull()); // '' stays apart from null
    EXPECT_EQ(back.args[1].typeId(), QMetaType::QString);
    for (int i = 2; i < 9; ++i)
        EXPECT_EQ(back.args[i], r.args[i]) << i;
    EXPECT_EQ(back.args[9].value<DataPacket>(), smallPacket());
    EXPECT_EQ(back.args[10].toList().size(), 2);

    Request g;
    g.id = 7;
    g.op = Op::GetRecords;
    g.provider = S("dsp_tmp");
    g.commandText = S("select * from klb where jxsh = :jxsh");
    g.params = {{S("jxsh"), S("A01")}, {S("n"), QVariant()}};
    const Request gb = decodeRequest(encodeRequest(g));
    EXPECT_EQ(gb.commandText, g.commandText);
    ASSERT_EQ(gb.params.size(), 2);
    EXPECT_EQ(gb.params[0].name, S("jxsh"));
    EXPECT_EQ(gb.params[0].value, QVariant(S("A01")));
    EXPECT_TRUE(gb.params[1].value.isNull());
}

TEST(Wire, ResponsesCarryResultsOrErrors) {
    // A packet given encoded is written as the same message as one given as a CBOR value, and
    // either decodes to the packet.
    Response ok;
    ok.id = 3;
    ok.result = fromPacket(smallPacket());
    Response encoded;
    encoded.id = 3;
    encoded.packet = smallPacket().toCbor();
    ASSERT_EQ(encodeResponse(encoded), encodeResponse(ok));
    Response back = decodeResponse(encodeResponse(ok));
    EXPECT_EQ(back.error, ErrorKind::None);
    EXPECT_EQ(packetOf(back), smallPacket());
    encoded.hasArgs = true;
    encoded.args = {1, S("x")};
    back = decodeResponse(encodeResponse(encoded));
    EXPECT_EQ(packetOf(back), smallPacket());
    EXPECT_EQ(back.args, (QVariantList{qint64(1), S("x")}));
    // A later "result" entry replaces an earlier packet.
    QCborMap twice{{S("id"), 5}, {S("ok"), true}, {S("result"), fromPacket(smallPacket())}};
    QByteArray twiceBytes = twice.toCborValue().toCbor();
    twiceBytes[0] = char(0xa4); // four entries: the last repeats "result"
    twiceBytes += QCborValue(S("result")).toCbor() + QCborValue(7).toCbor();
    back = decodeResponse(twiceBytes);
    EXPECT_TRUE(back.packet.isNull());
    EXPECT_EQ(back.result, QCborValue(7));
    // The packet tag on anything but a byte string, or a packet that does not decode.
    for (const QCborValue& wrong : {QCborValue(QCborKnownTags(27001), QCborValue(S("x"))),
                                    QCborValue(QCborKnownTags(27001), QCborValue(QByteArray("\xa0", 1)))}) {
        const QCborMap m{{S("id"), 6}, {S("ok"), true}, {S("result"), wrong}};
        EXPECT_THROW(packetOf(decodeResponse(m.toCborValue().toCbor())), ProtocolError);
    }

    ApplyResult ar;
    ar.errorCount = 1;
    ar.errors = {RowError{{2, 0}, S("记录已被其他用户修改或删除")}};
    EXPECT_EQ(toApplyResult(fromApplyResult(ar)).errors[0].path, (QVector<int>{2, 0}));

    Response err;
    err.id = 4;
    err.error = ErrorKind::Refused;
    err.message = S("访问密钥不正确");
    back = decodeResponse(encodeResponse(err));
    EXPECT_EQ(back.error, ErrorKind::Refused);
    EXPECT_EQ(back.message, err.message);
}

TEST(Wire, MalformedRequestsAreProtocolErrors) {
    auto cbor = [](const QCborMap& m) { return m.toCborValue().toCbor(); };
    const QByteArray cases[] = {
        QByteArray("\xff\x00\x13", 3),                                               // not CBOR
        QCborValue(5).toCbor(),                                                      // not a map
        cbor(QCborMap{{S("op"), S("hello")}}),                                       // no id
        cbor(QCborMap{{S("id"), S("1")}, {S("op"), S("hello")}}),                    // id as text
        cbor(QCborMap{{S("id"), 1}, {S("op"), S("hello")}, {S("version"), S("1")}}), // wrong type
        cbor(QCborMap{{S("id"), 1}, {S("op"), S("dropEverything")}}),                // unknown op
        cbor(QCborMap{{S("id"), 1}, {S("op"), S("getRecords")}, {S("provider"), S("p")}, {S("sql"), 3}}),
        cbor(QCborMap{{S("id"), 1},
                      {S("op"), S("getRecords")},
                      {S("provider"), S("p")},
                      {S("sql"), S("x")},
                      {S("params"), QCborArray{QCborArray{1, 2}.toCborValue()}}}),
        cbor(QCborMap{{S("id"), 1},
                      {S("op"), S("applyUpdates")},
                      {S("provider"), S("p")},
                      {S("sql"), S("x")},
                      {S("delta"), QByteArray("junk")},
                      {S("maxErrors"), 0}}),
        cbor(QCborMap{{S("id"), 1},
                      {S("op"), S("call")},
                      {S("method"), S("m")},
                      {S("args"), QCborArray{QCborValue(QCborTag(27001), S("not bytes"))}}}),
    };
    int i = 0;
    for (const QByteArray& c : cases)
        EXPECT_THROW(decodeRequest(c), ProtocolError) << "case " << i++;
}

// A list part whose rows the server wrote with room in front of them goes out as a stored frame
// written in that room, the rows where they stand; every other part (compressed, shared rows, a
// first part whose head does not fit) as the frame copied together, with the same bytes.
TEST(Wire, APartWrittenInFrontOfItsRowsIsTheFrameItWouldBeCopied) {
    const DataPacket p = smallPacket();
    QVector<Row> rows;
    for (int k = 0; k < 3000; ++k)
        rows.append(Row{S("K%1").arg(k), k % 3 ? QVariant(0.5 * k) : QVariant()});
    const auto partWithRoom = [&](bool first, bool last) {
        CborWriter w;
        w.skip(kPartHeadroom);
        w.raw(encodeRowChunk(rows, 0, rows.size(), p.fields));
        RecordPart part;
        part.rows = w.take(kPartHeadroom);
        part.count = rows.size();
        part.last = last;
        if (first) part.head = std::make_shared<DataPacket>(p);
        return part;
    };
    for (const bool first : {false, true})
        for (const bool last : {false, true})
            for (const int level : {kStored, 1}) {
                SCOPED_TRACE(testing::Message() << first << last << level);
                RecordPart part = partWithRoom(first, last);
                const QByteArray copied = encodeRecordPartFrame(77, std::as_const(part), level);
                const char* rowsAt = part.rows.constData();
                const qsizetype rowBytes = part.rows.size();
                const QByteArray frame = encodeRecordPartFrame(77, std::move(part), level);
                EXPECT_EQ(frame, copied);
                // In place where the head fits: a later part, stored.
                EXPECT_EQ(frame.constData() + frame.size() - rowBytes == rowsAt, !first && level == kStored);
                const Response r = decodeResponse(decodeFrameBody(frame.mid(kHeaderSize), 1 << 26));
                ASSERT_TRUE(r.isPart);
                EXPECT_EQ(r.part.count, rows.size());
                EXPECT_EQ(r.part.last, last);
                EXPECT_EQ(r.part.rows, encodeRowChunk(rows, 0, rows.size(), p.fields));
            }
    // Rows another holds as well are left as they are.
    RecordPart part = partWithRoom(false, true);
    const QByteArray held = part.rows;
    const QByteArray heldBytes(held.constData(), held.size());
    const QByteArray frame = encodeRecordPartFrame(5, std::move(part), kStored);
    EXPECT_EQ(held, heldBytes);
    EXPECT_EQ(frame.sliced(frame.size() - held.size()), held);
    EXPECT_NE(frame.constData() + frame.size() - held.size(), held.constData());
}

// A list part's message as a CBOR stream writer writes it (definite lengths, the shortest heads),
// every entry in its place: what the server writes by hand for each part, byte for byte.
TEST(Wire, APartsMessageIsWhatAStreamWriterWrites) {
    const auto written = [](qint64 id, const RecordPart& p) {
        QByteArray out;
        QCborStreamWriter w(&out);
        const bool settled = p.last && !p.settled.isEmpty();
        w.startMap(4 + (p.head ? 2 : 0) + (p.last ? 1 : 0) + (settled ? 1 : 0));
        w.append(QLatin1StringView("id"));
        w.append(id);
        w.append(QLatin1StringView("ok"));
        w.append(true);
        w.append(QLatin1StringView("n"));
        w.append(qint64(p.count));
        if (p.head) {
            w.append(QLatin1StringView("head"));
            w.append(QCborTag(27001));
            w.append(p.head->toCbor());
            w.append(QLatin1StringView("untyped"));
            w.startArray(quint64(p.untyped.size()));
            for (int c : p.untyped)
                w.append(qint64(c));
            w.endArray();
        }
        if (p.last) {
            w.append(QLatin1StringView("last"));
            w.append(true);
        }
        if (settled) {
            DataPacket fields;
            fields.fields = p.settled;
            w.append(QLatin1StringView("settled"));
            w.append(QCborTag(27001));
            w.append(fields.toCbor());
        }
        w.append(QLatin1StringView("rows"));
        w.append(QCborTag(27002));
        w.append(p.rows);
        w.endMap();
        return out;
    };
    const DataPacket packet = smallPacket();
    QVector<FieldDef> manyFields;
    for (int i = 0; i < 40; ++i) {
        FieldDef f;
        f.name = S("列%1").arg(i);
        f.size = 200;
        manyFields.push_back(f);
    }
    DataPacket wide;
    wide.fields = manyFields;
    const struct {
        qint64 id;
        qint64 count;
        qsizetype rowBytes;
        bool head, last, settled;
        QVector<int> untyped;
    } cases[] = {
        {0, 0, 0, false, true, false, {}},
        {23, 23, 23, false, false, false, {}},
        {24, 24, 24, true, false, false, {}},
        {255, 255, 255, true, true, false, {1}},
        {256, 256, 256, false, true, true, {}},
        {65535, 65535, 65535, true, true, true, {0, 23, 24, 255, 256}},
        {65536, 65536, 65536, true, false, false, {}},
        {qint64(0xffffffffLL), 4096, 70000, false, false, false, {}},
        {qint64(0x100000000LL), 4096, 1 << 20, true, true, true, {0}},
        {std::numeric_limits<qint64>::max(), 1, 5, false, true, false, {}},
        {-1, 1, 1, false, true, false, {}},
        {-25, 1, 1, true, true, true, {}},
        {std::numeric_limits<qint64>::min(), 1, 1, false, false, false, {}},
    };
    for (const auto& c : cases)
        for (const bool wideHead : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.id << " " << c.count << " " << c.rowBytes << wideHead);
            RecordPart p;
            if (c.head) p.head = std::make_shared<DataPacket>(wideHead ? wide : packet);
            p.untyped = c.untyped;
            p.rows = QByteArray(c.rowBytes, 'r');
            p.count = c.count;
            p.last = c.last;
            if (c.settled) p.settled = wideHead ? manyFields : packet.fields;
            const QByteArray expected = written(c.id, p);
            EXPECT_EQ(decodeFrameBody(encodeRecordPartFrame(c.id, std::as_const(p), kStored).mid(kHeaderSize),
                                      1 << 26),
                      expected);
            EXPECT_EQ(
                decodeFrameBody(encodeRecordPartFrame(c.id, std::as_const(p), 1).mid(kHeaderSize), 1 << 26),
                expected);
        }
}

// The server encodes the head it keeps with a statement once for the lists opened again: a head sent
// again goes out as it is, and a head made after another was let go (in its place in memory, most
// likely) goes out as its own, never as the one before.
TEST(Wire, AHeadSentAgainGoesOutAsItIsAndAnotherHeadAsItsOwn) {
    const auto headOf = [](const std::shared_ptr<const DataPacket>& head) {
        RecordPart part;
        part.head = head;
        part.last = true;
        const QByteArray frame = encodeRecordPartFrame(7, std::as_const(part), kStored);
        const Response r = decodeResponse(decodeFrameBody(frame.mid(kHeaderSize), 1 << 26));
        return r.part.head ? r.part.head->fields.first().name : QString();
    };
    auto kept = std::make_shared<const DataPacket>(smallPacket());
    const QString keptName = smallPacket().fields.first().name;
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(headOf(kept), keptName);
        DataPacket other = smallPacket();
        other.fields.first().name = S("c%1").arg(i);
        EXPECT_EQ(headOf(std::make_shared<const DataPacket>(std::move(other))), S("c%1").arg(i));
    }
}

// A save split for requests under the limits: every change once and in order, a change never
// divided (one with its details larger than a part goes alone), each part under the limits and
// naming its item; a part travels whole and comes back as it went.
TEST(Wire, ASplitSaveKeepsEveryChangeInOrderUnderTheLimits) {
    DeltaPacket d;
    d.tableName = S("t");
    FieldDef f;
    f.name = S("a");
    d.fields = {f};
    for (int i = 0; i < 300; ++i) {
        RowChange c;
        c.kind = RowChange::Insert;
        c.newValues = {QString::number(i)};
        c.changed = {true};
        if (i == 150) { // a change whose details alone are over a part's values
            auto details = std::make_shared<DeltaPacket>();
            details->fields = d.fields;
            details->changes = QVector<RowChange>(200, c);
            c.details = {NestedDelta{0, details}};
        }
        d.changes << c;
    }
    const QVector<ApplyItem> items{ApplyItem{S("p1"), S("select * from t"), d, 0},
                                   ApplyItem{S("p2"), S("select * from u"), DeltaPacket{d.fields, S("u"), {}}, 3}};
    constexpr qint64 kItems = 2000;
    QVector<Request> parts = splitSave(items, kItems, 1 << 20);
    ASSERT_GT(parts.size(), 3);
    for (Request& r : parts)
        r.applyId = S("save-1"); // the client's, for the save as a whole
    QStringList seen;
    int alone = 0;
    for (int p = 0; p < parts.size(); ++p) {
        const Request& r = parts[p];
        EXPECT_EQ(r.op, Op::ApplyPart);
        EXPECT_EQ(r.part, p);
        EXPECT_EQ(r.parts, parts.size());
        const bool last = p + 1 == parts.size();
        EXPECT_EQ(r.item, last ? 1 : 0);
        EXPECT_EQ(r.provider, last ? S("p2") : S("p1"));
        EXPECT_EQ(r.maxErrors, last ? 3 : 0);
        for (const RowChange& c : r.delta.changes)
            seen << c.newValues[0].toString();
        qint64 left = 1LL << 40;
        ASSERT_EQ(checkCborItem(r.delta.toCbor(), 64, &left, kContainerItems), CborCheck::Ok);
        if ((1LL << 40) - left > kItems) {
            EXPECT_EQ(r.delta.changes.size(), 1);
            ++alone;
        }
        Request back = decodeRequest(encodeRequest(r));
        EXPECT_EQ(back.part, r.part);
        EXPECT_EQ(back.item, r.item);
        EXPECT_EQ(back.delta.changes.size(), r.delta.changes.size());
    }
    EXPECT_EQ(alone, 1);
    QStringList all;
    for (int i = 0; i < 300; ++i)
        all << QString::number(i);
    EXPECT_EQ(seen, all);
    // A part that names an item ahead of it, or a number outside its count, is no request.
    Request bad = parts[0];
    bad.item = 1;
    EXPECT_THROW(decodeRequest(encodeRequest(bad)), ProtocolError);
    bad = parts[0];
    bad.part = bad.parts;
    EXPECT_THROW(decodeRequest(encodeRequest(bad)), ProtocolError);
}
