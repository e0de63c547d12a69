/*
 * Serves FTP on the loopback interface from a thread that the constructor starts, one session at a
 * time, so that a blocking client can run against it in the same process. Commands are read line
 * by line in session(), which keeps the files in memory and records commands, uploads and
 * deletions as it goes. State that both threads touch is guarded by m_, and the accessors return
 * copies. A caller uses wait() to let a session finish before it looks at the results; destruction
 * raises stop_ and joins the thread.
 */
#include "platform/devices/loopbackftp.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <future>
#include <memory>

namespace tarvik {

// Blocks in port.get() until the thread has tried to listen and passed its port through the
// promise, so port_ is set before a caller can ask for it.
LoopbackFtpServer::LoopbackFtpServer(QByteArray password, QHash<QByteArray, QByteArray> files)
    : files_(std::move(files)), password_(std::move(password)) {
    std::promise<quint16> listening;
    std::future<quint16> port = listening.get_future();
    thread_ = std::thread([this, &listening] {
        // Created here and not in the constructor's thread, because a Qt socket has to be used
        // from the thread it belongs to.
        QTcpServer control;
        control.listen(QHostAddress::LocalHost);
        listening.set_value(control.serverPort());
        while (true) {
            {
                std::lock_guard<std::mutex> lock(m_);
                if (stop_) return;
            }
            // The 50 ms limit brings an idle loop back to the stop_ check. During a session stop_
            // is not looked at, so the destructor waits for that session to end.
            if (!control.waitForNewConnection(50)) continue;
            std::unique_ptr<QTcpSocket> s(control.nextPendingConnection());
            {
                std::lock_guard<std::mutex> lock(m_);
                inSession_ = true;
            }
            session(*s);
            {
                // Both fields change under one lock, so wait() cannot see the session counted as
                // ended while it is still marked as running.
                std::lock_guard<std::mutex> lock(m_);
                inSession_ = false;
                ++sessionsEnded_;
            }
            ended_.notify_all();
        }
    });
    port_ = port.get();
}

LoopbackFtpServer::~LoopbackFtpServer() {
    {
        std::lock_guard<std::mutex> lock(m_);
        stop_ = true;
    }
    if (thread_.joinable()) thread_.join();
}

// Gives up after 20 seconds without telling the caller. The count of ended sessions is never
// reset, so once one has ended this returns at once whenever no session is running.
void LoopbackFtpServer::wait() {
    std::unique_lock<std::mutex> lock(m_);
    ended_.wait_for(lock, std::chrono::seconds(20), [this] { return sessionsEnded_ > 0 && !inSession_; });
}

void LoopbackFtpServer::setFailTransfers(bool on) {
    std::lock_guard<std::mutex> lock(m_);
    failTransfers_ = on;
}

// The copy is taken under the lock because the server thread may be appending at the same moment;
// the other accessors do the same.
QList<QByteArray> LoopbackFtpServer::commands() const {
    std::lock_guard<std::mutex> lock(m_);
    return commands_;
}

QList<LoopbackFtpServer::Upload> LoopbackFtpServer::uploads() const {
    std::lock_guard<std::mutex> lock(m_);
    return uploads_;
}

QByteArray LoopbackFtpServer::stored() const {
    std::lock_guard<std::mutex> lock(m_);
    QByteArray all;
    for (const Upload& u : uploads_)
        all += u.bytes;
    return all;
}

QHash<QByteArray, QByteArray> LoopbackFtpServer::files() const {
    std::lock_guard<std::mutex> lock(m_);
    return files_;
}

QStringList LoopbackFtpServer::log() const {
    std::lock_guard<std::mutex> lock(m_);
    return log_;
}

// Runs one client from greeting to QUIT, and also returns when the client sends nothing for ten
// seconds. Login state, folder and transfer mode are locals, so each session starts afresh, while
// files_ and the records carry over.
void LoopbackFtpServer::session(QTcpSocket& s) {
    auto reply = [&s](const QByteArray& line) {
        s.write(line + "\r\n");
        s.waitForBytesWritten(5000);
    };
    QTcpServer passive;
    QString mode;
    QHostAddress activeHost;
    quint16 activePort = 0;
    QByteArray folder; // the folders changed into, "a/b/"
    // The data connection of the next transfer, in the mode the client chose.
    auto openData = [&]() -> std::unique_ptr<QTcpSocket> {
        // In active mode the server dials the address from PORT or EPRT; otherwise it takes the
        // client's connection on the passive listener. Null means that no connection came about in
        // time, which the callers answer with 425.
        if (mode == QLatin1String("active")) {
            auto d = std::make_unique<QTcpSocket>();
            d->connectToHost(activeHost, activePort);
            if (!d->waitForConnected(5000)) return nullptr;
            return d;
        }
        if (!passive.waitForNewConnection(10000)) return nullptr;
        return std::unique_ptr<QTcpSocket>(passive.nextPendingConnection());
    };
    reply("220 ready");
    QByteArray buffer;
    bool loggedIn = false;
    while (true) {
        // One read may bring half a command or several, so bytes after the first line end stay in
        // the buffer for the next round.
        while (!buffer.contains("\r\n")) {
            if (!s.waitForReadyRead(10000)) return;
            buffer += s.readAll();
        }
        const qsizetype end = buffer.indexOf("\r\n");
        const QByteArray line = buffer.left(end);
        buffer.remove(0, end + 2);
        {
            // Recorded before the command is judged, so refused and unknown commands are in the
            // list too, and so is the PASS line with its password.
            std::lock_guard<std::mutex> lock(m_);
            commands_ << line;
        }
        const QByteArray verb = line.split(' ').value(0).toUpper();
        // Cut by the verb's length instead of taken from the split, so a name with spaces stays
        // whole: "STOR a b.txt" gives "a b.txt".
        const QByteArray arg = line.mid(verb.size() + 1);
        if (verb == "USER") {
            reply("331 password please");
        } else if (verb == "PASS") {
            loggedIn = arg == password_;
            if (!loggedIn) {
                std::lock_guard<std::mutex> lock(m_);
                log_ << QStringLiteral("登录失败");
            }
            reply(loggedIn ? "230 logged in" : "530 login incorrect");
        } else if (!loggedIn && verb != "QUIT") {
            reply("530 please log in");
        } else if (verb == "PWD") {
            reply("257 \"/\"");
        } else if (verb == "CWD") {
            // Folders are only a name prefix: CWD picgx and then CWD a make "picgx/a/", and STOR b
            // is then kept as "picgx/a/b". No check is made that a folder exists, which is why MKD
            // has nothing to do.
            if (arg == "/")
                folder.clear();
            else
                folder += arg + '/';
            reply("250 ok");
        } else if (verb == "TYPE" || verb == "MKD") {
            reply("250 ok");
        } else if (verb == "EPSV" || verb == "PASV") {
            mode = QStringLiteral("passive");
            // The listener is opened once and reused by later transfers of the session, so they
            // all get the same port. PASV sends it as two bytes: 50000 becomes 195,80, as 195 *
            // 256 + 80 = 50000.
            if (!passive.isListening()) passive.listen(QHostAddress::LocalHost);
            const quint16 p = passive.serverPort();
            if (verb == "EPSV")
                reply("229 Entering Extended Passive Mode (|||" + QByteArray::number(p) + "|)");
            else
                reply("227 Entering Passive Mode (127,0,0,1," + QByteArray::number(p / 256) + "," +
                      QByteArray::number(p % 256) + ")");
        } else if (verb == "PORT") {
            const QList<QByteArray> n = arg.split(',');
            if (n.size() != 6) {
                reply("501 bad address");
                continue;
            }
            mode = QStringLiteral("active");
            activeHost = QHostAddress(QString::fromLatin1(n[0] + '.' + n[1] + '.' + n[2] + '.' + n[3]));
            // The reverse of the PASV split: 195,80 gives port 50000.
            activePort = quint16(n[4].toInt() * 256 + n[5].toInt());
            reply("200 PORT ok");
        } else if (verb == "EPRT") {
            // |1|127.0.0.1|port| or |2|::1|port|
            const QList<QByteArray> f = arg.split(arg.isEmpty() ? '|' : arg.at(0));
            if (f.size() < 4) {
                reply("501 bad address");
                continue;
            }
            mode = QStringLiteral("active");
            activeHost = QHostAddress(QString::fromLatin1(f[2]));
            activePort = quint16(f[3].toInt());
            reply("200 EPRT ok");
        } else if (verb == "APPE" || verb == "STOR") {
            const QByteArray name = folder + arg;
            bool fail = false;
            {
                std::lock_guard<std::mutex> lock(m_);
                fail = failTransfers_;
            }
            // Refused before the 150 reply, so no data connection is opened, and only the log
            // shows the attempt.
            if (fail) {
                std::lock_guard<std::mutex> lock(m_);
                log_ << QStringLiteral("%1 上传失败 %2").arg(mode, QString::fromLocal8Bit(name));
                reply("451 local error");
                continue;
            }
            reply("150 go ahead");
            std::unique_ptr<QTcpSocket> d = openData();
            if (!d) {
                reply("425 no data connection");
                continue;
            }
            QByteArray bytes;
            // The client marks the end of the file by closing the data connection. Ten silent
            // seconds end the loop as well, and what has arrived by then is stored.
            while (d->state() == QAbstractSocket::ConnectedState && d->waitForReadyRead(10000))
                bytes += d->readAll();
            // Picks up bytes that were still buffered when the connection closed and the loop
            // stopped.
            bytes += d->readAll();
            {
                std::lock_guard<std::mutex> lock(m_);
                // Must be worked out before files_ is written, since afterwards the name is always
                // there.
                const bool replaced = verb == "STOR" && files_.contains(name);
                if (verb == "APPE")
                    files_[name] += bytes;
                else
                    files_[name] = bytes;
                uploads_ << Upload{mode, name, replaced, bytes};
                log_ << QStringLiteral("%1 %2%3").arg(mode, QString::fromLocal8Bit(name),
                                                      replaced ? QStringLiteral(" 替换") : QString());
            }
            // Sent after the upload is recorded, so a client that has seen 226 can rely on finding
            // it in uploads().
            reply("226 done");
        } else if (verb == "SIZE" || verb == "MDTM") {
            const QByteArray name = folder + arg;
            std::unique_lock<std::mutex> lock(m_);
            const bool known = files_.contains(name);
            const qsizetype size = known ? files_.value(name).size() : 0;
            lock.unlock();
            // MDTM gets 550 even for a file that exists; only SIZE has a positive answer.
            if (known && verb == "SIZE")
                reply("213 " + QByteArray::number(size));
            else
                reply("550 no such file");
        } else if (verb == "DELE") {
            const QByteArray name = folder + arg;
            std::unique_lock<std::mutex> lock(m_);
            const bool known = files_.remove(name) > 0;
            if (known) log_ << QStringLiteral("删除 %1").arg(QString::fromLocal8Bit(name));
            lock.unlock();
            reply(known ? "250 deleted" : "550 no such file");
        } else if (verb == "RETR") {
            const QByteArray name = folder + arg;
            std::unique_lock<std::mutex> lock(m_);
            const bool known = files_.contains(name);
            const QByteArray content = files_.value(name);
            // Released before the replies and the transfer, so a slow client does not hold up
            // callers of the accessors.
            lock.unlock();
            if (!known) {
                reply("550 no such file");
                continue;
            }
            reply("150 sending");
            std::unique_ptr<QTcpSocket> d = openData();
            if (!d) {
                reply("425 no data connection");
                continue;
            }
            d->write(content);
            d->waitForBytesWritten(5000);
            // Closing the data connection is what tells the client that the file is complete. The
            // wait is skipped if the socket has already closed, as Qt does not allow waiting for a
            // disconnect in that state.
            d->disconnectFromHost();
            if (d->state() != QAbstractSocket::UnconnectedState) d->waitForDisconnected(5000);
            reply("226 done");
        } else if (verb == "QUIT") {
            reply("221 bye");
            return;
        } else {
            reply("502 not here");
        }
    }
}

} // namespace tarvik
