#pragma once

// A text-message web gateway on the loopback interface for tests, benchmarks and demonstrations: it
// answers every GET with the next scripted body (the last one again once the script is used up) and
// keeps the request targets it saw.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

namespace tarvik {

class LoopbackSmsWebGateway : public QObject {
  public:
    LoopbackSmsWebGateway();
    QString host() const; // "127.0.0.1:port"
    QList<QByteArray> answers{"1,"}; // bodies answered in turn
    QList<QByteArray> targets;       // the request targets ("/SDK/Sms_Send.asp?CorpID=...")
    bool keepTargets = true;         // benchmarks keep only the count
    int requests = 0;

  private:
    void serve(QTcpSocket* socket);
    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> buffers_;
};

} // namespace tarvik
