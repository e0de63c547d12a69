/*
 * Checks the text helpers of core/moneytext.h with tables of inputs and expected results: amounts
 * in capital numerals, single digits, weekday names, eight-digit dates, text endings and file
 * extensions. The money test covers the whole conversion, while the digit tests fix the rule for
 * one position and the numeral for one digit. The tests share no fixture or state and can run in
 * any order.
 */
#include "core/moneytext.h"

#include "platform/data/errors.h"

#include <gtest/gtest.h>

using namespace tarvik;

TEST(MoneyText, AmountsInCapitalNumerals) {
    struct Case {
        double amount;
        const char* text;
    };
    // The sign is dropped and the amount is rounded to the fen: 0.004 becomes zero and 0.996 a
    // full yuan. A run of zeros inside the number gives a single 零, as in 1001, and 整 closes an
    // amount without jiao and fen. 100000000 expects 万 to be written although its four digits are
    // all zero.
    const Case cases[] = {
        {0, "零元整"},
        {0.004, "零元整"},
        {-0.004, "零元整"},
        {0.05, "伍分"},
        {0.5, "伍角"},
        {1, "壹元整"},
        {1.5, "壹元伍角"},
        {1.05, "壹元零伍分"},
        {10.05, "壹拾元零伍分"},
        {1001, "壹仟零壹元整"},
        {1010, "壹仟零壹拾元整"},
        {100100, "壹拾万零壹佰元整"},
        {128800, "壹拾贰万捌仟捌佰元整"},
        {1000005, "壹佰万零伍元整"},
        {1010000, "壹佰零壹万元整"},
        {10000000.5, "壹仟万元伍角"},
        {20000.06, "贰万元零陆分"},
        {987654321.08, "玖亿捌仟柒佰陆拾伍万肆仟叁佰贰拾壹元零捌分"},
        {205060708.9, "贰亿零伍佰零陆万零柒佰零捌元玖角"},
        {-5, "伍元整"},
        {-1234.56, "壹仟贰佰叁拾肆元伍角陆分"},
        {0.996, "壹元整"},
        {100000000, "壹亿万元整"},
        {1000000000, "壹拾亿零万元整"},
        {100000000000.5, "壹仟亿零万元伍角"},
        {-100000000000.5, "壹仟亿零万元伍角"},
        {-999999999999.99, "玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
        {999999999999.99, "玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MoneyToChinese(c.amount), QString::fromUtf8(c.text)) << c.amount;
}

TEST(MoneyText, DigitRule) {
    struct Case {
        QChar digit, next;
        int written;
        const char* appended;
        int result;
    };
    // A zero writes 零 only when the next digit is not zero and something was written before it, so
    // '0' before '5' gives 零 after 4 but nothing after 0. In these rows the result is twice the
    // number of characters appended: 4 for 柒佰, 2 for 零.
    const Case cases[] = {
        {'7', '0', 0, "柒佰", 4},
        {'0', '5', 4, "零", 2},
        {'0', '5', 0, "", 0},
        {'0', '0', 4, "", 0},
    };
    for (const Case& c : cases) {
        // The text starts non-empty to show that the digit is appended and what stands there is
        // kept.
        QString text = QStringLiteral("前");
        EXPECT_EQ(AppendChineseDigit(text, QStringLiteral("佰"), c.digit, c.next, c.written), c.result);
        EXPECT_EQ(text, QStringLiteral("前") + QString::fromUtf8(c.appended));
    }
}

TEST(MoneyText, DigitToChineseLeavesOtherTextsAlone) {
    const QString numerals = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    for (int d = 0; d <= 9; ++d) {
        QString out;
        DigitToChinese(QString::number(d), out);
        EXPECT_EQ(out, numerals.mid(d, 1));
    }
    for (const QString& other : {QStringLiteral("a"), QStringLiteral("12"), QString(), QStringLiteral(" ")}) {
        // A preset value makes it visible if the routine clears or overwrites its output for text
        // that is not a single digit.
        QString out = QStringLiteral("不变");
        DigitToChinese(other, out);
        EXPECT_EQ(out, QStringLiteral("不变"));
    }
}

TEST(MoneyText, WeekdayName) {
    EXPECT_EQ(WeekdayName(QStringLiteral("2024-02-25")), QStringLiteral("日"));
    EXPECT_EQ(WeekdayName(QStringLiteral("2024-02-26")), QStringLiteral("一"));
    EXPECT_EQ(WeekdayName(QStringLiteral("2024/3/2")), QStringLiteral("六"));
    EXPECT_EQ(WeekdayName(QStringLiteral("20240229")), QStringLiteral("四"));
    // 2023 is no leap year, so 29 February throws just as text that is no date at all does.
    for (const QString& bad : {QStringLiteral("2023-02-29"), QStringLiteral("abc"), QString()})
        EXPECT_THROW(WeekdayName(bad), Error) << bad.toStdString();
}

TEST(MoneyText, IsValidYmd) {
    struct Case {
        const char* text;
        bool valid;
    };
    // Valid means exactly eight digits that form a real calendar date. 2024-02-29 is refused here
    // for its separators, although WeekdayName accepts dates written that way.
    const Case cases[] = {
        {"20240229", true},    {"20230229", false}, {"20231301", false}, {"2024022", false},
        {"2024-02-29", false}, {"20241231", true},  {"20240001", false}, {"2024010a", false},
        {"00000101", false},   {"", false},         {" 2024022", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidYmd(QString::fromUtf8(c.text)), c.valid) << c.text;
}

TEST(MoneyText, RightTextAndFileExtension) {
    const QString six = QStringLiteral("经销商客户端");
    EXPECT_EQ(RightText(six, 2), QStringLiteral("户端"));
    // A count beyond the length, or a negative one, returns the whole text; zero returns an empty
    // one.
    EXPECT_EQ(RightText(six, 9), six);
    EXPECT_EQ(RightText(six, -1), six);
    EXPECT_EQ(RightText(six, 0), QString());

    // Outer spaces are trimmed and the extension runs from the last dot, dot included, so the
    // earlier dot before 备份 does not count.
    EXPECT_EQ(GetFileExtension(QStringLiteral("  合同.备份.docx  ")), QStringLiteral(".docx"));
    EXPECT_EQ(GetFileExtension(QStringLiteral("readme")), QString());
    EXPECT_EQ(GetFileExtension(QStringLiteral("a.")), QStringLiteral("."));
}
