#include "platform/remote/socketconnection.h"

#include "platform/data/receivebuffers.h"

#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/remote/framedsocket.h"
#include "platform/remote/wire.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QSslSocket>
#include <QTcpSocket>
#include <QUuid>
#include <cerrno>
#include <optional>
#include <utility>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#endif

namespace tarvik {

using namespace wire;

struct SocketConnection::Exchange {
    Response response;
};

SocketConnection::SocketConnection(const QString& serverName, QObject* parent)
    : AppServerConnection(parent), maxMessage_(kDefaultClientMaxMessage) {
    setServerName(serverName);
}

SocketConnection::~SocketConnection() {
    dropConnection();
}

bool SocketConnection::connected() const {
    return ready_ && socket_ && socket_->state() == QAbstractSocket::ConnectedState;
}

bool SocketConnection::tryConnect(const QString& address, int port) {
    if (address.trimmed().isEmpty() || port <= 0 || port > 65535) return false;
    const QString host = address.trimmed();
    const QHostAddress ip(host);
    if (isIpAddressForm(address) && ip.isNull()) return false;
    const bool local = host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
                       ip == QHostAddress(QHostAddress::LocalHost) ||
                       ip == QHostAddress(QHostAddress::LocalHostIPv6);
    std::unique_ptr<QTcpSocket> socket;
    if (local) {
        socket = std::make_unique<QTcpSocket>();
        // Unbuffered: a frame is read from the socket straight into its body, without a read buffer
        // of the socket's own that is filled, copied out and given back for every answer.
        socket->connectToHost(host, quint16(port), QIODevice::ReadWrite | QIODevice::Unbuffered);
        if (!socket->waitForConnected(connectTimeoutMs_)) {
            qCWarning(lcRemote).noquote()
                << QStringLiteral("cannot connect to %1:%2:").arg(host).arg(port) << socket->errorString();
            return false;
        }
    } else {
        // Another host: encrypted, and only with the server whose certificate is configured.
        if (fingerprint_.isEmpty()) {
            refusal_ = QStringLiteral("没有配置应用服务器的证书指纹，无法安全连接");
            qCWarning(lcRemote).noquote() << QStringLiteral("no connection to %1:%2:").arg(host).arg(port)
                                          << "no server certificate fingerprint is configured";
            return false;
        }
        auto ssl = std::make_unique<QSslSocket>();
        ssl->setProtocol(QSsl::TlsV1_2OrLater);
        ssl->setPeerVerifyMode(QSslSocket::QueryPeer);
        ssl->connectToHostEncrypted(host, quint16(port));
        if (!ssl->waitForEncrypted(connectTimeoutMs_)) {
            qCWarning(lcRemote).noquote()
                << QStringLiteral("cannot connect to %1:%2 encrypted:").arg(host).arg(port)
                << ssl->errorString();
            return false;
        }
        if (ssl->peerCertificate().digest(QCryptographicHash::Sha256) != fingerprint_) {
            ssl->abort();
            refusal_ = QStringLiteral("应用服务器的证书与配置的指纹不符");
            qCWarning(lcRemote).noquote()
                << QStringLiteral("no connection to %1:%2:").arg(host).arg(port)
                << "the server's certificate does not match the configured fingerprint";
            return false;
        }
        socket = std::move(ssl);
    }
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket_ = std::move(socket);
    local_ = local;
    connectedHost_ = address;
    connectedPort_ = port;
    return true;
}

namespace {

// The first line of a file in dir, trimmed; empty when there is none.
QString firstLineOf(const QString& dir, const char* name) {
    QFile f(QDir(dir).filePath(QLatin1String(name)));
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readLine()).trimmed();
}

} // namespace

void SocketConnection::loadInstallationSettings(const QString& programDir) {
    accessKey_ = firstLineOf(programDir, "access.key");
    if (accessKey_.isEmpty()) accessKey_ = qEnvironmentVariable("TARVIK_ACCESS_KEY").trimmed();
    QString fingerprint = firstLineOf(programDir, "server.fingerprint");
    if (fingerprint.isEmpty()) fingerprint = qEnvironmentVariable("TARVIK_SERVER_FINGERPRINT");
    setServerFingerprint(fingerprint);
}

void SocketConnection::setServerFingerprint(const QString& fingerprint) {
    QString hex = fingerprint;
    hex.remove(QLatin1Char(':')).remove(QLatin1Char(' '));
    fingerprint_ = QByteArray::fromHex(hex.toLatin1());
}

bool SocketConnection::encrypted() const {
    auto* ssl = qobject_cast<QSslSocket*>(socket_.get());
    return ssl && ssl->isEncrypted();
}

