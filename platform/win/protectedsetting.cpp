/*
 * Turns a secret into text fit for a settings file and back. Writing goes from WriteProtected
 * through ProtectText, which fetches or makes the key and seals the UTF-8 text; reading goes from
 * ReadProtected to UnprotectText, which picks the way to read by the value's prefix. The cipher
 * functions come from a library loaded at run time, so its absence shows as an empty result, just
 * like a missing key or a value that does not verify. The key file's path is shared by both
 * directions and has to be the same when a value is read as when it was written.
 */
#include "platform/win/protectedsetting.h"

#include "platform/win/inifile.h"
#include "platform/win/sharedlibrary.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <optional>

#include <openssl/evp.h>

namespace tarvik {

namespace {

// "gcm:": AES-256-GCM; "enc:": the earlier SHA-256 stream with its HMAC, still read.
const QByteArray kPrefix = "gcm:";
const QByteArray kStreamPrefix = "enc:";
// Sizes in bytes. kNonce and kMac frame the earlier form, kGcmNonce and kGcmTag the present one;
// both use a key of kKey bytes.
constexpr int kNonce = 16, kMac = 32, kKey = 32, kGcmNonce = 12, kGcmTag = 16;

QString g_keyFile;

QString keyFile() {
    if (!g_keyFile.isEmpty()) return g_keyFile;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("tarvik/store.key"));
}

// n has to be a multiple of 4, because the generator fills whole 32-bit words: 12 bytes are 3
// words, while for 14 the last two bytes would stay zero.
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
        // A file of another length holds no usable key. Reading gives up here; writing goes on and
        // replaces it.
        if (!make) return QByteArray();
        // The same QFile is opened again for writing below, which fails on a file that is still
        // open.
        f.close();
    }
    if (!make) return QByteArray();
    QDir().mkpath(QFileInfo(f).absolutePath());
    const QByteArray key = randomBytes(kKey);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return QByteArray();
    // The file is still empty at this point: the permissions are narrowed first and the key bytes
    // follow.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (f.write(key) != kKey) return QByteArray();
    return key;
}

// Counter mode built on a hash: block i is SHA-256 over key, nonce and i as decimal text. A length
// of 40 takes blocks 0 and 1, 64 bytes, cut to 40. Any change to this order or to the decimal form
// would make stored "enc:" values unreadable.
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

// Qt's hash() takes the message first and the key second, the reverse of the order here.
QByteArray mac(const QByteArray& key, const QByteArray& data) {
    return QMessageAuthenticationCode::hash(data, key, QCryptographicHash::Sha256);
}

} // namespace

void SetProtectedStoreKeyFile(const QString& path) {
    g_keyFile = path;
}

