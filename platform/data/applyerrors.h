#pragma once

// The server's refusal of a row in the operator's words. The server names what it refused as
// "table.column" in one wording on every backend (a duplicate, a missing value, a text longer than
// its column, a text where a number belongs); here the columns become the captions of the fields
// the operator typed into, and the text says what to do. Other texts pass unchanged.
#include <QString>
#include <exception>
#include <functional>

namespace tarvik {

class ClientDataSet;
class Error;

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

// True for the server's refusal of a write that the operator's function rights do not permit
// ("对不起，您没有该功能的操作权限：…") or that reaches a row of another dealer ("表 … 的这一行属于经销商
// …，本经销商（…）的操作员不能修改，未写入。"): its words are already the operator's.
bool IsRightsRefusal(const QString& serverText);

// Who tells the operator of such a refusal (the data module sets it; none: nobody); answers the one
// set before. The refusal is told where the client receives it, once (a dataset's open, execute and
// apply, the statement methods' answers), and then goes on as before: whatever the form then says of
// the failed action, the operator learns which right or dealer refused it.
using RefusalNotice = std::function<void(const QString& words)>;
RefusalNotice SetRefusalNotice(RefusalNotice notice);
// Tells the error's text when it is such a refusal not told yet, and marks the error told.
void TellRefusal(const Error& error);
// Tells a refusal the server answered as text (the statement methods' word instead of "1"); other
// texts pass untold.
void TellRefusal(const QString& serverText);
// Whether the error was told so already: a handler that shows the error's own text shows nothing then.
bool RefusalTold(const Error& error);
// The same for the error being handled (std::current_exception()) whose text message is: for a
// handler that has only the text.
bool RefusalTold(const std::exception_ptr& error, const QString& message);

// The caption a form shows a dataset's field under ("memo" -> "备注"), for the refusals above.
void SetFieldCaption(ClientDataSet& dataSet, const QString& field, const QString& caption);
// The field's caption: the one set, else its display label when that is not its bare name; "" when none.
QString FieldCaption(const ClientDataSet& dataSet, const QString& field);

} // namespace tarvik
