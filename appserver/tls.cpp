/*
 * Names, makes and loads the pair of PEM files behind the server's TLS. One TlsFiles value serves
 * both createTlsFiles, which has openssl write the pair, and loadTlsFiles, which reads it back.
 * The certificate file alone marks whether a pair exists, so a failed creation takes both files
 * away again.
 */
#include "appserver/tls.h"

#include "appserver/appserver.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace tarvik {

// The suffix is appended, not swapped in: "shop.db" gives "shop.db.key". A PostgreSQL URL is no
// file path, hence the fixed name.
TlsFiles tlsFilesFor(const QString& database) {
    const QString base = isPostgresUrl(database) ? QStringLiteral("appserver") : database;
    return TlsFiles{base + QStringLiteral(".key"), base + QStringLiteral(".crt")};
}

void createTlsFiles(const TlsFiles& files) {
    // The key is made unreadable to others before anything is written to it.
    QFile key(files.key);
    if (!key.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        !key.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw ServerError(QStringLiteral("无法写入密钥文件 %1").arg(files.key));
    key.close();
    QProcess openssl;
    // -nodes leaves the key unencrypted, since loadTlsFiles gives no passphrase.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:P-256"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("3650"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=tarvik appserver"), QStringLiteral("-keyout"), files.key,
                   QStringLiteral("-out"), files.certificate});
    // waitForFinished is also false when openssl could not be started, not only after 60 seconds.
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
        QFile::remove(files.key);
        QFile::remove(files.certificate);
        throw ServerError(
            QStringLiteral("无法生成 TLS 证书（需要 openssl 程序）：%1")
                .arg(QString::fromLocal8Bit(openssl.readAllStandardError()).trimmed().left(200)));
    }
    // Set again in case openssl replaced the file or changed its mode.
    QFile::setPermissions(files.key, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool loadTlsFiles(const TlsFiles& files, QSslCertificate* certificate, QSslKey* key) {
    if (!QFileInfo::exists(files.certificate)) return false;
    QFile c(files.certificate), k(files.key);
    if (!c.open(QIODevice::ReadOnly) || !k.open(QIODevice::ReadOnly))
        throw ServerError(QStringLiteral("无法读取 TLS 证书或密钥：%1").arg(files.certificate));
    *certificate = QSslCertificate(c.readAll(), QSsl::Pem);
    const QByteArray keyBytes = k.readAll();
    *key = QSslKey(keyBytes, QSsl::Ec, QSsl::Pem);
    // EC comes first, as createTlsFiles makes it; RSA is tried from the same saved bytes, because
    // k is already read to its end.
    if (key->isNull()) *key = QSslKey(keyBytes, QSsl::Rsa, QSsl::Pem);
    if (certificate->isNull() || key->isNull())
        throw ServerError(QStringLiteral("TLS 证书或密钥无效：%1").arg(files.certificate));
    return true;
}

QString certificateFingerprint(const QSslCertificate& certificate) {
    // 32 digest bytes become 64 hex digits and 31 colons, 95 characters.
    return QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper());
}

} // namespace tarvik
