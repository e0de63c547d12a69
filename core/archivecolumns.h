#pragma once

// The customer archive's columns (khda) with their captions, in the lists' order: the mark "选中"
// (xsbm), the outlet, the customer and the vehicle first. The archive lists show them; the data
// module's archive set carries the captions, so every grid over it (the customer link picker) shows
// them too.

#include <QVector>
#include <utility>

namespace tarvik {

const QVector<std::pair<const char*, const char*>>& ArchiveColumns();
// The archive's other columns, which the lists do not show, with their captions for the grids that
// show every column of the archive set (the customer link picker).
const QVector<std::pair<const char*, const char*>>& ArchiveOtherColumns();
// The archive's columns that no form reads or writes: hidden in every grid over the archive set.
const QVector<const char*>& ArchiveUnusedColumns();

} // namespace tarvik
