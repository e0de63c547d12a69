/*
 * Checks the GBK conversions by their byte counts, the way there and back, cutting to a width, and
 * characters GBK lacks.
 */
#include "platform/text/gbk.h"

#include <gtest/gtest.h>

using namespace tarvik;

TEST(Gbk, ByteLengths) {
    struct Case {
        const char* text;
        int bytes;
    } cases[] = {
        {"", 0}, {"abc", 3}, {"张三", 4}, {"H级", 3}, {"上海大众A4", 10}, {"（全角）", 8},
    };
    for (const Case& c : cases) EXPECT_EQ(GbkLength(QString::fromUtf8(c.text)), c.bytes) << c.text;
}

TEST(Gbk, BytesRoundTrip) {
    QString s = QString::fromUtf8("经销商客户端 abc 123");
    QByteArray b = GbkBytes(s);
    // Six Chinese characters of two bytes, then two blanks and six ASCII characters: 20 bytes.
    EXPECT_EQ(b.size(), 6 * 2 + 8);
    EXPECT_EQ(GbkToString(b), s);
    // 张 is D5 C5 in GBK.
    EXPECT_EQ(GbkBytes(QString::fromUtf8("张")), QByteArray("\xD5\xC5"));
}

// With n = 5 the third character would need bytes five and six, so the cut falls back to four
// bytes.
TEST(Gbk, LeftNeverSplitsACharacter) {
    struct Case {
        const char* text;
        int n;
        const char* expected;
    } cases[] = {
        {"张三丰", 4, "张三"}, {"张三丰", 5, "张三"}, {"张三丰", 6, "张三丰"}, {"a张b", 2, "a"},
        {"a张b", 3, "a张"},     {"abc", 0, ""},       {"abc", 10, "abc"},      {"", 3, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GbkLeft(QString::fromUtf8(c.text), c.n), QString::fromUtf8(c.expected)) << c.text << " " << c.n;
}

TEST(Gbk, CharactersOutsideGbkCountAsOneByte) {
    // An emoji has no GBK form: it becomes a single "?".
    QString s = QString::fromUtf8("a😀b");
    EXPECT_EQ(GbkBytes(s), QByteArray("a?b"));
    // The emoji takes two QChar units in the QString, yet counts as one byte here.
    EXPECT_EQ(GbkLength(s), 3);
}
