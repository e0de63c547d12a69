/*
 * Moves length-prefixed messages over a socket with blocking calls. readFrame() reads the header,
 * learns the body's length from it and reads the body; both go through readAtLeast(), which waits
 * in short slices. writeAll() sends in the same manner.
 */
#include "platform/remote/framedsocket.h"

#include "platform/remote/wire.h"

#include <QTcpSocket>
#include <utility>

namespace tarvik::wire {

namespace {
// Longest single wait; between waits the deadline is checked, and when reading also stop_.
constexpr int kSliceMs = 100;
}

// May take up to atMost bytes if they are there already. *got tells how many arrived, even when
// the status is not Ok.
ReadStatus FramedSocket::readAtLeast(char* dst, qint64 atLeast, qint64 atMost, QDeadlineTimer deadline,
                                     bool waitFirst, qint64* got) {
    *got = 0;
    // Only an unbuffered socket can wait first: a buffered one may hold what arrived already.
    waitFirst = waitFirst && socket_.openMode().testFlag(QIODevice::Unbuffered);
    while (*got < atLeast) {
        if (!std::exchange(waitFirst, false)) {
            // Read first: an unbuffered socket reads from the connection here, and learns here that
            // the peer has closed it (a buffered one hands out what it holds).
            const qint64 r = socket_.read(dst + *got, atMost - *got);
            if (r < 0) return ReadStatus::Closed;
            if (r > 0) {
                *got += r;
                continue;
            }
        }
        // Checked after the read, so bytes that arrived before the peer closed are still handed
        // out.
        if (socket_.state() != QAbstractSocket::ConnectedState) return ReadStatus::Closed;
        if (stop_ && stop_->load()) return ReadStatus::Stopped;
        if (deadline.hasExpired()) return ReadStatus::Timeout;
        const qint64 left =
            deadline.isForever() ? kSliceMs : std::min<qint64>(deadline.remainingTime(), kSliceMs);
        // At least 1 ms, as Qt takes -1 for waiting without end. With 30 ms left it waits 30, with
        // 5 s left 100.
        if (!socket_.waitForReadyRead(int(std::max<qint64>(left, 1)))) {
            if (socket_.error() == QAbstractSocket::SocketTimeoutError) continue;
            if (socket_.bytesAvailable() > 0) continue;
            return ReadStatus::Closed;
        }
    }
    return ReadStatus::Ok;
}

ReadStatus FramedSocket::readExact(char* dst, qint64 n, QDeadlineTimer deadline) {
    qint64 got = 0;
    return readAtLeast(dst, n, n, deadline, false, &got);
}

// firstByte limits the idle wait for a message; frameTimeoutMs starts once its first bytes are in
// and covers the rest of header and body together. Negative means no limit.
ReadStatus FramedSocket::readFrame(QByteArray* body, qint64 maxFrame, QDeadlineTimer firstByte,
                                   int frameTimeoutMs, Arrival arrival) {
    char header[kHeaderSize];
    // The first byte, and what else of the header came with it, in one read.
    qint64 got = 0;
    // Asks for no more than the header, so no byte of the body is swallowed here.
    ReadStatus st = readAtLeast(header, 1, kHeaderSize, firstByte, arrival == Arrival::Awaited, &got);
    if (st != ReadStatus::Ok) return st;
    const QDeadlineTimer rest =
        frameTimeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(frameTimeoutMs);
    if (got < kHeaderSize) {
        st = readExact(header + got, kHeaderSize - got, rest);
        if (st != ReadStatus::Ok) return st;
    }
    const quint32 n = frameLength(header);
    // Checked before the resize, so an oversized length allocates nothing.
    if (qint64(n) > maxFrame) throw ProtocolError(QStringLiteral("消息过大（%1 字节）").arg(n));
    body->resize(qsizetype(n));
    return readExact(body->data(), n, rest);
}

// After false, part of the data may already have been sent. A slice that merely times out is tried
// again until the deadline.
bool FramedSocket::writeAll(const QByteArray& data, QDeadlineTimer deadline) {
    if (socket_.write(data) != data.size()) return false;
    while (socket_.bytesToWrite() > 0) {
        if (socket_.state() != QAbstractSocket::ConnectedState) return false;
        if (deadline.hasExpired()) return false;
        const qint64 left =
            deadline.isForever() ? kSliceMs : std::min<qint64>(deadline.remainingTime(), kSliceMs);
        if (!socket_.waitForBytesWritten(int(std::max<qint64>(left, 1))) &&
            socket_.error() != QAbstractSocket::SocketTimeoutError)
            return false;
    }
    return true;
}

} // namespace tarvik::wire
