#pragma once

// "客户关怀": the dealer's care reminders (`tx_cds` over v_txxx) with their customers: search by the
// panel, a day's reminders produced by the server (抽取: again after deleting the day's, in one
// transaction), a reminder handled in "提醒处理", archives picked by hand as "其它提醒" (客户), text
// messages and export.

#include "platform/ui/listform.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace tarvik {

class ClientDataSet;
class DataGrid;
class DBDateEdit;
class FormAction;

// The reminder grids of the care list and the handling form: their columns, the running number
// (centred, red in the current row, green elsewhere), the confirmation as "√", the current row sky
// blue, the title click sorting the dataset.
void SetUpReminderGrid(DataGrid* grid, ClientDataSet* ds);


class Tkhgh_f : public ListForm {
    Q_OBJECT
  public:
    Tkhgh_f();
    ~Tkhgh_f() override;

    ClientDataSet *tx_cds, *cftx_cds;
    QLineEdit *dph_edit, *cph_edit, *txr_edit, *fgsh_edit;
    QComboBox *txlb_combo, *txfs_combo;
    DBDateEdit *cqrq1, *cqrq2, *txrq1, *txrq2;
    QCheckBox* ytx_check;
    QLabel* wait_label;
    FormAction *search_btn, *customer_btn, *extract_btn, *sms_btn, *export_btn, *help_btn, *close_btn;

    void searchClick();
    void customerClick();
    void extractClick();
    void handleClick(); // a double click on a reminder
    void smsClick();
    void exportClick();

  protected:
    QueryBuilder buildQuery() override;
    void firstShown() override;

  private:
    bool rangesRight();
};

} // namespace tarvik
