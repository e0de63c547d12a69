#pragma once

// The upload of a dealer's used-car data from its own database (the main connection) to the head
// office's tables of the same names (the head-office connection): the seven tables in their order,
// each table's rows of the dealer deleted and inserted by their keys in one head-office
// transaction, values bound (apostrophes kept, photos copied), the columns those of the local table.

#include <QString>
#include <QStringList>
#include <QVector>

namespace tarvik {

class AppServerConnection;

struct UsedCarUploadTable {
    const char* table;
    QStringList keys; // besides jxsh
};
const QVector<UsedCarUploadTable>& UsedCarUploadTables();

// Copies one table; throws the failure (the head-office rows of that table stay as they were).
void UploadTableToHeadOffice(AppServerConnection* local, AppServerConnection* headOffice,
                             const UsedCarUploadTable& table, const QString& dealer);
// Copies the tables in their order; the first failure stops it (the tables before stay copied).
void UploadUsedCarsToHeadOffice(AppServerConnection* local, AppServerConnection* headOffice, const QString& dealer);

} // namespace tarvik