void SocketConnection::open() {
    if (connected()) return;
    dropConnection();
    refusal_.clear();
    const int used = connectThroughBroker(broker_, address_, port_,
                                          [this](const QString& a, int p) { return tryConnect(a, p); });
    if (used == -2) {
        const QString why = refusal_.isEmpty() ? QStringLiteral("无法连接到应用服务器") : refusal_;
        qCWarning(lcRemote).noquote() << "no connection to the application server:" << why;
        throw ConnectionError(why);
    }
    handshake();
    ready_ = true;
    emit connectedChanged(true);
}

void SocketConnection::handshake() {
    Request hello;
    hello.id = nextId_++;
    hello.op = Op::Hello;
    hello.serverObject = serverName();
    hello.accessKey = accessKey_;
    const Exchange ex = roundTrip(encodeRequest(hello), hello.id);
    // A server of the first version answers no version.
    version_ = ex.response.result.isInteger() ? int(ex.response.result.toInteger()) : kMinProtocolVersion;
    ++handshakes_;
    // On this host both ends of a version that reads them exchange stored frames: compressing and
    // checksumming cost more than the bytes they save here.
    frameLevel_ = local_ && version_ >= kStoredFramesProtocolVersion ? kStored : 1;
}

void SocketConnection::close() {
    const bool was = ready_;
    dropConnection();
    if (was) emit connectedChanged(false);
}

void SocketConnection::dropConnection() {
    ready_ = false;
    keepLostCallsAhead();
    ahead_.clear(); // their answers went with the connection
    frameLevel_ = 1;
    if (socket_) {
        socket_->abort();
        socket_.reset();
    }
    connectedHost_.clear();
    connectedPort_ = 0;
}

void SocketConnection::lost(const QString& why) {
    qCWarning(lcRemote).noquote() << "connection to" << connectedHost_ << "lost:" << why;
    const bool was = ready_;
    dropConnection();
    if (was) emit connectedChanged(false);
    throw ConnectionError(why);
}

SocketConnection::Exchange SocketConnection::roundTrip(const QByteArray& request, qint64 id) {
    if (!socket_) lost(QStringLiteral("与应用服务器的连接已断开"));
    const QDeadlineTimer deadline(callTimeoutMs_);
    FramedSocket fs(*socket_);
    requestSent_ = false;
    if (!fs.writeAll(encodeFrame(request, frameLevel_), deadline))
        lost(QStringLiteral("与应用服务器的连接已断开"));
    requestSent_ = true;
    return readAnswer(id, deadline, QByteArray(), true);
}

SocketConnection::Exchange SocketConnection::readAnswer(qint64 id, QDeadlineTimer deadline, QByteArray buffer,
                                                        bool awaited) {
    if (!socket_) lost(QStringLiteral("与应用服务器的连接已断开"));
    FramedSocket fs(*socket_);
    QByteArray body = std::move(buffer);
    Exchange ex;
    try {
        const qint64 left = std::max<qint64>(deadline.remainingTime(), 1);
        switch (fs.readFrame(&body, maxMessage_, deadline, int(left),
                             awaited ? Arrival::Awaited : Arrival::Any)) {
        case ReadStatus::Ok:
            break;
        case ReadStatus::Timeout:
            lost(QStringLiteral("应用服务器没有在规定时间内应答"));
        default:
            lost(QStringLiteral("与应用服务器的连接已断开"));
        }
        ex.response = decodeResponse(decodeFrameBody(std::move(body), maxMessage_));
    } catch (const ProtocolError& e) { // Not logged here: lost() logs it and throws
        lost(e.message());
    }
    if (ex.response.id != id) {
        // A server that refuses the connection before reading it (too many connections, a
        // message over its limit) answers without an id.
        if (ex.response.id == 0 && ex.response.error != ErrorKind::None) lost(ex.response.message);
        lost(QStringLiteral("应用服务器的应答与请求不符"));
    }
    switch (ex.response.error) {
    case ErrorKind::None:
        break;
    case ErrorKind::Server:
        qCWarning(lcRemote).noquote() << "the server refused request" << id << ":" << ex.response.message;
        throw ServerError(ex.response.message);
    case ErrorKind::Refused: {
        qCWarning(lcRemote).noquote() << "the server refused the connection:" << ex.response.message;
        const bool was = ready_;
        dropConnection();
        if (was) emit connectedChanged(false);
        throw ServerError(ex.response.message);
    }
    case ErrorKind::Protocol:
        lost(ex.response.message);
    }
    return ex;
}

