#pragma once

#include "params.h"
#include "platform/data/datapacket.h"
#include "platform/data/delta.h"
#include "platform/data/rowstream.h"

#include <QVariantList>
#include <memory>

namespace tarvik {

// What an application server offers one connected client: the provider calls and the named
// methods of one server object. The application server implements it; connections (in process
// or over a socket) forward to it. Every call throws ServerError with the server's own text
// when it fails.
class ServerSession {
  public:
    virtual ~ServerSession() = default;

    // Runs a select (or "exec name :p1, :p2" of a procedure that answers rows) and returns the rows.
    virtual DataPacket getRecords(const QString& provider, const QString& commandText,
                                  const Params& params) = 0;
    // The same list sent in parts as it is read (the socket server sends each as it comes).
    virtual void streamRecords(const QString& provider, const QString& commandText, const Params& params,
                               RecordStream& out) {
        streamPacket(getRecords(provider, commandText, params), out);
    }
    // The same list handed to a sink on the caller's thread as it is read (in process).
    virtual void getRecordsInto(const QString& provider, const QString& commandText, const Params& params,
                                RowSink& sink) {
        feedPacket(getRecords(provider, commandText, params), sink);
    }
    // Runs any other statement (or a procedure); answers the rows affected (-1 when unknown).
    virtual qint64 execute(const QString& provider, const QString& commandText, const Params& params) = 0;
    // Applies a dataset's change log in one transaction; see ApplyResult.
    virtual ApplyResult applyUpdates(const QString& provider, const QString& commandText,
                                     const DeltaPacket& delta, int maxErrors) = 0;
    // ApplyUpdates under an id the client chose: when an apply of that id committed already (the
    // client lost its answer and asks again), answers the first result without applying again.
    virtual ApplyResult applyUpdatesOnce(const QString& applyId, const QString& provider,
                                         const QString& commandText, const DeltaPacket& delta,
                                         int maxErrors) {
        (void)applyId;
        return applyUpdates(provider, commandText, delta, maxErrors);
    }
    // Applies the change logs of several datasets in one transaction, all or none (see
    // AppServerConnection::applyUpdatesBatch). A non-empty applyId works as in applyUpdatesOnce.
    virtual QVector<ApplyResult> applyUpdatesBatch(const QVector<ApplyItem>& items,
                                                   const QString& applyId) = 0;
    // Calls a named method. Arguments passed by reference are updated in place.
    virtual QVariant call(const QString& method, QVariantList& args) = 0;
    // Stops the call running now, from any thread (its client went away or the server stops); the
    // call fails and writes nothing. Later calls fail too.
    virtual void interrupt() {}
    // Where the client connects from (the server's log names it).
    virtual void setPeer(const QString& peer) { (void)peer; }
    // Whether the session is past its login: an operator logged in, or the server asks for none (the
    // socket server counts the sessions of an address with and without a login apart).
    virtual bool loggedIn() const { return false; }
};

// Hands out sessions of its server objects by name ("qirn_server.rdm", ...).
// Throws ServerError for an unknown object name or a wrong access key.
class ServerHost {
  public:
    virtual ~ServerHost() = default;
    virtual std::unique_ptr<ServerSession> openSession(const QString& serverObjectName,
                                                       const QString& accessKey = QString()) = 0;
};

} // namespace tarvik
