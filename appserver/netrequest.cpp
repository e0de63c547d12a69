#include "appserver/netrequest.h"

#include "appserver/session.h"

#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <deque>
#include <thread>
#include <utility>

namespace tarvik {

using namespace wire;

namespace {

constexpr qint64 kMaxBacklog = 8 << 20;
constexpr size_t kMaxQueuedParts = 2;
constexpr int kStreamPollMs = 100;

// An answer this small gains nothing from compression (it takes one network packet either way): a
// peer that reads stored frames gets it stored, from other hosts too (whose encryption checks it as
// the stream's checksum would).
constexpr qsizetype kSmallAnswer = 1024;

int levelFor(const RequestCaller& caller, qsizetype messageBytes) {
    return caller.version >= kStoredFramesProtocolVersion && messageBytes < kSmallAnswer ? kStored
                                                                                         : caller.level;
}

QByteArray answerFrame(const RequestCaller& caller, const QByteArray& message) {
    return encodeFrame(message, levelFor(caller, message.size()));
}

// About the bytes of a list part's message: its rows and a little for each field it describes.
qsizetype partBytes(const RecordPart& p) {
    const qsizetype fields = (p.head ? p.head->fields.size() : 0) + p.settled.size();
    return p.rows.size() + 64 + 48 * fields;
}

// The part is taken: a stored frame is written in front of its rows.
QByteArray partFrame(const RequestCaller& caller, qint64 id, RecordPart&& p) {
    const int level = levelFor(caller, partBytes(p));
    return encodeRecordPartFrame(id, std::move(p), level);
}

} // namespace

// The share of the decoding budget a request holds from its decoding to its answer.
class RequestRunner::DecodeShare {
  public:
    explicit DecodeShare(RequestRunner& runner) : runner_(runner) {}
    ~DecodeShare() {
        if (!held_) return;
        {
            std::lock_guard lock(runner_.decodeMutex_);
            runner_.decoding_ -= held_;
        }
        runner_.decodeFreed_.notify_all();
    }
    // Waits for n values' room; false when the connection closed meanwhile.
    bool take(qint64 n, SessionSlot& slot) {
        n = std::min(n, runner_.decodeBudget_);
        std::unique_lock lock(runner_.decodeMutex_);
        if (runner_.decoding_ + n > runner_.decodeBudget_) {
            lock.unlock();
            const WorkerAway away;
            lock.lock();
            while (runner_.decoding_ + n > runner_.decodeBudget_) {
                if (slot.isClosed()) return false;
                runner_.decodeFreed_.wait_for(lock, std::chrono::milliseconds(kStreamPollMs));
            }
        }
        runner_.decoding_ += n;
        held_ = n;
        return true;
    }

  private:
    RequestRunner& runner_;
    qint64 held_ = 0;
};

// Sends the parts of a list answer as the session reads them: the worker steps the statement
// and writes the rows, a second thread compresses each part while the next is read, and the
// receiving thread sends them. Parts that go stored (to this host) and a small list (one part) are
// framed by the worker itself; the last part goes with the request's outcome (see finalFrame).
class RequestRunner::PartSender : public RecordStream {
  public:
    PartSender(RequestHost& host, const RequestCaller& caller, qint64 id, int yieldMs)
        : host_(host), caller_(caller), id_(id), yieldMs_(yieldMs) {}
    // A list that failed on the way sends the parts handed over before its error (waiting for its
    // reader as part() does); one that gave way, or whose client went, drops them.
    ~PartSender() override {
        if (!stopped_) {
            try {
                finish();
            } catch (...) {
            }
        }
        abandon();
    }

    void part(RecordPart&& p) override {
        if (caller_.slot->isClosed()) throw ServerError(QStringLiteral("客户端已断开"));
        if (p.last && !compressor_.joinable()) {
            final_ = partFrame(caller_, id_, std::move(p));
            return;
        }
        // A part that goes stored (to this host) needs no compressing: the worker hands it over
        // itself, without a thread of its own for the list and a hand-over to it for every part.
        if (!compressor_.joinable() && levelFor(caller_, partBytes(p)) == kStored) {
            QByteArray frame = partFrame(caller_, id_, std::move(p));
            // Written by the worker while the network takes it, without waking the receiving
            // thread; what it does not take, and every part after, go through that thread.
            if (!handedOver_ && caller_.sendDirect && caller_.sendDirect(frame) && frame.isEmpty()) return;
            handedOver_ = true;
            Backlog& b = *caller_.backlog;
            {
                std::unique_lock lock(b.mutex);
                if (b.bytes > kMaxBacklog) {
                    ReaderWait wait(*this);
                    while (b.bytes > kMaxBacklog)
                        wait.once(lock, b.changed);
                }
            }
            caller_.backlog->add(frame.size());
            host_.post(caller_.conn, std::move(frame));
            return;
        }
        if (!compressor_.joinable()) compressor_ = std::thread([this] { compress(); });
        std::unique_lock lock(mutex_);
        // While its reader is slow the worker waits here, and another thread runs requests in
        // its place; the rest of the list is read only as the reader takes the parts.
        ReaderWait wait(*this);
        while (!failed_ && queue_.size() >= kMaxQueuedParts)
            wait.once(lock, changed_);
        if (failed_) throw ServerError(QStringLiteral("无法发送应答"));
        queue_.push_back(std::move(p));
        changed_.notify_all();
    }

