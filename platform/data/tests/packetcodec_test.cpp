// Packets in encodings other than the one toCbor writes: the direct reader either takes them or
// hands them to the general decoder, and both must give the same packet (or a DataSetError).
#include "platform/data/datapacket.h"
#include "platform/data/errors.h"
#include "testutil.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamWriter>
#include <QCborValue>
#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <limits>

using namespace tarvik;
using tarvik::test::fd;

namespace {

// Writes only name, type, size and nested fields, so a field with anything else set, such as a
// scale, would lose it here and no longer equal the original. A nested list goes through the same
// function, under the key f of the field that owns it.
QCborArray fieldList(const QVector<FieldDef>& fields) {
    QCborArray a;
    for (const FieldDef& f : fields) {
        QCborMap m;
        m.insert(QStringLiteral("n"), f.name);
        m.insert(QStringLiteral("t"), fieldTypeName(f.type));
        // A size of 0 is left out, so the reader has to take a missing s as 0 for the decoded
        // fields to compare equal.
        if (f.size) m.insert(QStringLiteral("s"), f.size);
        if (f.nestedFields) m.insert(QStringLiteral("f"), fieldList(*f.nestedFields));
        a.append(m);
    }
    return a;
}

// Order lines nested in orders: ddh (text), je (numeric), lines (DataSet of hh, sl).
struct Orders {
    QVector<FieldDef> lineFields{fd("hh", FieldType::Integer), fd("sl", FieldType::Float)};
    QVector<FieldDef> fields;
    Orders() {
        FieldDef nested = fd("lines", FieldType::DataSet);
        nested.nestedFields = std::make_shared<QVector<FieldDef>>(lineFields);
        fields = {fd("ddh", FieldType::String, 10), fd("je", FieldType::Bcd, 18), nested};
    }
    // These nested packets get no table name, and map() likewise writes no table key for them, so
    // the two forms stay equal.
    DataPacket lines(QVector<Row> rows) const {
        DataPacket p;
        p.fields = lineFields;
        p.rows = rows;
        return p;
    }
    DataPacket expected() const {
        DataPacket p;
        p.fields = fields;
        p.tableName = QStringLiteral("dd");
        // The second row holds the two empty cases: a null amount, and a nested packet that has
        // its fields but no rows. The latter must come back as an empty packet, not as a null.
        p.rows = {
            Row{QStringLiteral("D1"), 1.5, QVariant::fromValue(lines({{qint64(1), 0.25}, {qint64(2), 2.0}}))},
            Row{QStringLiteral("D2"), QVariant(), QVariant::fromValue(lines({}))}};
        return p;
    }
    // The same packet as a QCborMap, its keys in the given order.
    QCborMap map(const QStringList& keyOrder) const {
        QCborArray l1{QCborArray{1, 0.25}, QCborArray{2, 2.0}};
        QCborMap n1{{QStringLiteral("fields"), fieldList(lineFields)}, {QStringLiteral("rows"), l1}};
        QCborMap n2{{QStringLiteral("fields"), fieldList(lineFields)},
                    {QStringLiteral("rows"), QCborArray()}};
        QCborArray rows{QCborArray{QStringLiteral("D1"), 1.5, n1},
                        QCborArray{QStringLiteral("D2"), nullptr, n2}};
        QCborMap m;
        // QCborMap keeps the order in which keys are inserted, so the order of keyOrder becomes
        // the order of the encoded bytes. A key that is not listed is left out, which the
        // malformed cases use to drop one.
        for (const QString& k : keyOrder) {
            if (k == QLatin1String("rows")) m.insert(k, rows);
            if (k == QLatin1String("fields")) m.insert(k, fieldList(fields));
            if (k == QLatin1String("table")) m.insert(k, QStringLiteral("dd"));
        }
        return m;
    }
};

// One text column whose only value is not UTF-8.
QByteArray invalidUtf8() {
    // Written with the stream writer because a QString could not carry these bytes to the encoder
    // unchanged. The lengths given to startMap and startArray must match what is appended: two
    // keys, one row, one value.
    QByteArray bytes;
    QCborStreamWriter w(&bytes);
    w.startMap(2);
    w.append(QLatin1String("fields"));
    fieldList({fd("xm", FieldType::String, 20)}).toCborValue().toCbor(w);
    w.append(QLatin1String("rows"));
    w.startArray(1);
    w.startArray(1);
    // The byte 0xff occurs nowhere in valid UTF-8. The writer does not check the text, so the
    // bytes go out as they are, marked as a text string.
    w.appendTextString("\xff\xfe", 2);
    w.endArray();
    w.endArray();
    w.endMap();
    return bytes;
}

} // namespace

