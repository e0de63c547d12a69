/*
 * Turns pairs of field name and caption into grid columns, in the order listed.
 */
#include "insurance/gridcolumns.h"

#include "platform/text/utf8.h"

namespace tarvik {

QVector<GridColumn> TitledColumns(std::initializer_list<std::pair<const char*, const char*>> columns,
                                  std::initializer_list<std::pair<const char*, int>> widths) {
    QVector<GridColumn> out;
    for (const auto& [field, caption] : columns) {
        GridColumn c(QString::fromLatin1(field), S(caption));
        // Names must match exactly, case included; a width for an unlisted field has no effect.
        for (const auto& [name, width] : widths)
            if (qstrcmp(name, field) == 0) c.width = width;
        out.append(c);
    }
    return out;
}

} // namespace tarvik