namespace {

// OpenSSL's cipher library, loaded with the first sealed value: few installations keep one, and
// the library would cost every start of the program (sharedlibrary.h).
const SharedLibrary& cryptoLibrary() {
    // Tried once, by the first caller; a failed load is not tried again in the same run. Each
    // function called through CRYPTO has to be in this list, since loaded() vouches only for the
    // names given here.
    static const SharedLibrary library({"libcrypto.so.3", "libcrypto.so"},
                                       {"EVP_CIPHER_CTX_new",
                                        "EVP_CIPHER_CTX_free",
                                        "EVP_CIPHER_CTX_ctrl",
                                        "EVP_aes_256_gcm",
                                        "EVP_EncryptInit_ex",
                                        "EVP_EncryptUpdate",
                                        "EVP_EncryptFinal_ex",
                                        "EVP_DecryptInit_ex",
                                        "EVP_DecryptUpdate",
                                        "EVP_DecryptFinal_ex"});
    return library;
}
#define CRYPTO(name) TARVIK_LIBRARY_FUNCTION(cryptoLibrary, name)

// AES-256-GCM of the text under the key: the nonce, the cipher text and the tag; empty on failure.
QByteArray gcmSeal(const QByteArray& key, const QByteArray& plain) {
    if (!cryptoLibrary().loaded()) return QByteArray();
    const QByteArray nonce = randomBytes(kGcmNonce);
    // GCM adds no padding, so the cipher text is as long as the text: 5 bytes of text give 12 + 5
    // + 16 = 33 bytes in all.
    QByteArray cipher(plain.size(), '\0'), tag(kGcmTag, '\0');
    EVP_CIPHER_CTX* ctx = CRYPTO(EVP_CIPHER_CTX_new)();
    int n = 0, tail = 0;
    // The chain stops at the first step that fails. The cipher is set without key or nonce first,
    // because the nonce length has to be known before the nonce is given; the tag exists only
    // after the final step.
    const bool ok =
        ctx && CRYPTO(EVP_EncryptInit_ex)(ctx, CRYPTO(EVP_aes_256_gcm)(), nullptr, nullptr, nullptr) == 1 &&
        CRYPTO(EVP_CIPHER_CTX_ctrl)(ctx, EVP_CTRL_GCM_SET_IVLEN, kGcmNonce, nullptr) == 1 &&
        CRYPTO(EVP_EncryptInit_ex)(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                            reinterpret_cast<const unsigned char*>(nonce.constData())) == 1 &&
        CRYPTO(EVP_EncryptUpdate)(ctx, reinterpret_cast<unsigned char*>(cipher.data()), &n,
                              reinterpret_cast<const unsigned char*>(plain.constData()), int(plain.size())) == 1 &&
        CRYPTO(EVP_EncryptFinal_ex)(ctx, reinterpret_cast<unsigned char*>(cipher.data()) + n, &tail) == 1 &&
        CRYPTO(EVP_CIPHER_CTX_ctrl)(ctx, EVP_CTRL_GCM_GET_TAG, kGcmTag, tag.data()) == 1;
    // Reached after a failed step too, so the context is released on each path; OpenSSL accepts a
    // null one here.
    CRYPTO(EVP_CIPHER_CTX_free)(ctx);
    return ok ? nonce + cipher + tag : QByteArray();
}

// The text of a sealed value; nothing when it does not verify.
std::optional<QByteArray> gcmOpen(const QByteArray& key, const QByteArray& sealed) {
    // 12 + 16 = 28 bytes is the least a sealed value can have: nonce and tag around an empty text.
    if (sealed.size() < kGcmNonce + kGcmTag) return std::nullopt;
    const QByteArray nonce = sealed.left(kGcmNonce), tag = sealed.right(kGcmTag);
    const QByteArray cipher = sealed.mid(kGcmNonce, sealed.size() - kGcmNonce - kGcmTag);
    if (!cryptoLibrary().loaded()) return std::nullopt;
    QByteArray plain(cipher.size(), '\0');
    EVP_CIPHER_CTX* ctx = CRYPTO(EVP_CIPHER_CTX_new)();
    int n = 0, tail = 0;
    // The same steps as in gcmSeal, except that the expected tag is handed over before the final
    // step, which is the one that checks it. The update before it has already filled `plain` with
    // unchecked bytes, so nothing may use them until `ok` is known.
    const bool ok =
        ctx && CRYPTO(EVP_DecryptInit_ex)(ctx, CRYPTO(EVP_aes_256_gcm)(), nullptr, nullptr, nullptr) == 1 &&
        CRYPTO(EVP_CIPHER_CTX_ctrl)(ctx, EVP_CTRL_GCM_SET_IVLEN, kGcmNonce, nullptr) == 1 &&
        CRYPTO(EVP_DecryptInit_ex)(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                            reinterpret_cast<const unsigned char*>(nonce.constData())) == 1 &&
        CRYPTO(EVP_DecryptUpdate)(ctx, reinterpret_cast<unsigned char*>(plain.data()), &n,
                              reinterpret_cast<const unsigned char*>(cipher.constData()), int(cipher.size())) == 1 &&
        CRYPTO(EVP_CIPHER_CTX_ctrl)(ctx, EVP_CTRL_GCM_SET_TAG, kGcmTag, const_cast<char*>(tag.constData())) == 1 &&
        CRYPTO(EVP_DecryptFinal_ex)(ctx, reinterpret_cast<unsigned char*>(plain.data()) + n, &tail) == 1;
    CRYPTO(EVP_CIPHER_CTX_free)(ctx);
    if (!ok) return std::nullopt;
    return plain;
}

// A value of the earlier form.
QString streamUnprotect(const QByteArray& text) {
    const QByteArray all = QByteArray::fromBase64(text.mid(kStreamPrefix.size()));
    const QByteArray key = storeKey(false);
    // At least 16 + 32 = 48 bytes; the subtraction below relies on it.
    if (key.isEmpty() || all.size() < kNonce + kMac) return QString();
    // The HMAC covers the nonce as well as the cipher text. Of 53 bytes, the first 21 are the
    // body: 16 of nonce and 5 of text.
    const QByteArray body = all.left(all.size() - kMac);
    if (mac(key, body) != all.right(kMac)) return QString();
    const QByteArray nonce = body.left(kNonce);
    QByteArray plain = body.mid(kNonce);
    const QByteArray stream = keyStream(key, nonce, plain.size());
    // XOR with the same stream undoes the XOR that hid the text.
    for (int i = 0; i < plain.size(); ++i)
        plain[i] = char(plain[i] ^ stream[i]);
    return QString::fromUtf8(plain);
}

} // namespace

QString ProtectText(const QString& secret) {
    const QByteArray key = storeKey(true);
    if (key.isEmpty()) return QString();
    const QByteArray sealed = gcmSeal(key, secret.toUtf8());
    // A sealed value has at least 28 bytes, even for an empty text, so empty can only mean
    // failure.
    if (sealed.isEmpty()) return QString();
    return QString::fromLatin1(kPrefix + sealed.toBase64());
}

QString UnprotectText(const QString& stored) {
    const QByteArray text = stored.toLatin1();
    if (stored.startsWith(QLatin1String(kStreamPrefix))) return streamUnprotect(text);
    // Returns `stored` and not the Latin-1 copy, which would lose characters such as Chinese ones.
    if (!stored.startsWith(QLatin1String(kPrefix))) return stored; // an old clear value
    // Reading does not make a key: a fresh one could not open a value sealed under another.
    const QByteArray key = storeKey(false);
    if (key.isEmpty()) return QString();
    // Only the value as it was written: base64 that does not read back the same is refused too.
    const QByteArray sealed = QByteArray::fromBase64(text.mid(kPrefix.size()));
    // By default fromBase64 skips characters outside its alphabet, so "QU JD" would otherwise pass
    // for "QUJD".
    if (sealed.toBase64() != text.mid(kPrefix.size())) return QString();
    const std::optional<QByteArray> plain = gcmOpen(key, sealed);
    return plain ? QString::fromUtf8(*plain) : QString();
}

QString ReadProtected(const IniFile& ini, const QString& section, const QString& key) {
    return UnprotectText(ini.ReadString(section, key));
}

bool WriteProtected(IniFile& ini, const QString& section, const QString& key, const QString& secret) {
    // An empty secret is stored as empty text, without touching key or library, and reads back as
    // empty because it has no prefix.
    const QString stored = secret.isEmpty() ? QString() : ProtectText(secret);
    // Stops before the write, so a failed sealing leaves the entry in `ini` as it was.
    if (!secret.isEmpty() && stored.isEmpty()) return false;
    return ini.WriteString(section, key, stored);
}

} // namespace tarvik

#undef CRYPTO // not into the files compiled after this one in its batch
