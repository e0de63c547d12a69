#include "appserver/netserver.h"

#include "platform/remote/framedsocket.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <future>

namespace tarvik {

using namespace wire;

namespace {

class Listener : public QTcpServer {
  public:
    explicit Listener(std::function<void(qintptr)> onConnection) : onConnection_(std::move(onConnection)) {}

  protected:
    void incomingConnection(qintptr descriptor) override { onConnection_(descriptor); }

  private:
    std::function<void(qintptr)> onConnection_;
};

constexpr int kWriteTimeoutMs = 60000;

} // namespace

struct NetServer::Worker {
    qintptr descriptor = -1;
    std::unique_ptr<QThread> thread;
    std::atomic<bool> done{false};
};

NetServer::NetServer(AppServer& server, NetServerOptions options)
    : server_(server), options_(std::move(options)) {}

NetServer::~NetServer() {
    stop();
}

void NetServer::log(const QString& text) const {
    if (options_.log) options_.log(text);
}

void NetServer::start() {
    if (acceptThread_) return;
    if (!options_.address.isLoopback() && !server_.hasAccessKey())
        throw ServerError(
            QStringLiteral("在非本机地址 %1 上监听需要设置安装访问密钥").arg(options_.address.toString()));
    stop_ = false;
    std::promise<QString> started;
    std::future<QString> result = started.get_future();
    acceptThread_.reset(QThread::create([this, &started] { acceptLoop(&started); }));
    acceptThread_->start();
    const QString error = result.get();
    if (!error.isEmpty()) {
        acceptThread_->wait();
        acceptThread_.reset();
        throw ServerError(error);
    }
}

void NetServer::acceptLoop(std::promise<QString>* started) {
    Listener listener([this](qintptr fd) { startWorker(fd); });
    if (!listener.listen(options_.address, options_.port)) {
        started->set_value(QStringLiteral("无法在 %1:%2 上监听：%3")
                               .arg(options_.address.toString())
                               .arg(options_.port)
                               .arg(listener.errorString()));
        return;
    }
    port_ = listener.serverPort();
    started->set_value(QString());
    while (!stop_) {
        listener.waitForNewConnection(100);
        reap(false);
    }
    listener.close();
}

void NetServer::startWorker(qintptr descriptor) {
    auto w = std::make_unique<Worker>();
    w->descriptor = descriptor;
    Worker* raw = w.get();
    w->thread.reset(QThread::create([this, raw] {
        serve(*raw);
        raw->done = true;
    }));
    {
        std::lock_guard lock(mutex_);
        workers_.push_back(std::move(w));
    }
    raw->thread->start();
}

void NetServer::reap(bool all) {
    std::list<std::unique_ptr<Worker>> finished;
    {
        std::lock_guard lock(mutex_);
        for (auto it = workers_.begin(); it != workers_.end();) {
            if (all || (*it)->done) {
                finished.push_back(std::move(*it));
                it = workers_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& w : finished)
        w->thread->wait();
}

int NetServer::activeConnections() const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& w : workers_)
        n += w->done ? 0 : 1;
    return n;
}

void NetServer::stop() {
    if (!acceptThread_) return;
    stop_ = true;
    acceptThread_->wait();
    acceptThread_.reset();
    reap(true);
}

void NetServer::serve(Worker& w) {
    QTcpSocket socket;
    if (!socket.setSocketDescriptor(w.descriptor)) return;
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    const QString peer =
        socket.peerAddress().toString() + QLatin1Char(':') + QString::number(socket.peerPort());
    FramedSocket fs(socket, &stop_);
    std::unique_ptr<ServerSession> session;

    auto send = [&](const Response& r) {
        return fs.writeAll(encodeFrame(encodeResponse(r)), QDeadlineTimer(kWriteTimeoutMs));
    };
    auto fail = [&](qint64 id, ErrorKind kind, const QString& message) {
        Response r;
        r.id = id;
        r.error = kind;
        r.message = message;
        send(r);
        log(QStringLiteral("%1：%2，连接已关闭").arg(peer, message));
    };

    for (;;) {
        QByteArray body;
        Request req;
        try {
            const ReadStatus st = fs.readFrame(
                &body, options_.maxMessage, QDeadlineTimer(QDeadlineTimer::Forever), options_.frameTimeoutMs);
            if (st == ReadStatus::Timeout) {
                fail(0, ErrorKind::Protocol, QStringLiteral("消息不完整"));
                break;
            }
            if (st != ReadStatus::Ok) break;
            req = decodeRequest(decodeFrameBody(body, options_.maxMessage));
        } catch (const ProtocolError& e) {
            fail(0, ErrorKind::Protocol, e.message());
            break;
        } catch (const std::exception& e) {
            fail(0, ErrorKind::Protocol, QStringLiteral("无法读取消息"));
            break;
        }
        body.clear();

        if (!session) {
            if (req.op != Op::Hello) {
                fail(req.id, ErrorKind::Protocol, QStringLiteral("连接未握手"));
                break;
            }
            if (req.version != kProtocolVersion) {
                fail(req.id, ErrorKind::Refused, QStringLiteral("协议版本不符（%1）").arg(req.version));
                break;
            }
            try {
                session = server_.openSession(req.serverObject, req.accessKey);
            } catch (const Error& e) {
                fail(req.id, ErrorKind::Refused, e.message());
                break;
            } catch (const std::exception& e) {
                fail(req.id, ErrorKind::Refused, QString::fromLocal8Bit(e.what()));
                break;
            }
            Response ok;
            ok.id = req.id;
            if (!send(ok)) break;
            continue;
        }
        if (req.op == Op::Hello) {
            fail(req.id, ErrorKind::Protocol, QStringLiteral("重复握手"));
            break;
        }

        Response r;
        r.id = req.id;
        try {
            switch (req.op) {
            case Op::GetRecords:
                r.packet = session->getRecords(req.provider, req.commandText, req.params).toCbor();
                break;
            case Op::Execute:
                r.result = session->execute(req.provider, req.commandText, req.params);
                break;
            case Op::ApplyUpdates:
                r.result = fromApplyResult(
                    session->applyUpdates(req.provider, req.commandText, req.delta, req.maxErrors));
                break;
            case Op::Call:
                r.result = fromVariant(session->call(req.method, req.args));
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
        if (!send(r)) break;
    }
    session.reset();
    socket.abort();
}

} // namespace tarvik
