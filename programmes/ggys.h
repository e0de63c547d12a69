#pragma once

// "广告预算": the dealer's advertising budgets per year, to look at only: the list by year and the
// budget dialog, which stores nothing.

#include "platform/ui/listform.h"
#include "platform/ui/workforms.h"

class QLineEdit;

namespace tarvik {

class Tggysf : public ListForm {
    Q_OBJECT
  public:
    Tggysf();
    QLineEdit* YearFrom;
    QLineEdit* YearTo;
    FormAction *SearchAction, *OpenAction, *CloseAction;

  protected:
    QueryBuilder buildQuery() override;
    void firstShown() override;

  private:
    void openBudget();
};

// The budget dialog: the list's current row, with 关闭 as its only command.
class Tggysnrf : public EntryForm {
    Q_OBJECT
  public:
    explicit Tggysnrf(ClientDataSet* budgets, QWidget* parent = nullptr);
};

} // namespace tarvik
