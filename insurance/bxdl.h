#pragma once

// "保险代理": the dealer's insurance policies (`cds_bxdl`): search by start date and the panel's
// filters, policies about to expire, new / open / delete through the policy editor, statistics by
// day, month and insurer (`cds_bxtj`) with their charts, text messages to the holders, export.

#include "platform/ui/listform.h"

class QLineEdit;
class QStackedWidget;
class QTabBar;

namespace tarvik {

class DBDateEdit;
class DataGrid;
class FormAction;

class Tbxdlf : public ListForm {
    Q_OBJECT
  public:
    enum Page { Results = 0, ByDay = 1, ByMonth = 2, ByInsurer = 3 };
    Tbxdlf();
    ~Tbxdlf() override;

    DBDateEdit *ksrq_edit, *jsrq_edit;
    QLineEdit *bdhm_edit, *tbr_edit, *dph_edit, *cbgs_edit, *dqts_edit, *fgsh_edit;
    QTabBar* Tabs;
    DataGrid* DBGrid1; // the plain grid the export dialog reads
    DataGrid* StatGrids[4] = {};
    FormAction *search_spbtn, *new_spbtn, *open_spbtn, *del_spbtn, *sum_spbtn, *map_spbtn, *message_spbtn,
        *dq_spbtn, *bsSkinSpeedButton1, *bsSkinSpeedButton5, *btn_title, *close_spbtn, *help_spbtn;

    Page currentPage() const;
    void searchClick();
    void expiringClick();
    void newClick();
    void openClick();
    void deleteClick();
    void statisticsClick();
    void chartClick();
    void messageClick();
    void exportDialog();
    void exportFile();

  protected:
    QueryBuilder buildQuery() override;
    void firstShown() override;

  private:
    void showPolicy(const QString& openMode);
    bool expiring_ = false;
    QStackedWidget* stack_ = nullptr;
};

} // namespace tarvik
