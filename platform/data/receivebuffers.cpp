#include "platform/data/receivebuffers.h"

#include <mutex>
#include <vector>

namespace tarvik::receivebuffers {

namespace {

struct Pool {
    std::mutex mutex;
    std::vector<QByteArray> kept; // the last given back is taken first: its pages are the warmest
    qsizetype bytes = 0;
};

Pool& pool() {
    static Pool* p = new Pool; // lives to the end of the process: lists may be dropped at its exit
    return *p;
}

} // namespace

QByteArray take() {
    Pool& p = pool();
    std::lock_guard lock(p.mutex);
    if (p.kept.empty()) return QByteArray();
    QByteArray b = std::move(p.kept.back());
    p.kept.pop_back();
    p.bytes -= b.capacity();
    return b;
}

QByteArray takePartRoom() {
    QByteArray b = take();
    if (b.capacity() < kPartRoom) b.reserve(kPartRoom);
    return b;
}

void give(QByteArray&& bytes) {
    QByteArray b = std::move(bytes);
    const qsizetype capacity = b.capacity();
    // Held elsewhere as well (a copy of the part), the bytes are not this buffer's to write again.
    if (b.isNull() || b.data_ptr().needsDetach() || capacity < kMinBuffer || capacity > kMaxBuffer) return;
    b.resize(0); // keeps the allocation
    Pool& p = pool();
    std::lock_guard lock(p.mutex);
    if (p.bytes + capacity > kMaxBytes) return;
    p.bytes += capacity;
    p.kept.push_back(std::move(b));
}

qsizetype keptBytes() {
    Pool& p = pool();
    std::lock_guard lock(p.mutex);
    return p.bytes;
}

} // namespace tarvik::receivebuffers
