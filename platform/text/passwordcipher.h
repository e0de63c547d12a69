#pragma once

#include <QByteArray>
#include <QString>

namespace tarvik {

// Operator passwords are stored as the hexadecimal text of their DES encryption (electronic
// codebook, blocks padded with 0 bytes, GBK bytes of the text). Nothing decrypts them: callers
// encrypt the typed text and compare with the stored text exactly, so the output must stay
// byte for byte and letter case as it is.

// The cipher key in force: the value set by SetCipherKey, else the environment variable
// TARVIK_CIPHER_KEY, else the installation default. Every installation sharing a database must use
// the same key. Never log or show it.
QString CipherKey();
// Sets the key for this run (tests, or the start-up from a protected setting); empty restores
// the environment / default.
void SetCipherKey(const QString& key);

// The encrypted bytes of text under key (first eight GBK bytes of the key, padded with 0 bytes).
// Throws tarvik::Error with an empty message when the text's last byte is 0.
QByteArray DesEncryptString(const QByteArray& text, const QByteArray& key);
QByteArray DesEncryptString(const QString& text, const QString& key);

// DesEncryptString as capital hexadecimal digits, two per byte; empty text gives empty text.
QString EncryptToHex(const QString& text, const QString& key);
QString EncryptToHex(const QString& text); // with CipherKey()

// One DES block (FIPS 46) under an eight-byte key.
void DesEncryptBlock(const unsigned char key[8], const unsigned char in[8], unsigned char out[8]);

} // namespace tarvik
