#include "platform/win/ftp.h"

#include "platform/text/gbk.h"

#include <QFile>
#include <curl/curl.h>
#include <memory>

namespace tarvik {

namespace {

size_t readFromFile(char* buffer, size_t size, size_t count, void* stream) {
    auto* file = static_cast<QFile*>(stream);
    const qint64 n = file->read(buffer, qint64(size * count));
    return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
}

// "dir/名.txt" -> "dir/%C3%FB.txt": each segment percent-encoded from its GBK bytes.
QByteArray encodePath(const QString& path) {
    QByteArray out;
    const QStringList segments = path.split(QLatin1Char('/'));
    for (int i = 0; i < segments.size(); ++i) {
        if (i) out += '/';
        out += GbkBytes(segments[i]).toPercentEncoding();
    }
    return out;
}

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

} // namespace

bool FtpAppendFile(const FtpAccount& account, const QString& localFile, const QString& remotePath,
                   QString* error, int connectTimeoutMs) {
    static CurlGlobal global;
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };

    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly)) return fail(file.errorString());

    QString remote = remotePath;
    while (remote.startsWith(QLatin1Char('/')))
        remote.remove(0, 1);
    if (account.host.isEmpty() || remote.isEmpty()) return fail(QStringLiteral("no host or remote path"));

    QString host = account.host;
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('['))) host = "[" + host + "]";
    const QByteArray target =
        "ftp://" + host.toUtf8() + ':' + QByteArray::number(account.port) + '/' + encodePath(remote);

    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) return fail(QStringLiteral("FTP client not available"));
    const QByteArray user = account.user.toUtf8();
    const QByteArray password = account.password.toUtf8();
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, target.constData());
    curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_APPEND, 1L);       // APPE
    curl_easy_setopt(c, CURLOPT_FTPPORT, nullptr); // passive
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &readFromFile);
    curl_easy_setopt(c, CURLOPT_READDATA, &file);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(connectTimeoutMs));
    curl_easy_setopt(c, CURLOPT_FTP_RESPONSE_TIMEOUT, long(qMax(1, connectTimeoutMs / 1000)));
    // A transfer that stalls for a minute is given up rather than hanging the window.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);

    const CURLcode rc = curl_easy_perform(c);
    if (rc != CURLE_OK) return fail(QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc)));
    return true;
}

} // namespace tarvik
