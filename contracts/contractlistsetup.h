#pragma once

// What the contract-side lists (the contract list "销售合同" and the payments list "款项处理") set
// up alike: an entry kept in upper case, and the second condition panel "Panel2" that shows under
// the query panel while "更多条件" is ticked.

#include <QString>

class QGridLayout;
class QLineEdit;
class QWidget;

namespace tarvik {

class ListForm;

// Keeps what is typed into the entry in upper case, the cursor where it was.
void KeepUpperCase(QLineEdit* edit);

// The hidden panel "Panel2" right under the query panel of the form; its controls four to a row,
// each after its label (a control without a label, such as a check box or a date range, stands
// alone in its label's place).
class MoreConditionsPanel {
  public:
    explicit MoreConditionsPanel(ListForm* form);
    QWidget* widget() const { return panel_; }
    void place(const QString& label, QWidget* control, const char* name);

  private:
    QWidget* panel_;
    QGridLayout* layout_;
    int placed_ = 0;
};

} // namespace tarvik
