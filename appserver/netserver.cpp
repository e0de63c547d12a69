#include "appserver/netserver.h"

#include "appserver/netrequest.h"
#include "appserver/session.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtEndian>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <latch>
#include <mutex>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace tarvik {

using namespace wire;

QString logSafe(const QString& text, int max) {
    QString out;
    out.reserve(std::min<qsizetype>(text.size(), max) + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (out.size() >= max) {
            out += QStringLiteral("…");
            break;
        }
        const QChar c = text[i];
        const char16_t u = c.unicode();
        if (u == u'\\')
            out += QStringLiteral("\\\\");
        else if (u == u'\n')
            out += QStringLiteral("\\n");
        else if (u == u'\r')
            out += QStringLiteral("\\r");
        else if (u == u'\t')
            out += QStringLiteral("\\t");
        else if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029 ||
                 c.category() == QChar::Other_Format)
            out += QStringLiteral("\\u%1").arg(unsigned(u), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

bool NetServer::isLocalAddress(const QHostAddress& address) {
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    if (isV4) return v4 == 0x7f000001u;
    return address == QHostAddress(QHostAddress::LocalHostIPv6);
}

namespace {

// A request is large when its frame or its message is over these: a message holds at most as many
// values as it has bytes, and decoded each value takes far more than its byte, so that the message's
// size bounds what decoding it costs.
constexpr qint64 kLargeRequest = 1 << 20;
constexpr qint64 kLargeMessage = 64 << 10;
constexpr int kSweepMs = 100;
// Bytes a connection's socket may hold unread: a little (a hello, a small request), or a reading
// chunk while a frame's body arrives and the receive budget has room for it.
constexpr qint64 kIdleRead = 16 * 1024;
constexpr qint64 kReadChunk = 256 * 1024;
constexpr int kMaxRefusing = 64;

class Listener : public QTcpServer {
  public:
    explicit Listener(std::function<void(qintptr)> onConnection) : onConnection_(std::move(onConnection)) {}

  protected:
    void incomingConnection(qintptr descriptor) override { onConnection_(descriptor); }

  private:
    std::function<void(qintptr)> onConnection_;
};

// Raises the soft limit of open files to the hard one: each connection takes a descriptor.
void raiseFileLimit() {
    rlimit r{};
    if (getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max) {
        r.rlim_cur = r.rlim_max;
        setrlimit(RLIMIT_NOFILE, &r);
    }
}

qint64 fileLimit() {
    rlimit r{};
    if (getrlimit(RLIMIT_NOFILE, &r) != 0 || r.rlim_cur == RLIM_INFINITY) return 1 << 20;
    return qint64(r.rlim_cur);
}

// Writes what the network takes of size bytes at data now, without waiting; how many it took. A full
// or broken connection takes what it can: its socket finds out about it when it sends the rest.
qsizetype sendWhatTheNetworkTakes(int fd, const char* data, qsizetype size) {
    qsizetype sent = 0;
    while (sent < size) {
        const ssize_t n = ::send(fd, data + sent, size_t(size - sent), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    return sent;
}

} // namespace

// The receiving thread's side: the listener, the connections, the time-outs and the budget.
class NetServer::Hub : public QObject, private RequestHost {
  public:
    // A request whose worker wrote its whole answer to the network, and that changes nothing else
    // this thread keeps of its connection, ends without waking this thread: the worker leaves its
    // end here, and this thread takes it up when it next turns to the connection (its next request
    // arriving, the sweep). Only once this thread has found the connection busy with more to read
    // does the worker wake it as every other request's end does.
    struct QuietEnd {
        std::mutex mutex;
        bool ended = false;   // a request ended here and is not taken up yet
        bool awaited = false; // this thread turned to the connection while its request ran
        qint64 charged = 0;   // the receive budget the request held
    };

    struct Conn {
        quint64 id = 0;
        QTcpSocket* socket = nullptr;
        QString peer, address;
        std::shared_ptr<SessionSlot> slot = std::make_shared<SessionSlot>();
        bool greeted = false, busy = false, closing = false, waitingBudget = false, large = false;
        bool handshaking = true; // counted among its address's unfinished handshakes
        enum Counted { None, WaitingLogin, LoggedIn } counted = None; // among its address's sessions
        int version = kMinProtocolVersion;
        int level = 1;      // zlib level of its answers, or kStored
        bool local = false; // reached on this host
        std::shared_ptr<Backlog> backlog = std::make_shared<Backlog>();
        std::shared_ptr<QuietEnd> quiet = std::make_shared<QuietEnd>();
        char header[kHeaderSize];
        int headerHave = 0;
        QByteArray body;
        qint64 charged = 0;  // receive budget held by body
        qint64 reserved = 0; // receive budget held by the socket's reading chunk
        QElapsedTimer accepted, lastActivity, frameStarted, lastWrite;
    };

    Hub(AppServer& server, const NetServerOptions& options)
        : server_(server), options_(options), maxLarge_(std::max(1, options.largeRequests)),
          runner_(server, options, *this) {
        pool_.setMaxThreadCount(std::max(1, options.workers));
    }

    // In the receiving thread.
    QString listen() {
        raiseFileLimit();
        // Room besides the connections: the log, the refusals, every thread that runs requests (its
        // event pipes and the descriptor its answer may go out through; a list that waits for its
        // reader lets another thread take its place) and every database connection (SQLite's hold up
        // to six files: the database and the after-sales store, each with its journal and shared
        // memory).
        const qint64 threads = 2 * qint64(std::max(1, options_.workers)) + 2;
        const qint64 reserve = 64 + kMaxRefusing + 3 * threads + 8 * qint64(server_.maxDatabaseConnections());
        maxConnections_ =
            int(std::max<qint64>(1, std::min<qint64>(options_.maxConnections, fileLimit() - reserve)));
        listener_ = std::make_unique<Listener>([this](qintptr fd) { incoming(fd); });
        // Running out of descriptors pauses a listener; it accepts again shortly after.
        QObject::connect(listener_.get(), &QTcpServer::acceptError, this,
                         [this](QAbstractSocket::SocketError) {
                             QTimer::singleShot(100, this, [this] {
                                 if (listener_) listener_->resumeAccepting();
                             });
                         });
        if (!listener_->listen(options_.address, options_.port)) {
            const QString error = QStringLiteral("无法在 %1:%2 上监听：%3")
                                      .arg(options_.address.toString())
                                      .arg(options_.port)
                                      .arg(listener_->errorString());
            listener_.reset();
            return error;
        }
        port_ = listener_->serverPort();
        sweep_ = new QTimer(this);
        QObject::connect(sweep_, &QTimer::timeout, this, [this] { sweep(); });
        sweep_->start(kSweepMs);
        return QString();
    }

    // In the receiving thread: no more connections, every request stopped.
    void shutdown() {
        if (listener_) listener_->close();
        listener_.reset();
        if (sweep_) sweep_->stop();
        const QList<Conn*> all = conns_.values();
        for (Conn* c : all)
            drop(c);
        for (QTcpSocket* s : refusing_)
            delete s;
        refusing_.clear();
    }

    void waitForWorkers() { pool_.waitForDone(); }

    // Starts every worker and opens a database connection on each (as many as the pool allows), all
    // at once; returns when they are done. A connection that cannot be opened now is opened, or its
    // failure reported, by the request that needs it.
    void startWorkers() {
        const int n = std::max(1, options_.workers);
        pool_.setExpiryTimeout(-1);
        // Each task waits for all the others, so that each runs on a thread of its own.
        auto started = std::make_shared<std::latch>(n);
        for (int i = 0; i < n; ++i)
            pool_.start([this, n, started] {
                try {
                    server_.openSpareConnection(n);
                } catch (...) {
                }
                started->arrive_and_wait();
            });
        pool_.waitForDone();
    }

    quint16 port() const { return port_; }
    int active() const { return active_; }
    int running() const { return running_; }
    qint64 decoding() { return runner_.decodingItems(); }

  private:
    void log(const QString& text) override {
        if (!options_.log) return;
        std::lock_guard lock(logMutex_);
        options_.log(logSafe(text, 300));
    }

    void incoming(qintptr fd) {
        if (int(conns_.size()) >= maxConnections_) return refuse(fd);
        const QString address = peerAddressOf(fd);
        // One address may not fill the server with connections that never say who they are.
        if (handshaking_.value(address) >= options_.maxHandshakesPerAddress)
            return refuse(fd, QStringLiteral("%1：未握手的连接过多，新连接被拒绝").arg(address),
                          QStringLiteral("来自本地址的未完成连接过多，请稍后再试"));
        ++handshaking_[address];
        auto* c = new Conn;
        c->address = address;
        c->id = ++nextId_;
        auto* socket = new QSslSocket(this);
        c->socket = socket;
        if (!socket->setSocketDescriptor(fd)) {
            handshakeEnded(c);
            delete c->socket;
            delete c;
            ::close(int(fd));
            return;
        }
        // Reached from another host: encrypted. The handshake time-out covers a peer that never
        // completes it.
        const bool local = NetServer::isLocalAddress(socket->localAddress());
        // Stored answers only once the handshake has shown that the peer reads them.
        c->local = local;
        c->level = local && options_.loopbackLevel != kStored ? options_.loopbackLevel : 1;
        if (!local) {
            socket->setLocalCertificate(options_.certificate);
            socket->setPrivateKey(options_.privateKey);
            socket->setProtocol(QSsl::TlsV1_2OrLater);
            socket->setPeerVerifyMode(QSslSocket::VerifyNone);
            socket->startServerEncryption();
        }
        c->socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // Qt stops reading from the network when this much waits unread (a busy session).
        c->socket->setReadBufferSize(kIdleRead);
        c->peer = c->address + QLatin1Char(':') + QString::number(c->socket->peerPort());
        c->accepted.start();
        c->lastActivity.start();
        c->lastWrite.start();
        conns_.insert(c->id, c);
        active_ = int(conns_.size());
        const quint64 id = c->id;
        QObject::connect(c->socket, &QTcpSocket::readyRead, this, [this, id] {
            if (Conn* c = conns_.value(id)) pump(c);
        });
        QObject::connect(c->socket, &QTcpSocket::bytesWritten, this, [this, id](qint64 n) {
            if (Conn* c = conns_.value(id)) {
                c->lastWrite.restart();
                c->backlog->written(n);
            }
        });
        QObject::connect(c->socket, &QTcpSocket::disconnected, this, [this, id] {
            if (Conn* c = conns_.value(id)) drop(c);
        });
        QObject::connect(socket, &QSslSocket::errorOccurred, this,
                         [this, id](QAbstractSocket::SocketError e) {
                             Conn* c = conns_.value(id);
                             if (!c || e != QAbstractSocket::SslHandshakeFailedError) return;
                             log(QStringLiteral("%1：TLS 握手失败，连接已关闭").arg(c->peer));
                             drop(c);
                         });
        pump(c);
    }

    // The address a connection comes from, as its socket names it.
    static QString peerAddressOf(qintptr fd) {
        sockaddr_storage sa{};
        socklen_t len = sizeof sa;
        if (::getpeername(int(fd), reinterpret_cast<sockaddr*>(&sa), &len) != 0) return QString();
        return QHostAddress(reinterpret_cast<const sockaddr*>(&sa)).toString();
    }

    // A connection over a limit hears why and is closed; the listener goes on accepting.
    void refuse(qintptr fd, const QString& logLine = QString(), const QString& message = QString()) {
        if (refusedLog_.isValid() ? refusedLog_.elapsed() > 1000 : true) {
            log(logLine.isEmpty() ? QStringLiteral("连接数已达上限 %1，新连接被拒绝").arg(maxConnections_)
                                  : logLine);
            refusedLog_.start();
        }
        if (refusing_.size() >= kMaxRefusing) {
            ::close(int(fd));
            return;
        }
        auto* s = new QTcpSocket(this);
        if (!s->setSocketDescriptor(fd)) {
            delete s;
            ::close(int(fd));
            return;
        }
        refusing_.insert(s);
        Response r;
        r.error = ErrorKind::Refused;
        r.message = message.isEmpty() ? QStringLiteral("应用服务器连接数已满，请稍后再试") : message;
        s->write(encodeFrame(encodeResponse(r)));
        s->disconnectFromHost();
        const auto done = [this, s] {
            if (refusing_.remove(s)) s->deleteLater();
        };
        QObject::connect(s, &QTcpSocket::disconnected, this, done);
        QTimer::singleShot(2000, s, done);
    }

    // Reads what has arrived into the frame being received; hands a finished frame to a worker.
    void pump(Conn* c) {
        if (c->busy && !takeUpQuietEnd(c, true)) return;
        while (!c->busy && !c->closing) {
            if (c->headerHave < kHeaderSize) {
                const qint64 n = c->socket->read(c->header + c->headerHave, kHeaderSize - c->headerHave);
                if (n <= 0) return;
                if (c->headerHave == 0) c->frameStarted.start();
                c->headerHave += int(n);
                c->lastActivity.restart();
                if (c->headerHave < kHeaderSize) return;
                const qint64 size = frameLength(c->header);
                const qint64 limit = c->greeted ? options_.maxMessage : kHelloMaxMessage;
                if (size > limit) return fail(c, QStringLiteral("消息过大（%1 字节）").arg(size));
            }
            const qint64 size = frameLength(c->header);
            const qint64 want = size - c->body.size();
            if (want > 0) {
                // A long body is read in larger chunks once the budget has room for one.
                if (c->reserved == 0 && want > kIdleRead &&
                    received_ + kReadChunk <= options_.receiveBudget) {
                    c->reserved = kReadChunk;
                    received_ += kReadChunk;
                    c->socket->setReadBufferSize(kReadChunk);
                }
                const qint64 avail = c->socket->bytesAvailable();
                if (avail <= 0) return;
                qint64 take = std::min(want, avail);
                if (received_ + take > options_.receiveBudget) {
                    if (c->charged > 0) {
                        c->waitingBudget = true; // the sweep tries again
                        return;
                    }
                    // The first bytes of a frame are taken whatever the budget, so that every
                    // connection gets going; only a little of them.
                    take = std::min(take, kIdleRead);
                }
                c->waitingBudget = false;
                const qsizetype at = c->body.size();
                c->body.resize(at + take); // grows with what arrives, never with what is announced
                const qint64 got = c->socket->read(c->body.data() + at, take);
                c->body.resize(at + std::max<qint64>(got, 0));
                received_ += std::max<qint64>(got, 0);
                c->charged += std::max<qint64>(got, 0);
                c->lastActivity.restart();
                if (got <= 0) return;
                if (c->body.size() < size) continue;
            }
            dispatch(c);
        }
    }

    // Answers a protocol error and closes once the answer is out.
    void fail(Conn* c, const QString& message) {
        Response r;
        r.error = ErrorKind::Protocol;
        r.message = message;
        log(QStringLiteral("%1：%2，连接已关闭").arg(c->peer, message));
        c->socket->write(encodeFrame(encodeResponse(r)));
        closeAfterWrite(c);
    }

    void closeAfterWrite(Conn* c) {
        const quint64 id = c->id;
        c->closing = true;
        c->lastWrite.restart();
        c->slot->close();
        c->socket->disconnectFromHost(); // sends what is buffered, then closes
        // With nothing left to send it closes at once, and its disconnection may have dropped it.
        c = conns_.value(id);
        if (c && c->socket->state() == QAbstractSocket::UnconnectedState) drop(c);
    }

    // Forgets a connection: the request running for it is stopped.
    void drop(Conn* c) {
        c->slot->close();
        takeUpQuietEnd(c, false); // a worker that ends after the close wakes this thread
        received_ -= c->charged;
        releaseReadChunk(c);
        handshakeEnded(c);
        count(c, Conn::None);
        conns_.remove(c->id);
        active_ = int(conns_.size());
        c->socket->disconnect(this);
        c->socket->abort();
        c->socket->deleteLater();
        delete c;
    }

    void releaseReadChunk(Conn* c) {
        if (!c->reserved) return;
        received_ -= c->reserved;
        c->reserved = 0;
        c->socket->setReadBufferSize(kIdleRead);
    }

    // Moves a connection to another count of its address's sessions; false when that count is full
    // (the connection stays where it was).
    bool count(Conn* c, Conn::Counted to) {
        if (c->counted == to) return true;
        QHash<QString, int>* const maps[] = {nullptr, &waitingLogin_, &loggedIn_};
        const int limits[] = {0, options_.maxLoginWaitsPerAddress, options_.maxSessionsPerAddress};
        if (QHash<QString, int>* m = maps[to]; m && m->value(c->address) >= limits[to]) return false;
        if (QHash<QString, int>* from = maps[c->counted]) {
            auto it = from->find(c->address);
            if (it != from->end() && --*it <= 0) from->erase(it);
        }
        if (QHash<QString, int>* m = maps[to]) ++(*m)[c->address];
        c->counted = to;
        return true;
    }

    void handshakeEnded(Conn* c) {
        if (!std::exchange(c->handshaking, false)) return;
        auto it = handshaking_.find(c->address);
        if (it != handshaking_.end() && --*it <= 0) handshaking_.erase(it);
    }

    // Takes up the quiet end of a connection's request, if its worker left one: the connection is
    // ready for its next request. Otherwise, with awaiting, the worker is to wake this thread when
    // it ends. True when an end was taken up.
    bool takeUpQuietEnd(Conn* c, bool awaiting) {
        qint64 charged = 0;
        {
            std::lock_guard lock(c->quiet->mutex);
            if (!c->quiet->ended) {
                if (awaiting) c->quiet->awaited = true;
                return false;
            }
            c->quiet->ended = false;
            charged = std::exchange(c->quiet->charged, 0);
        }
        received_ -= charged;
        c->busy = false;
        c->lastActivity.restart();
        c->lastWrite.restart();
        return true;
    }

    // A whole frame has arrived: it runs on a worker, a large one only while fewer than the
    // allowed number of large ones run (it waits here meanwhile, holding no worker).
    void dispatch(Conn* c) {
        c->busy = true;
        c->headerHave = 0;
        releaseReadChunk(c);
        const qint64 raw = c->body.size() >= kHeaderSize ? qint64(messageLength(c->body.constData())) : 0;
        c->large = c->body.size() > kLargeRequest || raw > kLargeMessage;
        if (c->large && largeRunning_ >= maxLarge_) {
            largeWaiting_.push_back(c->id);
            return;
        }
        start(c);
    }

    void start(Conn* c) {
        ++running_;
        ++queued_;
        if (c->large) ++largeRunning_;
        const qint64 charged = std::exchange(c->charged, 0);
        auto job = [this, id = c->id, slot = c->slot, body = std::move(c->body), greeted = c->greeted,
                    version = c->version, level = c->level, backlog = c->backlog, address = c->address,
                    peer = c->peer, charged, large = c->large, quiet = c->quiet,
                    direct = std::make_shared<DirectAnswer>(*c)]() mutable {
            --queued_;
            RequestCaller caller{id, version, level, slot, backlog, {}};
            if (*direct)
                caller.sendDirect = [direct, slot](QByteArray& frame) {
                    if (slot->isClosed()) return false;
                    direct->send(frame);
                    return true;
                };
            const quint64 handedBefore = *direct ? backlog->handed() : 0;
            setCurrentWorkerLender(&lender_);
            RequestOutcome out = runner_.handle(caller, std::move(body), greeted, address, peer);
            setCurrentWorkerLender(nullptr);
            --running_; // before its answer can reach the client
            {
                std::lock_guard lock(slot->mutex);
                out.loggedIn = slot->session && slot->session->loggedIn();
                // An answer alone (no parts of a list handed over before it) that leaves the session's
                // login as it was goes out from here; what the network does not take now is sent after
                // it by the receiving thread.
                if (*direct && !slot->closed && !out.close && out.loggedIn == direct->loggedIn &&
                    backlog->handed() == handedBefore) {
                    direct->send(out.frame);
                    // All of it out, and nothing else to settle: the end is left for this thread to
                    // take up, unless it waits for it already. Under the session's lock, so that a
                    // connection dropped meanwhile either finds it or hears of it as usual.
                    if (out.frame.isEmpty() && !large && !out.greeted && !out.version) {
                        std::lock_guard quietLock(quiet->mutex);
                        if (!quiet->awaited) {
                            quiet->ended = true;
                            quiet->charged = charged;
                            return;
                        }
                    }
                }
            }
            QMetaObject::invokeMethod(
                this,
                [this, id, charged, large, out = std::move(out)]() mutable {
                    finished(id, charged, large, std::move(out));
                },
                Qt::QueuedConnection);
        };
        c->body = QByteArray();
        {
            // More of the peer's bytes wait already (requests sent ahead): the next one is read as
            // soon as this one ends.
            std::lock_guard lock(c->quiet->mutex);
            c->quiet->awaited = c->socket->bytesAvailable() > 0;
        }
        pool_.start(std::move(job));
    }

    void finished(quint64 id, qint64 charged, bool large, RequestOutcome out) {
        received_ -= charged;
        if (large) {
            --largeRunning_;
            while (largeRunning_ < maxLarge_ && !largeWaiting_.empty()) {
                Conn* next = conns_.value(largeWaiting_.front());
                largeWaiting_.pop_front();
                if (next && !next->closing) start(next);
            }
        }
        Conn* c = conns_.value(id);
        if (!c || c->closing) return;
        c->busy = false;
        if (out.greeted) handshakeEnded(c);
        if ((out.greeted || c->greeted) && !count(c, out.loggedIn ? Conn::LoggedIn : Conn::WaitingLogin)) {
            log(QStringLiteral("%1：来自本地址的会话过多，连接已关闭").arg(c->peer));
            Response r;
            r.id = out.id;
            r.error = ErrorKind::Refused;
            r.message = out.loggedIn ? QStringLiteral("来自本地址的会话过多，请稍后再试")
                                     : QStringLiteral("来自本地址的未登录会话过多，请稍后再试");
            out.frame = encodeFrame(encodeResponse(r), c->level);
            out.close = true;
        }
        c->greeted = c->greeted || out.greeted;
        if (out.version) c->version = out.version;
        if (c->local && options_.loopbackLevel == kStored && c->version >= kStoredFramesProtocolVersion)
            c->level = kStored;
        c->lastActivity.restart();
        c->lastWrite.restart();
        if (!out.frame.isEmpty() && !send(c, out.frame)) return;
        if (out.close) return closeAfterWrite(c);
        pump(c);
    }

    // A request's own way to its connection on this host: the worker that ran it writes its answer
    // to the network itself, instead of handing it to this thread to be copied into the socket's buffer
    // and written on its next turn. Only while the socket holds nothing unsent, so that the answer
    // follows what went before it; through a descriptor of its own, which stays the connection's
    // even once the socket has closed its one. Encrypted connections write through their socket.
    class DirectAnswer {
      public:
        explicit DirectAnswer(const Conn& c) {
            if (!c.local || !c.greeted || c.closing || c.socket->bytesToWrite() > 0) return;
            const qintptr fd = c.socket->socketDescriptor();
            if (fd >= 0) fd_ = ::fcntl(int(fd), F_DUPFD_CLOEXEC, 0);
            loggedIn = c.counted == Conn::LoggedIn;
        }
        DirectAnswer(const DirectAnswer&) = delete;
        DirectAnswer& operator=(const DirectAnswer&) = delete;
        ~DirectAnswer() {
            if (fd_ >= 0) ::close(fd_);
        }
        explicit operator bool() const { return fd_ >= 0; }
        // Writes what the network takes of frame now without waiting, and leaves the rest in frame.
        void send(QByteArray& frame) {
            const qsizetype sent = sendWhatTheNetworkTakes(fd_, frame.constData(), frame.size());
            if (sent == frame.size())
                frame = QByteArray();
            else if (sent > 0)
                frame.remove(0, sent);
        }
        bool loggedIn = false; // the session's login when the request came

      private:
        int fd_ = -1;
    };

    // Hands a frame to a connection's socket and writes what the network takes now, instead of on
    // the event loop's next turn. On a connection from this host whose socket holds nothing unsent,
    // what the network takes at once goes to it straight, without a copy into the socket's buffer
    // (a list's parts are a megabyte each); the rest follows through the socket. False when writing
    // ended the connection (c is gone then).
    bool send(Conn* c, const QByteArray& frame) {
        const quint64 id = c->id;
        qsizetype sent = 0;
        const qintptr fd = c->socket->socketDescriptor();
        if (c->local && fd >= 0 && c->socket->bytesToWrite() == 0 &&
            c->socket->state() == QAbstractSocket::ConnectedState) {
            sent = sendWhatTheNetworkTakes(int(fd), frame.constData(), frame.size());
            if (sent > 0) {
                c->lastWrite.restart();
                c->backlog->written(sent);
            }
            if (sent == frame.size()) return true;
        }
        c->socket->write(frame.constData() + sent, frame.size() - sent);
        c->socket->flush();
        return conns_.contains(id);
    }

    void sweep() {
        const QList<Conn*> all = conns_.values();
        for (Conn* c : all) {
            if (c->closing) {
                // Its last answer could not be delivered in a while.
                if (c->lastWrite.elapsed() > 5000) drop(c);
                continue;
            }
            if (c->socket->bytesToWrite() > 0 && c->lastWrite.elapsed() > options_.writeStallMs) {
                log(QStringLiteral("%1：对方长时间不接收应答，连接已关闭").arg(c->peer));
                drop(c);
                continue;
            }
            if (c->busy) {
                // A quiet end not taken up: the connection reads again (an idle one times out).
                if (takeUpQuietEnd(c, false)) pump(c);
                continue;
            }
            if (c->headerHave > 0 && c->frameStarted.elapsed() > options_.frameTimeoutMs) {
                fail(c, QStringLiteral("消息不完整"));
                continue;
            }
            if (!c->greeted && c->accepted.elapsed() > options_.handshakeTimeoutMs) {
                log(QStringLiteral("%1：没有在规定时间内握手，连接已关闭").arg(c->peer));
                drop(c);
                continue;
            }
            if (c->greeted && c->headerHave == 0 && c->lastActivity.elapsed() > options_.idleTimeoutMs) {
                log(QStringLiteral("%1：会话空闲超时，连接已关闭").arg(c->peer));
                drop(c);
                continue;
            }
            if (c->waitingBudget) pump(c);
        }
    }

    // A worker that waits for a slow reader of a list lets another thread take its place in the
    // pool, up to as many waiting as there are workers; false when that many wait already.
    bool park() override {
        if (parked_.fetch_add(1) >= std::max(1, options_.workers)) {
            --parked_;
            return false;
        }
        pool_.releaseThread();
        return true;
    }
    void unpark() override {
        pool_.reserveThread();
        --parked_;
    }
    bool othersWaiting() override { return queued_ > 0 || server_.callsWaitingForConnections() > 0; }

    // Requests that wait for another session (an upgrade under way) let their threads go, up to a
    // number of them; more do not wait.
    class Lender : public WorkerLender {
      public:
        explicit Lender(QThreadPool& pool) : pool_(pool) {}
        bool lend() override {
            if (away_.fetch_add(1) >= kMaxAway) {
                --away_;
                return false;
            }
            pool_.releaseThread();
            return true;
        }
        void reclaim() override {
            pool_.reserveThread();
            --away_;
        }

      private:
        static constexpr int kMaxAway = 64;
        QThreadPool& pool_;
        std::atomic<int> away_{0};
    };

    // From any thread: a frame for a connection, written after what was handed before it.
    void post(quint64 conn, QByteArray frame) override {
        QMetaObject::invokeMethod(
            this,
            [this, conn, frame = std::move(frame)] {
                Conn* c = conns_.value(conn);
                if (!c || c->closing) return;
                c->lastWrite.restart();
                send(c, frame);
            },
            Qt::QueuedConnection);
    }

    AppServer& server_;
    const NetServerOptions& options_;
    std::unique_ptr<Listener> listener_;
    QTimer* sweep_ = nullptr;
    QThreadPool pool_;
    const int maxLarge_;
    int largeRunning_ = 0;
    std::deque<quint64> largeWaiting_;
    QHash<QString, int> handshaking_;             // unfinished handshakes by peer address
    QHash<QString, int> waitingLogin_, loggedIn_; // sessions by peer address, without and with a login
    std::mutex logMutex_;
    QHash<quint64, Conn*> conns_;
    QSet<QTcpSocket*> refusing_;
    QElapsedTimer refusedLog_;
    quint64 nextId_ = 0;
    qint64 received_ = 0;
    int maxConnections_ = 0;
    std::atomic<quint16> port_{0};
    std::atomic<int> active_{0};
    std::atomic<int> running_{0};
    std::atomic<int> queued_{0}; // requests handed to the pool that no worker runs yet
    std::atomic<int> parked_{0};
    Lender lender_{pool_};
    RequestRunner runner_;
};

NetServer::NetServer(AppServer& server, NetServerOptions options)
    : server_(server), options_(std::move(options)) {}

NetServer::~NetServer() {
    stop();
}

void NetServer::start() {
    if (hub_) return;
    if (!isLocalAddress(options_.address) && !server_.hasAccessKey())
        throw ServerError(
            QStringLiteral("在非本机地址 %1 上监听需要设置安装访问密钥").arg(options_.address.toString()));
    if (!isLocalAddress(options_.address) && (options_.certificate.isNull() || options_.privateKey.isNull()))
        throw ServerError(
            QStringLiteral("在非本机地址 %1 上监听需要 TLS 证书和密钥").arg(options_.address.toString()));
    if (!options_.certificate.isNull() && !QSslSocket::supportsSsl())
        throw ServerError(QStringLiteral("没有可用的 TLS 支持（Qt 的 OpenSSL 后端）"));
    auto* thread = new QThread;
    thread->setObjectName(QStringLiteral("netserver"));
    auto hub = std::make_unique<Hub>(server_, options_);
    hub->moveToThread(thread);
    thread->start();
    if (options_.readyAtStart) hub->startWorkers();
    QString error;
    QMetaObject::invokeMethod(
        hub.get(), [&] { error = hub->listen(); }, Qt::BlockingQueuedConnection);
    if (!error.isEmpty()) {
        QMetaObject::invokeMethod(
            hub.get(), [&] { hub->shutdown(); }, Qt::BlockingQueuedConnection);
        thread->quit();
        thread->wait();
        delete thread;
        throw ServerError(error);
    }
    thread_.reset(thread);
    hub_ = std::move(hub);
}

void NetServer::stop() {
    if (!hub_) return;
    Hub* hub = hub_.get();
    QMetaObject::invokeMethod(
        hub, [hub] { hub->shutdown(); }, Qt::BlockingQueuedConnection);
    hub->waitForWorkers();
    thread_->quit();
    thread_->wait();
    hub_.reset();
    thread_.reset();
}

quint16 NetServer::port() const {
    return hub_ ? hub_->port() : 0;
}

int NetServer::activeConnections() const {
    return hub_ ? hub_->active() : 0;
}

int NetServer::runningRequests() const {
    return hub_ ? hub_->running() : 0;
}

qint64 NetServer::decodingItems() const {
    return hub_ ? hub_->decoding() : 0;
}

} // namespace tarvik
