#pragma once

// Requests to another system's HTTP interface, one at a time and synchronous: the cookies its
// server sets are kept and sent back with later requests, and every request ends within its
// time-out. A network failure, a time-out or an error status raises Error.

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <memory>

class QNetworkAccessManager;

namespace tarvik {

class HttpSession {
  public:
    explicit HttpSession(int timeoutMs = 30000);
    ~HttpSession();
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    QByteArray Get(const QUrl& url);
    QByteArray Post(const QUrl& url, const QByteArray& body,
                    const QByteArray& contentType = "application/x-www-form-urlencoded");
    // The value of the stored cookie of that name (for any host); empty when there is none.
    QString Cookie(const QString& name) const;

  private:
    class Jar;
    QByteArray send(const QUrl& url, const QByteArray* body, const QByteArray& contentType);
    int timeoutMs_;
    std::unique_ptr<QNetworkAccessManager> net_;
    Jar* jar_;
};

} // namespace tarvik
