/*
 * Appends, stores, measures, fetches and deletes files on an FTP server through libcurl, which is
 * loaded at run time, and looks for a free remote name. Each transfer begins in prepareTransfer,
 * which checks the account and path, builds the address and sets the common options on a new
 * handle; the caller adds its own options and calls run. The FtpTransfer holds the handle with its
 * strings and error buffer and must live until the transfer has ended. Remote paths are sent as
 * GBK bytes, the user name and password as UTF-8.
 */
#include "platform/win/ftp.h"

#include "platform/text/gbk.h"
#include "platform/win/safepaths.h"
#include "platform/win/sharedlibrary.h"

#include <QFile>
#include <curl/curl.h>
#include <memory>
#include <type_traits>

namespace tarvik {

namespace {

// libcurl calls this for each block; 0 at the end of the file ends the upload. A read error is -1
// and must become the abort code, as the cast would make a huge count of it.
size_t readFromFile(char* buffer, size_t size, size_t count, void* stream) {
    auto* file = static_cast<QFile*>(stream);
    const qint64 n = file->read(buffer, qint64(size * count));
    return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
}

// "dir/名.txt" -> "dir/%C3%FB.txt": each segment percent-encoded from its GBK bytes.
QByteArray encodePath(const QString& path) {
    // The slashes are put back between the encoded segments, since percent-encoding the whole path
    // would turn them into %2F.
    QByteArray out;
    const QStringList segments = path.split(QLatin1Char('/'));
    for (int i = 0; i < segments.size(); ++i) {
        if (i) out += '/';
        out += GbkBytes(segments[i]).toPercentEncoding();
    }
    return out;
}

// libcurl, loaded with the first transfer: few workstations send files, and the library with what
// it pulls in would cost every start of the program. Null when it cannot be loaded.
struct CurlLibrary {
    CURL* (*easyInit)();
    void (*easyCleanup)(CURL*);
    CURLcode (*easyPerform)(CURL*);
    const char* (*easyStrerror)(CURLcode);
    // A variadic call converts nothing to the type libcurl reads, so each argument must already
    // have it: hence 1L, long(...) and curl_off_t(...) at the calls.
    CURLcode (*easySetopt)(CURL*, CURLoption, ...);
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...);
    curl_slist* (*slistAppend)(curl_slist*, const char*);
    void (*slistFreeAll)(curl_slist*);
};

// The library and the table are static, so the function pointers and the returned address stay
// valid for the rest of the run.
const CurlLibrary* loadCurl() {
    static const SharedLibrary lib({"libcurl.so.4", "libcurl.so"},
                                   {"curl_global_init", "curl_easy_init", "curl_easy_cleanup", "curl_easy_perform",
                                    "curl_easy_strerror", "curl_easy_setopt", "curl_easy_getinfo", "curl_slist_append",
                                    "curl_slist_free_all"});
    if (!lib.loaded()) return nullptr;
    // Casts the address to the type of the pointer it fills, so a member's declaration alone
    // decides the signature used and must match libcurl's.
    auto symbol = [&](auto& f, const char* name) {
        f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(lib.function(name));
    };
    static CurlLibrary curl;
    CURLcode (*globalInit)(long) = nullptr;
    symbol(globalInit, "curl_global_init");
    symbol(curl.easyInit, "curl_easy_init");
    symbol(curl.easyCleanup, "curl_easy_cleanup");
    symbol(curl.easyPerform, "curl_easy_perform");
    symbol(curl.easyStrerror, "curl_easy_strerror");
    symbol(curl.easySetopt, "curl_easy_setopt");
    symbol(curl.easyGetinfo, "curl_easy_getinfo");
    symbol(curl.slistAppend, "curl_slist_append");
    symbol(curl.slistFreeAll, "curl_slist_free_all");
    // Global initialisation has to come before the first easy handle is made.
    if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr; // the library stays loaded
    return &curl;
}

// The outcome is kept for the whole run, a failure included: a library that did not load is not
// tried again.
const CurlLibrary* curlLibrary() {
    static const CurlLibrary* const loaded = loadCurl();
    return loaded;
}

// Only ever called once curlLibrary() answered a library.
const CurlLibrary& Curl() { return *curlLibrary(); }

struct CurlCleanup {
    void operator()(CURL* c) const { Curl().easyCleanup(c); }
};
struct SlistCleanup {
    void operator()(curl_slist* l) const { Curl().slistFreeAll(l); }
};

// Claims all bytes as taken, because libcurl ends a transfer with a write error when a callback
// reports fewer than it was given.
size_t discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

// On a write error the 0 differs from the size of the block, which makes libcurl stop the
// transfer.
size_t writeToFile(char* buffer, size_t size, size_t count, void* stream) {
    auto* file = static_cast<QFile*>(stream);
    const qint64 n = file->write(buffer, qint64(size * count));
    return n < 0 ? 0 : size_t(n);
}

// A transfer of the account's server prepared for remotePath in passive mode; null with the reason
// when there is nothing to transfer. The password goes to the login only.
struct FtpTransfer {
    std::unique_ptr<CURL, CurlCleanup> curl;
    QByteArray target, user, password;
    // The handle keeps this address, so the transfer is made on the heap and passed by unique_ptr,
    // which leaves the buffer where it is.
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    QString reason;
    CURLcode run() {
        const CURLcode rc = Curl().easyPerform(curl.get());
        // libcurl does not fill the buffer for every error; the general text for the code serves
        // when it is empty.
        if (rc != CURLE_OK) reason = QString::fromUtf8(errorBuffer[0] ? errorBuffer : Curl().easyStrerror(rc));
        return rc;
    }
};

std::unique_ptr<FtpTransfer> prepareTransfer(const FtpAccount& account, const QString& remotePath,
                                             int connectTimeoutMs, QString* error) {
    QString remote = remotePath;
    // Without its leading slashes the path counts from the login folder: "/a/b.txt" is sent as
    // "a/b.txt".
    while (remote.startsWith(QLatin1Char('/')))
        remote.remove(0, 1);
    if (account.host.isEmpty() || remote.isEmpty()) {
        if (error) *error = QStringLiteral("no host or remote path");
        return nullptr;
    }
    QString host = account.host;
    // An IPv6 address needs brackets so that its colons are not confused with the one before the
    // port: "::1" becomes "[::1]".
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('['))) host = "[" + host + "]";
    // The server and its port through UrlOnHost; the path after it in the server's own encoding.
    QString refused;
    const QUrl server = UrlOnHost(host + QLatin1Char(':') + QString::number(account.port),
                                  QStringLiteral("/"), &refused, UrlScheme::Ftp);
    if (!server.isValid()) {
        if (error) *error = refused;
        return nullptr;
    }
    // Has to come before the first use of Curl(), which dereferences the library without a test.
    if (!curlLibrary()) {
        if (error) *error = QStringLiteral("FTP client not available");
        return nullptr;
    }
    auto t = std::make_unique<FtpTransfer>();
    // Joined as bytes, because the path is already percent-encoded from GBK, whereas QUrl would
    // encode it from UTF-8.
    t->target = server.toEncoded() + encodePath(remote);
    t->curl.reset(Curl().easyInit());
    if (!t->curl) {
        if (error) *error = QStringLiteral("FTP client not available");
        return nullptr;
    }
    t->user = account.user.toUtf8();
    t->password = account.password.toUtf8();
    CURL* c = t->curl.get();
    Curl().easySetopt(c, CURLOPT_URL, t->target.constData());
    // Given as options and not inside the URL, so that characters such as "@" or "/" in them need
    // no escaping.
    Curl().easySetopt(c, CURLOPT_USERNAME, t->user.constData());
    Curl().easySetopt(c, CURLOPT_PASSWORD, t->password.constData());
    Curl().easySetopt(c, CURLOPT_FTPPORT, nullptr); // passive
    Curl().easySetopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(connectTimeoutMs));
    // This option counts whole seconds: 15000 ms gives 15, while 500 ms would divide to 0 and is
    // raised to 1.
    Curl().easySetopt(c, CURLOPT_FTP_RESPONSE_TIMEOUT, long(qMax(1, connectTimeoutMs / 1000)));
    // A transfer that stalls for a minute is given up rather than hanging the window.
    Curl().easySetopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    Curl().easySetopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    // Keeps libcurl from using signals for its time-outs, which would disturb a program with
    // several threads.
    Curl().easySetopt(c, CURLOPT_NOSIGNAL, 1L);
    Curl().easySetopt(c, CURLOPT_ERRORBUFFER, t->errorBuffer);
    return t;
}

} // namespace