namespace {

QByteArray withoutId(Request request) {
    request.id = 0;
    return encodeRequest(request);
}

} // namespace

void SocketConnection::askAhead(const QString& provider, const QString& commandText, const Params& params) {
    Request r;
    r.op = Op::GetRecords;
    r.provider = provider;
    r.commandText = commandText;
    r.params = params;
    sendAhead(r, false);
}

void SocketConnection::callAhead(const QString& method, const QVariantList& args, CallEffect effect) {
    Request r;
    r.op = Op::Call;
    r.method = method;
    r.args = args;
    sendAhead(r, effect == CallEffect::MayWrite);
}

void SocketConnection::sendAhead(Request& r, bool kept) {
    if (!connected()) return;
    const QByteArray key = withoutId(r);
    r.id = nextId_++;
    FramedSocket fs(*socket_);
    if (!fs.writeAll(encodeFrame(encodeRequest(r), frameLevel_), QDeadlineTimer(callTimeoutMs_))) {
        // The connection went: the next call connects again, as it would have (a call too: whatever
        // of it the server got, it never answered, and the call is made as always).
        dropConnection();
        emit connectedChanged(false);
        return;
    }
    ahead_.append({r.id, key, kept});
}

qint64 SocketConnection::takeAnswerAhead(const Request& request, bool* kept) {
    *kept = false;
    if (ahead_.isEmpty()) return 0;
    if ((request.op == Op::GetRecords || request.op == Op::Call) &&
        ahead_.first().request == withoutId(request)) {
        *kept = ahead_.first().kept;
        return ahead_.takeFirst().id;
    }
    dropAnswersAhead();
    return 0;
}

std::optional<SocketConnection::Exchange> SocketConnection::takeKeptAnswer(const Request& request) {
    if (kept_.isEmpty() || request.op != Op::Call) return std::nullopt;
    const QByteArray key = withoutId(request);
    for (qsizetype i = 0; i < kept_.size(); ++i) {
        if (kept_[i].request != key) continue;
        const Kept kept = kept_.takeAt(i);
        if (kept.error) std::rethrow_exception(kept.error);
        return *kept.answer;
    }
    return std::nullopt;
}

void SocketConnection::keepLostCallsAhead() {
    for (const Ahead& a : std::as_const(ahead_))
        if (a.kept)
            kept_.append(
                {a.request, nullptr,
                 std::make_exception_ptr(ConnectionError(QStringLiteral("与应用服务器的连接已断开")))});
}

void SocketConnection::dropAnswersAhead() {
    while (!ahead_.isEmpty()) {
        if (ahead_.first().kept) {
            // The server made the call whatever comes next: its answer (or its refusal) is the call's.
            const Ahead a = ahead_.takeFirst();
            Kept kept{a.request, nullptr, nullptr};
            try {
                kept.answer = std::make_shared<Exchange>(readAnswer(a.id, QDeadlineTimer(callTimeoutMs_)));
            } catch (const ServerError&) {
                kept.error = std::current_exception();
                if (!ready_) {
                    kept_.append(kept);
                    throw;
                }
            } catch (const std::exception&) {
                // Lost on the way: the call meets that loss; this request connects again.
                kept.error = std::current_exception();
            }
            kept_.append(kept);
            continue;
        }
        const qint64 id = ahead_.takeFirst().id;
        try {
            const Exchange ex = readAnswer(id, QDeadlineTimer(callTimeoutMs_));
            if (ex.response.isPart) {
                CellPacketSink unused;
                readParts(ex.response, id, unused);
            }
        } catch (const ServerError&) {
            // A refusal of a list nobody took: the connection serves on. A refusal that ended the
            // session is the call's, which would have met it.
            if (!ready_) throw;
        } catch (const ProtocolError& e) {
            try {
                lost(e.message());
            } catch (const ConnectionError&) { // Not logged: lost() logged it
            }
        } catch (const ConnectionError&) {
            LogCaught(lcRemote); // lost on the way: the call connects again, as it would have
        } catch (const std::exception&) {
            LogCaught(lcRemote); // the rows of a list nobody took that did not fit
        }
    }
}

