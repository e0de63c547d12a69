/*
 * Turns Qt's asynchronous requests into blocking calls. Get and Post both end in send, which
 * starts the request, runs a nested event loop until the reply finishes, then returns the body or
 * throws Error. The manager stores cookies from replies in the one jar and adds them to later
 * requests, and Cookie reads the same jar. Other events of the thread can run while send waits.
 */
#include "platform/web/httpsession.h"

#include "platform/data/errors.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace tarvik {

// allCookies is protected in QNetworkCookieJar; the using declaration opens it to Cookie.
class HttpSession::Jar : public QNetworkCookieJar {
  public:
    using QNetworkCookieJar::allCookies;
};

HttpSession::HttpSession(int timeoutMs)
    : timeoutMs_(timeoutMs), net_(std::make_unique<QNetworkAccessManager>()), jar_(new Jar) {
    net_->setCookieJar(jar_); // owned by the manager
    net_->setProxy(QNetworkProxy::NoProxy);
}

HttpSession::~HttpSession() = default;

QByteArray HttpSession::Get(const QUrl& url) {
    return send(url, nullptr, QByteArray());
}

QByteArray HttpSession::Post(const QUrl& url, const QByteArray& body, const QByteArray& contentType) {
    return send(url, &body, contentType);
}

QString HttpSession::Cookie(const QString& name) const {
    for (const QNetworkCookie& c : jar_->allCookies())
        if (QString::fromLatin1(c.name()) == name) return QString::fromLatin1(c.value());
    return QString();
}

QByteArray HttpSession::send(const QUrl& url, const QByteArray* body, const QByteArray& contentType) {
    if (!url.isValid() || url.scheme().isEmpty())
        throw Error(QStringLiteral("地址不正确：") + url.toString());
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs_);
    if (body) request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    QNetworkReply* reply = body ? net_->post(request, *body) : net_->get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, reply, &QNetworkReply::abort);
    // The transfer time-out counts from the last bytes moved, so a trickling answer could outlast
    // it. This timer caps the whole request, at 31000 ms for the default 30000, and its abort
    // makes the reply finish, which ends the loop.
    guard.start(timeoutMs_ + 1000);
    if (!reply->isFinished()) loop.exec();
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owned(
        reply, [](QNetworkReply* r) { r->deleteLater(); });
    if (reply->error() != QNetworkReply::NoError)
        throw Error(QStringLiteral("网络请求失败：") + reply->errorString());
    return reply->readAll();
}

} // namespace tarvik
