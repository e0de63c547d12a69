#pragma once

// The text-message records "短信记录查询": the dealer's sent and queued messages by send date,
// mobile and text, read-only, exported to a spreadsheet.

#include "platform/ui/listform.h"

class QDateEdit;
class QLineEdit;

namespace tarvik {

class Tdxjl_f : public ListForm {
    Q_OBJECT
  public:
    explicit Tdxjl_f(QWidget* parent = nullptr);

    QDateEdit *FromDate, *ToDate;
    QLineEdit *Mobile, *Content;
    FormAction *SearchAction, *CloseAction, *ExportAction;

  protected:
    QueryBuilder buildQuery() override;
    void firstShown() override;
    void afterSearch() override;
};

// A date box of a range ("yyyy-MM-dd", calendar pop-up), and the month of a server date up to it.
QDateEdit* NewMessageDateEdit();
void SetMonthUpTo(QDateEdit* from, QDateEdit* to, const QString& serverDate);

} // namespace tarvik
