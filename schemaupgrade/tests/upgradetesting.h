#pragma once

// Shared by the upgrade tests: the login's upgrade on a connection of its own, and the catalogue of a
// directly installed database to compare an upgraded one with.
#include "appserver/schema/catalogue.h"
#include "appserver/schema/schemaops.h"
#include "appserver/schemainstaller.h"
#include "platform/data/clientdataset.h"
#include "schemaupgrade/updb.h"
#include "testing/testserver.h"

#include <QMap>

namespace tarvik {

// Runs the login's upgrade from `from` through a scratch dataset on its own connection to `ts`; true
// when the upgrade reports success.
inline bool UpgradeAsLogin(TestServer& ts, const QString& from) {
    auto conn = ts.connect();
    ClientDataSet scratch;
    scratch.SetProviderName(QStringLiteral("dsp_tmp"));
    scratch.SetRemoteServer(conn.get());
    UpgradeDatabaseFrom(from, scratch);
    return UpgradeOk;
}

// The version the database stores.
inline QString StoredVersion(TestServer& ts) {
    return ts.scalar(QStringLiteral("select mc from cssz where bh = 'DB'")).toString();
}

// The catalogue of a directly installed database, built once per backend.
inline QStringList InstalledCatalogue(TestBackend backend) {
    static QMap<int, QStringList> byBackend;
    if (!byBackend.contains(int(backend))) {
        TestServer fresh(backend);
        SchemaInstaller::installSchema(fresh.db());
        byBackend[int(backend)] = schema::catalogue(fresh.db());
    }
    return byBackend[int(backend)];
}

} // namespace tarvik
