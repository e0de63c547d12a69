// libFuzzer target for what the server reads from a peer. The first input byte picks what the rest
// is: a raw byte stream of frames; a message (CBOR) as a request and as a response; a message
// framed and compressed here first, so that the fuzzer reaches the CBOR decoder without having to
// produce valid zlib streams; or SQL text (UTF-8) as the server's own readers of statement and
// condition texts see it.
#include "appserver/sqltext.h"
#include "platform/remote/wire.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <cstddef>
#include <cstdint>

using namespace tarvik;
using namespace tarvik::wire;

namespace {

constexpr qint64 kLimit = 1 << 20;

void decodeMessage(const QByteArray& message) {
    // As the server reads it before the handshake, and after it.
    DecodeLimits hello;
    hello.maxItems = kHelloMaxItems;
    hello.maxDepth = 2;
    hello.helloOnly = true;
    DecodeLimits served;
    served.maxItems = kDefaultServerMaxItems;
    served.maxDepth = kRequestMaxDepth;
    for (const DecodeLimits& limits : {hello, served, DecodeLimits()}) {
        try {
            const Request r = decodeRequest(message, limits);
            (void)encodeRequest(r);
        } catch (const Error&) {
        }
    }
    try {
        (void)DataPacket::fromCbor(message);
    } catch (const Error&) {
    }
    try {
        const Response r = decodeResponse(message);
        if (!r.packet.isNull() || r.result.isTag()) (void)packetOf(r);
        if (r.result.isMap()) (void)toApplyResult(r.result);
        (void)toVariant(r.result);
        if (r.isPart) {
            // A part of a list, read as a client reads the first part of one.
            PacketSink sink;
            RecordPartReader reader(sink);
            reader.take(r.part);
        }
    } catch (const Error&) {
    }
    try {
        // The message's bytes as a row chunk of a list of two text columns and an untyped one.
        const QVector<FieldDef> fields = {FieldDef{QStringLiteral("a"), FieldType::String},
                                          FieldDef{QStringLiteral("b"), FieldType::Integer},
                                          FieldDef{QStringLiteral("c"), FieldType::String}};
        RowChunkDecoder decoder(fields, {2});
        decoder.decode(message, message.isEmpty() ? 0 : quint8(message.at(0)) % 8, [](Row&&) {});
    } catch (const Error&) {
    }
}

void decodeStream(const char* data, qsizetype size) {
    FrameReader reader(kLimit);
    reader.feed(data, size);
    QByteArray body;
    try {
        while (reader.next(&body))
            decodeMessage(decodeFrameBody(body, kLimit));
    } catch (const Error&) {
    }
}

void readSqlText(const char* data, qsizetype size) {
    const QString text = QString::fromUtf8(data, size);
    (void)firstTableOf(text);
    (void)isTransactionControl(text);
    try {
        QString name;
        QVariantList args;
        (void)parseProcedureCall(text, {{QStringLiteral("a"), 1}}, &name, &args);
    } catch (const Error&) {
    }
    try {
        QVariantList values;
        (void)readCondition(text, [](const QString& column) { return QLatin1Char('"') + column + QLatin1Char('"'); },
                            values);
    } catch (const Error&) {
    }
}

void writeSeed(const QString& dir, const char* name, char mode, const QByteArray& bytes) {
    QFile f(dir + QLatin1Char('/') + QLatin1String(name));
    if (f.open(QIODevice::WriteOnly)) f.write(QByteArray(1, mode) + bytes);
}

// Valid messages of every kind as a starting corpus (TARVIK_FUZZ_SEEDS names the corpus folder).
void writeSeeds(const QString& dir) {
    DataPacket p;
    FieldDef f;
    f.name = QStringLiteral("zyh");
    f.size = 10;
    FieldDef g;
    g.name = QStringLiteral("je");
    g.type = FieldType::Bcd;
    p.fields = {f, g};
    p.rows = {Row{QStringLiteral("K1"), 1.5}, Row{QVariant(), QVariant()}};
    Request r;
    r.id = 1;
    r.serverObject = QStringLiteral("qirn_server.rdm");
    r.accessKey = QStringLiteral("k");
    writeSeed(dir, "hello", 2, encodeRequest(r));
    r.op = Op::GetRecords;
    r.provider = QStringLiteral("dsp_tmp");
    r.commandText = QStringLiteral("select * from t where a = :a");
    r.params = {{QStringLiteral("a"), QDate(2024, 5, 17)}, {QStringLiteral("b"), QVariant()}};
    writeSeed(dir, "getrecords", 2, encodeRequest(r));
    r.op = Op::ApplyUpdates;
    r.delta.fields = p.fields;
    RowChange c;
    c.kind = RowChange::Modify;
    c.oldValues = p.rows[0];
    c.newValues = p.rows[1];
    c.changed = {true, false};
    r.delta.changes = {c};
    writeSeed(dir, "apply", 2, encodeRequest(r));
    r.op = Op::ApplyBatch;
    r.items = {ApplyItem{r.provider, r.commandText, r.delta, 0},
               ApplyItem{r.provider, QString(), r.delta, -1}};
    writeSeed(dir, "applybatch", 2, encodeRequest(r));
    r.op = Op::Call;
    r.method = QStringLiteral("zxxx");
    r.args = {QString(),
              qint64(3),
              2.5,
              true,
              QByteArray("ab"),
              QDateTime::fromSecsSinceEpoch(0),
              QVariant::fromValue(p),
              QVariantList{1}};
    writeSeed(dir, "call", 2, encodeRequest(r));
    // Nesting: a packet inside a packet inside an argument, and arrays inside arrays.
    DataPacket outer;
    FieldDef nested;
    nested.name = QStringLiteral("d");
    nested.type = FieldType::DataSet;
    outer.fields = {nested};
    outer.rows = {Row{QVariant::fromValue(p)}};
    DataPacket outermost = outer;
    outermost.rows = {Row{QVariant::fromValue(outer)}};
    r.args = {QVariant::fromValue(outermost), QVariantList{QVariantList{QVariantList{QVariantList{1}}}}};
    writeSeed(dir, "nested", 2, encodeRequest(r));
    writeSeed(dir, "nestedpacket", 1, outermost.toCbor());
    Response ok;
    ok.id = 2;
    ok.result = fromPacket(p);
    writeSeed(dir, "response", 0, encodeFrame(encodeResponse(ok)));
    Response encoded;
    encoded.id = 3;
    encoded.packet = p.toCbor();
    writeSeed(dir, "packet", 1, encodeResponse(encoded));
    ApplyResult ar;
    ar.errors = {RowError{{0, 1}, QStringLiteral("x")}};
    ok.result = fromApplyResult(ar);
    writeSeed(dir, "applyresult", 1, encodeResponse(ok));
    // A list in one part, with an untyped column settled at its end.
    RecordPart part;
    part.head = std::make_shared<DataPacket>(DataPacket{p.fields, {}, QString()});
    part.untyped = {1};
    part.rows = encodeRowChunk(p.rows, 0, p.rows.size(), p.fields);
    part.count = p.rows.size();
    part.last = true;
    part.settled = p.fields;
    writeSeed(dir, "listpart", 0, encodeRecordPartFrame(4, part));
    writeSeed(dir, "rowchunk", 1, part.rows);
    // A call whose arguments are many empty arrays: cheap to send, costly to decode.
    const qint64 values = 60000;
    const auto text = [](const char* t) { return QByteArray(1, char(0x60 + qstrlen(t))) + QByteArray(t); };
    QByteArray many = QByteArray(1, char(0xa4)) + text("id") + QByteArray(1, char(0x02)) + text("op") +
                      text("call") + text("method") + text("zxxx") + text("args") + QByteArray(1, char(0x99));
    many.append(char(values >> 8)).append(char(values & 0xff)).append(QByteArray(values, char(0x80)));
    writeSeed(dir, "manyarrays", 1, many);
    writeSeed(dir, "manyarraysframed", 2, many);
    // Texts the statement and condition readers once looped on: a digit that is no ASCII digit,
    // and a NUL where the statement would go on.
    writeSeed(dir, "widedigit", 3, QStringLiteral("czydm = \uff11 and mc like 'a%'").toUtf8());
    writeSeed(dir, "nul", 3, QByteArray("select 1 as one;").append('\0').append(" delete from t"));
    writeSeed(dir, "exec", 3, QByteArray("exec UP_GetRecordByPage 'czy', 'czydm', 1, 10, '*', '', :a"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const QString dir = qEnvironmentVariable("TARVIK_FUZZ_SEEDS");
    if (!dir.isEmpty()) writeSeeds(dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > size_t(kLimit)) return 0;
    const char* rest = reinterpret_cast<const char*>(data + 1);
    const qsizetype n = qsizetype(size - 1);
    switch (data[0] % 4) {
    case 0:
        decodeStream(rest, n);
        break;
    case 1:
        decodeMessage(QByteArray(rest, n));
        break;
    case 2: {
        const QByteArray frame = encodeFrame(QByteArray(rest, n));
        decodeStream(frame.constData(), frame.size());
        break;
    }
    default:
        readSqlText(rest, n);
        break;
    }
    return 0;
}
