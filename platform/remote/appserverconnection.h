/*
 * Declares an AppServerConnection that works through a ServerSession it owns, next to a plain
 * pointer to the ServerHost. Records are returned whole as a DataPacket or passed to a RowSink,
 * and changes are applied singly or as a batch.
 */
#pragma once

#include "platform/data/connection.h"
#include "serversession.h"

#include <QObject>

namespace tarvik {

// Calls a server object in the same process: tests, benchmarks and the embedded default.
class InProcessConnection : public AppServerConnection {
    Q_OBJECT
  public:
    InProcessConnection(ServerHost* host, const QString& serverName, QObject* parent = nullptr);
    ~InProcessConnection() override;

    void open() override;
    void close() override;
    // No separate flag is kept: holding a session is what being connected means.
    bool connected() const override { return session_ != nullptr; }

    DataPacket getRecords(const QString& provider, const QString& commandText, const Params& params) override;
    void getRecordsInto(const QString& provider, const QString& commandText, const Params& params,
                        RowSink& sink) override;
    qint64 execute(const QString& provider, const QString& commandText, const Params& params) override;
    ApplyResult applyUpdates(const QString& provider, const QString& commandText, const DeltaPacket& delta,
                             int maxErrors) override;
    QVector<ApplyResult> applyUpdatesBatch(const QVector<ApplyItem>& items) override;
    // args is a non-const reference, so the call can hand values back in it.
    QVariant call(const QString& method, QVariantList& args) override;

  private:
    ServerSession& session();
    ServerHost* host_;
    std::unique_ptr<ServerSession> session_;
};

} // namespace tarvik
