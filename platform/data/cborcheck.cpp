/*
 * Walks the heads of a CBOR item in one loop, keeping the counts of unread items on an explicit
 * stack instead of recursing. The budget is reduced as it goes, also when the check fails.
 */
#include "cborcheck.h"

#include <vector>

namespace tarvik {

CborCheck checkCborItem(QByteArrayView bytes, int maxDepth, qint64* itemBudget, int containerCost) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const uchar* const end = p + bytes.size();
    // Items still to read in each open container, innermost last.
    std::vector<quint64> open;
    quint64 left = 1; // items at the current level
    for (;;) {
        // A loop, because the last item of an inner container may also be the last of its parents.
        while (left == 0) {
            if (open.empty()) {
                if (p != end) return CborCheck::Malformed;
                return CborCheck::Ok;
            }
            left = open.back();
            open.pop_back();
        }
        --left;
        if (--*itemBudget < 0) return CborCheck::TooManyItems;
        if (p == end) return CborCheck::Malformed;
        const quint8 b = *p++;
        const quint8 major = b >> 5, info = b & 0x1f;
        quint64 arg = info;
        // Values 24 to 27 announce 1, 2, 4 or 8 argument bytes, big-endian: 0x19 0x01 0xf4 gives
        // 500.
        if (info >= 24) {
            if (info > 27) return CborCheck::Malformed;
            const int n = 1 << (info - 24);
            if (end - p < n) return CborCheck::Malformed;
            arg = 0;
            for (int i = 0; i < n; ++i)
                arg = (arg << 8) | *p++;
        }
        quint64 inner = 0;
        switch (major) {
        case 2:
        case 3:
            if (arg > quint64(end - p)) return CborCheck::Malformed;
            p += arg;
            continue;
        case 4:
        case 5:
            // Every item takes a byte at least: a longer claim cannot be true.
            if (arg > quint64(end - p) / (major == 5 ? 2 : 1)) return CborCheck::Malformed;
            // The container was already counted once above, hence the minus one.
            if ((*itemBudget -= containerCost - 1) < 0) return CborCheck::TooManyItems;
            inner = major == 5 ? 2 * arg : arg;
            break;
        case 6:
            inner = 1;
            break;
        default:
            continue;
        }
        if (inner == 0) continue;
        // Empty containers never get here; with maxDepth 1, [1] and [[]] pass but [[1]] is too
        // deep. A tag takes a level too.
        if (int(open.size()) >= maxDepth) return CborCheck::TooDeep;
        open.push_back(left);
        left = inner;
    }
}

} // namespace tarvik
