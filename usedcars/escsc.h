#pragma once

// The upload of a dealer's used-car data from its own database (the main connection) to the head
// office's tables of the same names (the head-office connection): the seven tables in their order,
// each table's rows of the dealer sent whole to the head office's sp_esc_sc, which deletes its rows
// of the same keys and inserts them in one transaction (values bound: apostrophes kept), the
// columns those of the local table but its photos (a reinserted head-office row has none).

#include <QString>
#include <QStringList>

namespace tarvik {

class AppServerConnection;

const QStringList& UsedCarUploadTables();

// Copies one table; throws the failure (the head-office rows of that table stay as they were).
void UploadTableToHeadOffice(AppServerConnection* local, AppServerConnection* headOffice,
                             const QString& table, const QString& dealer);
// Copies the tables in their order; the first failure stops it (the tables before stay copied).
void UploadUsedCarsToHeadOffice(AppServerConnection* local, AppServerConnection* headOffice, const QString& dealer);

} // namespace tarvik