// The local file is opened first, so an unreadable one costs no connection. A transfer that breaks
// off may already have added bytes to the remote file, so a second call can repeat them.
bool FtpAppendFile(const FtpAccount& account, const QString& localFile, const QString& remotePath,
                   QString* error, int connectTimeoutMs) {
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly)) return fail(file.errorString());
    auto t = prepareTransfer(account, remotePath, connectTimeoutMs, error);
    if (!t) return false;
    CURL* c = t->curl.get();
    Curl().easySetopt(c, CURLOPT_UPLOAD, 1L);
    Curl().easySetopt(c, CURLOPT_APPEND, 1L); // APPE
    Curl().easySetopt(c, CURLOPT_READFUNCTION, &readFromFile);
    Curl().easySetopt(c, CURLOPT_READDATA, &file);
    Curl().easySetopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
    if (t->run() != CURLE_OK) return fail(t->reason);
    return true;
}

// Tells a missing file from a failed query: the first answers true with -1 in *size, the second
// false with *size left as it was. size must not be null.
bool FtpFileSize(const FtpAccount& account, const QString& remotePath, qint64* size, QString* error,
                 int connectTimeoutMs) {
    auto t = prepareTransfer(account, remotePath, connectTimeoutMs, error);
    if (!t) return false;
    CURL* c = t->curl.get();
    // Asks for the file's details without transferring its content.
    Curl().easySetopt(c, CURLOPT_NOBODY, 1L);
    // What the size request reports is read from the transfer, not written out.
    Curl().easySetopt(c, CURLOPT_HEADERFUNCTION, &discard);
    Curl().easySetopt(c, CURLOPT_WRITEFUNCTION, &discard);
    const CURLcode rc = t->run();
    if (rc == CURLE_REMOTE_FILE_NOT_FOUND || rc == CURLE_FTP_COULDNT_RETR_FILE) {
        *size = -1;
        return true;
    }
    if (rc != CURLE_OK) {
        if (error) *error = t->reason;
        return false;
    }
    curl_off_t length = -1;
    Curl().easyGetinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    *size = qint64(length);
    return true;
}

