#pragma once

#include "platform/data/datapacket.h"

namespace tarvik {

struct DeltaPacket;

// Changes of one nested detail dataset, by the field index of its DataSet field in the master.
struct NestedDelta {
    int fieldIndex = -1;
    std::shared_ptr<DeltaPacket> delta;
};

// One change of a dataset's change log, as sent to the server.
struct RowChange {
    enum Kind { Insert, Modify, Delete };
    Kind kind = Modify;
    Row oldValues;         // Modify, Delete: the values as read from the server
    Row newValues;         // Insert, Modify: the values to write
    QVector<bool> changed; // Modify: which fields changed (Insert: which fields were assigned)
    // Changes of nested detail datasets of this master row (any kind of master change).
    QVector<NestedDelta> details;
};

struct DeltaPacket {
    QVector<FieldDef> fields;
    QString tableName; // from the data packet; empty: the server derives it from the command text
    QVector<RowChange> changes;

    QByteArray toCbor() const;
    static DeltaPacket fromCbor(const QByteArray& bytes);
};

// A row the server rejected: index into DeltaPacket::changes (for nested rows, the path of
// indexes from the master change down) and the database's own message. The server reports a
// nested row as [master change, index into RowChange::details, detail change], the last two
// repeated per level, so details of two nested fields of one master are told apart. The client
// also accepts the short form [master change, detail change] for the only nested delta of a
// single level.
struct RowError {
    QVector<int> path;
    QString message;
};

// ApplyUpdates(maxErrors) runs all changes in one transaction. When more rows fail than
// maxErrors allows (maxErrors < 0: any number is allowed) the transaction is rolled back and
// nothing is written; otherwise the good rows are committed and the failed ones reported.
struct ApplyResult {
    int errorCount = 0;
    QVector<RowError> errors;
    bool committed = false;
};

// One dataset's share of a save of several datasets in one server transaction
// (AppServerConnection::applyUpdatesBatch): its provider, command text, change log and how many
// rejected rows it allows (as in ApplyUpdates).
struct ApplyItem {
    QString provider;
    QString commandText;
    DeltaPacket delta;
    int maxErrors = 0;
};

} // namespace tarvik
