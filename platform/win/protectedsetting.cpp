#include "platform/win/protectedsetting.h"

#include "platform/win/inifile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStandardPaths>

namespace tarvik {

namespace {

const QByteArray kPrefix = "enc:";
constexpr int kNonce = 16, kMac = 32, kKey = 32;

QString g_keyFile;

QString keyFile() {
    if (!g_keyFile.isEmpty()) return g_keyFile;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("tarvik/store.key"));
}

QByteArray randomBytes(int n) {
    QByteArray out(n, '\0');
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(out.data()),
                                         reinterpret_cast<quint32*>(out.data()) + n / 4);
    return out;
}

// The user's key; made (readable by the user only) when `make` is set and there is none.
QByteArray storeKey(bool make) {
    QFile f(keyFile());
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray key = f.readAll();
        if (key.size() == kKey) return key;
        if (!make) return QByteArray();
        f.close();
    }
    if (!make) return QByteArray();
    QDir().mkpath(QFileInfo(f).absolutePath());
    const QByteArray key = randomBytes(kKey);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return QByteArray();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (f.write(key) != kKey) return QByteArray();
    return key;
}

QByteArray keyStream(const QByteArray& key, const QByteArray& nonce, int length) {
    QByteArray stream;
    for (quint32 block = 0; stream.size() < length; ++block) {
        QCryptographicHash h(QCryptographicHash::Sha256);
        h.addData(key);
        h.addData(nonce);
        h.addData(QByteArray::number(block));
        stream += h.result();
    }
    return stream.left(length);
}

QByteArray mac(const QByteArray& key, const QByteArray& data) {
    return QMessageAuthenticationCode::hash(data, key, QCryptographicHash::Sha256);
}

} // namespace

void SetProtectedStoreKeyFile(const QString& path) {
    g_keyFile = path;
}

QString ProtectText(const QString& secret) {
    const QByteArray key = storeKey(true);
    if (key.isEmpty()) return QString();
    const QByteArray plain = secret.toUtf8();
    const QByteArray nonce = randomBytes(kNonce);
    QByteArray cipher = plain;
    const QByteArray stream = keyStream(key, nonce, plain.size());
    for (int i = 0; i < cipher.size(); ++i)
        cipher[i] = char(cipher[i] ^ stream[i]);
    const QByteArray body = nonce + cipher;
    return QString::fromLatin1(kPrefix + (body + mac(key, body)).toBase64());
}

QString UnprotectText(const QString& stored) {
    const QByteArray text = stored.toLatin1();
    if (!stored.startsWith(QLatin1String(kPrefix))) return stored; // an old clear value
    const QByteArray all = QByteArray::fromBase64(text.mid(kPrefix.size()));
    const QByteArray key = storeKey(false);
    if (key.isEmpty() || all.size() < kNonce + kMac) return QString();
    const QByteArray body = all.left(all.size() - kMac);
    if (mac(key, body) != all.right(kMac)) return QString();
    const QByteArray nonce = body.left(kNonce);
    QByteArray plain = body.mid(kNonce);
    const QByteArray stream = keyStream(key, nonce, plain.size());
    for (int i = 0; i < plain.size(); ++i)
        plain[i] = char(plain[i] ^ stream[i]);
    return QString::fromUtf8(plain);
}

QString ReadProtected(const IniFile& ini, const QString& section, const QString& key) {
    return UnprotectText(ini.ReadString(section, key));
}

bool WriteProtected(IniFile& ini, const QString& section, const QString& key, const QString& secret) {
    const QString stored = secret.isEmpty() ? QString() : ProtectText(secret);
    if (!secret.isEmpty() && stored.isEmpty()) return false;
    return ini.WriteString(section, key, stored);
}

} // namespace tarvik
