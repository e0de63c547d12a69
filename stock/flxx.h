#pragma once

// "返利信息": one rebate of the dealer (jxsfl) entered, saved, approved and set back to unapproved.
// Works on the shared rebate dataset: the list's current row, or the row PrepareNewRebate appended.

#include "platform/ui/documentform.h"

class QToolBar;

namespace tarvik {

// Appends a new rebate for the chassis number (may be empty) to the shared rebate dataset, opening
// it empty when it is closed: the dealer, status "0", amount 0, today's server date as entry and
// rebate date, the operator.
void PrepareNewRebate(const QString& chassis);

class Tflxx_f : public DocumentForm {
    Q_OBJECT
    Q_PROPERTY(QString RebateEditorMode MEMBER RebateEditorMode)
    Q_PROPERTY(QString ChassisFixed MEMBER ChassisFixed)
  public:
    explicit Tflxx_f(QWidget* parent = nullptr);

    QString RebateEditorMode; // "new" or "edit"
    QString ChassisFixed;     // "1": the chassis number is given by the caller
    QToolBar* toolBar;
    FormAction *close_btn, *save_btn, *undo_btn, *approve_btn;

    void ApplyRebateState();
    void save_btnClick();
    void approve_btnClick();
    void undo_btnClick();
    void chassisEntered(); // Enter in the chassis number

    void reject() override;

  protected:
    void firstShown() override;
    // The type and the amount (warnings, "警告"), a second rebate of the type in mode "new".
    bool checkRules() override;
    void beforeApply() override;
    void afterSave() override;

  private:
    QString value(const char* field) const;
    bool applyAndTell(const QString& ok, const QString& failed);
};

} // namespace tarvik