    // The frame of a list of one part, not sent yet (empty otherwise).
    QByteArray finalFrame() { return std::move(final_); }

    // Waits until every part handed over is on its way (as part() waits for the reader).
    void finish() {
        if (!compressor_.joinable()) return;
        {
            std::unique_lock lock(mutex_);
            done_ = true;
            changed_.notify_all();
            ReaderWait wait(*this);
            while (!drained_)
                wait.once(lock, changed_);
        }
        compressor_.join();
    }

  private:
    // A worker waiting for the list's reader: it lends its place in the pool while it may, and
    // once the reader has kept the list waiting yieldMs in all and other sessions wait (for a
    // worker or a database connection, a moment and more), the list is stopped (its connection and
    // worker go back).
    class ReaderWait {
      public:
        explicit ReaderWait(PartSender& s) : s_(s) {}
        ~ReaderWait() {
            if (parked_) s_.host_.unpark();
        }
        // Waits a moment on changed, under lock.
        void once(std::unique_lock<std::mutex>& lock, std::condition_variable& changed) {
            if (s_.caller_.slot->isClosed()) {
                s_.stopped_ = true;
                throw ServerError(QStringLiteral("客户端已断开"));
            }
            if (!parked_) parked_ = s_.host_.park();
            if (s_.waitedMs_ >= s_.yieldMs_) {
                othersWaited_ = s_.host_.othersWaiting() ? othersWaited_ + 1 : 0;
                if (othersWaited_ >= kYieldChecks) {
                    s_.stopped_ = true;
                    throw ServerError(
                        QStringLiteral("列表接收过慢，为让其他工作站使用服务器已停止，请稍后重新查询"));
                }
            }
            QElapsedTimer t;
            t.start();
            changed.wait_for(lock, std::chrono::milliseconds(kStreamPollMs));
            s_.waitedMs_ += t.elapsed();
        }

      private:
        static constexpr int kYieldChecks = 3;
        PartSender& s_;
        bool parked_ = false;
        int othersWaited_ = 0;
    };

    void compress() {
        const auto drained = [this] {
            {
                std::lock_guard lock(mutex_);
                drained_ = true;
            }
            changed_.notify_all();
        };
        for (;;) {
            RecordPart p;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return done_ || !queue_.empty(); });
                if (queue_.empty()) {
                    drained_ = true;
                    lock.unlock();
                    changed_.notify_all();
                    return;
                }
                p = std::move(queue_.front());
                queue_.pop_front();
            }
            changed_.notify_all();
            if (!waitForRoom()) {
                fail();
                return drained();
            }
            QByteArray frame;
            try {
                frame = partFrame(caller_, id_, std::move(p));
            } catch (const std::exception&) {
                fail();
                return drained();
            }
            caller_.backlog->add(frame.size());
            host_.post(caller_.conn, std::move(frame));
        }
    }
    // Waits while the connection holds more unsent bytes than the limit; false when its
    // client went away or the list was stopped.
    bool waitForRoom() {
        Backlog& b = *caller_.backlog;
        std::unique_lock lock(b.mutex);
        while (b.bytes > kMaxBacklog) {
            if (caller_.slot->isClosed() || abandoned_) return false;
            b.changed.wait_for(lock, std::chrono::milliseconds(kStreamPollMs));
        }
        return !caller_.slot->isClosed() && !abandoned_;
    }
    void fail() {
        {
            std::lock_guard lock(mutex_);
            failed_ = true;
            queue_.clear();
        }
        changed_.notify_all();
    }
    // Stops the list where it is: the compressor drops what it has not sent and ends.
    void abandon() {
        if (!compressor_.joinable()) return;
        abandoned_ = true;
        {
            std::lock_guard lock(mutex_);
            done_ = true;
            queue_.clear();
        }
        changed_.notify_all();
        compressor_.join();
    }

    RequestHost& host_;
    const RequestCaller& caller_;
    qint64 id_;
    const int yieldMs_;
    qint64 waitedMs_ = 0;     // time the worker has waited for the reader, over the whole list
    bool handedOver_ = false; // a part went through the backlog
    std::thread compressor_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<RecordPart> queue_;
    bool done_ = false, failed_ = false, drained_ = false;
    bool stopped_ = false; // the list gave way or its client went: what is left is dropped
    std::atomic<bool> abandoned_{false};
    QByteArray final_;
};

