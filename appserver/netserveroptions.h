#pragma once

// What a TCP server is started with: its address, its limits and timeouts, its certificate.
#include "platform/remote/wire.h"

#include <QHostAddress>
#include <QSslCertificate>
#include <QSslKey>
#include <functional>

namespace tarvik {

struct NetServerOptions {
    QHostAddress address = QHostAddress(QHostAddress::LocalHost);
    quint16 port = 211; // 0: any free port (see NetServer::port())
    // Largest message accepted after the handshake, compressed and uncompressed; before it, a
    // handshake's worth (wire::kHelloMaxMessage).
    qint64 maxMessage = wire::kDefaultServerMaxMessage;
    // Values one request may hold (see wire::DecodeLimits).
    qint64 maxItems = wire::kDefaultServerMaxItems;
    // Values of the requests decoded and not yet answered, over all connections: a request waits for
    // its share (without holding a worker) while others hold the rest.
    qint64 decodeItems = 2 * wire::kDefaultServerMaxItems;
    // Values of the saves sent in parts and held until their last part, over all connections: a part
    // beyond them refuses its save with a message (nothing of it is written).
    qint64 heldSaveItems = 8 * wire::kDefaultServerMaxItems;
    // Time the rest of a message may take once its first byte has arrived.
    int frameTimeoutMs = 30000;
    // Time from connecting to an accepted handshake.
    int handshakeTimeoutMs = 10000;
    // A session that sends nothing for this long is closed (the client reconnects by itself).
    int idleTimeoutMs = 30 * 60 * 1000;
    // Connections served at once; more are refused with a message and closed.
    int maxConnections = 1000;
    // Threads that run requests (each request of a session runs on one of them).
    int workers = 16;
    // Before it listens, the server starts its workers (which then stay, idle or not) and opens a
    // connection of the dealer database for each of them (as many as its pool allows), so that the
    // first requests after a start wait neither for a thread nor for a connection. Otherwise both are
    // made as requests first need them, and a thread idle for half a minute ends.
    bool readyAtStart = false;
    // Bytes of unfinished messages that all connections together may hold; a connection waits to
    // receive more while they are used up.
    qint64 receiveBudget = 256LL * 1024 * 1024;
    // Large requests (a frame over 1 MiB, or a message over 64 KiB, which may hold as many values)
    // decoded and run at once; the others wait for their turn without holding a worker. Their
    // memory is what a large request costs.
    int largeRequests = 2;
    // Connections from one address that have not finished their handshake; more are closed at once.
    int maxHandshakesPerAddress = 128;
    // Sessions of one address: those still without a login, and those logged in, each counted apart.
    // A handshake or a login beyond them is refused and its connection closed.
    int maxLoginWaitsPerAddress = 128;
    int maxSessionsPerAddress = 500;
    // A connection whose peer takes nothing of its answers for this long is closed (a list waits
    // for its reader meanwhile without holding a worker).
    int writeStallMs = 60000;
    // A list whose reader has kept it waiting this long in all gives way once another session's
    // request waits for a worker or a database connection: it is stopped with a message, and its
    // worker and connection go to the others (the session goes on).
    int listYieldMs = 10000;
    // How answers are framed on connections that stay on this host (127.0.0.1, ::1): wire::kStored
    // (neither compressed nor checksummed) for peers that read stored frames, zlib level 1 for older
    // ones; or a zlib level for every peer there. Other hosts always get level 1.
    int loopbackLevel = wire::kStored;
    // Failed access keys from one address before it has to wait between tries.
    int freeKeyFailures = 5;
    // The first wait after those, in milliseconds; it doubles with every further failure, up to a minute.
    int keyWaitMs = 250;
    // The installation's certificate and key: connections that reach the server on an address
    // other than 127.0.0.1 or ::1 are encrypted with them (see tls.h). Needed to listen there.
    QSslCertificate certificate;
    QSslKey privateKey;
    // Connection events and refusals (never keys or data), escaped and cut; null: silent.
    std::function<void(const QString&)> log;
};

} // namespace tarvik
