#pragma once

// Change logs written by hand for the tests of applies: a field of the delta, and a row inserted,
// modified (the changed flags from the values that differ) or deleted.

#include "platform/data/datapacket.h"
#include "platform/data/delta.h"

namespace tarvik::testing {

inline FieldDef field(const char* name, FieldType t = FieldType::String, int size = 20) {
    FieldDef f;
    f.name = QString::fromLatin1(name);
    f.type = t;
    f.size = size;
    return f;
}

inline RowChange insertRow(const Row& values) {
    RowChange c;
    c.kind = RowChange::Insert;
    c.newValues = values;
    c.changed = QVector<bool>(values.size(), true);
    return c;
}

inline RowChange modifyRow(const Row& oldValues, const Row& newValues) {
    RowChange c;
    c.kind = RowChange::Modify;
    c.oldValues = oldValues;
    c.newValues = newValues;
    for (int i = 0; i < oldValues.size(); ++i)
        c.changed << (oldValues[i] != newValues[i]);
    return c;
}

inline RowChange deleteRow(const Row& oldValues) {
    RowChange c;
    c.kind = RowChange::Delete;
    c.oldValues = oldValues;
    return c;
}

} // namespace tarvik::testing