// Writes into localFile + ".part" and renames it after a complete transfer, so a transfer that
// fails leaves an existing local file alone.
bool FtpDownloadFile(const FtpAccount& account, const QString& remotePath, const QString& localFile, QString* error,
                     int connectTimeoutMs) {
    auto t = prepareTransfer(account, remotePath, connectTimeoutMs, error);
    if (!t) return false;
    const QString partial = localFile + QStringLiteral(".part");
    QFile file(partial);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error) *error = file.errorString();
        return false;
    }
    CURL* c = t->curl.get();
    Curl().easySetopt(c, CURLOPT_WRITEFUNCTION, &writeToFile);
    Curl().easySetopt(c, CURLOPT_WRITEDATA, &file);
    const CURLcode rc = t->run();
    // Closing writes out what QFile still buffers; this has to happen before the rename.
    file.close();
    if (rc != CURLE_OK) {
        QFile::remove(partial);
        if (error) *error = t->reason;
        return false;
    }
    // QFile::rename does not overwrite, so the old file has to go first.
    QFile::remove(localFile);
    if (!QFile::rename(partial, localFile)) {
        QFile::remove(partial);
        if (error) *error = QStringLiteral("cannot write %1").arg(localFile);
        return false;
    }
    return true;
}

// Without the append option an existing remote file is replaced. *failure names the stage: an
// unreadable local file counts as Transfer, and everything prepareTransfer refuses, an empty
// remote path included, counts as Connect.
bool FtpStoreFile(const FtpAccount& account, const QString& localFile, const QString& remotePath, FtpMode mode,
                  int timeoutMs, FtpFailure* failure, QString* error) {
    auto fail = [&](FtpFailure stage, const QString& why) {
        if (failure) *failure = stage;
        if (error) *error = why;
        return false;
    };
    if (failure) *failure = FtpFailure::None;
    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly)) return fail(FtpFailure::Transfer, file.errorString());
    QString reason;
    auto t = prepareTransfer(account, remotePath, timeoutMs, &reason);
    if (!t) return fail(FtpFailure::Connect, reason);
    CURL* c = t->curl.get();
    // Replaces the passive mode set by prepareTransfer; the server now connects back, and the
    // accept time-out limits the wait for it.
    if (mode == FtpMode::Active) {
        Curl().easySetopt(c, CURLOPT_FTPPORT, "-"); // the control connection's own address
        Curl().easySetopt(c, CURLOPT_ACCEPTTIMEOUT_MS, long(timeoutMs));
    }
    Curl().easySetopt(c, CURLOPT_UPLOAD, 1L);
    Curl().easySetopt(c, CURLOPT_READFUNCTION, &readFromFile);
    Curl().easySetopt(c, CURLOPT_READDATA, &file);
    Curl().easySetopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
    const CURLcode rc = t->run();
    if (rc == CURLE_OK) return true;
    // Not connected or not logged in: the connection stage; anything after it: the transfer.
    long connected = 0;
    // The last reply code of the server, 0 when none came. A time-out with 0 therefore belongs to
    // the connection, while one after a greeting such as 220 counts as a transfer failure.
    Curl().easyGetinfo(c, CURLINFO_RESPONSE_CODE, &connected);
    const bool connectStage = rc == CURLE_COULDNT_RESOLVE_HOST || rc == CURLE_COULDNT_CONNECT ||
                              rc == CURLE_LOGIN_DENIED || rc == CURLE_FTP_WEIRD_SERVER_REPLY ||
                              (rc == CURLE_OPERATION_TIMEDOUT && connected == 0);
    return fail(connectStage ? FtpFailure::Connect : FtpFailure::Transfer, t->reason);
}

