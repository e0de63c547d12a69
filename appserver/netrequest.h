#pragma once

#include "appserver/appserver.h"
#include "appserver/keythrottle.h"
#include "appserver/netserveroptions.h"
#include "platform/data/delta.h"

#include <QByteArray>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace tarvik {

// The workers' side of the TCP server: decoding one request and running it on its session, and
// sending a list answer in parts as it is read. The receiving thread (netserver.cpp) hands each
// whole frame to a worker and sends what comes back.

// A save that comes in parts (wire::Op::ApplyPart), held until its last part: nothing of it is
// written before, so that a connection that goes midway leaves nothing. Its values count against the
// server's allowance for held saves until it goes.
struct HeldSave {
    QString applyId;
    int parts = 0;
    int next = 0; // the part that comes next
    QVector<ApplyItem> items;
    qint64 values = 0;
    std::shared_ptr<std::atomic<qint64>> allowance; // the values all held saves hold
    ~HeldSave() {
        if (allowance) *allowance -= values;
    }
};

// What a connection and the request running for it share.
struct SessionSlot {
    std::mutex mutex;
    std::unique_ptr<ServerSession> session;
    bool closed = false;
    // Touched only by the request running for the connection (one at a time).
    std::unique_ptr<HeldSave> held;

    void close() {
        std::lock_guard lock(mutex);
        closed = true;
        if (session) session->interrupt();
    }
    bool isClosed() {
        std::lock_guard lock(mutex);
        return closed;
    }
};

// Bytes of a connection's answers handed to its socket and not yet written to the network: a list
// answer waits while they exceed a limit, so that a slow client holds back the reading of rows
// instead of the server's memory filling up with them.
struct Backlog {
    std::mutex mutex;
    std::condition_variable changed;
    qint64 bytes = 0;
    quint64 frames = 0; // frames handed over so far

    void add(qint64 n) {
        std::lock_guard lock(mutex);
        bytes += n;
        ++frames;
    }
    quint64 handed() {
        std::lock_guard lock(mutex);
        return frames;
    }
    void written(qint64 n) {
        {
            std::lock_guard lock(mutex);
            bytes = std::max<qint64>(0, bytes - n);
        }
        changed.notify_all();
    }
};

// A request's outcome, handed back to the receiving thread.
struct RequestOutcome {
    QByteArray frame;
    bool close = false;
    bool greeted = false;
    bool loggedIn = false; // the session's state after the request
    qint64 id = 0;         // the request's
    int version = 0;       // the protocol version a handshake settled
};

// The connection a request came on, as a worker sees it.
struct RequestCaller {
    quint64 conn;
    int version;
    int level;
    std::shared_ptr<SessionSlot> slot;
    std::shared_ptr<Backlog> backlog;
    // On a connection from this host whose socket held nothing unsent when the request came: writes
    // what the network takes of a frame now and leaves the rest in it; false (nothing written) where
    // there is no such way. Only while nothing of the request went through the backlog, so that
    // the frames keep their order.
    std::function<bool(QByteArray&)> sendDirect;
};

// What a worker asks of the receiving thread.
class RequestHost {
  public:
    virtual ~RequestHost() = default;
    // From any thread: a frame for a connection, written after what was handed before it.
    virtual void post(quint64 conn, QByteArray frame) = 0;
    // A worker that waits for a slow reader of a list lets another thread take its place in the
    // pool, up to as many waiting as there are workers; false when that many wait already.
    virtual bool park() = 0;
    virtual void unpark() = 0;
    // True while another request waits for a worker, or a call for a database connection.
    virtual bool othersWaiting() = 0;
    // A line of the server's log (made safe for it there).
    virtual void log(const QString& text) = 0;
};

// Decodes and runs requests on workers: the handshake (with the access keys' throttle), then the
// calls of the session it opened. Values of the requests decoded and not yet answered are held to
// the options' decoding budget over all connections.
class RequestRunner {
  public:
    RequestRunner(AppServer& server, const NetServerOptions& options, RequestHost& host)
        : server_(server), options_(options), host_(host),
          throttle_(options.freeKeyFailures, options.keyWaitMs),
          decodeBudget_(std::max<qint64>(options.decodeItems, 1)) {}

    // On a worker: decodes and runs one request.
    RequestOutcome handle(const RequestCaller& caller, QByteArray body, bool greeted, const QString& address,
                          const QString& peer);
    // Values of the requests decoded and not yet answered.
    qint64 decodingItems() {
        std::lock_guard lock(decodeMutex_);
        return decoding_;
    }

  private:
    class DecodeShare;
    class PartSender;
    // Takes one part of a save; answers the save's results after its last part.
    QCborValue takePart(SessionSlot& slot, ServerSession& session, wire::Request& req);

    AppServer& server_;
    const NetServerOptions& options_;
    RequestHost& host_;
    KeyThrottle throttle_;
    std::mutex decodeMutex_;
    std::condition_variable decodeFreed_;
    qint64 decoding_ = 0;
    const qint64 decodeBudget_;
    std::shared_ptr<std::atomic<qint64>> heldSaveValues_ = std::make_shared<std::atomic<qint64>>(0);
};

} // namespace tarvik
