/*
 * Writes amounts in Chinese capital numerals and holds small helpers for dates and texts.
 * MoneyToChinese places the amount in a field of fifteen characters, so that the position alone
 * decides the unit. It then walks from the first non-zero digit, hands ordinary digits to
 * AppendChineseDigit and tidies surplus zeros at the end. Of the date helpers, WeekdayName throws
 * on a bad date, while IsValidYmd answers false.
 */
#include "core/moneytext.h"

#include "platform/data/errors.h"

#include <QDate>
#include <QRegularExpression>
#include <cmath>

namespace tarvik {

namespace {

// The index is the digit's value: position 5 holds 伍.
const QString kNumerals = QStringLiteral("零壹贰叁肆伍陆柒捌玖");

// Unit of each position 1..15 of the right-aligned amount text (13 is the decimal point).
QString unitAt(int position) {
    // Positions run in groups of four ending in 亿, 万 and 元, which is why 仟, 佰 and 拾 come back
    // every four places.
    switch (position) {
    case 1:
    case 5:
    case 9:
        return QStringLiteral("仟");
    case 2:
    case 6:
    case 10:
        return QStringLiteral("佰");
    case 3:
    case 7:
    case 11:
        return QStringLiteral("拾");
    case 4:
        return QStringLiteral("亿");
    case 8:
        return QStringLiteral("万");
    case 12:
        return QStringLiteral("元");
    case 14:
        return QStringLiteral("角");
    case 15:
        return QStringLiteral("分");
    default:
        return QString();
    }
}

} // namespace

// A run of zeros yields one 零, because only its last zero sees a next character other than "0". In
// 1001 the first zero adds nothing and the second adds 零.
int AppendChineseDigit(QString& text, const QString& unit, QChar digit, QChar next, int written) {
    if (digit != QLatin1Char('0')) {
        QString numeral;
        DigitToChinese(QString(digit), numeral);
        text += numeral + unit;
        return 4;
    }
    if (next != QLatin1Char('0') && written != 0) {
        text += QStringLiteral("零");
        return 2;
    }
    return 0;
}

void DigitToChinese(const QString& digit, QString& out) {
    // Only ASCII digits pass; another digit character would give an index outside kNumerals.
    if (digit.size() == 1 && digit[0] >= QLatin1Char('0') && digit[0] <= QLatin1Char('9'))
        out = kNumerals.mid(digit[0].unicode() - '0', 1);
}

QString MoneyToChinese(double amount) {
    // Amounts that round to no cents, such as 0.004, end here; the walk below needs a non-zero
    // digit to start from.
    if (std::llround(amount * 100.0) == 0) return QStringLiteral("零元整");

    // Right-aligned into positions 1..15: point on 13, 角 on 14, 分 on 15. The sign is never
    // written, so it is left out before the text is placed: a minus sign in front of twelve integer
    // digits would push the last digit out of the fifteen positions.
    QString s = QString::asprintf("%12.2f", std::fabs(amount)).trimmed();
    // 1234.56 fills positions 9 to 15: the 4 lands on 12 (元), the point on 13 and the 6 on 15 (分).
    s = s.rightJustified(15, QLatin1Char(' '), true);
    auto at = [&s](int position) { return s[position - 1]; };

    // Skips padding and leading zeros: 0.50 starts at 14 and gives 伍角.
    int start = 0;
    for (int p = 1; p <= 15; ++p) {
        if (at(p) >= QLatin1Char('1') && at(p) <= QLatin1Char('9')) {
            start = p;
            break;
        }
    }

    QString text;
    int written = 0;
    for (int p = start; start > 0 && p <= 15; ++p) {
        const QChar digit = at(p);
        if ((p == 4 || p == 8) && digit == QLatin1Char('0')) {
            text += unitAt(p) + QStringLiteral("零");
            written += 2;
        } else if (p == 12 && digit == QLatin1Char('0') && written != 0) {
            // The unit is needed even when its digit is zero: 120 gives 壹佰贰拾元整.
            text += QStringLiteral("元");
            written += 2;
        } else if (p == 13) {
            if (at(14) == QLatin1Char('0') && at(15) == QLatin1Char('0')) {
                text += QStringLiteral("整");
                break;
            }
        } else if (p == 15 && digit == QLatin1Char('0')) {
            // A zero on the last place writes nothing, so 1.50 ends as 壹元伍角.
            break;
        } else {
            // Position 15 has no successor, so a space stands in and the read stays inside the
            // text.
            const QChar next = p < 15 ? at(p + 1) : QChar(QLatin1Char(' '));
            written += AppendChineseDigit(text, unitAt(p), digit, next, written);
        }
    }

    if (!text.contains(QStringLiteral("整")) && !text.contains(QStringLiteral("角")) &&
        !text.contains(QStringLiteral("分")))
        text += QStringLiteral("整");
    // 100001 first gives 壹拾万零零壹元整, with one 零 from the 万 place and one from the digit step.
    text.replace(QStringLiteral("零零"), QStringLiteral("零"));
    // 100000 first gives 壹拾万零元整; the 零 in front of 元 is dropped here.
    text.replace(QStringLiteral("零元"), QStringLiteral("元"));
    return text.trimmed();
}

QString WeekdayName(const QString& date) {
    static const QRegularExpression separated(QStringLiteral("^(\\d{4})[-/](\\d{1,2})[-/](\\d{1,2})$"));
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    const QString t = date.trimmed();
    QRegularExpressionMatch m = separated.match(t);
    if (!m.hasMatch()) m = compact.match(t);
    QDate d;
    if (m.hasMatch()) d = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Catches both a text that fits neither pattern, which leaves d invalid, and an impossible day
    // such as 2023-02-30.
    if (!d.isValid()) throw Error(QStringLiteral("'%1' is not a valid date").arg(date));
    static const QString names = QStringLiteral("日一二三四五六");
    return names.mid(d.dayOfWeek() % 7, 1); // Qt counts Monday 1 .. Sunday 7
}

bool IsValidYmd(const QString& text) {
    if (text.size() != 8) return false;
    // The digits are checked first because toInt also accepts a sign: "+1" would pass as month 1.
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    const int year = text.left(4).toInt();
    if (year < 1) return false;
    return QDate::isValid(year, text.mid(4, 2).toInt(), text.mid(6, 2).toInt());
}

QString RightText(const QString& text, int count) {
    if (count < 0 || count >= text.size()) return text;
    return text.right(count);
}

// Only the last dot counts: "a.tar.gz" gives ".gz", and "name." gives ".".
QString GetFileExtension(const QString& name) {
    const QString t = name.trimmed();
    const qsizetype dot = t.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : t.mid(dot);
}

} // namespace tarvik
