#pragma once

// The socket server of an in-process application server on a free loopback port, and clients of it:
// what a benchmark of lists through the socket starts with.

#include "appserver/appserver.h"
#include "appserver/backend/sqlite/sqlitedatabase.h"
#include "appserver/netserver.h"
#include "platform/data/clientdataset.h"
#include "platform/data/querybuilder.h"
#include "platform/remote/socketconnection.h"

#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace tarvik {

class LoopbackServer {
  public:
    explicit LoopbackServer(AppServer& server) : LoopbackServer(server, NetServerOptions()) {}
    // The options' port is replaced by a free one.
    LoopbackServer(AppServer& server, NetServerOptions o) {
        o.port = 0;
        net_ = std::make_unique<NetServer>(server, o);
        net_->start();
    }

    // A new client of the main server object (it connects on first use).
    std::unique_ptr<SocketConnection> connect() const {
        auto c = std::make_unique<SocketConnection>(QString::fromLatin1(kMainServerObject));
        c->setAddress(QStringLiteral("127.0.0.1"));
        c->setPort(net_->port());
        return c;
    }

    quint16 port() const { return net_->port(); }

  private:
    std::unique_ptr<NetServer> net_;
};

// A dealer database of the full schema in a folder of its own, filled by the benchmark in one
// transaction, behind an application server on a free loopback port. The server asks for no login:
// the benchmarks measure lists and saves, and no operator logs in here.
struct FilledServer {
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<AppServer> server;
    std::unique_ptr<LoopbackServer> net;

    FilledServer(const QString& fileName, const std::function<void(SqliteDatabase&)>& fill) {
        path = dir.filePath(fileName);
        AppServer::initDatabase(path, true);
        {
            SqliteDatabase db(path);
            Transaction txn(db, true);
            fill(db);
            txn.commit();
        }
        server = std::make_unique<AppServer>(path);
        server->setLoginRequired(false);
        net = std::make_unique<LoopbackServer>(*server);
    }

    std::unique_ptr<SocketConnection> socket() const { return net->connect(); }
};

// A select opened into a dataset of the provider over the connection, with those of the values that
// its text names; answers its rows.
inline int OpenListOver(AppServerConnection* conn, const QString& provider, const QString& sql,
                        const Params& params) {
    ClientDataSet cds;
    cds.SetRemoteServer(conn);
    cds.SetProviderName(provider);
    cds.SetCommandText(sql);
    for (const Param& p : params)
        if (cds.FindParam(p.name)) cds.ParamByName(p.name).value = p.value;
    cds.Open();
    return cds.RecordCount();
}

// A list opened into a dataset over the connection, as a form's search opens it; answers its rows.
inline int OpenListOver(AppServerConnection* conn, const QueryBuilder& q) {
    ClientDataSet cds;
    cds.SetRemoteServer(conn);
    cds.SetProviderName(QStringLiteral("dsp_tmp"));
    q.applyTo(cds);
    cds.Open();
    return cds.RecordCount();
}

} // namespace tarvik
