#pragma once

// "热线管理": the hotline tickets of the hotline server addressed to the dealer, searched by number,
// customer, caller's number, plate, VIN, opening dates and category, shown by state; an operator
// other than the administrator sees only the tickets for the dealer's receiving department that name
// nobody or him. The ticket opens in `Tgdxx_f`; 配置 holds the workstation's call-centre account.

#include "platform/ui/listform.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabBar;

namespace tarvik {

class ClientDataSet;
class DBDateEdit;

class Tgdgl_f : public ListForm {
    Q_OBJECT
  public:
    Tgdgl_f();

    ClientDataSet* cds_gdxx;
    QLineEdit *gdh_edt, *khmc_edt, *khsj_edt, *cph_edt, *dph_edt;
    QCheckBox* kdrq_chk;
    DBDateEdit *rq1, *rq2;
    QComboBox* gdlb_cmb;
    QTabBar* Tabs;
    FormAction *close_btn, *config_btn, *open_btn, *search_btn;

    void searchClick();
    void openClick();
    void configClick();
    void tabChanged();

  protected:
    QueryBuilder buildQuery() override;
    void firstShown() override;
};

} // namespace tarvik
