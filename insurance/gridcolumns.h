#pragma once

// The grid columns of the insurance forms from a table of field names and captions.

#include "platform/ui/datagrid.h"

#include <initializer_list>
#include <utility>

namespace tarvik {

QVector<GridColumn> TitledColumns(std::initializer_list<std::pair<const char*, const char*>> columns);

} // namespace tarvik
