#include "insurance/gridcolumns.h"

#include "platform/text/utf8.h"

namespace tarvik {

QVector<GridColumn> TitledColumns(std::initializer_list<std::pair<const char*, const char*>> columns) {
    QVector<GridColumn> out;
    for (const auto& [field, caption] : columns)
        out.append(GridColumn(QString::fromLatin1(field), S(caption)));
    return out;
}

} // namespace tarvik
