#pragma once

// The database schema upgrade that the login runs when the dealer database is older than the
// client: the ordered schema steps, each tagged with the database version it brings the schema to.

#include <QString>
#include <QStringList>
#include <QVector>

namespace tarvik {

class ClientDataSet;

struct UpgradeStep {
    QString version;        // "1.08.1225.01" ... ; the steps are ordered by it
    QStringList statements; // run one by one on the scratch dataset
};

// Every step, in order.
const QVector<UpgradeStep>& UpgradeSteps();

// Runs, in order, every step whose version is greater than fromVersion (plain text comparison)
// as long as no step has failed. A step whose statements all succeed stores its version as the
// system parameter "DB"; a failed statement is written to the error log and skips the rest.
// Answers true when no step failed. Never throws and shows nothing.
bool RunUpgradeSteps(const QVector<UpgradeStep>& steps, const QString& fromVersion, ClientDataSet& tmp);

// The login's upgrade: UpgradeSteps() from the login form's LoginDatabaseVersion, on the data
// module's scratch dataset.
void UpgradeDatabase();

} // namespace tarvik
