#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>

namespace tarvik {

// The TLS key and certificate of an installation, which its server shows to clients on other
// hosts; clients check it by its fingerprint.
struct TlsFiles {
    QString key;
    QString certificate;
};

// Beside an SQLite database ("X.key", "X.crt"); for PostgreSQL "appserver.key" and
// "appserver.crt" in the working folder.
TlsFiles tlsFilesFor(const QString& database);
// Creates a new private key (EC P-256) and a self-signed certificate valid for ten years with the
// openssl program; the key file is readable by its owner only. Throws ServerError.
void createTlsFiles(const TlsFiles& files);
// Loads both; false when the certificate file does not exist. Throws ServerError when they are
// there but cannot be used.
bool loadTlsFiles(const TlsFiles& files, QSslCertificate* certificate, QSslKey* key);
// The SHA-256 fingerprint of a certificate as a client's configuration holds it ("AB:CD:…").
QString certificateFingerprint(const QSslCertificate& certificate);

} // namespace tarvik
