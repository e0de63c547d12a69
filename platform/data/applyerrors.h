#pragma once

// The server's refusal of a row in the operator's words. The server names what it refused as
// "table.column" in one wording on every backend (a duplicate, a missing value, a text longer than
// its column, a text where a number belongs); here the columns become the captions of the fields
// the operator typed into, and the text says what to do. Other texts pass unchanged.
#include <QString>
#include <functional>

namespace tarvik {

class ClientDataSet;

// The text for the operator; captions from the dataset's fields (their caption set below, else a
// display label of their own). A field without a caption is not named.
QString RefusalInUserWords(const QString& serverText, const ClientDataSet* dataSet = nullptr);

// True for the server's refusal of a row that another workstation changed or deleted since it was
// read (the whole save is then refused; reading the row again lets the operator save anew).
bool IsStaleRefusal(const QString& serverText);

// Who tells the operator of such a refusal that no reconcile handler heard (the data module sets it;
// none: nobody); answers the one set before. A dataset's ApplyUpdates tells it once per save.
using StaleSaveNotice = std::function<void(const QString& words)>;
StaleSaveNotice SetStaleSaveNotice(StaleSaveNotice notice);
void TellStaleSave(const QString& words);

// The caption a form shows a dataset's field under ("memo" -> "备注"), for the refusals above.
void SetFieldCaption(ClientDataSet& dataSet, const QString& field, const QString& caption);
// The field's caption: the one set, else its display label when that is not its bare name; "" when none.
QString FieldCaption(const ClientDataSet& dataSet, const QString& field);

} // namespace tarvik
