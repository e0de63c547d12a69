#pragma once

#include <QString>

namespace tarvik {

// The amount in Chinese capital numerals as contracts, receipts and invoices print it
// ("壹仟零壹元整"). The sign is not shown; amounts below one trillion.
QString MoneyToChinese(double amount);

// One step of MoneyToChinese: a digit other than "0" appends its numeral and the unit and answers
// 4; a "0" appends one "零" and answers 2 when next is not "0" and something was written already
// (written != 0); otherwise it appends nothing and answers 0.
int AppendChineseDigit(QString& text, const QString& unit, QChar digit, QChar next, int written);

// "0".."9" -> "零".."玖" into out; any other text leaves out unchanged.
void DigitToChinese(const QString& digit, QString& out);

// The weekday character of a date ("日", "一" .. "六"). Accepts "yyyy-M-d", "yyyy/M/d" and
// "yyyyMMdd"; throws tarvik::Error for a text that is not a date.
QString WeekdayName(const QString& date);

// True when text is exactly eight digits forming a valid calendar date yyyyMMdd.
bool IsValidYmd(const QString& text);

// The last count characters; the whole text when it is shorter or count is negative.
QString RightText(const QString& text, int count);

// The part of the trimmed name from its last "." on, dot included; empty without a ".".
QString GetFileExtension(const QString& name);

} // namespace tarvik
