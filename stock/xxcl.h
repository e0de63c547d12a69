#pragma once

// "质损处理": the dealer's quality damage records found by check type, date and the other filters;
// new records, a damaged vehicle sent to repair, export, and one record opened in its handling.
// Opened by "ZSCL" (and the main menu's "质损处理").

#include "platform/ui/workforms.h"

class QComboBox;
class QLineEdit;
class QTabWidget;

namespace tarvik {

class DataGrid;
class DBComboBox;
class DBDateEdit;
class FormAction;

class Txxclf : public WorkForm {
    Q_OBJECT
  public:
    explicit Txxclf(QWidget* parent = nullptr);

    QLineEdit *dph_edt, *xm_edt, *clbm_edt;
    QComboBox *jclb_cmb, *zrdw_cmb;
    DBComboBox* cx_cmb;
    DBDateEdit *ksrq, *jsrq;
    QTabWidget* PageControl1;
    DataGrid* grid;
    FormAction *search_btn, *exit_btn, *new_btn, *open_btn, *repair_btn, *export_btn;

    void search_btnClick();
    void new_btnClick();
    void open_btnClick();
    void repair_btnClick(); // 修送
    void export_btnClick();

  protected:
    void firstShown() override;
};

} // namespace tarvik