// The packet must first survive its own encoding; only then is it a fit measure for the others.
// Every other encoding has to decode to an equal packet and, encoded again, give the very same
// bytes.
TEST(PacketCodec, OtherEncodingsOfTheSamePacket) {
    Orders o;
    const DataPacket want = o.expected();
    ASSERT_EQ(DataPacket::fromCbor(want.toCbor()), want);

    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const QStringList usual{"fields", "table", "rows"};
    // The last two cases bring the rows before the field list, so the reader meets values whose
    // column types it does not know yet. One of them also uses short floats, to cover both
    // departures at once.
    const Case cases[] = {
        {"general encoder", o.map(usual).toCborValue().toCbor()},
        // 1.5, 0.25 and 2.0 fit half precision.
        {"float16 numbers", o.map(usual).toCborValue().toCbor(QCborValue::UseFloat16)},
        {"float32 numbers", o.map(usual).toCborValue().toCbor(QCborValue::UseFloat)},
        {"rows before fields", o.map({"rows", "table", "fields"}).toCborValue().toCbor()},
        {"rows before fields, float16",
         o.map({"table", "rows", "fields"}).toCborValue().toCbor(QCborValue::UseFloat16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop so that a packet left from the case before cannot pass for this
        // one.
        DataPacket got;
        ASSERT_NO_THROW(got = DataPacket::fromCbor(c.bytes));
        EXPECT_EQ(got, want);
        // And it encodes back to the packet the direct writer gives.
        EXPECT_EQ(got.toCbor(), want.toCbor());
    }
}

TEST(PacketCodec, IndefiniteLengthsAndUnknownKeys) {
    QByteArray bytes;
    QCborStreamWriter w(&bytes);
    // The outer map and the list of rows have no length up front and end with a break mark, while
    // the row itself states its two values. The reader therefore has to cope with both forms in
    // one packet.
    w.startMap(); // indefinite
    // An unknown key must be skipped together with its value. If only the key were passed over,
    // "ignored" would be taken for the next key and everything after it would be out of step.
    w.append(QLatin1String("note"));
    w.append(QLatin1String("ignored"));
    w.append(QLatin1String("fields"));
    fieldList({fd("xm", FieldType::String, 20), fd("sl", FieldType::Integer)}).toCborValue().toCbor(w);
    w.append(QLatin1String("rows"));
    w.startArray();
    w.startArray(2);
    w.append(QStringLiteral("张三"));
    w.append(qint64(-7));
    w.endArray();
    w.endArray();
    w.endMap();

    DataPacket p = DataPacket::fromCbor(bytes);
    // Asserted, not just expected, because the row is indexed below.
    ASSERT_EQ(p.fields.size(), 2);
    ASSERT_EQ(p.rows.size(), 1);
    EXPECT_EQ(p.rows[0], (Row{QStringLiteral("张三"), qint64(-7)}));
}

// Each input but the empty and the non-map one starts from a sound shape and spoils some part of
// it. The error must be a DataSetError in every case, so that callers can handle bad bytes with
// one catch.
TEST(PacketCodec, MalformedInputIsADataSetError) {
    Orders o;
    const QByteArray good = o.expected().toCbor();
    QCborMap wrongType = o.map({"fields", "rows"});
    wrongType.insert(QStringLiteral("rows"), QCborArray{QCborArray{7, 1.0, nullptr}}); // number in ddh
    // Two values for three columns: a short row is refused rather than filled up with nulls.
    QCborMap shortRow = o.map({"fields", "rows"});
    shortRow.insert(QStringLiteral("rows"), QCborArray{QCborArray{QStringLiteral("D1"), 1.0}});
    QCborMap badNested = o.map({"fields", "rows"});
    badNested.insert(QStringLiteral("rows"), QCborArray{QCborArray{QStringLiteral("D1"), 1.0,
                                                                   QCborMap{{QStringLiteral("rows"), 1}}}});
    // Without the key rows the packet is refused. It does not count as a packet with an empty
    // list, which has the key and an empty array.
    QCborMap noRows = o.map({"fields", "table"});
    // The field list is inserted after the rows here, and its type name "money" is not one the
    // reader knows.
    QCborMap badType = o.map({"rows"});
    badType.insert(QStringLiteral("fields"),
                   QCborArray{QCborMap{{QStringLiteral("n"), QStringLiteral("x")},
                                       {QStringLiteral("t"), QStringLiteral("money")}}});

    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"empty", QByteArray()},
        {"not a map", QCborValue(QCborArray{1, 2}).toCbor()},
        {"truncated", good.left(good.size() - 3)},
        {"truncated in a nested packet", good.left(good.size() / 2)},
        {"text expected", wrongType.toCborValue().toCbor()},
        {"row width", shortRow.toCborValue().toCbor()},
        {"nested packet without fields", badNested.toCborValue().toCbor()},
        {"no rows", noRows.toCborValue().toCbor()},
        {"unknown field type", badType.toCborValue().toCbor()},
        {"invalid UTF-8", invalidUtf8()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(DataPacket::fromCbor(c.bytes), DataSetError);
    }
}

// Sizes and scales are integers; anything else in their place (NaN, a fraction, a number past
// int's range) is read as no size rather than converted.
TEST(PacketCodec, SizesThatAreNotIntegersCountAsNone) {
    // Conversion would give some of these a plausible size: 2.5 would become 2 and the text "20"
    // would become 20. All four must read as 0. The third is 1099511627776, far past the largest
    // 32-bit int, 2147483647.
    const QCborValue odd[] = {QCborValue(std::numeric_limits<double>::quiet_NaN()), QCborValue(2.5),
                              QCborValue(qint64(1) << 40), QCborValue(QStringLiteral("20"))};
    for (const QCborValue& v : odd) {
        SCOPED_TRACE(v.toDiagnosticNotation().toStdString());
        // The same odd value goes in as size and as scale, so one packet checks both. The row's
        // text must still decode, since a field with no size is no reason to refuse the packet.
        QCborMap m;
        m.insert(QStringLiteral("fields"),
                 QCborArray{QCborMap{{QStringLiteral("n"), QStringLiteral("xm")},
                                     {QStringLiteral("t"), QStringLiteral("string")},
                                     {QStringLiteral("s"), v},
                                     {QStringLiteral("d"), v}}});
        m.insert(QStringLiteral("rows"), QCborArray{QCborArray{QStringLiteral("张三")}});
        DataPacket p;
        ASSERT_NO_THROW(p = DataPacket::fromCbor(m.toCborValue().toCbor()));
        ASSERT_EQ(p.fields.size(), 1);
        EXPECT_EQ(p.fields[0].size, 0);
        EXPECT_EQ(p.fields[0].scale, 0);
    }
}

// Repeated texts are shared while decoding; the values must stay right whatever the pattern:
// constant, alternating, a few hundred cycling, and distinct values past the sharing table's size
// followed by repeats of early ones.
TEST(PacketCodec, RepeatedTextsDecodeToTheirOwnValues) {
    QVector<FieldDef> fields{fd("a", FieldType::String, 20), fd("b", FieldType::String, 20),
                             fd("c", FieldType::String, 20), fd("d", FieldType::String, 20),
                             fd("t", FieldType::DateTime)};
    DataPacket p;
    p.fields = fields;
    const QDateTime base(QDate(2024, 5, 17), QTime(9, 30, 15));
    for (int i = 0; i < 3000; ++i) {
        // The first 1500 rows each bring a new text. From then on the 40 earliest come round
        // again: row 1500 gives 1500 % 40 = 20, the text first seen in row 20.
        const int d = i < 1500 ? i : i % 40;
        p.rows.push_back(Row{QStringLiteral("A01"), i % 2 ? QStringLiteral("男") : QStringLiteral("女"),
                             QStringLiteral("销售%1").arg(i % 300), QStringLiteral("客户%1").arg(d),
                             base.addSecs(i % 7)});
    }
    // The null stands in the column of distinct texts, between those of rows 9 and 11. It must
    // neither take over a neighbour's text nor shift the ones after it.
    p.rows[10][3] = QVariant(); // a null between texts
    const DataPacket got = DataPacket::fromCbor(p.toCbor());
    ASSERT_EQ(got.rows.size(), p.rows.size());
    for (int i = 0; i < p.rows.size(); ++i)
        ASSERT_EQ(got.rows[i], p.rows[i]) << "row " << i;
}

// Stamps are written in Qt's own ISO form with milliseconds, whatever their kind of time.
TEST(PacketCodec, StampsInQtsIsoForm) {
    const QDate day(2024, 5, 17);
    const QTime at(9, 30, 15, 7);
    // The 7 milliseconds must keep their leading zeros. The second offset is -12600 seconds, or
    // -03:30, with the sign covering hours and minutes alike. The last two stamps have years far
    // from the usual four digits, 1 and 12345.
    const QDateTime stamps[] = {
        QDateTime(day, at),
        QDateTime(day, at, Qt::UTC),
        QDateTime(day, at, Qt::OffsetFromUTC, 8 * 3600),
        QDateTime(day, at, Qt::OffsetFromUTC, -(3 * 3600 + 30 * 60)),
        QDateTime(day, at, QTimeZone::systemTimeZone()),
        QDateTime(day, at, QTimeZone("Asia/Shanghai")),
        QDateTime(QDate(1, 1, 1), QTime(0, 0)),
        QDateTime(QDate(12345, 1, 1), QTime(0, 0)),
    };
    DataPacket p;
    p.fields = {fd("t", FieldType::DateTime)};
    for (const QDateTime& t : stamps)
        p.rows.push_back(Row{t});
    // Read with Qt's own decoder instead of DataPacket::fromCbor, so that the written text itself
    // is compared and not the stamp it would be turned into. The expected text is whatever Qt
    // gives for the same stamp.
    const QCborArray rows = QCborValue::fromCbor(p.toCbor()).toMap().value(QStringLiteral("rows")).toArray();
    ASSERT_EQ(rows.size(), std::size(stamps));
    for (qsizetype i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows.at(i).toArray().at(0).toString(), stamps[i].toString(Qt::ISODateWithMs)) << i;
}

namespace {

// A master change with a nested detail change, values of every kind, as the old general encoder
// wrote deltas (a QCborValue tree; the keys in the given order).
QCborMap deltaMap(const QStringList& keyOrder, const QCborValue& kind = 1) {
    const QVector<FieldDef> lineFields{fd("hh", FieldType::Integer), fd("sl", FieldType::Float)};
    // This change has neither old values nor details, so both keys must be optional for the
    // reader. The writer has to leave them out as well, since its output is later compared with
    // this tree.
    QCborMap line{{QStringLiteral("k"), 0},
                  {QStringLiteral("n"), QCborArray{3, 0.5}},
                  {QStringLiteral("c"), QCborArray{true, true}}};
    // A detail carries a complete delta of its own, with the same three keys as the outer one, so
    // reading it is a recursion.
    QCborMap detail{{QStringLiteral("fields"), fieldList(lineFields)},
                    {QStringLiteral("table"), QStringLiteral("ddmx")},
                    {QStringLiteral("changes"), QCborArray{line}}};
    QCborMap master;
    for (const QString& k : keyOrder) {
        if (k == QLatin1String("k")) master.insert(k, kind);
        if (k == QLatin1String("o"))
            master.insert(k,
                          QCborArray{QStringLiteral("D1"), 2, nullptr, true,
                                     QStringLiteral("2024-05-17T09:30:15.000"), QByteArray("\x01\x02", 2)});
        if (k == QLatin1String("n"))
            master.insert(k, QCborArray{QStringLiteral("订单一"), -7, 1.25, false,
                                        QStringLiteral("2024-05-18T10:00:00.000"), nullptr});
        // One flag for each column. The last is false although o holds bytes there and n a null,
        // so the flags must be kept as sent and cannot be worked out by comparing old and new
        // values.
        if (k == QLatin1String("c")) master.insert(k, QCborArray{true, true, true, true, true, false});
        if (k == QLatin1String("det"))
            master.insert(k, QCborArray{QCborMap{{QStringLiteral("i"), 0}, {QStringLiteral("d"), detail}}});
    }
    const QVector<FieldDef> fields{fd("ddh", FieldType::String, 10), fd("sl", FieldType::Integer),
                                   fd("je", FieldType::Bcd, 18),     fd("yx", FieldType::Boolean),
                                   fd("sj", FieldType::DateTime),    fd("tp", FieldType::Blob)};
    return QCborMap{{QStringLiteral("fields"), fieldList(fields)},
                    {QStringLiteral("table"), QStringLiteral("dd")},
                    {QStringLiteral("changes"), QCborArray{master}}};
}

} // namespace

// Change logs go out value by value; what older encoders wrote (and other key orders) reads the
// same, and damaged ones are a DataSetError.
TEST(PacketCodec, DeltasReadTheSameWhateverTheirEncoding) {
    const QStringList usual{"k", "o", "n", "c", "det"};
    // The reference is itself decoded from the general form. It is therefore checked value by
    // value against literals first, and only then used to judge the other encodings.
    const DeltaPacket want = DeltaPacket::fromCbor(deltaMap(usual).toCborValue().toCbor());
    ASSERT_EQ(want.changes.size(), 1);
    const RowChange& m = want.changes[0];
    EXPECT_EQ(m.kind, RowChange::Modify);
    // The field types decide what the raw values become: the stamp was sent as text and comes back
    // as a QDateTime, while the bytes stay bytes.
    EXPECT_EQ(m.oldValues, (Row{QStringLiteral("D1"), qint64(2), QVariant(), true,
                                QDateTime(QDate(2024, 5, 17), QTime(9, 30, 15)), QByteArray("\x01\x02", 2)}));
    EXPECT_EQ(m.newValues[0], QStringLiteral("订单一"));
    EXPECT_EQ(m.newValues[2], 1.25);
    EXPECT_EQ(m.changed, (QVector<bool>{true, true, true, true, true, false}));
    ASSERT_EQ(m.details.size(), 1);
    EXPECT_EQ(m.details[0].delta->tableName, QStringLiteral("ddmx"));
    EXPECT_EQ(m.details[0].delta->changes[0].newValues, (Row{qint64(3), 0.5}));

    const QByteArray direct = want.toCbor();
    EXPECT_EQ(QCborValue::fromCbor(direct), deltaMap(usual).toCborValue())
        << "the general form, value by value";
    // Comparing the bytes after encoding again covers the whole change, nested detail included.
    // The reversed order puts the details and the values ahead of the kind of change they belong
    // to.
    for (const QByteArray& other : {deltaMap({"det", "c", "n", "o", "k"}).toCborValue().toCbor(),
                                    deltaMap(usual).toCborValue().toCbor(QCborValue::UseFloat16), direct})
        EXPECT_EQ(DeltaPacket::fromCbor(other).toCbor(), direct);

    QCborMap wrongWidth = deltaMap(usual);
    QCborMap change = wrongWidth.value(QStringLiteral("changes")).toArray().at(0).toMap();
    // One value where the delta has six columns.
    change.insert(QStringLiteral("n"), QCborArray{QStringLiteral("短")});
    wrongWidth.insert(QStringLiteral("changes"), QCborArray{change});
    QCborMap textForNumber = deltaMap(usual);
    // The same change is used again, now with the right width but a text in the integer column.
    // wrongWidth already holds its own copy, so it keeps the short row.
    change.insert(QStringLiteral("n"),
                  QCborArray{QStringLiteral("D1"), QStringLiteral("七"), 1.0, false, nullptr, nullptr});
    textForNumber.insert(QStringLiteral("changes"), QCborArray{change});
    // Besides the two cut packets and the two spoilt rows, these are a change of the unknown kind
    // 3 and one without k. A missing kind is refused, with no default put in its place.
    for (const QByteArray& bad :
         {direct.left(direct.size() - 4), direct.left(direct.size() / 2),
          deltaMap(usual, 3).toCborValue().toCbor(), deltaMap({"o", "n", "c"}).toCborValue().toCbor(),
          wrongWidth.toCborValue().toCbor(), textForNumber.toCborValue().toCbor()}) {
        SCOPED_TRACE(bad.toHex().left(60).toStdString());
        EXPECT_THROW(DeltaPacket::fromCbor(bad), DataSetError);
    }
}

// A workstation decodes the same list's fields again and again: each packet decoded in turn reads
// as its own fields, whatever was decoded before it, and a field list that is not valid is refused
// every time.
TEST(PacketCodec, FieldsDecodedAgainReadAsTheirOwn) {
    // Makes a one-row packet to suit its fields: a text for text types, the number 7 for anything
    // else, so it serves only text and number columns. The table name and row are the same each
    // time, which leaves the fields as the only difference.
    const auto packetOf = [](QVector<FieldDef> fields) {
        DataPacket p;
        p.fields = std::move(fields);
        p.tableName = QStringLiteral("gkjd");
        Row r;
        for (const FieldDef& f : p.fields)
            r << (isTextType(f.type) ? QVariant(QStringLiteral("值")) : QVariant(qint64(7)));
        p.rows = {r};
        return p;
    };
    const DataPacket plain = packetOf({fd("zyh", FieldType::String, 10, QStringLiteral("自编号"), true),
                                       fd("gjcs", FieldType::Integer)});
    // This differs from plain in one label, and the next packet in one size, 12 for 10. A reader
    // that told field lists apart by names and types alone would hand back the wrong one.
    const DataPacket relabelled = packetOf({fd("zyh", FieldType::String, 10, QStringLiteral("客户编号"), true),
                                            fd("gjcs", FieldType::Integer)});
    const DataPacket resized = packetOf({fd("zyh", FieldType::String, 12, QStringLiteral("自编号"), true),
                                         fd("gjcs", FieldType::Integer)});
    const DataPacket orders = Orders().expected();
    // The order matters: plain is read twice in a row, then again after a near twin and after a
    // nested list, so fields remembered from any earlier turn would show. The entries hold
    // references, so the packets above must outlive the loop.
    const struct {
        const char* name;
        const DataPacket& packet;
    } turns[] = {{"plain", plain},   {"plain again", plain},         {"relabelled", relabelled},
                 {"plain", plain},   {"resized", resized},           {"nested", orders},
                 {"nested again", orders}, {"plain after nested", plain}};
    for (const auto& t : turns) {
        SCOPED_TRACE(t.name);
        const DataPacket decoded = DataPacket::fromCbor(t.packet.toCbor());
        EXPECT_EQ(decoded, t.packet);
        EXPECT_EQ(decoded.fields, t.packet.fields);
    }
    // The field list in these bytes can be read; it is the text in the row that fails. The second
    // turn thus meets fields seen before and must still refuse the packet, and plain must read
    // correctly afterwards.
    for (int i = 0; i < 2; ++i)
        EXPECT_THROW(DataPacket::fromCbor(invalidUtf8()), DataSetError) << i;
    EXPECT_EQ(DataPacket::fromCbor(plain.toCbor()), plain);
}
