#include "platform/data/valuetext.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace tarvik {

QString significantDigitsText(double v) {
    constexpr int kDigits = 15;
    if (v == 0) return QStringLiteral("0"); // negative zero too, as QString::number writes it
    // Subnormal numbers hold fewer digits than the argument below needs.
    if (!std::isfinite(v) || std::fabs(v) < std::numeric_limits<double>::min()) return QString::number(v, 'g', kDigits);
    // The shortest digits that read back as v. When there are at most 15, v rounded to 15 digits is
    // those digits: v lies within half a unit in the last place of them, and that is less than half
    // a unit of the 15th digit, so no tie between two roundings can arise. Longer ones go the general
    // way, which rounds ties as QString::number does.
    char shortest[32];
    const auto made = std::to_chars(shortest, shortest + sizeof shortest, v, std::chars_format::scientific);
    if (made.ec != std::errc()) return QString::number(v, 'g', kDigits);
    const char* end = made.ptr;
    const char* e = static_cast<const char*>(std::memchr(shortest, 'e', size_t(end - shortest)));
    if (!e) return QString::number(v, 'g', kDigits);
    const bool negative = shortest[0] == '-';
    char digits[kDigits];
    int count = 0;
    for (const char* c = shortest + (negative ? 1 : 0); c < e; ++c) {
        if (*c == '.') continue;
        if (count == kDigits) return QString::number(v, 'g', kDigits);
        digits[count++] = *c;
    }
    while (count > 1 && digits[count - 1] == '0')
        --count;
    int exponent = 0;
    if (std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), end, exponent).ec != std::errc())
        return QString::number(v, 'g', kDigits);
    // As %g with 15 digits: scientific below 1e-4 and from 1e15, with a signed exponent of at
    // least two digits; else fixed, without trailing zeros.
    char out[48];
    int n = 0;
    if (negative) out[n++] = '-';
    if (exponent < -4 || exponent >= kDigits) {
        out[n++] = digits[0];
        if (count > 1) {
            out[n++] = '.';
            for (int i = 1; i < count; ++i)
                out[n++] = digits[i];
        }
        out[n++] = 'e';
        out[n++] = exponent < 0 ? '-' : '+';
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude >= 100) out[n++] = char('0' + magnitude / 100);
        out[n++] = char('0' + magnitude / 10 % 10);
        out[n++] = char('0' + magnitude % 10);
    } else if (exponent < 0) {
        out[n++] = '0';
        out[n++] = '.';
        for (int i = -1; i > exponent; --i)
            out[n++] = '0';
        for (int i = 0; i < count; ++i)
            out[n++] = digits[i];
    } else {
        for (int i = 0; i <= exponent; ++i)
            out[n++] = i < count ? digits[i] : '0';
        if (count > exponent + 1) {
            out[n++] = '.';
            for (int i = exponent + 1; i < count; ++i)
                out[n++] = digits[i];
        }
    }
    return QString::fromLatin1(out, n);
}

QString dateTimeText(const QDateTime& dt) {
    if (!dt.isValid()) return QString();
    int year, month, day;
    dt.date().getDate(&year, &month, &day);
    if (year < 1 || year > 9999) return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const QTime t = dt.time();
    char16_t out[19];
    const auto put = [&out](int at, int value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10)
            out[at + i] = char16_t(u'0' + value % 10);
    };
    put(0, year, 4);
    out[4] = u'-';
    put(5, month, 2);
    out[7] = u'-';
    put(8, day, 2);
    out[10] = u' ';
    put(11, t.hour(), 2);
    out[13] = u':';
    put(14, t.minute(), 2);
    out[16] = u':';
    put(17, t.second(), 2);
    return QString(reinterpret_cast<const QChar*>(out), 19);
}

} // namespace tarvik
