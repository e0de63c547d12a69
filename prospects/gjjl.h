#pragma once

// The follow-up records "潜在客户跟进记录": the follow-ups of the dealer's prospects by follow-up
// date, with their prospect, limited to the salespeople the operator sees; one opens read-only in
// the follow-up entry.

#include "platform/ui/listform.h"

class QComboBox;
class QDateEdit;
class QLineEdit;

namespace tarvik {

class DBComboBox;

class Tgjjl_f : public ListForm {
    Q_OBJECT
  public:
    explicit Tgjjl_f(QWidget* parent = nullptr);
    ~Tgjjl_f() override;

    QDateEdit *FromDate, *ToDate;
    DBComboBox* Salesperson;
    QLineEdit *CustomerName, *Mobile, *Branch;
    FormAction *SearchAction, *OpenAction, *ExportAction, *CloseAction;

    void OpenClick();

  protected:
    QueryBuilder buildQuery() override;
    void firstShown() override;
};

} // namespace tarvik
