/*
 * Pins the cipher's output to fixed texts, since stored passwords are compared with it literally.
 * The tests cover the whole path from text to hexadecimal digits, the handling of long and short
 * keys, the bare block function and the refusal of a final 0 byte. The last one walks through the
 * sources of the key, which are state of the whole process, and puts them back at its end.
 */
#include "platform/text/passwordcipher.h"

#include "platform/data/errors.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {
// Longer than eight bytes on purpose, so that the tests also cover the cutting of the key.
const QString kKey = QStringLiteral("KmpwTadLoe");
}

// Expected texts: DES in electronic codebook mode of the GBK bytes padded with 0 bytes, under the
// first eight bytes of the key, as an independent DES implementation gives them.
TEST(PasswordCipher, EncryptsLikeTheStoredTexts) {
    struct Case {
        const char* what;
        QString text;
        QString hex;
    };
    // The lengths stand around the block limit: seven and eight bytes give one block of sixteen
    // digits, nine bytes give two. The Chinese name is six GBK bytes and so fits one block.
    const Case cases[] = {
        {"empty", QString(), QString()},
        {"one byte", QStringLiteral("1"), QStringLiteral("C4C814D876E8CEDA")},
        {"seven bytes", QStringLiteral("1234567"), QStringLiteral("D9EBC6809472B8F0")},
        {"eight bytes", QStringLiteral("12345678"), QStringLiteral("30F925B355531333")},
        {"nine bytes", QStringLiteral("123456789"), QStringLiteral("30F925B3555313337C22F225B6D807F9")},
        {"thirteen bytes", QStringLiteral("Admin@2024xyz"),
         QStringLiteral("37469B269B413111F42F368E09E71F4D")},
        {"Chinese, GBK", QStringLiteral("管理员"), QStringLiteral("2CBBD37A141F3E0F")},
        {"Chinese and digit", QStringLiteral("密码1"), QStringLiteral("615336222C5041DF")},
        {"no trailing blank", QStringLiteral("abc"), QStringLiteral("2AE37306912F05A4")},
        {"trailing blank", QStringLiteral("abc "), QStringLiteral("4C7E14D13CAC93AE")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncryptToHex(c.text, kKey), c.hex) << c.what;
        EXPECT_EQ(EncryptToHex(c.text, kKey).size(), c.hex.size()) << c.what;
    }
}

TEST(PasswordCipher, OnlyTheFirstEightKeyBytesCountAndShortKeysArePaddedWithZeros) {
    for (const QString& text : {QStringLiteral("1"), QStringLiteral("123456789"), QStringLiteral("管理员")})
        EXPECT_EQ(EncryptToHex(text, kKey), EncryptToHex(text, kKey.left(8)));
    // The explicit length 8 keeps the 0 bytes in the second key; without it the array would end at
    // the first of them.
    EXPECT_EQ(DesEncryptString(QByteArray("1"), QByteArray("abc")),
              DesEncryptString(QByteArray("1"), QByteArray("abc\0\0\0\0\0", 8)));
    EXPECT_EQ(EncryptToHex(QStringLiteral("1"), QStringLiteral("abc")), QStringLiteral("4784D089700E9808"));
    // Guards against a key that is ignored altogether, which the comparisons above would not
    // notice.
    EXPECT_NE(EncryptToHex(QStringLiteral("1"), QStringLiteral("12345678")),
              EncryptToHex(QStringLiteral("1"), kKey));
}

TEST(PasswordCipher, OutputIsCapitalHex) {
    const QString hex = EncryptToHex(QStringLiteral("abcdefghijklmnop"), kKey);
    // Sixteen bytes are two full blocks without padding, hence 32 digits.
    ASSERT_EQ(hex.size(), 32);
    for (QChar c : hex)
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << hex.toStdString();
    // Differs from its lower-case form only if a letter occurs; digits alone would pass the loop
    // above without proving the case.
    EXPECT_NE(hex, hex.toLower());
}

TEST(PasswordCipher, BlockMatchesTheStandardsKnownAnswers) {
    struct Case {
        QByteArray key, plain, cipher;
    };
    const Case cases[] = {
        {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
        {"0E329232EA6D0D73", "8787878787878787", "0000000000000000"},
        {"0101010101010101", "95F8A5E5DD31D900", "8000000000000000"},
        {"0101010101010101", "0000000000000000", "8CA64DE9C1B123A7"},
    };
    for (const Case& c : cases) {
        const QByteArray key = QByteArray::fromHex(c.key), plain = QByteArray::fromHex(c.plain);
        unsigned char out[8];
        // Goes straight to the block function, past GBK conversion, padding and key cutting, so a
        // failure here points to the tables or the rounds.
        DesEncryptBlock(reinterpret_cast<const unsigned char*>(key.constData()),
                        reinterpret_cast<const unsigned char*>(plain.constData()), out);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(out), 8).toHex().toUpper(), c.cipher)
            << c.key.constData();
    }
}

TEST(PasswordCipher, TextEndingInZeroByteIsRefused) {
    try {
        // The length 3 makes the 0 byte part of the text.
        DesEncryptString(QByteArray("ab\0", 3), QByteArray("k"));
        // Reached only when nothing was thrown.
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().isEmpty());
    }
}

TEST(PasswordCipher, KeySettingDefaultsToTheInstallationValue) {
    // Both sources are cleared first, as a variable set outside the test run would otherwise hide
    // the default.
    SetCipherKey(QString());
    qunsetenv("TARVIK_CIPHER_KEY");
    EXPECT_EQ(CipherKey(), kKey);
    EXPECT_EQ(EncryptToHex(QStringLiteral("1")), QStringLiteral("C4C814D876E8CEDA"));

    qputenv("TARVIK_CIPHER_KEY", "12345678");
    EXPECT_EQ(CipherKey(), QStringLiteral("12345678"));
    // Set while the environment variable still holds another key, so the result shows that the
    // override wins.
    SetCipherKey(QStringLiteral("abc"));
    EXPECT_EQ(EncryptToHex(QStringLiteral("1")), QStringLiteral("4784D089700E9808"));

    // Clears override and variable again, so that later tests in the same process start from the
    // default.
    SetCipherKey(QString());
    qunsetenv("TARVIK_CIPHER_KEY");
    EXPECT_EQ(CipherKey(), kKey);
}
