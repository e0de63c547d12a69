#pragma once

// Small pieces the prospect forms share: pick lists read from a named statement, and the date
// range "from the first of the month to today" (by the server's date) of their search panels.

#include "platform/data/params.h"

#include <QString>
#include <QStringList>

class QDateEdit;
class QHBoxLayout;
class QWidget;

namespace tarvik {

// The given column (the first when empty) of every row of a prospect statement, trimmed, without
// repeats; an unreadable list is an empty one, so that a missing code table never stops the
// operator typing.
QStringList KhdaList(const char* statement, const Params& params = {}, const QString& column = QString());

// A date edit of a search panel: calendar pop-up, "yyyy-MM-dd".
QDateEdit* NewRangeDateEdit(QWidget* parent = nullptr);
// The first day of the server's month and the server's day.
void SetMonthToDate(QDateEdit* from, QDateEdit* to);
// The date row of a dialog's search panel: the label, the first date, "至", the second date, both
// set to the month to date.
QHBoxLayout* NewDateRangePanel(QWidget* owner, const QString& label, QDateEdit*& from, QDateEdit*& to);

// The welcome text message to a new prospect, when the dealer's outlet has the parameter row DXFS:
// the salesperson's mobile, the reception time and the dealer's delay (DXSJ) go to sp_hydx. Any
// failure is silent: a message that cannot be queued never stops the prospect.
void QueueWelcomeMessage(const QString& customer, const QString& mobile, const QString& salesperson);

} // namespace tarvik
