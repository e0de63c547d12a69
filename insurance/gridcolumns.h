#pragma once

// The grid columns of the insurance forms from a table of field names and captions; the columns named
// in `widths` get that width (pixels), the others the grid's default.

#include "platform/ui/datagrid.h"

#include <initializer_list>
#include <utility>

namespace tarvik {

QVector<GridColumn> TitledColumns(std::initializer_list<std::pair<const char*, const char*>> columns,
                                  std::initializer_list<std::pair<const char*, int>> widths = {});

} // namespace tarvik
