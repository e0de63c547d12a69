#pragma once

#include <QString>
#include <QByteArray>
#include <QUrl>
#include <memory>

class QNetworkReply;

namespace tarvik {

// Downloads url into the file target, waiting until done (the window stays responsive). The
// target is replaced only by a complete download. Answers false with a reason in *error on a
// network error, an HTTP status of 400 or more, a time-out without progress, or a file that
// cannot be written.
bool DownloadToFile(const QUrl& url, const QString& target, QString* error = nullptr, int timeoutMs = 30000);

// GET and POST requests one after the other over one network manager (its connections are kept), each
// waited for (the window stays responsive). A request that hears nothing for timeoutMs fails.
class HttpGetter {
  public:
    HttpGetter();
    ~HttpGetter();
    HttpGetter(const HttpGetter&) = delete;
    HttpGetter& operator=(const HttpGetter&) = delete;
    // The body of the answer; false with a reason in *error on a network error or an HTTP status of
    // 400 or more.
    bool get(const QUrl& url, QByteArray* body, QString* error = nullptr, int timeoutMs = 30000);
    // A POST of `content` of the given content type; the answer's body in *body.
    bool post(const QUrl& url, const QByteArray& contentType, const QByteArray& content, QByteArray* body,
              QString* error = nullptr, int timeoutMs = 30000);

  private:
    bool finish(QNetworkReply* reply, QByteArray* body, QString* error);
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace tarvik
