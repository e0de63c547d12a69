#pragma once

// The used-car prospect approval list "二手车潜在客户审核" (ESC_QZKHSH): the dealer's buyer prospects
// of a period that are not approved or have follow-ups not approved; opens a prospect in the buyer
// editor for its approval (B090302) and the follow-up approval list of the prospect (B090205).

#include "platform/ui/listform.h"

class QCheckBox;
class QLineEdit;

namespace tarvik {

class DBComboBox;
struct DateRangeControls;

class Tform_esc_gkjdsh_f : public ListForm {
    Q_OBJECT
  public:
    Tform_esc_gkjdsh_f();
    ~Tform_esc_gkjdsh_f() override;

    DBComboBox* SalespersonBox;    // 销售员
    QLineEdit* BranchEdit;         // 销售网点
    QCheckBox* NewUnapproved;      // 新客户未审核
    QCheckBox* FollowUpUnapproved; // 跟进未审核
    FormAction *SearchAction, *FollowUpAction, *ApproveAction, *CloseAction;

    void setDates(const QString& from, const QString& to);
    void approveClick();
    void followUpClick();

  protected:
    void firstShown() override;
    QueryBuilder buildQuery() override;

  private:
    DateRangeControls* dates_;
};

} // namespace tarvik
