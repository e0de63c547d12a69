#pragma once

#include <QString>

namespace tarvik {

// Dates and times are stored as text: a day as eight digits "yyyymmdd", a time stamp as fourteen
// "yyyymmddhhmmss". Where the operator reads one (a grid's column, a read-only edit) whose caption
// names a date or a time, it is shown with its separators as the edit masks give them:
// "2026/12/24" and "2026/12/24 19:26:09". What is stored and edited stays the digits.

// A caption that names a date or a time ("接洽日期", "最后跟进时间", "生日").
bool CaptionNamesADate(const QString& caption);

// The text of a stored day or stamp as the operator reads it; a null string when the text is not
// one (blanks around it are left out).
QString StoredDateShown(const QString& text);

} // namespace tarvik