bool FtpDeleteFile(const FtpAccount& account, const QString& remotePath, int timeoutMs, QString* error) {
    QString remote = remotePath;
    while (remote.startsWith(QLatin1Char('/')))
        remote.remove(0, 1);
    // Tested here because prepareTransfer is given "." below and could not notice an empty name.
    if (remote.isEmpty()) {
        if (error) *error = QStringLiteral("no remote file");
        return false;
    }
    // The login folder is the URL; the file goes to DELE with its folders, as GBK bytes.
    auto t = prepareTransfer(account, QStringLiteral("."), timeoutMs, error);
    if (!t) return false;
    // Cuts off the "." that was passed only because prepareTransfer refuses an empty path. The
    // address then ends in "/", the login folder, and has to be set again since the handle still
    // holds the earlier one.
    t->target.chop(1);
    CURL* c = t->curl.get();
    Curl().easySetopt(c, CURLOPT_URL, t->target.constData());
    const QByteArray command = "*DELE " + GbkBytes(remote); // "*": a file already gone is no failure
    // libcurl keeps the pointer and does not copy the list, so quote must live until run() has
    // returned.
    std::unique_ptr<curl_slist, SlistCleanup> quote(Curl().slistAppend(nullptr, command.constData()));
    Curl().easySetopt(c, CURLOPT_QUOTE, quote.get());
    // Without this the folder address would fetch a listing.
    Curl().easySetopt(c, CURLOPT_NOBODY, 1L);
    Curl().easySetopt(c, CURLOPT_HEADERFUNCTION, &discard);
    Curl().easySetopt(c, CURLOPT_WRITEFUNCTION, &discard);
    if (t->run() != CURLE_OK) {
        if (error) *error = t->reason;
        return false;
    }
    return true;
}

// The extension starts at the last dot and includes it: "scan.tar.gz" gives ".gz", and a name
// without a dot gives an empty string.
QString FileExtensionOf(const QString& path) {
    const QString p = path.trimmed();
    const qsizetype dot = p.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : p.mid(dot);
}

// Asks the server about one name after another: for "a" and ".txt" these are "a.txt", "a_1.txt"
// and so on to "a_99.txt", a hundred at most. The name found is not reserved on the server. On
// failure the result is empty and *tried holds the name at which the search stopped.
QString FreeAttachmentName(const FtpAccount& account, const QString& stem, const QString& extension, int maxWidth,
                           int timeoutMs, FreeNameFailure* failure, QString* tried) {
    const auto fail = [&](FreeNameFailure why, const QString& name) {
        if (failure) *failure = why;
        if (tried) *tried = name;
        return QString();
    };
    QString remote = stem + extension;
    for (int n = 1;; ++n) {
        // Tested for each candidate, as the suffix adds length: with a maxWidth of 6, "ab.txt"
        // fits and "ab_1.txt" does not. Zero or less means no limit.
        if (maxWidth > 0 && remote.size() > maxWidth) return fail(FreeNameFailure::TooLong, remote);
        qint64 size = -1;
        QString error;
        // A failed query ends the search, so that an unreachable server is not mistaken for a free
        // name.
        if (!FtpFileSize(account, remote, &size, &error, timeoutMs)) return fail(FreeNameFailure::Unreachable, remote);
        // Only a negative size means free; an empty file has size 0 and counts as taken.
        if (size < 0) break;
        if (n > 99) return fail(FreeNameFailure::NoneFree, remote);
        remote = stem + QStringLiteral("_%1").arg(n) + extension;
    }
    if (failure) *failure = FreeNameFailure::None;
    if (tried) *tried = remote;
    return remote;
}

// Joins the parts without separators, so baseFolder must bring its own final slash: "in/", "T",
// "12345678901234" and "x.pdf" give "in/T12345678901234.pdf".
QString AttachmentRemoteName(const QString& baseFolder, const QString& tag, const QString& stamp14,
                             const QString& localPath) {
    return baseFolder + tag + stamp14 + FileExtensionOf(localPath);
}

} // namespace tarvik
