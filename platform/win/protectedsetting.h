#pragma once

// Secrets kept in settings files (the call-centre password of "configure.ini"): stored as
// "gcm:" + base64 of a random nonce, the text sealed with AES-256-GCM (OpenSSL) and its tag, under a
// random key of this user that lies in a file only the user can read (~/.config/tarvik/store.key,
// made at the first write). A value of the earlier form ("enc:", a SHA-256 stream with an
// HMAC-SHA-256) still reads; a value without a prefix is an old clear one and reads as it stands; a
// value that does not verify reads as empty. Never log or show them.

#include <QString>

namespace tarvik {

class IniFile;

QString ReadProtected(const IniFile& ini, const QString& section, const QString& key);
bool WriteProtected(IniFile& ini, const QString& section, const QString& key, const QString& secret);

// The text of a secret as stored, and back (empty when it does not verify).
QString ProtectText(const QString& secret);
QString UnprotectText(const QString& stored);

// Where the key lies (tests); empty puts back the user's own.
void SetProtectedStoreKeyFile(const QString& path);

} // namespace tarvik