// On a worker: decodes and runs one request.
namespace {

// About the values a change log holds decoded, counted as a request's are (wire::DecodeLimits).
qint64 heldValues(const DeltaPacket& d) {
    qint64 n = kContainerItems + d.fields.size() * kContainerItems;
    for (const RowChange& c : d.changes) {
        n += c.oldValues.size() + c.newValues.size() + c.changed.size() + 4 * kContainerItems;
        for (const NestedDelta& nd : c.details)
            if (nd.delta) n += heldValues(*nd.delta);
    }
    return n;
}

bool sameFields(const QVector<FieldDef>& a, const QVector<FieldDef>& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].type != b[i].type) return false;
    return true;
}

} // namespace

QCborValue RequestRunner::takePart(SessionSlot& slot, ServerSession& session, Request& req) {
    const auto refuse = [&slot](const QString& why) {
        slot.held.reset();
        throw ServerError(why);
    };
    // Held values wait for a save that can be written: not before the login.
    if (!session.loggedIn()) refuse(QStringLiteral("未登录，不能保存"));
    if (req.part == 0) {
        slot.held = std::make_unique<HeldSave>();
        slot.held->applyId = req.applyId;
        slot.held->parts = req.parts;
        slot.held->allowance = heldSaveValues_;
    }
    HeldSave* held = slot.held.get();
    if (!held || held->applyId != req.applyId || held->parts != req.parts || held->next != req.part)
        refuse(QStringLiteral("分批保存的数据不完整，未保存，请重新保存"));
    const qint64 values = heldValues(req.delta);
    if (heldSaveValues_->fetch_add(values) + values > options_.heldSaveItems) {
        *heldSaveValues_ -= values;
        refuse(QStringLiteral("服务器同时接收的保存数据过多，未保存，请稍后再试"));
    }
    held->values += values;
    if (req.item == held->items.size()) {
        held->items << ApplyItem{req.provider, req.commandText, std::move(req.delta), req.maxErrors};
    } else if (req.item == held->items.size() - 1) {
        ApplyItem& item = held->items.last();
        if (item.provider != req.provider || item.commandText != req.commandText ||
            item.maxErrors != req.maxErrors || item.delta.tableName != req.delta.tableName ||
            !sameFields(item.delta.fields, req.delta.fields))
            refuse(QStringLiteral("分批保存的数据不完整，未保存，请重新保存"));
        item.delta.changes.append(std::move(req.delta.changes));
    } else {
        refuse(QStringLiteral("分批保存的数据不完整，未保存，请重新保存"));
    }
    ++held->next;
    if (held->next < held->parts) return QCborValue(req.part);
    // The last part: the whole save, as one save of its id in one transaction.
    const std::unique_ptr<HeldSave> save = std::move(slot.held);
    return fromApplyResults(session.applyUpdatesBatch(save->items, save->applyId));
}

