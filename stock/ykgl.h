#pragma once

// "移库管理": the stock move records of the dealer by submit date, chassis number and outlet; opens,
// creates, deletes, exports and prints them. Opened by "YKCL" and by the stock list's 记录 button,
// which loads the vehicle's moves and turns the search off.

#include "platform/ui/listform.h"

class QLineEdit;

namespace tarvik {

class DBComboBox;
class DBDateEdit;

class Tykglf : public ListForm {
    Q_OBJECT
    Q_PROPERTY(bool SearchEnabled READ searchEnabled WRITE setSearchEnabled)
  public:
    explicit Tykglf(QWidget* parent = nullptr);

    DBDateEdit *ksrq, *jsrq;
    QLineEdit* dph_edit;
    DBComboBox* fgsh_cmb;
    FormAction *SearchAction, *OpenAction, *NewAction, *ExportAction, *DeleteAction, *PrintAction,
        *CloseAction;

    bool searchEnabled() const;
    void setSearchEnabled(bool on);

    void open_btnClick();
    void new_btnClick();
    void delete_btnClick();

  protected:
    QueryBuilder buildQuery() override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void openDialog(const QString& mode, const QString& caption);
};

} // namespace tarvik
