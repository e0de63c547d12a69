/*
 * Turns requests, answers and parts of lists into CBOR messages inside length-prefixed frames, and
 * back again. Going out, a message is encoded and then framed, either deflated or stored as it is.
 * Coming in, FrameReader gathers bytes until a frame is whole, decodeFrameBody restores the
 * message within a size limit, and decodeRequest or decodeResponse builds the structure from it. A
 * request and the documents nested in it draw on one budget of values, checked before each is
 * decoded. Malformed input ends in a ProtocolError. Compression streams and recently encoded list
 * heads are kept per thread, so they need no lock.
 */
#include "platform/remote/wire.h"

#include "platform/data/cborwriter.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QDate>
#include <QDateTime>
#include <QtEndian>
#include <array>
#include <limits>
#include <memory>
#include <zlib.h>

namespace tarvik::wire {

namespace {

// Tags of our own value kinds (unassigned in the CBOR registry).
constexpr QCborTag kPacketTag = QCborTag(27001);
constexpr QCborTag kDateTag = QCborTag(1004);  // RFC 8943 full-date text
constexpr QCborTag kRowsTag = QCborTag(27002); // a row chunk of a list answer

// Never returns, so code after a check that calls it may rely on the check having held, and a
// function may end with it in place of a return.
[[noreturn]] void bad(const QString& what) {
    throw ProtocolError(QStringLiteral("请求格式错误：%1").arg(what));
}

QString key(const char* k) {
    return QString::fromLatin1(k);
}

// A request's entries are looked up by their Latin-1 names, without a string made for each.
QString needString(const QCborMap& m, const char* k, bool optional = false) {
    const QCborValue v = m.value(QLatin1StringView(k));
    // Only an absent entry counts as left out. One that is present with another type, null
    // included, is refused even when it is optional.
    if (v.isUndefined() && optional) return QString();
    if (!v.isString()) bad(key(k));
    return v.toString();
}

qint64 needInteger(const QCborMap& m, const char* k) {
    const QCborValue v = m.value(QLatin1StringView(k));
    // Nothing is converted: an id sent as the text "1" is refused, not read as 1.
    if (!v.isInteger()) bad(key(k));
    return v.toInteger();
}

// Writes four bytes, most significant first, at any alignment: 300 goes out as 00 01 2c after a
// leading 00.
void putHeader(char* p, quint32 n) {
    qToBigEndian<quint32>(n, p);
}

} // namespace

// Reads what putHeader wrote. It serves both the outer length of a frame and the length field at
// the start of its body, so the caller must have four bytes at hand.
quint32 frameLength(const char* header) {
    return qFromBigEndian<quint32>(header);
}

namespace {

// A deflate stream kept by each thread that writes frames: setting one up allocates a few hundred
// kilobytes, which answers of many parts or many small answers would otherwise pay every time.
class Deflater {
  public:
    ~Deflater() {
        // Level -1 is zlib's default and a valid one, so -2 stands for no stream. The test keeps
        // deflateEnd off a stream that was never set up.
        if (level_ >= -1) deflateEnd(&z_);
    }
    z_stream& start(int level) {
        // The same level again only resets the stream and keeps its memory; another level ends it
        // and sets up a new one.
        if (level_ != level) {
            if (level_ >= -1) deflateEnd(&z_);
            // Marked as gone before the new setup: if deflateInit fails and throws, the next call
            // starts over and the destructor has nothing to end.
            level_ = -2;
            z_ = z_stream{};
            if (deflateInit(&z_, level) != Z_OK) throw ProtocolError(QStringLiteral("数据压缩失败"));
            level_ = level;
        } else if (deflateReset(&z_) != Z_OK) {
            throw ProtocolError(QStringLiteral("数据压缩失败"));
        }
        return z_;
    }

  private:
    z_stream z_{};
    int level_ = -2; // none yet
};

// The same for inflating.
class Inflater {
  public:
    ~Inflater() {
        if (ready_) inflateEnd(&z_);
    }
    // The stream returned belongs to this object and is good until the next start(), which
    // discards whatever state an earlier message, even a failed one, left in it.
    z_stream& start() {
        if (!ready_) {
            z_ = z_stream{};
            if (inflateInit(&z_) != Z_OK) throw ProtocolError(QStringLiteral("消息解压失败"));
            // Set only after the setup succeeded, so a failed one is tried again by the next call
            // and never ended.
            ready_ = true;
        } else if (inflateReset(&z_) != Z_OK) {
            throw ProtocolError(QStringLiteral("消息解压失败"));
        }
        return z_;
    }

