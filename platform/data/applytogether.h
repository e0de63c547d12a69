#pragma once

// Saving a document whose rows live in several datasets (a contract, its car reservation and its
// receipts) so that it cannot half-succeed: every change log goes to the server in one call and is
// written in one server transaction.
//
//   if (ApplyUpdatesTogether({dm->cds_ht, dm->cds_htcl, dm->cds_sk}, 0) > 0) return; // operator told
//
// A nested detail dataset stands for its master (its changes travel in the master's change log).

#include <QVector>

namespace tarvik {

class ClientDataSet;

// Posts every edit buffer, then applies the change logs of the datasets that have changes, all of
// them through their (one, shared) connection's applyUpdatesBatch: written all or none. maxErrors
// is each dataset's allowance as in ClientDataSet::ApplyUpdates (0: any rejected row writes
// nothing). Each dataset's reconcile handler hears its own rejected rows; when the server wrote
// nothing, every change log stays as it was so that the operator can correct and save again.
// Answers the number of rejected rows (0: everything was written). A single changed dataset is
// applied by its own ApplyUpdates. Throws DataSetError when the changed datasets use different
// connections (no one transaction can hold them), and what the connection throws.
int ApplyUpdatesTogether(const QVector<ClientDataSet*>& datasets, int maxErrors);

} // namespace tarvik
