#pragma once

// The spreadsheet templates and imports of the showroom traffic and call lists: the general
// layouts of the two templates, and the exports of two makers' systems that hold visits and calls
// in one sheet. Each processed row gets its result in a result column; the workbook with the
// results is then shown to the operator.

#include <QString>
#include <QStringList>
#include <QVariant>

namespace tarvik {

class Sheet;
class Tdhjlmlf;
class Tklmlf;

// The titles of the general layouts' templates; a file of a general layout without them is refused.
QStringList ShowroomImportTitles();
QStringList CallImportTitles();
// "模板": the empty workbook with the headers of the general layout, saved on the desktop.
void WriteShowroomTemplate();
void WriteCallTemplate();
// "导入": the layout by the dealer's brand.
void ImportShowroomTraffic(Tklmlf& list);
void ImportCalls(Tdhjlmlf& list);

// Cell conversions of the imports. A text with "-" read as a date gives "yyyyMMdd", one with ":"
// read as a time "hhmmss" (or "hhmm"); a text that cannot be read stays as it is.
QString ImportDate(const QVariant& cell, const QString& text);
QString ImportTime(const QVariant& cell, const QString& text, bool minutesOnly = false);
// A fraction of a day as "hhmmss" (or "hhmm"); false when the cell is no number.
bool DayFractionTime(const QString& text, bool minutesOnly, QString* time);

} // namespace tarvik