  private:
    z_stream z_{};
    bool ready_ = false;
};

} // namespace

QByteArray encodeFrame(const QByteArray& message, int level) {
    return encodeFramePieces({message}, level);
}

namespace {

// Top bit of the length at the start of a frame's body, set when the message follows uncompressed.
// A stored message of 5 bytes has 0x80000005 there, after an outer length of 9.
constexpr quint32 kStoredFlag = 0x80000000u;

QByteArray storedFrame(std::initializer_list<QByteArrayView> pieces, qint64 total) {
    // Left uninitialized because every byte is written below: the two lengths, then the pieces,
    // whose sizes must add up to total.
    QByteArray frame(qsizetype(2 * kHeaderSize + total), Qt::Uninitialized);
    putHeader(frame.data(), quint32(kHeaderSize + total));
    putHeader(frame.data() + kHeaderSize, quint32(total) | kStoredFlag);
    char* out = frame.data() + 2 * kHeaderSize;
    for (QByteArrayView v : pieces) {
        // An empty view may have a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (v.isEmpty()) continue;
        memcpy(out, v.data(), size_t(v.size()));
        out += v.size();
    }
    return frame;
}

} // namespace

// Feeds the pieces to one deflate stream one after another, so the receiver sees the single
// message they would form if joined, without the cost of joining them. The list must hold at least
// one piece.
QByteArray encodeFramePieces(std::initializer_list<QByteArrayView> pieces, int level) {
    qint64 total = 0;
    for (QByteArrayView v : pieces)
        total += v.size();
    // A stored frame's length keeps its top bit for the flag.
    const qint64 most = level == kStored ? qint64(kStoredFlag - 1 - kHeaderSize)
                                         : qint64(std::numeric_limits<quint32>::max());
    if (total > most) throw ProtocolError(QStringLiteral("消息过大"));
    if (level == kStored) return storedFrame(pieces, total);
    // Room for the worst case of a single pass, with some added for each piece. If it still ran
    // out, the stream would not reach its end and the check after the loop would throw.
    const uLong bound = compressBound(uLong(total)) + 64 * uLong(pieces.size());
    QByteArray frame(qsizetype(2 * kHeaderSize + bound), Qt::Uninitialized);
    thread_local Deflater deflater;
    z_stream& z = deflater.start(level);
    z.next_out = reinterpret_cast<Bytef*>(frame.data() + 2 * kHeaderSize);
    z.avail_out = uInt(bound);
    int rc = Z_OK;
    const QByteArrayView* last = pieces.end() - 1;
    // Z_BUF_ERROR does not stop the loop, since deflate can give it for an empty piece that simply
    // left nothing to do. Only a broken stream ends it early.
    for (const QByteArrayView* v = pieces.begin(); v != pieces.end() && rc != Z_STREAM_ERROR; ++v) {
        // zlib's input pointer is not const, but deflate only reads through it.
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(v->data()));
        z.avail_in = uInt(v->size());
        // Only the last piece finishes the stream. The call below is made even when that piece is
        // empty, as with a part without rows, or the end of the stream would never be written.
        const int flush = v == last ? Z_FINISH : Z_NO_FLUSH;
        do
            rc = deflate(&z, flush);
        while (rc == Z_OK && (z.avail_in > 0 || flush == Z_FINISH) && z.avail_out > 0);
    }
    const uLong outLen = z.total_out;
    if (rc != Z_STREAM_END) throw ProtocolError(QStringLiteral("数据压缩失败"));
    // Cuts the worst-case buffer down to what deflate wrote, so nothing uninitialized is sent.
    frame.resize(qsizetype(2 * kHeaderSize + outLen));
    putHeader(frame.data(), quint32(kHeaderSize + outLen));
    // The length before compression travels along so that the receiver can refuse a message that
    // is too large, and size its buffer, before inflating anything.
    putHeader(frame.data() + kHeaderSize, quint32(total));
    return frame;
}

// Takes the start of a frame's body, not of the frame, and gives the message's length for both
// kinds of body by dropping the flag.
quint32 messageLength(const char* body) {
    return frameLength(body) & ~kStoredFlag;
}

// Expects the body as FrameReader hands it out, without the outer length. It is taken by value so
// that a stored message can be returned in the same buffer.
QByteArray decodeFrameBody(QByteArray body, qint64 maxMessage) {
    if (body.size() < kHeaderSize) throw ProtocolError(QStringLiteral("消息不完整"));
    const quint32 field = frameLength(body.constData());
    const quint32 rawLen = field & ~kStoredFlag;
    if (qint64(rawLen) > maxMessage) throw ProtocolError(QStringLiteral("消息过大（%1 字节）").arg(rawLen));
    if (field & kStoredFlag) {
        // A stored message has no checksum, so its length must match exactly: with a field saying
        // 5, a body of 9 bytes passes while 8 or 10 are refused.
        if (body.size() - kHeaderSize != qsizetype(rawLen))
            throw ProtocolError(QStringLiteral("消息长度不符"));
        body.remove(0, kHeaderSize); // moves the start, not the bytes, when the body was handed over
        return body;
    }
    // The size comes from the peer, but the limit has been checked above, so no more than
    // maxMessage bytes are allocated.
    QByteArray out(qsizetype(rawLen), Qt::Uninitialized);
    thread_local Inflater inflater;
    z_stream& z = inflater.start();
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.constData() + kHeaderSize));
    z.avail_in = uInt(body.size() - kHeaderSize);
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    // The room is exactly the announced size. A stream that holds more cannot write past it and
    // fails to reach its end; one that holds less ends with a smaller total_out. Both are refused
    // below.
    z.avail_out = uInt(rawLen);
    int rc = Z_OK;
    do
        rc = inflate(&z, Z_FINISH);
    while (rc == Z_OK);
    // The stream must end exactly at the end of the body and fill the announced size.
    if (rc != Z_STREAM_END || z.total_out != rawLen || z.avail_in != 0)
        throw ProtocolError(QStringLiteral("消息解压失败"));
    return out;
}

// False means that more bytes are needed, and the buffer stays as it was. One feed may bring
// several frames, so callers repeat the call until it gives false.
bool FrameReader::next(QByteArray* body) {
    if (buffer_.size() < kHeaderSize) return false;
    const quint32 n = frameLength(buffer_.constData());
    // Tested as soon as the length is there, so an oversized frame is refused before its body is
    // gathered.
    if (qint64(n) > maxFrame_) throw ProtocolError(QStringLiteral("消息过大（%1 字节）").arg(n));
    if (buffer_.size() < kHeaderSize + qsizetype(n)) return false;
    *body = buffer_.mid(kHeaderSize, n);
    // Bytes of the next frame stay behind. With 20 bytes buffered and a length of 10, bytes 4 to
    // 13 are the body and the last 6 remain.
    buffer_.remove(0, kHeaderSize + n);
    return true;
}

