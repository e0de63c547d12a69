#pragma once

// The wire form of the application server protocol, shared by SocketConnection and the appserver.
//
// A frame is a 4-byte big-endian body length and the body; the body is a 4-byte big-endian length of
// the uncompressed message and the zlib stream of it. From version 3, on a connection that stays on
// one host (both ends speaking version 3), a frame may instead be stored: the top bit of that
// length set, the message itself after it, neither compressed nor checksummed (the length must
// match the body exactly). Connections to other hosts keep compression, but for answers too small to
// gain from it, which the server sends stored to any peer of version 3. A message is one CBOR map:
//   request  {"id": n, "op": "hello"|"getRecords"|"execute"|"applyUpdates"|"applyBatch"|"call", ...}
//   response {"id": n, "ok": true, "result": ..., "args": [...]}  or
//            {"id": n, "ok": false, "kind": "server"|"refused"|"protocol", "message": text}
// The first request of a connection is "hello", naming the server object and carrying the
// installation access key and the client's protocol version; its answer's result is the version
// both speak (none: 1).
// From version 2 a list (getRecords) is answered in parts, one frame each, as the server reads it:
//   {"id": n, "ok": true, "n": rows, "head": packet without rows (first part),
//    "untyped": [columns] (first part), "last": true (last part), "settled": packet without rows
//    (last part, when there are untyped columns), "rows": row chunk}
// or by the usual error answer after some parts; the error or the last part ends the answer.
// "applyBatch" saves several datasets of one document in one server transaction, all or none:
//   {"id", "op": "applyBatch", "items": [{"provider", "sql", "delta": bytes, "maxErrors"}, ...],
//    "applyId"?}  answered by "result": [apply result per item, in order]
// An empty or malformed item list is a protocol error.
#include "platform/data/cborcheck.h"
#include "platform/data/delta.h"
#include "platform/data/errors.h"
#include "platform/data/rowstream.h"
#include "platform/remote/params.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCborValue>
#include <QString>
#include <QVariant>
#include <initializer_list>

namespace tarvik::wire {

inline constexpr int kProtocolVersion = 4;
inline constexpr int kMinProtocolVersion = 1;
// The first version that sends lists in parts.
inline constexpr int kPartsProtocolVersion = 2;
// The first version that reads stored frames (see above).
inline constexpr int kStoredFramesProtocolVersion = 3;
// The first version that takes a save too large for one request in parts (Op::ApplyPart).
inline constexpr int kSavePartsProtocolVersion = 4;
// The "level" of a stored frame: the message as it is, without compression or checksum.
inline constexpr int kStored = -100;
inline constexpr int kHeaderSize = 4;
// Default limits of one message, compressed (frame) and uncompressed.
inline constexpr qint64 kDefaultServerMaxMessage = 64LL * 1024 * 1024;
inline constexpr qint64 kDefaultClientMaxMessage = 1024LL * 1024 * 1024;

// A frame or message that does not follow the protocol.
class ProtocolError : public Error {
  public:
    using Error::Error;
};

// Body length from a frame header (4 bytes, big-endian).
quint32 frameLength(const char* header);
// The message length a frame body announces (its first 4 bytes), compressed or stored.
quint32 messageLength(const char* body);
// A whole frame (header and body) for a message: compressed at the zlib level, or stored (kStored).
QByteArray encodeFrame(const QByteArray& message, int level = 1);
// A whole frame for a message given in pieces (compressed one after another, not copied together).
QByteArray encodeFramePieces(std::initializer_list<QByteArrayView> pieces, int level = 1);
// The message of a frame body, compressed or stored (a stored body's message keeps its buffer when
// the body is handed over). Throws ProtocolError for a truncated body, a bad zlib stream, a stored
// message whose length is not the body's or a message size over maxMessage.
QByteArray decodeFrameBody(QByteArray body, qint64 maxMessage);

// Splits a byte stream into frame bodies (the fuzz target and tests feed it arbitrary bytes).
class FrameReader {
  public:
    explicit FrameReader(qint64 maxFrame) : maxFrame_(maxFrame) {}
    void feed(const char* data, qsizetype size) { buffer_.append(data, size); }
    // The next complete body; false when more bytes are needed. Throws ProtocolError for a frame
    // over the limit.
    bool next(QByteArray* body);
    // Bytes of an unfinished frame are waiting.
    bool pending() const { return !buffer_.isEmpty(); }