bool SocketConnection::closedWhileIdle() {
#ifdef Q_OS_UNIX
    // A plain connection on this host: one look at its descriptor, without taking anything. The end
    // of the connection reads as nothing; bytes waiting (an answer nobody asked for) are read by the
    // call as before.
    if (socket_->openMode().testFlag(QIODevice::Unbuffered) && socket_->socketDescriptor() >= 0 &&
        socket_->state() == QAbstractSocket::ConnectedState) {
        char next;
        const ssize_t n = ::recv(int(socket_->socketDescriptor()), &next, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n >= 0) return n == 0;
        return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
    }
#endif
    if (socket_->bytesAvailable() != 0) return false;
    // Readable with nothing to read is the end of the connection; an unbuffered socket learns it only
    // by reading.
    if (socket_->waitForReadyRead(0) && socket_->bytesAvailable() == 0) {
        char none;
        socket_->read(&none, 1);
    }
    return socket_->state() != QAbstractSocket::ConnectedState;
}

template <class Decode> auto SocketConnection::send(Request& request, Decode decode) {
    // A list or a call asked ahead: its answer is on its way, or a request in between kept it.
    bool keptCall = false;
    const qint64 aheadId = takeAnswerAhead(request, &keptCall);
    if (!aheadId) {
        if (std::optional<Exchange> kept = takeKeptAnswer(request)) {
            request.id = kept->response.id;
            try {
                return decode(kept->response);
            } catch (const ProtocolError& e) { // Not logged here: lost() logs it and throws
                lost(e.message());
            }
        }
    }
    if (const qint64 id = aheadId) {
        std::optional<Exchange> ex;
        try {
            ex = readAnswer(id, QDeadlineTimer(callTimeoutMs_));
        } catch (const ConnectionError&) {
            // The connection went while the answer was on its way: a list or a read is asked for
            // again below, and what the call then meets (a server that is gone) is what it would have
            // met. A call that may write is not made twice: it meets the loss, as it would have after
            // its request went out.
            if (keptCall) throw;
        }
        if (ex) {
            request.id = id;
            try {
                return decode(ex->response);
            } catch (const ProtocolError& e) { // Not logged here: lost() logs it and throws
                lost(e.message());
            }
        }
    }
    // The server closes sessions that stay idle for long: notice it before sending, so that the
    // call goes over a new connection instead of failing.
    if (ready_ && socket_ && closedWhileIdle()) {
        dropConnection();
        emit connectedChanged(false);
    }
    requestSent_ = false;
    open();
    requestSent_ = false; // the handshake is not the call
    request.id = nextId_++;
    const Exchange ex = roundTrip(encodeRequest(request), request.id);
    try {
        return decode(ex.response);
    } catch (const ProtocolError& e) { // Not logged here: lost() logs it and throws
        lost(e.message());
    }
}

DataPacket SocketConnection::getRecords(const QString& provider, const QString& commandText,
                                        const Params& params) {
    // A list read into a packet is read whole: its rows are made while later parts still arrive.
    CellPacketSink sink(true);
    getRecordsInto(provider, commandText, params, sink);
    return sink.take();
}

void SocketConnection::getRecordsInto(const QString& provider, const QString& commandText,
                                      const Params& params, RowSink& sink) {
    Request r;
    r.op = Op::GetRecords;
    r.provider = provider;
    r.commandText = commandText;
    r.params = params;
    send(r, [&](const Response& first) {
        if (first.isPart)
            readParts(first, r.id, sink);
        else
            feedPacket(packetOf(first), sink);
        return 0;
    });
}

void SocketConnection::readParts(Response res, qint64 id, RowSink& sink) {
    RecordPartReader reader(sink);
    for (;;) {
        if (!res.isPart) lost(QStringLiteral("应用服务器的应答格式错误"));
        try {
            reader.take(res.part);
        } catch (const DataSetError& e) {
            throw ProtocolError(e.message());
        }
        if (reader.done()) break;
        // While the next part is not here whole yet, the sink gets on with the parts it holds.
        const qint64 partBytes = res.part.rows.size();
        while (socket_ && socket_->bytesAvailable() < partBytes && reader.workAhead()) {
        }
        res = Response();
        try {
            // Each part has the call's time to come: a long list takes as long as it needs. Parts
            // after the first are about a megabyte each: read into a buffer of an earlier list,
            // with room for a part that is a little larger than the one it held.
            res = readAnswer(id, QDeadlineTimer(callTimeoutMs_), receivebuffers::takePartRoom()).response;
        } catch (const ServerError&) {
            // The answer ended with an error: what the sink threw before is the reason to give.
            if (reader.sinkFailure()) std::rethrow_exception(reader.sinkFailure());
            throw;
        }
    }
    if (reader.sinkFailure()) std::rethrow_exception(reader.sinkFailure());
}

qint64 SocketConnection::execute(const QString& provider, const QString& commandText, const Params& params) {
    Request r;
    r.op = Op::Execute;
    r.provider = provider;
    r.commandText = commandText;
    r.params = params;
    return send(r, [this](const Response& res) {
        if (!res.result.isInteger()) lost(QStringLiteral("应用服务器的应答格式错误"));
        return res.result.toInteger();
    });
}

