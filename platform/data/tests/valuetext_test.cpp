/*
 * Holds the two text functions against Qt's own formatting, which is the standard they must meet.
 * Numbers are compared with QString::number at 15 digits and date-times with QDateTime::toString,
 * first on chosen cases and then on generated values. Some cases also carry a literal text, so a
 * fault shared by both sides would still show.
 */
#include "platform/data/valuetext.h"

#include <QDateTime>
#include <QTimeZone>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>

using namespace tarvik;

namespace {

std::string generalText(double v) {
    return QString::number(v, 'g', 15).toStdString();
}

std::string textOf(double v) {
    return significantDigitsText(v).toStdString();
}

} // namespace

TEST(ValueText, NumbersAreWrittenAsQStringNumberWritesThemWithFifteenDigits) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {1.0, "1"},
        {-7.25, "-7.25"},
        {100.0, "100"},
        {150000.5, "150000.5"},
        {12.35, "12.35"},
        {0.1 + 0.2, "0.3"}, // 17 shortest digits: rounded to 15
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {-0.000123, "-0.000123"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1e+15"},
        {1234567890123456.0, "1.23456789012346e+15"},
        {1e20, "1e+20"},
        {1e100, "1e+100"},
        {1.5e-300, "1.5e-300"},
        {5e-324, "4.94065645841247e-324"},
        {1.7976931348623157e308, "1.79769313486232e+308"},
        {42.02838134765625, "42.0283813476563"}, // an exact tie at the 16th digit rounds away from zero
        {-2.975372314453125, "-2.97537231445313"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(textOf(c.value), c.text);
        EXPECT_EQ(textOf(c.value), generalText(c.value));
    }
    // NaN is not finite, so significantDigitsText hands it to QString::number. It is compared only
    // with Qt's text and has no literal in the table.
    EXPECT_EQ(textOf(std::nan("")), generalText(std::nan("")));
    EXPECT_EQ(textOf(-std::nan("")), generalText(-std::nan("")));

    // Amounts as lists hold them, numbers of every size, and doubles of any bits.
    std::mt19937_64 random(20260101);
    // The seed is fixed, so a failure comes back on the next run. The limit is tested once per
    // round of four samples, so a few more than ten differences may be reported.
    int differ = 0;
    for (int i = 0; i < 200000 && differ < 10; ++i) {
        quint64 bits = random();
        double any;
        std::memcpy(&any, &bits, sizeof any);
        // Four kinds of value: any bit pattern, including NaN, infinities and subnormals;
        // hundredths up to 99999999.99; whole numbers below 1e8 scaled by powers of two from -60
        // to 59; thousandths from -1000 to 1000.
        const double samples[] = {any, double(qint64(random() % 10000000000)) / 100.0,
                                  std::ldexp(double(random() % 100000000), int(random() % 120) - 60),
                                  double(qint64(random() % 2000001) - 1000000) / 1000.0};
        for (double v : samples)
            if (textOf(v) != generalText(v)) {
                // Seventeen digits identify the double exactly, so the failing value can be typed
                // in again.
                ADD_FAILURE() << qPrintable(QString::number(v, 'g', 17)) << ": " << textOf(v) << " against "
                              << generalText(v);
                ++differ;
            }
    }
}

TEST(ValueText, DateTimesAreWrittenAsToStringWritesThem) {
    const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    // Years -44 and 12345 take the path through toString, the others that are valid the
    // hand-written one. Milliseconds are cut, not rounded: 23:59:59.999 stays 23:59:59. The last
    // two are invalid and give an empty text.
    const QDateTime cases[] = {
        QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)),
        QDateTime(QDate(2024, 5, 17), QTime(9, 30, 15, 250)),
        QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999)),
        QDateTime(QDate(1, 1, 1), QTime(0, 0)),
        QDateTime(QDate(9999, 12, 31), QTime(12, 0)),
        QDateTime(QDate(-44, 3, 15), QTime(12, 0)),
        QDateTime(QDate(12345, 1, 1), QTime(1, 2, 3)),
        QDateTime(QDate(2024, 5, 17), QTime(9, 30, 15), Qt::UTC),
        QDateTime(QDate(2024, 5, 17), QTime(9, 30, 15), QTimeZone(8 * 3600)),
        QDateTime(),
        QDateTime(QDate(2024, 2, 30), QTime(1, 0)),
    };
    for (const QDateTime& dt : cases)
        EXPECT_EQ(dateTimeText(dt).toStdString(), dt.toString(format).toStdString())
            << qPrintable(dt.toString(Qt::ISODateWithMs));
    EXPECT_EQ(dateTimeText(cases[0]).toStdString(), "2026-03-04 05:06:07");
    EXPECT_TRUE(dateTimeText(QDateTime()).isEmpty());
    // Steps of 97 days run from 1970 into 2182. Day 9, for example, has the time 09:09:03, which
    // tests the leading zeros.
    for (int day = 0; day < 800; ++day) {
        const QDateTime dt(QDate(1970, 1, 1).addDays(day * 97), QTime(day % 24, day % 60, (day * 7) % 60));
        ASSERT_EQ(dateTimeText(dt).toStdString(), dt.toString(format).toStdString());
    }
}
