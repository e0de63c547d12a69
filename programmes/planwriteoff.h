#pragma once

// "核销材料提报": the proof of a finished activity that the dealer sends to the maker (counts of
// sample papers, tapes, contracts, invoices, photos, ..., the courier and the dealer's remark) on
// the list's current plan, with the maker's remark beside it. "提报" writes the row; closing without
// it drops what was typed.

#include "platform/ui/workforms.h"

namespace tarvik {

class FormAction;
class PlanListForm;

class PlanWriteOffForm : public EntryForm {
    Q_OBJECT
  public:
    explicit PlanWriteOffForm(PlanListForm& list);

    FormAction* SubmitAction = nullptr;
    FormAction* PrintAction = nullptr; // null where the family prints no application form
    FormAction* CloseAction = nullptr;

    bool closeQuery() override;

  private:
    void submit();
    PlanListForm& list_;
    bool submitted_ = false;
};

} // namespace tarvik
