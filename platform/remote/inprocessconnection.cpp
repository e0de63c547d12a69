/*
 * Answers the connection's data calls from a session object in the same process, with no encoding
 * or socket in between. The calls reach the session through one accessor that opens it on first
 * use, so a caller need not open first. Nothing is caught here: what the host or session throws
 * reaches the caller unchanged.
 */
#include "appserverconnection.h"

#include "platform/data/errors.h"

namespace tarvik {

InProcessConnection::InProcessConnection(ServerHost* host, const QString& serverName, QObject* parent)
    : AppServerConnection(parent), host_(host) {
    setServerName(serverName);
}

InProcessConnection::~InProcessConnection() = default;

void InProcessConnection::open() {
    if (session_) return;
    if (!host_) throw ConnectionError(QStringLiteral("没有可用的应用服务器"));
    // When the host throws, session_ stays empty and no signal goes out, so a later call tries
    // again.
    session_ = host_->openSession(serverName());
    emit connectedChanged(true);
}

void InProcessConnection::close() {
    if (!session_) return;
    // Reset before the signal: a slot that makes a call from it gets a new session.
    session_.reset();
    emit connectedChanged(false);
}

ServerSession& InProcessConnection::session() {
    open();
    return *session_;
}

DataPacket InProcessConnection::getRecords(const QString& provider, const QString& commandText,
                                           const Params& params) {
    return session().getRecords(provider, commandText, params);
}

void InProcessConnection::getRecordsInto(const QString& provider, const QString& commandText,
                                         const Params& params, RowSink& sink) {
    session().getRecordsInto(provider, commandText, params, sink);
}

qint64 InProcessConnection::execute(const QString& provider, const QString& commandText,
                                    const Params& params) {
    return session().execute(provider, commandText, params);
}

ApplyResult InProcessConnection::applyUpdates(const QString& provider, const QString& commandText,
                                              const DeltaPacket& delta, int maxErrors) {
    return session().applyUpdates(provider, commandText, delta, maxErrors);
}

QVector<ApplyResult> InProcessConnection::applyUpdatesBatch(const QVector<ApplyItem>& items) {
    // No apply id: a direct call cannot lose its answer on the way.
    return session().applyUpdatesBatch(items, QString());
}

QVariant InProcessConnection::call(const QString& method, QVariantList& args) {
    // The session changes the caller's own list, so nothing is copied back.
    return session().call(method, args);
}

} // namespace tarvik
