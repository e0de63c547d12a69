#pragma once

// The connection interface the datasets talk through. It lives with the datasets, its user; the
// connections themselves (in process, socket) are built in platform/remote.

#include "platform/data/datapacket.h"
#include "platform/data/delta.h"
#include "platform/data/params.h"
#include "platform/data/rowstream.h"

#include <QObject>
#include <QVariantList>

namespace tarvik {

// A client's connection to one server object of an application server. Datasets reach the server
// only through it. Opening is implicit: every call connects first when the connection is down.
// Calls throw ConnectionError when the server cannot be reached and ServerError with the server's
// own message when it refuses.
class AppServerConnection : public QObject {
    Q_OBJECT
  public:
    explicit AppServerConnection(QObject* parent = nullptr) : QObject(parent) {}
    ~AppServerConnection() override = default;

    const QString& serverName() const { return serverName_; }
    void setServerName(const QString& name) { serverName_ = name; }

    virtual void open() = 0;
    virtual void close() = 0;
    virtual bool connected() const = 0;

    virtual DataPacket getRecords(const QString& provider, const QString& commandText,
                                  const Params& params) = 0;
    // The same list handed to a sink as it arrives (a socket connection fills it chunk by chunk).
    // When the sink throws, the rest of the answer is dropped, the connection stays usable and the
    // sink's exception is raised.
    virtual void getRecordsInto(const QString& provider, const QString& commandText, const Params& params,
                                RowSink& sink) {
        feedPacket(getRecords(provider, commandText, params), sink);
    }
    // Sends the request of a list ahead of its turn, so that the server works on it while the client
    // does other things: the next call, when it asks for the same list (provider, statement and
    // parameters alike), takes that answer (the list as it stood when it was asked) instead of asking
    // again; any other call first reads the answers asked ahead and drops them unused, so that what
    // it asks sees its own effects and what others wrote meanwhile. Nothing is asked ahead on a
    // connection that is not up. Default: nothing (the call asks as always).
    virtual void askAhead(const QString& provider, const QString& commandText, const Params& params) {
        Q_UNUSED(provider);
        Q_UNUSED(commandText);
        Q_UNUSED(params);
    }
    // What a call asked ahead does at the server (see callAhead).
    enum class CallEffect {
        Reads,    // reads only: its answer goes as a list's does, and the call is made again
        MayWrite, // may change what the server holds: its answer is kept, the call never made twice
    };
    // Sends a call ahead of its turn in the same way: the next call of the same method with the same
    // arguments takes its answer. A call that only reads is then like a list: any other call first
    // drops its answer, and it is made again when it comes. A call that may change what the server
    // holds is never made twice: a request between the two reads its answer and keeps it for the
    // call, and a call whose answer went with the connection meets that loss (ConnectionError).
    // Default: nothing (the call is made as always).
    virtual void callAhead(const QString& method, const QVariantList& args, CallEffect effect = CallEffect::MayWrite) {
        Q_UNUSED(method);
        Q_UNUSED(args);
        Q_UNUSED(effect);
    }
    virtual qint64 execute(const QString& provider, const QString& commandText, const Params& params) = 0;
    virtual ApplyResult applyUpdates(const QString& provider, const QString& commandText,
                                     const DeltaPacket& delta, int maxErrors) = 0;
    // The change logs of several datasets of one document in one call and one server transaction:
    // all are written or none. Answers one result per item, in order. When any item has more
    // rejected rows than its maxErrors allows, nothing is written and every result says
    // committed = false (each listing its own rejected rows); otherwise every item is committed.
    // A connection that cannot do it throws ServerError.
    virtual QVector<ApplyResult> applyUpdatesBatch(const QVector<ApplyItem>& items);
    virtual QVariant call(const QString& method, QVariantList& args) = 0;

  signals:
    void connectedChanged(bool connected);

  private:
    QString serverName_;
};

} // namespace tarvik
