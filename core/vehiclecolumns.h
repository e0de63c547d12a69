#pragma once

// The columns of a received vehicle (the receipt view view_rkcltj: the receipt and its vehicle line)
// under their captions, as the receiving statistics' detail and the fund plans' receipts list them.

#include "platform/ui/datagrid.h"

namespace tarvik {

const QVector<GridColumn>& ReceivedVehicleColumns();

} // namespace tarvik
