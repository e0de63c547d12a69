#pragma once

// Checks a CBOR item that came from outside before anything decodes it.

#include <QByteArrayView>
#include <QtGlobal>

namespace tarvik {

// Checks one CBOR item that came from outside before it is decoded, without building it and without
// recursion: well-formed heads, definite lengths only, nesting at most maxDepth deep, and no more
// than *itemBudget items in all. The budget is lessened by the items counted, so that the documents
// of one message can share it. Byte strings are not looked into. An array or a map (an empty one too)
// counts as containerCost items: decoded, each takes far more memory than a plain value.
enum class CborCheck { Ok, Malformed, TooDeep, TooManyItems };
CborCheck checkCborItem(QByteArrayView bytes, int maxDepth, qint64* itemBudget, int containerCost = 1);

} // namespace tarvik
