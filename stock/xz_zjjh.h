#pragma once

// The fund-plan picker "资金计划" that the receiving note editor asks for the serial number of the
// plan that paid for its vehicles: the dealer's plans filled in between two dates (the month so far
// when it opens; nothing is searched until "检索"), narrowed by year and month and by series. A
// double-click chooses the plan under the cursor. It lists in the data module's cds_zjjh and closes
// it when it closes.

#include "platform/ui/listdialog.h"

class QLabel;
class QLineEdit;

namespace tarvik {

class DBDateEdit;

class Txz_zjjhf : public ListDialog {
    Q_OBJECT
  public:
    explicit Txz_zjjhf(QWidget* parent = nullptr);

    // Shows the picker modally; when a plan is chosen its serial number goes into edit as text and
    // the answer is true, otherwise edit stays as it was.
    static bool PickFundPlan(QWidget* sender, QLineEdit* edit);

    QLineEdit* yf_edit;       // 年月, "yyyy/mm"
    QLineEdit* cx_edit;       // 车型
    DBDateEdit *ksrq, *jsrq;  // 创建日期 ... 至 ...
    QLabel* wait_lbl;         // the wait box
    FormAction* SearchAction; // 检索
    QString chosen;           // the chosen plan's serial number

    void search();

  protected:
    void done(int result) override;
};

} // namespace tarvik