RequestOutcome RequestRunner::handle(const RequestCaller& caller, QByteArray body, bool greeted,
                                     const QString& address, const QString& peer) {
    SessionSlot& slot = *caller.slot;
    RequestOutcome out;
    if (slot.isClosed()) return out;
    const auto reply = [&out, &caller](qint64 id, ErrorKind kind, const QString& message, bool close) {
        Response r;
        r.id = id;
        r.error = kind;
        r.message = message;
        out.frame = answerFrame(caller, encodeResponse(r));
        out.close = close;
    };
    Request req;
    DecodeShare share(*this); // held until the request is answered
    try {
        const QByteArray message =
            decodeFrameBody(std::move(body), greeted ? options_.maxMessage : kHelloMaxMessage);
        body = QByteArray();
        DecodeLimits limits;
        limits.maxItems = greeted ? options_.maxItems : kHelloMaxItems;
        limits.maxDepth = greeted ? kRequestMaxDepth : 2;
        limits.helloOnly = !greeted;
        // The message's values are counted before it is decoded; what it cannot hold is refused
        // by the decoder.
        qint64 left = limits.maxItems;
        if (checkCborItem(message, limits.maxDepth, &left, kContainerItems) == CborCheck::Ok &&
            !share.take(limits.maxItems - left, slot))
            return out;
        req = decodeRequest(message, limits);
        out.id = req.id;
    } catch (const ProtocolError& e) {
        host_.log(QStringLiteral("%1：%2，连接已关闭").arg(peer, e.message()));
        reply(0, ErrorKind::Protocol, e.message(), true);
        return out;
    } catch (const std::exception&) {
        host_.log(QStringLiteral("%1：无法读取消息，连接已关闭").arg(peer));
        reply(0, ErrorKind::Protocol, QStringLiteral("无法读取消息"), true);
        return out;
    }

    if (!greeted) {
        if (req.version < kMinProtocolVersion) {
            reply(req.id, ErrorKind::Refused, QStringLiteral("协议版本不符（%1）").arg(req.version), true);
            return out;
        }
        if (!throttle_.allowed(address)) {
            host_.log(QStringLiteral("%1：访问密钥错误次数过多，暂不受理").arg(peer));
            reply(req.id, ErrorKind::Refused, QStringLiteral("访问密钥错误次数过多，请稍后再试"), true);
            return out;
        }
        try {
            std::unique_ptr<ServerSession> session = server_.openSession(req.serverObject, req.accessKey);
            session->setPeer(peer);
            throttle_.succeeded(address);
            std::lock_guard lock(slot.mutex);
            if (slot.closed) return out;
            slot.session = std::move(session);
        } catch (const AccessDenied& e) {
            throttle_.failed(address);
            host_.log(QStringLiteral("%1：%2").arg(peer, e.message()));
            reply(req.id, ErrorKind::Refused, e.message(), true);
            return out;
        } catch (const Error& e) {
            host_.log(QStringLiteral("%1：%2").arg(peer, e.message()));
            reply(req.id, ErrorKind::Refused, e.message(), true);
            return out;
        } catch (const std::exception& e) {
            reply(req.id, ErrorKind::Refused, QString::fromLocal8Bit(e.what()), true);
            return out;
        }
        Response ok;
        ok.id = req.id;
        out.version = std::min(req.version, kProtocolVersion);
        ok.result = out.version;
        out.frame = encodeFrame(encodeResponse(ok), caller.level);
        out.greeted = true;
        return out;
    }
    if (req.op == Op::Hello) {
        host_.log(QStringLiteral("%1：重复握手，连接已关闭").arg(peer));
        reply(req.id, ErrorKind::Protocol, QStringLiteral("重复握手"), true);
        return out;
    }

    ServerSession& session = *slot.session;
    Response r;
    r.id = req.id;
    // A save in parts is sent part after part: any other request drops one left unfinished.
    if (req.op != Op::ApplyPart) slot.held.reset();
    try {
        switch (req.op) {
        case Op::GetRecords:
            if (caller.version >= kPartsProtocolVersion) {
                PartSender sender(host_, caller, req.id, options_.listYieldMs);
                session.streamRecords(req.provider, req.commandText, req.params, sender);
                sender.finish();
                if (slot.isClosed()) return out;
                out.frame = sender.finalFrame();
                return out; // every other part is on its way
            }
            r.packet = session.getRecords(req.provider, req.commandText, req.params).toCbor();
            // A procedure's rows come whole whatever their size: the answer is held to the limit.
            if (r.packet.size() > server_.maxWholeList()) throw wholeListTooLarge(server_.maxWholeList());
            break;
        case Op::Execute:
            r.result = session.execute(req.provider, req.commandText, req.params);
            break;
        case Op::ApplyUpdates:
            r.result = fromApplyResult(session.applyUpdatesOnce(req.applyId, req.provider, req.commandText,
                                                                req.delta, req.maxErrors));
            break;
        case Op::ApplyBatch:
            r.result = fromApplyResults(session.applyUpdatesBatch(req.items, req.applyId));
            break;
        case Op::ApplyPart:
            r.result = takePart(slot, session, req);
            break;
        case Op::Call:
            r.result = fromVariant(session.call(req.method, req.args));
            r.args = req.args;
            r.hasArgs = true;
            break;
        case Op::Hello:
            break;
        }
    } catch (const Error& e) {
        r = Response();
        r.id = req.id;
        r.error = ErrorKind::Server;
        r.message = e.message();
    } catch (const std::exception& e) {
        r = Response();
        r.id = req.id;
        r.error = ErrorKind::Server;
        r.message = QString::fromLocal8Bit(e.what());
    }
    if (slot.isClosed()) return out; // nobody waits for the answer
    try {
        out.frame = answerFrame(caller, encodeResponse(r));
    } catch (const std::exception&) {
        reply(req.id, ErrorKind::Server, QStringLiteral("无法发送应答"), false);
    }
    return out;
}

} // namespace tarvik