// These names are what decodeRequest compares with, so a new operation needs the same spelling in
// both places.
QString opName(Op op) {
    switch (op) {
    case Op::Hello:
        return QStringLiteral("hello");
    case Op::GetRecords:
        return QStringLiteral("getRecords");
    case Op::Execute:
        return QStringLiteral("execute");
    case Op::ApplyUpdates:
        return QStringLiteral("applyUpdates");
    case Op::Call:
        return QStringLiteral("call");
    case Op::ApplyBatch:
        return QStringLiteral("applyBatch");
    case Op::ApplyPart:
        return QStringLiteral("applyPart");
    }
    return QString();
}

// Null values lose their type and become CBOR null, while an empty string that is not null stays a
// string. The kinds written here are the ones toVariant has to understand.
QCborValue fromVariant(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QCborValue(QCborValue::Null);
    switch (v.typeId()) {
    case QMetaType::Bool:
        return QCborValue(v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return QCborValue(v.toLongLong());
    case QMetaType::ULongLong:
        return QCborValue(qint64(v.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return QCborValue(v.toDouble());
    case QMetaType::QString:
        return QCborValue(v.toString());
    case QMetaType::QByteArray:
        return QCborValue(v.toByteArray());
    case QMetaType::QDateTime:
        // Sent as null because toVariant refuses a date and time that is not valid.
        if (!v.toDateTime().isValid()) return QCborValue(QCborValue::Null);
        return QCborValue(v.toDateTime());
    case QMetaType::QDate:
        // Text such as 2024-02-29 under a tag; without the tag the receiver would get a string
        // instead of a date.
        return QCborValue(kDateTag, v.toDate().toString(Qt::ISODate));
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QCborArray a;
        for (const QVariant& e : v.toList())
            a.append(fromVariant(e));
        return a;
    }
    default:
        break;
    }
    // The type must be exactly DataPacket. Anything else not handled above goes out as its text
    // and comes back as a string.
    if (v.canConvert<DataPacket>() && v.metaType() == QMetaType::fromType<DataPacket>())
        return fromPacket(v.value<DataPacket>());
    return QCborValue(v.toString());
}

namespace {

// Checks a document (the message, or one carried in it as a byte string) before it is decoded.
void checkDocument(QByteArrayView bytes, int maxDepth, qint64* itemBudget) {
    // Without a budget nothing is checked. Otherwise the check lowers the caller's budget in
    // place, so several documents checked in turn share one allowance.
    if (!itemBudget) return;
    switch (checkCborItem(bytes, maxDepth, itemBudget, kContainerItems)) {
    case CborCheck::Ok:
        return;
    case CborCheck::Malformed:
        throw ProtocolError(QStringLiteral("消息不是有效的CBOR数据"));
    case CborCheck::TooDeep:
    case CborCheck::TooManyItems:
        throw ProtocolError(QStringLiteral("消息过于复杂"));
    }
}

} // namespace

// Undoes fromVariant up to the type: every integer comes back as qint64, and a string list as a
// list of variants. Kinds that have no case here are refused, not guessed at.
QVariant toVariant(const QCborValue& c, qint64* itemBudget) {
    switch (c.type()) {
    case QCborValue::Null:
    case QCborValue::Undefined:
        return QVariant();
    case QCborValue::False:
    case QCborValue::True:
        return c.toBool();
    case QCborValue::Integer:
        return QVariant(qint64(c.toInteger()));
    case QCborValue::Double:
        return c.toDouble();
    case QCborValue::String:
        return c.toString();
    case QCborValue::ByteArray:
        return c.toByteArray();
    case QCborValue::DateTime: {
        const QDateTime dt = c.toDateTime();
        if (!dt.isValid()) bad(QStringLiteral("日期时间"));
        return dt;
    }
    case QCborValue::Array: {
        QVariantList out;
        for (const QCborValue& e : c.toArray())
            out.append(toVariant(e, itemBudget));
        return out;
    }
    case QCborValue::Tag:
        if (c.tag() == kPacketTag) {
            // The check of the surrounding message sees these bytes only as a byte string, so the
            // document inside gets its own check, on what is left of the budget, before it is
            // decoded.
            if (c.taggedValue().isByteArray())
                checkDocument(c.taggedValue().toByteArray(), kRequestMaxDepth, itemBudget);
            return QVariant::fromValue(toPacket(c));
        }
        if (c.tag() == kDateTag && c.taggedValue().isString()) {
            const QDate d = QDate::fromString(c.taggedValue().toString(), Qt::ISODate);
            if (!d.isValid()) bad(QStringLiteral("日期"));
            return d;
        }
        break;
    default:
        break;
    }
    // Reached by unknown tags, by a date tag on something other than text, and by types without a
    // case above.
    bad(QStringLiteral("值的类型"));
}

QCborValue fromPacket(const DataPacket& p) {
    return QCborValue(kPacketTag, QCborValue(p.toCbor()));
}

DataPacket toPacket(const QCborValue& c) {
    // The byte string is tested before it is taken out, so a packet tag on text is refused here
    // and never reaches the packet decoder.
    if (!c.isTag() || c.tag() != kPacketTag || !c.taggedValue().isByteArray()) bad(QStringLiteral("数据包"));
    try {
        return DataPacket::fromCbor(c.taggedValue().toByteArray());
    } catch (const DataSetError& e) {
        // Translated so that callers have a single kind of error to handle for bad input,
        // whichever decoder found it.
        throw ProtocolError(e.message());
    }
}

QCborValue fromApplyResult(const ApplyResult& r) {
    QCborMap m;
    m.insert(key("errorCount"), r.errorCount);
    m.insert(key("committed"), r.committed);
    QCborArray errs;
    for (const RowError& e : r.errors) {
        QCborArray path;
        // The path is a list of numbers and keeps its order, so {2, 0} arrives as {2, 0}.
        for (int i : e.path)
            path.append(i);
        QCborMap em;
        em.insert(key("path"), path);
        em.insert(key("message"), e.message);
        errs.append(em);
    }
    m.insert(key("errors"), errs);
    return m;
}

// Strict on purpose of order: no entry is given a default, and a missing or mistyped one refuses
// the whole result.
ApplyResult toApplyResult(const QCborValue& c) {
    if (!c.isMap()) bad(QStringLiteral("更新结果"));
    const QCborMap m = c.toMap();
    ApplyResult r;
    r.errorCount = int(needInteger(m, "errorCount"));
    const QCborValue committed = m.value(key("committed"));
    if (!committed.isBool()) bad(key("committed"));
    r.committed = committed.toBool();
    const QCborValue errs = m.value(key("errors"));
    if (!errs.isArray()) bad(key("errors"));
    for (const QCborValue& e : errs.toArray()) {
        if (!e.isMap()) bad(key("errors"));
        const QCborMap em = e.toMap();
        RowError re;
        re.message = needString(em, "message");
        const QCborValue path = em.value(key("path"));
        if (!path.isArray()) bad(key("path"));
        for (const QCborValue& i : path.toArray()) {
            if (!i.isInteger()) bad(key("path"));
            re.path << int(i.toInteger());
        }
        r.errors << re;
    }
    return r;
}

QCborValue fromApplyResults(const QVector<ApplyResult>& r) {
    QCborArray a;
    for (const ApplyResult& e : r)
        a.append(fromApplyResult(e));
    return a;
}

// Results stand in the order they were written, and one bad element refuses the whole list.
QVector<ApplyResult> toApplyResults(const QCborValue& c) {
    if (!c.isArray()) bad(QStringLiteral("更新结果"));
    QVector<ApplyResult> out;
    for (const QCborValue& e : c.toArray())
        out << toApplyResult(e);
    return out;
}

namespace {

QCborValue deltaValue(const DeltaPacket& d) {
    return QCborValue(d.toCbor());
}

// A delta carried as a byte string, checked against the request's budget before it is decoded.
DeltaPacket needDelta(const QCborMap& m, qint64* budget) {
    const QCborValue d = m.value(key("delta"));
    if (!d.isByteArray()) bad(key("delta"));
    // All deltas of a batch pass the same budget here, so splitting a large save over many items
    // does not raise what one request may hold.
    checkDocument(d.toByteArray(), kRequestMaxDepth, budget);
    try {
        return DeltaPacket::fromCbor(d.toByteArray());
    } catch (const DataSetError& e) {
        throw ProtocolError(e.message());
    }
}

QString needApplyId(const QCborMap& m) {
    const QString id = needString(m, "applyId", true);
    // Counted in UTF-16 units, with 64 still accepted. An absent id gives an empty string, which
    // passes; applyPart refuses that itself.
    if (id.size() > 64) bad(key("applyId"));
    return id;
}

} // namespace

// Writes only the entries the operation uses, under the names decodeRequest reads, so the two must
// be changed together.
QByteArray encodeRequest(const Request& r) {
    QCborMap m;
    m.insert(key("id"), r.id);
    m.insert(key("op"), opName(r.op));
    switch (r.op) {
    case Op::Hello:
        m.insert(key("version"), r.version);
        m.insert(key("object"), r.serverObject);
        m.insert(key("key"), r.accessKey);
        break;
    case Op::GetRecords:
    case Op::Execute:
    case Op::ApplyUpdates: {
        m.insert(key("provider"), r.provider);
        m.insert(key("sql"), r.commandText);
        if (r.op == Op::ApplyUpdates) {
            m.insert(key("delta"), deltaValue(r.delta));
            m.insert(key("maxErrors"), r.maxErrors);
            // An empty id is left out, and needApplyId reads the missing entry back as empty.
            if (!r.applyId.isEmpty()) m.insert(key("applyId"), r.applyId);
        } else {
            // An array of pairs, not a map, keeps the parameters in order and lets a name occur
            // twice.
            QCborArray ps;
            for (const Param& p : r.params)
                ps.append(QCborArray{p.name, fromVariant(p.value)});
            m.insert(key("params"), ps);
        }
        break;
    }
    case Op::ApplyBatch: {
        QCborArray items;
        for (const ApplyItem& it : r.items) {
            QCborMap im;
            im.insert(key("provider"), it.provider);
            im.insert(key("sql"), it.commandText);
            im.insert(key("delta"), deltaValue(it.delta));
            im.insert(key("maxErrors"), it.maxErrors);
            items.append(im);
        }
        m.insert(key("items"), items);
        if (!r.applyId.isEmpty()) m.insert(key("applyId"), r.applyId);
        break;
    }
    case Op::ApplyPart:
        m.insert(key("provider"), r.provider);
        m.insert(key("sql"), r.commandText);
        m.insert(key("delta"), deltaValue(r.delta));
        m.insert(key("maxErrors"), r.maxErrors);
        // Written even when empty, but the decoder refuses an empty id here. splitSave does not
        // set one, so its caller has to before sending.
        m.insert(key("applyId"), r.applyId);
        m.insert(key("part"), r.part);
        m.insert(key("parts"), r.parts);
        m.insert(key("item"), r.item);
        break;
    case Op::Call: {
        m.insert(key("method"), r.method);
        QCborArray args;
        for (const QVariant& a : r.args)
            args.append(fromVariant(a));
        m.insert(key("args"), args);
        break;
    }
    }
    return m.toCborValue().toCbor();
}

Request decodeRequest(const QByteArray& message, const DecodeLimits& limits) {
    qint64 budget = limits.maxItems;
    // Runs before a value tree is built, so depth and number of values are bounded first. What it
    // leaves of the budget is for the documents nested in the message.
    checkDocument(message, limits.maxDepth, &budget);
    QCborParserError err;
    const QCborValue v = QCborValue::fromCbor(message, &err);
    if (err.error != QCborError::NoError) throw ProtocolError(QStringLiteral("消息不是有效的CBOR数据"));
    if (!v.isMap()) bad(QStringLiteral("消息"));
    const QCborMap m = v.toMap();
    Request r;
    r.id = needInteger(m, "id");
    const QString op = needString(m, "op");
    // Tested as soon as the operation is known, so before the handshake no other request has its
    // deltas or arguments decoded.
    if (limits.helloOnly && op != QLatin1String("hello")) throw ProtocolError(QStringLiteral("连接未握手"));
    if (op == QLatin1String("hello")) {
        r.op = Op::Hello;
        r.version = int(needInteger(m, "version"));
        r.serverObject = needString(m, "object");
        r.accessKey = needString(m, "key", true);
    } else if (op == QLatin1String("getRecords") || op == QLatin1String("execute") ||
               op == QLatin1String("applyUpdates")) {
        r.op = op == QLatin1String("getRecords") ? Op::GetRecords
               : op == QLatin1String("execute")  ? Op::Execute
                                                 : Op::ApplyUpdates;
        r.provider = needString(m, "provider");
        r.commandText = needString(m, "sql");
        if (r.op == Op::ApplyUpdates) {
            r.delta = needDelta(m, &budget);
            r.maxErrors = int(needInteger(m, "maxErrors"));
            r.applyId = needApplyId(m);
        } else {
            const QCborValue ps = m.value(QLatin1StringView("params"));
            if (!ps.isArray()) bad(key("params"));
            const QCborArray list = ps.toArray();
            for (const QCborValue& p : list) {
                // For anything but an array toArray() gives an empty one, so taking it before the
                // type test below does no harm.
                const QCborArray pair = p.toArray();
                if (!p.isArray() || pair.size() != 2 || !pair.at(0).isString()) bad(key("params"));
                r.params.append(Param{pair.at(0).toString(), toVariant(pair.at(1), &budget)});
            }
        }
    } else if (op == QLatin1String("applyBatch")) {
        r.op = Op::ApplyBatch;
        const QCborValue items = m.value(key("items"));
        // A batch without items is refused, so code that handles a batch may count on a first
        // item.
        if (!items.isArray() || items.toArray().isEmpty()) bad(key("items"));
        for (const QCborValue& i : items.toArray()) {
            if (!i.isMap()) bad(key("items"));
            const QCborMap im = i.toMap();
            ApplyItem item;
            item.provider = needString(im, "provider");
            item.commandText = needString(im, "sql");
            item.delta = needDelta(im, &budget);
            item.maxErrors = int(needInteger(im, "maxErrors"));
            r.items << std::move(item);
        }
        r.applyId = needApplyId(m);
    } else if (op == QLatin1String("applyPart")) {
        r.op = Op::ApplyPart;
        r.provider = needString(m, "provider");
        r.commandText = needString(m, "sql");
        r.delta = needDelta(m, &budget);
        r.maxErrors = int(needInteger(m, "maxErrors"));
        r.applyId = needApplyId(m);
        if (r.applyId.isEmpty()) bad(key("applyId"));
        // Kept in 64 bits until the ranges are checked; narrowed to int first, a huge number could
        // wrap round into the valid range.
        const qint64 part = needInteger(m, "part"), parts = needInteger(m, "parts"),
                     item = needInteger(m, "item");
        if (parts < 1 || parts > kMaxSaveParts) bad(key("parts"));
        if (part < 0 || part >= parts) bad(key("part"));
        // Every item takes at least one part, so an item's number cannot pass the part's: part 0
        // can only belong to item 0, and part 3 to item 3 at most.
        if (item < 0 || item > part) bad(key("item"));
        r.part = int(part);
        r.parts = int(parts);
        r.item = int(item);
    } else if (op == QLatin1String("call")) {
        r.op = Op::Call;
        r.method = needString(m, "method");
        const QCborValue args = m.value(key("args"));
        if (!args.isArray()) bad(key("args"));
        for (const QCborValue& a : args.toArray())
            r.args.append(toVariant(a, &budget));
    } else {
        // The unknown name comes from the peer, so only its first 64 characters go into the
        // message.
        throw ProtocolError(QStringLiteral("未知的请求：%1").arg(op.left(64)));
    }
    return r;
}

QByteArray encodeResponse(const Response& r) {
    if (r.error == ErrorKind::None && !r.packet.isNull()) {
        // The packet's bytes go straight into the message, which is sized for them first.
        QByteArray out;
        out.reserve(r.packet.size() + 256);
        QCborStreamWriter w(&out);
        // The count is fixed up front and must match the entries written: id, ok and result, and
        // args as a fourth. Order and names follow the general case below, so both ways give the
        // same bytes.
        w.startMap(r.hasArgs ? 4 : 3);
        w.append(QLatin1StringView("id"));
        w.append(r.id);
        w.append(QLatin1StringView("ok"));
        w.append(true);
        w.append(QLatin1StringView("result"));
        w.append(kPacketTag);
        w.appendByteString(r.packet.constData(), r.packet.size());
        if (r.hasArgs) {
            w.append(QLatin1StringView("args"));
            QCborArray args;
            for (const QVariant& a : r.args)
                args.append(fromVariant(a));
            // Written through the same stream, so the arguments land inside the open map.
            args.toCborValue().toCbor(w);
        }
        w.endMap();
        return out;
    }
    QCborMap m;
    m.insert(key("id"), r.id);
    m.insert(key("ok"), r.error == ErrorKind::None);
    if (r.error != ErrorKind::None) {
        // Any error other than Server and Refused goes out as "protocol"; decodeResponse likewise
        // takes an unknown kind for a protocol error.
        m.insert(key("kind"), r.error == ErrorKind::Server    ? key("server")
                              : r.error == ErrorKind::Refused ? key("refused")
                                                              : key("protocol"));
        m.insert(key("message"), r.message);
    } else {
        m.insert(key("result"), r.result);
        if (r.hasArgs) {
            QCborArray args;
            for (const QVariant& a : r.args)
                args.append(fromVariant(a));
            m.insert(key("args"), args);
        }
    }
    return m.toCborValue().toCbor();
}

namespace {

// A list's head as DataPacket::toCbor encodes it. A server sends the head it keeps with a prepared
// statement with every open of the list: each thread keeps the encodings of the last heads it sent,
// each beside the head it was made from (an entry's weak reference keeps that head's control block,
// so that no other head is ever taken for it).
QByteArray headCbor(const std::shared_ptr<const DataPacket>& head) {
    struct Encoded {
        std::weak_ptr<const DataPacket> head;
        QByteArray cbor;
    };
    constexpr size_t kKept = 8;
    // Filled in a circle, the slot after 7 being 0 again, so a ninth head replaces the oldest
    // entry.
    thread_local std::array<Encoded, kKept> kept;
    thread_local size_t next = 0;
    // Compares owners, not addresses: neither ordered before the other means the same control
    // block. Unused slots have none and count as expired, so they never match.
    for (const Encoded& e : kept)
        if (!e.head.owner_before(head) && !head.owner_before(e.head) && !e.head.expired()) return e.cbor;
    QByteArray cbor = head->toCbor();
    // The bytes are kept for as long as the head lives and are not made again, so a head must not
    // be changed once it has been sent.
    kept[next] = Encoded{head, cbor};
    next = (next + 1) % kKept;
    return cbor;
}

// A part's message but its rows: everything else, then the head of the rows' byte string, whose
// bytes follow as the last entry. Written item by item in the form QCborStreamWriter gives them (the
// shortest heads, definite lengths): a stream writer over a byte array costs a device of its own
// with every part, more than the rest of a short list's prefix.
QByteArray partPrefix(qint64 id, const RecordPart& p) {
    const bool settled = p.last && !p.settled.isEmpty();
    CborWriter w;
    const auto key = [&w](QLatin1StringView k) { w.utf8(QByteArrayView(k.data(), k.size())); };
    // Major type 5 is a map. The four fixed entries are id, ok, n and rows; a head brings untyped
    // with it, so a part that is first and last and has settled fields counts 4 + 2 + 1 + 1 = 8.
    w.head(5, quint64(4 + (p.head ? 2 : 0) + (p.last ? 1 : 0) + (settled ? 1 : 0)));
    key(QLatin1StringView("id"));
    w.integer(id);
    key(QLatin1StringView("ok"));
    w.boolean(true);
    key(QLatin1StringView("n"));
    w.integer(qint64(p.count));
    if (p.head) {
        key(QLatin1StringView("head"));
        w.head(6, quint64(kPacketTag));
        w.bytes(headCbor(p.head));
        key(QLatin1StringView("untyped"));
        w.head(4, quint64(p.untyped.size()));
        for (int c : p.untyped)
            w.integer(qint64(c));
    }
    if (p.last) {
        key(QLatin1StringView("last"));
        w.boolean(true);
    }
    if (settled) {
        // The settled fields travel as a packet without rows, of which decodeResponse takes only
        // the fields.
        DataPacket fields;
        fields.fields = p.settled;
        key(QLatin1StringView("settled"));
        w.head(6, quint64(kPacketTag));
        w.bytes(fields.toCbor());
    }
    key(QLatin1StringView("rows"));
    w.head(6, quint64(kRowsTag));
    // The byte string's head alone: its content is not copied into the prefix.
    w.head(2, quint64(p.rows.size()));
    return w.take();
}

} // namespace

QByteArray encodeRecordPartFrame(qint64 id, const RecordPart& p, int level) {
    // The rows compressed, or stored, from where they stand.
    return encodeFramePieces({partPrefix(id, p), p.rows}, level);
}

// Takes the rows over. If they cannot be extended in place, because they are shared, lack room or
// are to be compressed, it gives the same bytes by copying.
QByteArray encodeRecordPartFrame(qint64 id, RecordPart&& p, int level) {
    const QByteArray prefix = partPrefix(id, p);
    const qint64 total = qint64(prefix.size()) + p.rows.size();
    // What has to fit before the rows: both lengths and the prefix. With a prefix of 30 bytes that
    // is 38.
    const qsizetype front = 2 * kHeaderSize + prefix.size();
    // A stored frame of rows that have room in front of them (as the server writes them) is
    // written there: the rows, a megabyte a part, are not copied.
    if (level != kStored || p.rows.isEmpty() || p.rows.data_ptr().needsDetach() ||
        p.rows.data_ptr().freeSpaceAtBegin() < front || total > qint64(kStoredFlag - 1 - kHeaderSize))
        return encodeFramePieces({prefix, p.rows}, level);
    char heads[2 * kHeaderSize];
    // For that prefix and 1000 bytes of rows, total is 1030: the outer length says 1034, and the
    // inner one 1030 with the flag set.
    putHeader(heads, quint32(kHeaderSize + total));
    putHeader(heads + kHeaderSize, quint32(total) | kStoredFlag);
    // Moved, not copied: a second holder of the buffer would make the prepends below allocate a
    // new one.
    QByteArray frame = std::move(p.rows);
    frame.prepend(prefix);
    // Goes in last because each prepend puts its bytes at the very front: lengths, prefix, rows.
    frame.prepend(QByteArrayView(heads, 2 * kHeaderSize));
    return frame;
}

namespace {

// Where a packet result's bytes stand in a message.
struct PacketSpan {
    // Stays -1 until a value is found, which tells an absent one from one of length 0.
    qint64 at = -1;
    qint64 length = 0;
};

// A packet result (its tag and a definite-length byte string) at the reader's position: where its
// bytes stand, the reader moved past it. False, the reader not moved, for any other value.
bool findPacketBytes(QCborStreamReader& rd, const QByteArray& message, PacketSpan* span,
                     QCborTag tag = kPacketTag) {
    if (!rd.isTag() || rd.toTag() != tag) return false;
    // Once the tag is passed the reader cannot go back, so wrong content is an error here and not
    // a false. Strings in chunks are refused too, since their bytes do not stand in one run.
    if (!rd.next() || !rd.isByteArray() || !rd.isLengthKnown()) bad(QStringLiteral("数据包"));
    const qint64 at = rd.currentOffset();
    const quint8 info = quint8(message.at(at)) & 0x1f;
    // The low five bits of a CBOR head are the length itself below 24, or say that 1, 2, 4 or 8
    // more bytes hold it. A string of 300 bytes starts 59 01 2c: info is 25 and the head takes 3
    // bytes.
    const qint64 headSize = info < 24 ? 1 : info == 24 ? 2 : info == 25 ? 3 : info == 26 ? 5 : 9;
    const quint64 length = rd.length();
    // Compared unsigned with what is left of the message, so an absurd length is refused before it
    // is turned into a signed number.
    if (length > quint64(message.size() - at - headSize)) bad(QStringLiteral("数据包"));
    span->at = at + headSize;
    span->length = qint64(length);
    if (!rd.next()) bad(QStringLiteral("数据包"));
    return true;
}

} // namespace

Response decodeResponse(QByteArray message) {
    // Read entry by entry so that a packet result is not copied: it keeps the message's bytes.
    QCborMap m;
    PacketSpan packet, rows;
    {
        // The reader shares the message's buffer. The block around it ends before the buffer is
        // cut down below, as a buffer still shared would have to be copied.
        QCborStreamReader rd(message);
        const auto invalid = [] { throw ProtocolError(QStringLiteral("应答不是有效的CBOR数据")); };
        if (!rd.isMap()) {
            if (rd.lastError() != QCborError::NoError) invalid();
            bad(QStringLiteral("应答"));
        }
        if (!rd.enterContainer()) invalid();
        const QCborValue resultKey(key("result")), rowsKey(key("rows"));
        while (rd.hasNext()) {
            const QCborValue k = QCborValue::fromCbor(rd);
            if (rd.lastError() != QCborError::NoError) invalid();
            if (k == resultKey) {
                // A repeated entry replaces the earlier one in whatever form either came, so both
                // the stored value and the span are cleared first.
                m.remove(k);
                packet = PacketSpan();
                // A span found is not put into the map; any other value falls through and is read
                // like the rest.
                if (findPacketBytes(rd, message, &packet)) continue;
            }
            if (k == rowsKey) {
                m.remove(k);
                rows = PacketSpan();
                if (findPacketBytes(rd, message, &rows, kRowsTag)) continue;
            }
            const QCborValue v = QCborValue::fromCbor(rd);
            if (rd.lastError() != QCborError::NoError) invalid();
            m.insert(k, v);
        }
        if (rd.lastError() != QCborError::NoError || !rd.leaveContainer()) invalid();
    }
    Response r;
    r.id = needInteger(m, "id");
    const QCborValue ok = m.value(key("ok"));
    if (!ok.isBool()) bad(key("ok"));
    // A failed answer needs only its kind and message, so nothing else in it is looked at.
    if (!ok.toBool()) {
        const QString kind = needString(m, "kind");
        r.error = kind == QLatin1String("server")    ? ErrorKind::Server
                  : kind == QLatin1String("refused") ? ErrorKind::Refused
                                                     : ErrorKind::Protocol;
        r.message = needString(m, "message");
        return r;
    }
    if (m.contains(key("n"))) {
        // A part of a list answer.
        r.isPart = true;
        RecordPart& p = r.part;
        p.count = needInteger(m, "n");
        // A part must have brought its rows as a tagged byte string and cannot carry a packet
        // result as well.
        if (p.count < 0 || rows.at < 0 || packet.at >= 0) bad(QStringLiteral("数据包"));
        if (m.contains(key("head"))) {
            p.head = std::make_shared<DataPacket>(toPacket(m.value(key("head"))));
            const QCborValue untyped = m.value(key("untyped"));
            if (!untyped.isArray()) bad(key("untyped"));
            // Each number is an index into the head's fields, so a head of 40 fields allows 0 to
            // 39. Checked here, the indexes can be used without a further test.
            for (const QCborValue& c : untyped.toArray()) {
                if (!c.isInteger() || c.toInteger() < 0 || c.toInteger() >= p.head->fields.size())
                    bad(key("untyped"));
                p.untyped.push_back(int(c.toInteger()));
            }
        }
        const QCborValue last = m.value(key("last"));
        if (!last.isUndefined() && !last.isBool()) bad(key("last"));
        // Only the last part carries the entry; a missing one means that more parts follow.
        p.last = last.toBool(false);
        if (m.contains(key("settled"))) p.settled = toPacket(m.value(key("settled"))).fields;
        p.rows = std::move(message);
        // The end is cut first, while the offsets still count from the start of the message. Rows
        // at 50 with length 100: cut to 150 bytes, then drop the first 50.
        p.rows.truncate(qsizetype(rows.at + rows.length));
        p.rows.remove(0, qsizetype(rows.at));
        return r;
    }
    if (packet.at >= 0) {
        // The message's own buffer, cut down to the packet (no copy when the message is ours alone).
        r.packet = std::move(message);
        r.packet.truncate(qsizetype(packet.at + packet.length));
        r.packet.remove(0, qsizetype(packet.at));
    } else {
        // A missing result stays undefined and is no error at this point; packetOf refuses it if a
        // packet is wanted.
        r.result = m.value(key("result"));
    }
    const QCborValue args = m.value(key("args"));
    if (!args.isUndefined()) {
        if (!args.isArray()) bad(key("args"));
        // Set for an empty list too, so an answer with no arguments to return differs from one
        // that does not mention them.
        r.hasArgs = true;
        for (const QCborValue& a : args.toArray())
            r.args.append(toVariant(a));
    }
    return r;
}

DataPacket packetOf(const Response& r) {
    // The result comes in two forms: as bytes when decodeResponse found a packet, or as a CBOR
    // value, which must then be a tagged packet.
    if (r.packet.isNull()) return toPacket(r.result);
    try {
        return DataPacket::fromCbor(r.packet);
    } catch (const DataSetError& e) {
        throw ProtocolError(e.message());
    }
}

namespace {

// Values (as a server counts them) and bytes of a change log as it travels.
void measure(const DeltaPacket& d, qint64* items, qint64* bytes) {
    const QByteArray b = d.toCbor();
    constexpr qint64 kAll = std::numeric_limits<qint64>::max() / 2;
    // Starts with a budget too large to run out, so what has gone from it afterwards is the number
    // of values. Depth is not limited either, as this only measures.
    qint64 left = kAll;
    checkCborItem(b, std::numeric_limits<int>::max(), &left, kContainerItems);
    *items = kAll - left;
    *bytes = b.size();
}

} // namespace

// Cuts each item's changes into consecutive parts without reordering or dividing them. The limits
// cover the delta, not the rest of the request, and the caller still has to give all parts one
// applyId.
QVector<Request> splitSave(const QVector<ApplyItem>& items, qint64 maxItems, qint64 maxBytes) {
    QVector<Request> parts;
    for (int i = 0; i < items.size(); ++i) {
        const ApplyItem& it = items[i];
        DeltaPacket head;
        head.fields = it.delta.fields;
        head.tableName = it.delta.tableName;
        qint64 headItems = 0, headBytes = 0;
        // Fields and table name are repeated in every part, so each part begins with their cost
        // already counted.
        measure(head, &headItems, &headBytes);
        const auto start = [&] {
            Request r;
            r.op = Op::ApplyPart;
            r.provider = it.provider;
            r.commandText = it.commandText;
            r.maxErrors = it.maxErrors;
            r.item = i;
            r.delta = head;
            return r;
        };
        Request part = start();
        qint64 partItems = headItems, partBytes = headBytes;
        // Changes are measured a run at a time (one change alone when a run does not fit), and a
        // part ends before a change that would take it over a limit.
        constexpr qsizetype kRun = 64;
        const QVector<RowChange>& changes = it.delta.changes;
        // Encoded with the same head as a part, whose cost is then taken off again, which leaves
        // what the changes themselves add.
        DeltaPacket run = head;
        const auto cost = [&](qsizetype from, qsizetype n, qint64* values, qint64* bytes) {
            run.changes = changes.mid(from, n);
            measure(run, values, bytes);
            *values -= headItems;
            *bytes -= headBytes;
        };
        for (qsizetype from = 0; from < changes.size();) {
            // The last run may be shorter: 300 changes give four runs of 64 and one of 44, if
            // every run fits.
            const qsizetype n = std::min(kRun, changes.size() - from);
            qint64 values = 0, bytes = 0;
            cost(from, n, &values, &bytes);
            if (partItems + values <= maxItems && partBytes + bytes <= maxBytes) {
                part.delta.changes.append(changes.mid(from, n));
                partItems += values;
                partBytes += bytes;
                from += n;
                continue;
            }
            // The run did not fit, so only its first change is placed, and the next round tries a
            // run again from the one after. With room for 40 more values and changes of one value
            // each, 40 go in singly before the part is closed.
            cost(from, 1, &values, &bytes);
            // An empty part takes its change whatever the size. A change over the limits by itself
            // therefore goes out alone: the part before it is closed first, and the next change
            // finds this one full.
            if (!part.delta.changes.isEmpty() &&
                (partItems + values > maxItems || partBytes + bytes > maxBytes)) {
                parts << std::move(part);
                part = start();
                partItems = headItems;
                partBytes = headBytes;
            }
            part.delta.changes << changes[from];
            partItems += values;
            partBytes += bytes;
            ++from;
        }
        // Added even without changes, so an item with an empty delta still gets its part and the
        // receiver sees every item.
        parts << std::move(part);
    }
    // Numbered only now that the total is known, and across all items: three parts of item 0 and
    // one of item 1 become parts 0 to 3 of 4.
    for (int p = 0; p < parts.size(); ++p) {
        parts[p].part = p;
        parts[p].parts = int(parts.size());
    }
    return parts;
}

} // namespace tarvik::wire
