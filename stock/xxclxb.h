#pragma once

// "消项处理": one quality damage record of the list carried through its life: the budget, the
// handling with its costs, the confirmed costs, and the approval, rejection or undo that release
// the vehicle for sale again.

#include "stock/recordform.h"

class QDateEdit;
class QGroupBox;
class QLabel;
class QToolBar;

namespace tarvik {

class Txxclxbf : public RecordEntryForm {
    Q_OBJECT
  public:
    explicit Txxclxbf(QWidget* parent = nullptr);

    QString EditTarget = QStringLiteral("0"); // "0": handling or confirmation, "1": budget
    QToolBar* toolBar;
    QLabel* state_label;
    QDateEdit* rq_dtp; // 日期: dates handling and confirmation
    QGroupBox *budgetBlock, *handlingBlock, *confirmBlock;
    FormAction *modify_btn, *next_btn, *close_btn, *save_btn, *budget_btn, *prior_btn, *approve_btn, *delete_btn,
        *undo_btn, *reject_btn;

    void record_pd(); // the buttons by the record's state
    void modify_btnClick();
    void budget_btnClick();
    void save_btnClick();
    void approve_btnClick();
    void reject_btnClick();
    void undo_btnClick();
    void delete_btnClick();
    void move(bool forward);
    static void setBlockOpen(QGroupBox* block, bool on);
    // A save the server refused leaves its changes: closing asks about them as well.
    bool hasPendingEdits() override;
    void discardEdits() override;

  protected:
    void firstShown() override;

  private:
    QString value(const char* field) const;
    double cost(const char* field) const;
    QString pickedDay() const;
    bool runVehicleProcedure(const char* statement, const QString& done, const QString& failed);
};

} // namespace tarvik
