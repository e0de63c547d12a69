#pragma once

// The named statements of customer care: the archive, its family members, its pick lists, its
// audit and the copy to the after-sales system.

#include "platform/data/namedstatements.h"

class QObject;

namespace tarvik {

const StatementSet& CareStatements();
inline QString CareSql(const char* name) {
    return CareStatements().text(name);
}

class ClientDataSet;
// A dataset a form holds itself, on the main connection under the provider's name; the reconcile
// handler of `reconcileLike` (a data module dataset) tells the operator of rejected rows.
ClientDataSet* NewCareDataSet(const QString& name, const QString& provider, QObject* parent,
                              ClientDataSet* reconcileLike = nullptr);

// Adds a customer to the text-message recipients (dm->cds_phone) when the number is a mobile: 11
// characters, trimmed, beginning with "1". Answers whether it was added.
bool AddMessageRecipient(const QString& number, const QString& name);
// The text-message dialog (by class name) for the dealer's account, the number and the name given,
// sent by the operator.
void OpenTextMessage(const QString& mobile, const QString& name);

} // namespace tarvik
