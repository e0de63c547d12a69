#pragma once

// The hotline data module: the connection to the hotline server object, which lives beside the dealer
// database in a store of its own, and the hotline datasets: the tickets (`cds_gdxx`), the call records of
// a ticket (`cds_dhjl`) and a scratch dataset (`cds_tmp`, the ticket categories). Made at start after the
// main data modules; nothing connects until the hotline list does. The hotline server's address is a
// setting only: configure.ini [hotline] "address" ("host" or "host:port"; port 211 by default).

#include <QObject>
#include <QString>

namespace tarvik {

class AppServerConnection;
class ClientDataSet;

class TCRM_dm_f : public QObject {
    Q_OBJECT
  public:
    // Builds the connection through the main data module's factory (dm must exist).
    explicit TCRM_dm_f(QObject* parent = nullptr);
    ~TCRM_dm_f() override;

    AppServerConnection* main_sctconn = nullptr;
    ClientDataSet *cds_gdxx = nullptr, *cds_dhjl = nullptr, *cds_tmp = nullptr;

    // Connects the hotline connection when it is not connected, to the configured address. False
    // when no address is configured or the server cannot be reached.
    bool ConnectHotline();
};

// The module of the run: the one the start made, or one made now (owned by the main data module).
TCRM_dm_f& CrmDm();
// Makes the module of the run (the start sequence's hook).
void CreateHotlineModule();

// HotlineTicketStatus: "1" 已接单, "2" 已派单, "3" 已回复, "4" 已回访, "5" 已闭环; others as stored.
QString HotlineTicketStatusLabel(const QString& zt);
// The operator who sees and answers every ticket of the dealer: OperatorName "管理员".
bool HotlineAdministrator();
// The hotline server's address as configured ("host", "host:port"); empty when none.
QString HotlineServerAddress();

} // namespace tarvik
