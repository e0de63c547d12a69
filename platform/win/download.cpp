/*
 * Fetches web addresses with Qt's network classes, each call waiting in a nested event loop that
 * holds user input back while repaints and timers go on. DownloadToFile streams one answer into a
 * QSaveFile, with a manager of its own for that call. HttpGetter keeps one manager for its
 * requests, and both get and post hand their reply to finish, which waits, judges the result and
 * disposes of the reply.
 */
#include "platform/win/download.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>

namespace tarvik {

bool DownloadToFile(const QUrl& url, const QString& target, QString* error, int timeoutMs) {
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (!url.isValid()) return fail(QStringLiteral("invalid URL"));

    // Writes go to a temporary file beside the target; leaving without commit discards it and
    // keeps the old target.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString());

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    // Follows redirects, but not one from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeoutMs); // aborts when nothing moves for this long
    QNetworkReply* reply = manager.get(request);

    bool writeFailed = false;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        // Aborting makes the reply finish and so ends the loop. The flag is tested first below,
        // since the reply itself would only report a cancelled operation.
        if (file.write(reply->readAll()) < 0) {
            writeFailed = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A last guard against a peer that keeps trickling bytes forever.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, reply, &QNetworkReply::abort);
    // Ten times the idle limit for the whole download: 30000 gives 300000 ms, five minutes. qMax
    // keeps the interval positive when timeoutMs is zero or negative.
    guard.start(qMax(timeoutMs, 1) * 10);
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);

    // 0 when no HTTP answer came.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QString why;
    if (writeFailed)
        why = file.errorString();
    else if (reply->error() != QNetworkReply::NoError)
        why = reply->errorString();
    else if (status >= 400)
        why = QStringLiteral("HTTP %1").arg(status);
    else if (file.write(reply->readAll()) < 0)
        why = file.errorString();
    reply->deleteLater();
    if (!why.isEmpty()) {
        file.cancelWriting();
        return fail(why);
    }
    if (!file.commit()) return fail(file.errorString());
    return true;
}

struct HttpGetter::Impl {
    QNetworkAccessManager manager;
};

HttpGetter::HttpGetter() : d_(std::make_unique<Impl>()) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
HttpGetter::~HttpGetter() = default;

bool HttpGetter::get(const QUrl& url, QByteArray* body, QString* error, int timeoutMs) {
    if (!url.isValid()) {
        if (error) *error = QStringLiteral("invalid URL");
        return false;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    return finish(d_->manager.get(request), body, error);
}

bool HttpGetter::post(const QUrl& url, const QByteArray& contentType, const QByteArray& content, QByteArray* body,
                      QString* error, int timeoutMs) {
    if (!url.isValid()) {
        if (error) *error = QStringLiteral("invalid URL");
        return false;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    return finish(d_->manager.post(request, content), body, error);
}

// Takes over the reply and schedules its deletion. *body is written only on success, and a null
// body drops the answer.
bool HttpGetter::finish(QNetworkReply* reply, QByteArray* body, QString* error) {
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished sends no further signal, so the loop would not end.
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QString why;
    if (reply->error() != QNetworkReply::NoError)
        why = reply->errorString();
    else if (status >= 400)
        why = QStringLiteral("HTTP %1").arg(status);
    else if (body)
        *body = reply->readAll();
    reply->deleteLater();
    if (why.isEmpty()) return true;
    if (error) *error = why;
    return false;
}

} // namespace tarvik
