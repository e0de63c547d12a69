#pragma once

// The texts a field writes for a number and a date-time (Field::valueToString), made without the
// general formatting of QString::number and QDateTime::toString where the value allows: a grid
// writes one for every number and stamp it paints.

#include <QDateTime>
#include <QString>

namespace tarvik {

// A double with at most 15 significant digits, as QString::number(v, 'g', 15) writes it.
QString significantDigitsText(double v);

// A date-time as QDateTime::toString("yyyy-MM-dd hh:mm:ss") writes it (empty when not valid).
QString dateTimeText(const QDateTime& dt);

} // namespace tarvik
