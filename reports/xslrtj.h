#pragma once

// "销售目标达成": the dealer's contracts against the monthly targets: units and profits per month,
// consultant and series, the service profits, and the consultants' margin sheet of direct sales.

#include "reports/funnelparts.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace tarvik {

class DataGrid;
class DBComboBox;
class DBDateEdit;
class FormAction;

class Txslrtj_u : public StatsWorkForm {
    Q_OBJECT
  public:
    enum Tab {
        TcMonth, TcSalesperson, TcSeries, LrMonth, LrSalesperson, LrSeries, Insurance, Plates, Decoration, Loans,
        SalespersonInsurance, SalespersonPlates, SalespersonDecoration, SalespersonLoans, Margins, TabCount
    };
    Txslrtj_u();

    QCheckBox *cb_qyrq, *cb_kprq;
    DBDateEdit *qyrq1, *qyrq2, *kprq1, *kprq2;
    QLineEdit *Edit3, *ed_yhmc, *ed_lxrdh;
    QComboBox *cb_zt, *cb_ywlx;
    DBComboBox *cb_cx, *cb_xsy;
    QLabel* Label_result;
    QTabWidget* PageControl1;
    DataGrid* Grids[TabCount] = {};
    FormAction *sum_btn, *chart_btn, *export_btn, *close_btn, *help_btn;

    void sum_spbtnClick();
    void map_spbtnClick();
    void bsSkinSpeedButton1Click();

  protected:
    void firstShown() override;
};

} // namespace tarvik