  private:
    qint64 maxFrame_;
    QByteArray buffer_;
};

enum class Op { Hello, GetRecords, Execute, ApplyUpdates, Call, ApplyBatch, ApplyPart };
QString opName(Op op);

struct Request {
    qint64 id = 0;
    Op op = Op::Hello;
    // Hello
    int version = kProtocolVersion;
    QString serverObject;
    QString accessKey;
    // GetRecords, Execute, ApplyUpdates
    QString provider;
    QString commandText;
    Params params;
    DeltaPacket delta;
    int maxErrors = -1;
    // ApplyUpdates, ApplyBatch: an id the client chose, so that a repeat after a lost answer is
    // told apart from a new save (empty: none).
    QString applyId;
    // ApplyBatch
    QVector<ApplyItem> items;
    // ApplyPart: one part of a save sent in several requests, each under the limits of one, which
    // the server holds until the last part and then writes as one save of applyId in one transaction:
    // part (from 0) of parts, its item the index in the save's items, and that item's provider,
    // command text, maxErrors and a run of its change log's changes in the delta (the items' changes
    // follow one another through the parts, in order). Parts before the last are answered with their
    // number; the last with the results as ApplyBatch answers them.
    int part = 0;
    int parts = 0;
    int item = 0;
    // Call
    QString method;
    QVariantList args;
};

// Parts of a save split for requests under a server's limits (the client sends one request when
// the save fits): each part is an ApplyPart request's item, part and parts left for the caller.
// A change with its nested details is never divided; one larger than the limits goes alone.
QVector<Request> splitSave(const QVector<ApplyItem>& items, qint64 maxItems, qint64 maxBytes);
// Values and bytes a part of a save may hold as the client makes them: well under the server's
// default limits, which leave room for the request around them.
inline constexpr qint64 kSavePartItems = 512 * 1024;
inline constexpr qint64 kSavePartBytes = 16LL * 1024 * 1024;
// Parts one save may come in.
inline constexpr int kMaxSaveParts = 1 << 16;

// What a server decodes of a request from a peer. Every document of the message (the message, a
// delta, a data packet argument) is checked before it is decoded: nesting at most maxDepth deep and
// at most maxItems values in all, so that the memory a request takes stays proportional to a limit
// the server chose, not to what the peer claims.
struct DecodeLimits {
    qint64 maxItems = 1LL << 62;
    int maxDepth = 1 << 30;
    // Before the handshake: only a "hello" is decoded; any other request is refused unread.
    bool helloOnly = false;
};
// Limits of a server: before the handshake, a hello and nothing more.
inline constexpr qint64 kHelloMaxMessage = 4096;
inline constexpr qint64 kHelloMaxItems = 64;
inline constexpr int kRequestMaxDepth = 32;
// Values one request may hold after the handshake (a save of tens of thousands of rows fits); an
// array or a map counts as kContainerItems of them.
inline constexpr qint64 kDefaultServerMaxItems = 2LL * 1024 * 1024;
inline constexpr int kContainerItems = 8;

QByteArray encodeRequest(const Request& r);
// Throws ProtocolError for anything but a well-formed request within the limits.
Request decodeRequest(const QByteArray& message, const DecodeLimits& limits = DecodeLimits());

enum class ErrorKind { None, Server, Refused, Protocol };

struct Response {
    qint64 id = 0;
    ErrorKind error = ErrorKind::None;
    QString message;
    QCborValue result; // by operation: count, apply result, method result
    // GetRecords: the packet as DataPacket::toCbor encodes it, sent as the result without being
    // copied into a QCborValue (lists are large). A decoded response keeps it in the message's
    // own buffer.
    QByteArray packet;
    QVariantList args; // Call: the arguments as the method left them
    bool hasArgs = false;
    // A part of a list answer (version 2); its rows keep the message's own buffer.
    bool isPart = false;
    RecordPart part;
};

QByteArray encodeResponse(const Response& r);
// The frame of one part of a list answer. Taking the part, a stored frame is written in the room
// before its rows (see RecordPart::rows) when they have it, without copying them.
QByteArray encodeRecordPartFrame(qint64 id, const RecordPart& p, int level = 1);
QByteArray encodeRecordPartFrame(qint64 id, RecordPart&& p, int level = 1);
Response decodeResponse(QByteArray message);
// The data packet a GetRecords response carries. Throws ProtocolError when it has none or it is
// malformed.
DataPacket packetOf(const Response& r);

// Values of parameters, method arguments and results: null, bool, integers, doubles, text, bytes,
// date-times, dates, lists and data packets.
QCborValue fromVariant(const QVariant& v);
// With itemBudget, a data packet inside is checked against it before it is decoded (see DecodeLimits).
QVariant toVariant(const QCborValue& c, qint64* itemBudget = nullptr);

QCborValue fromPacket(const DataPacket& p);
DataPacket toPacket(const QCborValue& c);
QCborValue fromApplyResult(const ApplyResult& r);
ApplyResult toApplyResult(const QCborValue& c);
QCborValue fromApplyResults(const QVector<ApplyResult>& r);
QVector<ApplyResult> toApplyResults(const QCborValue& c);

} // namespace tarvik::wire
