#pragma once

// The one home of the small query helpers the core's units share: opening a dataset with a
// statement and its values, a private query for helpers that must not disturb a shared dataset
// someone is walking, and the system parameters. Errors are not swallowed here: they reach the
// caller and, from a form action, the error boundary.

#include "platform/data/clientdataset.h"

#include <QString>

namespace tarvik {

class AppServerConnection;

// Closes the dataset, gives it the statement and its values (:name parameters), and opens it.
// Answers whether it holds a row.
bool OpenWith(ClientDataSet& ds, const QString& sql, const Params& params = {});
// The same for a statement that returns no rows; answers the rows affected.
qint64 ExecuteWith(ClientDataSet& ds, const QString& sql, const Params& params = {});
// Gives the dataset the statement and its values as OpenWith does and asks for the list ahead
// (ClientDataSet::AskAhead): an OpenWith of the same statement and values takes that answer.
void AskAheadWith(ClientDataSet& ds, const QString& sql, const Params& params = {});
// The same for the private query of the helpers of sharedroutines (QueryString, QueryHasRows ...).
void AskAheadOfPrivateQuery(const QString& sql, const Params& params = {});

// A query of its own on the main connection, with the scratch dataset's provider: what a helper
// opens here never moves the cursor of `cds_tmp` under a caller that walks it.
class PrivateQuery {
  public:
    PrivateQuery();
    explicit PrivateQuery(AppServerConnection* connection, const QString& providerName);
    bool open(const QString& sql, const Params& params = {}) { return OpenWith(ds_, sql, params); }
    ClientDataSet& ds() { return ds_; }
    ClientDataSet* operator->() { return &ds_; }
    // The field's text in the current row, trimmed.
    QString text(const QString& fieldName) const;

  private:
    ClientDataSet ds_;
};

// A system parameter (table cssz, value mc by code bh), trimmed; empty when there is no row.
QString SystemParameter(const QString& code);

// The rows of the parameter table, code and value as stored, in the order read: the snapshot's one
// read while a snapshot answers, else a read of their own. Throws when the read fails.
QVector<QPair<QString, QString>> SystemParameterRows();

// While one lives, SystemParameter (and SystemParameterRows) on the thread that made it answers
// from a single read of the whole table (made at the first parameter asked for, and again after
// Forget), so that a step that asks for several parameters in a row (the login, the main window's
// start, the two of an automatic start together) reads them in one round trip. It lives only as
// long as that step, and answers only the step itself: outside it, and in work run from an event
// loop inside it (a timer while a box waits), every parameter is read as it is asked for. Snapshots nest; the outermost one owns the rows.
class SystemParameterSnapshot {
  public:
    SystemParameterSnapshot();
    ~SystemParameterSnapshot();
    SystemParameterSnapshot(const SystemParameterSnapshot&) = delete;
    SystemParameterSnapshot& operator=(const SystemParameterSnapshot&) = delete;
    // The table changed meanwhile (the schema upgrade): the next parameter reads it again.
    static void Forget();
};

// While a snapshot answers and has not read the table yet: asks for that read ahead, so that the first
// parameter asked for takes its answer.
void AskSystemParametersAhead();
// Whether a snapshot answers with the table already read (the parameters are asked for no more).
bool SystemParametersHeld();

// Posts a pending edit and applies the dataset's changes in one server call; false when the server
// refused them (the changes stay for the operator).
bool ApplyChanges(ClientDataSet& ds);
// Reads the dataset again with its statement; an error leaves it as the server left it, unreported.
void ReopenQuietly(ClientDataSet& ds);

} // namespace tarvik