namespace {

// A save sent again under its id when the connection dropped after the request went out: its
// answer may be lost though it committed, and the server then answers the first result.
template <class Send> auto sendSave(Send send, const bool& requestSent) {
    try {
        return send();
    } catch (const ConnectionError&) {
        if (!requestSent) throw;
        return send();
    }
}

} // namespace

namespace {

// About the values a change log travels as (a server counts each array as several).
qint64 roughValues(const DeltaPacket& d) {
    qint64 n = 0;
    for (const RowChange& c : d.changes) {
        n += c.oldValues.size() + c.newValues.size() + c.changed.size() + 4 * kContainerItems;
        for (const NestedDelta& nd : c.details)
            if (nd.delta) n += roughValues(*nd.delta);
    }
    return n;
}

} // namespace

std::optional<QVector<ApplyResult>> SocketConnection::saveInParts(const QVector<ApplyItem>& items) {
    qint64 values = 0;
    for (const ApplyItem& it : items)
        values += roughValues(it.delta);
    if (values < kSavePartItems / 2) return std::nullopt; // far from any limit
    QVector<Request> parts = splitSave(items, kSavePartItems, kSavePartBytes);
    if (parts.size() <= items.size()) return std::nullopt; // fits in one request
    open();
    if (version_ < kSavePartsProtocolVersion) return std::nullopt; // an older server: one request, as before
    const QString applyId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    for (Request& p : parts)
        p.applyId = applyId;
    const auto sendAll = [&]() -> QVector<ApplyResult> {
        quint64 on = 0;
        // The parts before are held by the connection they came on: a part that went on another
        // one (the connection was made again meanwhile) starts the save again from its first part,
        // under the same id, so that it is written once.
        const auto sameConnection = [&] {
            if (handshakes_ != on)
                throw ConnectionError(QStringLiteral("与应用服务器的连接已中断，保存未完成"));
        };
        for (Request& p : parts) {
            if (p.part > 0) sameConnection();
            try {
                if (p.part + 1 == p.parts) {
                    return send(p, [this, n = items.size()](const Response& res) {
                        QVector<ApplyResult> results = toApplyResults(res.result);
                        if (results.size() != n) lost(QStringLiteral("应用服务器的应答与请求不符"));
                        return results;
                    });
                }
                send(p, [this, part = p.part](const Response& res) {
                    if (!res.result.isInteger() || res.result.toInteger() != part)
                        lost(QStringLiteral("应用服务器的应答与请求不符"));
                    return 0;
                });
            } catch (const ServerError&) {
                if (p.part > 0) sameConnection(); // refused for the parts the new connection lacks
                throw;
            }
            if (p.part == 0) on = handshakes_;
        }
        return {};
    };
    try {
        return sendAll();
    } catch (const ConnectionError&) {
        if (!requestSent_) throw;
        return sendAll();
    }
}

ApplyResult SocketConnection::applyUpdates(const QString& provider, const QString& commandText,
                                           const DeltaPacket& delta, int maxErrors) {
    if (std::optional<QVector<ApplyResult>> parts =
            saveInParts({ApplyItem{provider, commandText, delta, maxErrors}}))
        return parts->first();
    Request r;
    r.op = Op::ApplyUpdates;
    r.provider = provider;
    r.commandText = commandText;
    r.delta = delta;
    r.maxErrors = maxErrors;
    r.applyId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const auto decode = [](const Response& res) { return toApplyResult(res.result); };
    return sendSave([&] { return send(r, decode); }, requestSent_);
}

QVector<ApplyResult> SocketConnection::applyUpdatesBatch(const QVector<ApplyItem>& items) {
    if (std::optional<QVector<ApplyResult>> parts = saveInParts(items)) return *std::move(parts);
    Request r;
    r.op = Op::ApplyBatch;
    r.items = items;
    r.applyId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const auto decode = [this, n = items.size()](const Response& res) {
        QVector<ApplyResult> results = toApplyResults(res.result);
        if (results.size() != n) lost(QStringLiteral("应用服务器的应答与请求不符"));
        return results;
    };
    return sendSave([&] { return send(r, decode); }, requestSent_);
}

QVariant SocketConnection::call(const QString& method, QVariantList& args) {
    Request r;
    r.op = Op::Call;
    r.method = method;
    r.args = args;
    return send(r, [&args](const Response& res) {
        if (res.hasArgs) args = res.args;
        return toVariant(res.result);
    });
}

} // namespace tarvik
