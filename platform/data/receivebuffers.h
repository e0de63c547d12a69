#pragma once

// The buffers the parts of a list are received into, used again: a list kept as it was received
// (see RowCells::keep) holds a megabyte a part, and a buffer freed only to be allocated again for
// the next list costs the process its pages again (a fault for every 4 kB, and the kernel's work to
// take them back). A buffer no one holds any more is given back once its part is decoded or its
// list dropped, and the next part received is read into it. At most kMaxBytes are kept for use
// again; the rest goes back to the allocator.

#include <QByteArray>

namespace tarvik::receivebuffers {

inline constexpr qsizetype kMaxBytes = qsizetype(64) << 20;
// Smaller buffers (answers of a few rows) go back to the allocator, larger ones than a part as well.
inline constexpr qsizetype kMinBuffer = qsizetype(64) << 10;
inline constexpr qsizetype kMaxBuffer = qsizetype(4) << 20;

// The room a part after a list's first takes as a rule: about a megabyte of rows, the row that
// passes it and the frame around them. A buffer of less would be allocated anew for nearly every
// part, the sizes of parts differing by a few bytes.
inline constexpr qsizetype kPartRoom = (qsizetype(1) << 20) + (qsizetype(256) << 10);

// An empty array to read a part into: one given back before, with its allocation, when there is one.
QByteArray take();
// The same with room for at least kPartRoom bytes.
QByteArray takePartRoom();
// Keeps bytes for take() when this is their only holder and there is room; drops them otherwise.
void give(QByteArray&& bytes);
// The bytes kept now (for tests).
qsizetype keptBytes();

} // namespace tarvik::receivebuffers
