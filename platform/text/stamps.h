#pragma once

// How the system shows its stamps: fourteen digits "yyyymmddhhnnss" as "yyyy/mm/dd hh:nn:ss" (or
// with another separator between the date's parts, "yyyy-mm-dd hh:nn:ss"). Every grid cell, field
// and label that shows a stamp goes through here.
#include <QString>

namespace tarvik {

// The stamp as shown; a text that is not fourteen digits (blanks around them aside) comes back as
// it was given.
QString StampText(const QString& stamp, QChar dateSeparator = QLatin1Char('/'));

} // namespace tarvik
