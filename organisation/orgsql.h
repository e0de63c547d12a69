#pragma once

// The named statements of the dealer organisation's forms (staff, salespeople, outlets) and the
// small reads their pick lists share.

#include "platform/data/namedstatements.h"
#include "platform/data/params.h"

#include <QStringList>

namespace tarvik {

class ClientDataSet;

const StatementSet& OrganisationStatements();
inline QString OrgSql(const char* name) {
    return OrganisationStatements().text(name);
}

// The first column of a named statement's rows, trimmed, in the server's order (through a private
// query, so that no shared dataset moves).
QStringList OrgColumn(const char* statement, const Params& params);
// The same for a statement's text.
QStringList ColumnOf(const QString& sql, const Params& params = {});

// A record set of a form on the main connection (the outlets' reconcile handler tells a refusal).
ClientDataSet* OrgDataSet(const QString& name, const QString& provider, QObject* owner);

// The field's text in the current row, trimmed.
QString OrgText(const ClientDataSet* ds, const char* field);

// The current row as the save procedures take it: {"new": isNew, "row": {field: value}}, the
// binary fields named as base-64 text.
QString RowDocument(const ClientDataSet* row, bool isNew, const QStringList& binaryFields = {});

} // namespace tarvik
