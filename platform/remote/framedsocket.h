#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <atomic>

class QTcpSocket;

namespace tarvik::wire {

enum class ReadStatus { Ok, Closed, Timeout, Stopped };

// Whether a frame may be waiting already (Any), or is the answer to a request just sent, which the
// peer has still to write (Awaited): an unbuffered socket then waits before it reads, instead of
// reading nothing first.
enum class Arrival { Any, Awaited };

// Blocking reads and writes of frames on a socket that has no event loop to serve it (the caller's
// own thread waits). Waits in short slices, so that a stop flag is seen promptly.
class FramedSocket {
  public:
    explicit FramedSocket(QTcpSocket& socket, const std::atomic<bool>* stop = nullptr)
        : socket_(socket), stop_(stop) {}

    // Reads one frame body. The first byte may take until firstByte; the rest of the frame must
    // follow within frameTimeoutMs of it (both ignored when forever). Throws ProtocolError for a
    // frame longer than maxFrame (before reading its body).
    ReadStatus readFrame(QByteArray* body, qint64 maxFrame, QDeadlineTimer firstByte, int frameTimeoutMs,
                         Arrival arrival = Arrival::Any);
    // Writes all bytes; false when the socket closed or the deadline passed.
    bool writeAll(const QByteArray& data, QDeadlineTimer deadline);

  private:
    ReadStatus readExact(char* dst, qint64 n, QDeadlineTimer deadline);
    // Reads at least atLeast and at most atMost bytes into dst; got says how many.
    ReadStatus readAtLeast(char* dst, qint64 atLeast, qint64 atMost, QDeadlineTimer deadline, bool waitFirst,
                           qint64* got);
    QTcpSocket& socket_;
    const std::atomic<bool>* stop_;
};

} // namespace tarvik::wire
