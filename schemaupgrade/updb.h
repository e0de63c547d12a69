#pragma once

// The database schema upgrade that the login runs when the dealer database is older than the
// client: the ordered list of database versions, one schema step each, run on the main connection's
// scratch dataset. The server holds what each step changes and runs a step, together with the
// version it records, in one transaction; the client decides which steps run and, for the batch
// steps, which of their guarded pieces.

#include "platform/remote/params.h"

#include <QString>
#include <QStringList>

namespace tarvik {

class ClientDataSet;

// Cleared by the first failing step of a run; no later step starts while it is false.
extern thread_local bool UpgradeOk;

// The versions in the upgrade's order (one pair of them descends).
const QStringList& UpgradeVersions();
// True for the steps that compose one batch from guarded pieces (from "1.14.0106.02" on).
bool IsBatchStep(const QString& version);

// The login's upgrade: from the version read at login, on the data module's scratch dataset.
void UpgradeDatabase();
// The same on a given scratch dataset. Waits while another client upgrades the same database and
// then goes on from the version that client left.
void UpgradeDatabaseFrom(const QString& storedVersion, ClientDataSet& tmp);

// Binds the checks and RunUpgradeStep to a scratch dataset while it lives (the driver binds its own).
class UpgradeScratch {
  public:
    explicit UpgradeScratch(ClientDataSet& tmp);
    ~UpgradeScratch();
    UpgradeScratch(const UpgradeScratch&) = delete;
    UpgradeScratch& operator=(const UpgradeScratch&) = delete;

  private:
    ClientDataSet* previous_;
};

// Runs a composed batch step and records its version; a failure writes the error and the batch to
// the error log and clears UpgradeOk.
void RunUpgradeStep(const QString& batch, const QString& version);

// Existence checks of batch steps, answered without regard to case. A check that cannot be answered
// throws: the step fails rather than taking the object for present.
int CheckCount(const QString& query, const Params& params);
bool TableExists(const QString& table);
bool ViewExists(const QString& view);
bool ColumnExists(const QString& table, const QString& column);
bool ProcedureExists(const QString& name);
bool FunctionExists(const QString& name);
bool PrimaryKeyExists(const QString& name);
bool IsSqlServer2000();
// The pieces that drop the default of exactly that column (each with two leading blanks); empty
// when it has none.
QString BuildDropDefaults(const QString& table, const QString& column);

} // namespace tarvik
