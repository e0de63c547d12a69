#pragma once

#include <QVariant>

namespace tarvik {

// Inline: sorting and filtering ask this for every value they compare.

// Whether a value holds a whole number of any width or signedness.
inline bool isIntegralVariant(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// Whether a value holds a number, whole or floating point. Text that reads as a number does not
// count: callers decide themselves when text compares as a number.
inline bool isNumericVariant(const QVariant& v) {
    const int t = v.typeId();
    return isIntegralVariant(v) || t == QMetaType::Double || t == QMetaType::Float;
}

} // namespace tarvik
