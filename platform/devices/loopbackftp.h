#pragma once

// An FTP server on the loopback interface standing in for the attachment and picture servers in
// tests and demonstrations. It runs on a thread of its own with blocking sockets (the FTP client of
// the forms blocks its caller), serves one session after another until it is destroyed, speaks
// passive (PASV, EPSV) and active mode (PORT, EPRT), stores uploads (STOR replaces, APPE appends)
// serves its files (SIZE, RETR), deletes them (DELE), and keeps what happened: the commands, each upload with
// its mode, remote name and whether it replaced a file, and the failures it was told to make.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <mutex>
#include <thread>

class QTcpSocket;

namespace tarvik {

class LoopbackFtpServer {
  public:
    struct Upload {
        QString mode;      // "passive" or "active"
        QByteArray name;   // the remote name as sent, with the folders changed into ("picgx/zxcx…")
        bool replaced = false;
        QByteArray bytes;
    };
    // password: the one the login must give (any user name).
    explicit LoopbackFtpServer(QByteArray password, QHash<QByteArray, QByteArray> files = {});
    ~LoopbackFtpServer();
    LoopbackFtpServer(const LoopbackFtpServer&) = delete;
    LoopbackFtpServer& operator=(const LoopbackFtpServer&) = delete;

    quint16 port() const { return port_; }
    // Waits until a session has ended and none runs (the client has quit).
    void wait();

    // Uploads answer "451" and store nothing while set.
    void setFailTransfers(bool on);

    // What happened so far (copies).
    QList<QByteArray> commands() const;
    QList<Upload> uploads() const;
    QByteArray stored() const; // the bytes of every upload, in order
    QHash<QByteArray, QByteArray> files() const;
    // One line per upload or failure: mode, remote name, "replaced" where a file was replaced.
    QStringList log() const;

  private:
    void run();
    void session(QTcpSocket& control);
    mutable std::mutex m_;
    std::condition_variable ended_;
    QList<QByteArray> commands_;
    QList<Upload> uploads_;
    QStringList log_;
    QHash<QByteArray, QByteArray> files_;
    QByteArray password_;
    bool failTransfers_ = false;
    bool stop_ = false;
    int sessionsEnded_ = 0;
    bool inSession_ = false;
    quint16 port_ = 0;
    std::thread thread_;
};

} // namespace tarvik
