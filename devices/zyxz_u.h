#pragma once

// The staff finder "职员查找": the active staff of the dealer's current outlet by name, staff
// number, position and department; PickStaff shows it and answers the chosen staff member's name,
// whose row stays current in zy_cds for the caller to read further columns.

#include "platform/ui/listdialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace tarvik {

class Tzyxz_f : public ListDialog {
    Q_OBJECT
  public:
    explicit Tzyxz_f(QWidget* parent = nullptr);

    ClientDataSet* zy_cds;
    QLineEdit *zymc_edt, *Edit1;
    QComboBox *zylb_cb, *szbm_cb;
    QListWidget* bm_lb;
    QLabel* countLabel;

    Q_INVOKABLE QString PickStaff(const QString& position, bool positionEditable);
    void search();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void fillChoices();
    bool filled_ = false;
};

} // namespace tarvik
