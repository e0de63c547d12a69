#pragma once

// The customer archive's columns (khda) with their captions, in the lists' order: the mark "选中"
// (xsbm), the outlet, the customer and the vehicle first. The archive lists show them; the data
// module's archive set carries the captions, so every grid over it (the customer link picker) shows
// them too.

#include <QVector>
#include <utility>

namespace tarvik {

const QVector<std::pair<const char*, const char*>>& ArchiveColumns();

} // namespace tarvik
