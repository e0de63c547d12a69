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

// Posts a pending edit and applies the dataset's changes in one server call; false when the server
// refused them (the changes stay for the operator).
bool ApplyChanges(ClientDataSet& ds);
// Reads the dataset again with its statement; an error leaves it as the server left it, unreported.
void ReopenQuietly(ClientDataSet& ds);

} // namespace tarvik
