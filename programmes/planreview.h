#pragma once

// "审核意见": what each of the maker's reviewers wrote about the list's current plan, read-only, one
// button-style tab per reviewer of the family's chain on the pages "申请审核" and "结算审核". It
// follows the list's current plan while it is open.

#include <QDialog>

class QTabWidget;

namespace tarvik {

class PlanListForm;

class PlanReviewForm : public QDialog {
    Q_OBJECT
  public:
    explicit PlanReviewForm(PlanListForm& list);

    QTabWidget* Pages;       // "申请审核", "结算审核"
    QTabWidget* Application; // the reviewers of the application phase
    QTabWidget* Settlement;  // of the settlement phase; null when the family's form shows none
};

} // namespace tarvik
