#pragma once

#include <QString>

namespace tarvik {

class ClientDataSet;

// Grid title click: sorts an open dataset by the column, ascending on the first click and
// alternating descending/ascending on further clicks of the same column; then moves to the
// first row. Does nothing on a closed dataset.
void Titleindex(ClientDataSet& dataSet, const QString& fieldName);

} // namespace tarvik
