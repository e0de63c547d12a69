#pragma once

// "资金计划": the fund-plan editor on the current row of the data module's cds_zjjh, opened by the
// fund-plan list on a new plan (OpenMode "new") or on the plan under its cursor. A plan is offered
// for editing until the manufacturer has audited it; its two amounts follow their cost and quantity.

#include "platform/ui/documentform.h"

class QRadioButton;

namespace tarvik {

class Tzjjhbjf : public DocumentForm {
    Q_OBJECT
  public:
    explicit Tzjjhbjf(QWidget* parent = nullptr);

    FormAction *NewAction, *EditAction, *SaveAction, *CloseAction;
    QRadioButton *UnauditedRadio, *AuditedRadio;

    // Read-only boxes and the buttons as the plan's status allows (on showing and after a save).
    void ShowState();
    void NewPlan();
    void EditPlan();
    void SavePlan();
    // cgje = cgcb × cgsl and xsje = xssl × xscb from the boxes' texts (0 when one is empty).
    void RecomputePurchase();
    void RecomputeSales();

  protected:
    void firstShown() override;

  private:
    void setWritable(bool on);
    void recompute(const char* cost, const char* quantity, const char* amount);
    bool writable_ = false;
};

} // namespace tarvik
