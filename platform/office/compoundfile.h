#pragma once

// The cells a legacy .xls workbook declares, read from the file itself before the workbook library
// opens it: that library sets aside room for every cell of each sheet's declared area as it opens
// the file, so a few kilobytes declaring full sheets would take gigabytes before a cell is read.

#include <QByteArray>
#include <optional>

namespace tarvik {

// The sum over the file's sheets of their declared rows times columns (each sheet's DIMENSIONS
// record); nothing when the file is no compound file with a workbook stream this reader can walk.
std::optional<qint64> LegacyWorkbookDeclaredCells(const QByteArray& file);

} // namespace tarvik
