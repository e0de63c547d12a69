#pragma once

// "车辆查询": every vehicle record the dealer ever received, whatever its status, found by the
// conditions of the query panel; counted by series, receiving or outbound day and month and by
// status, drawn as a chart; a vehicle still in the dealer's warehouse deleted; and for the current
// record its edit, rebates, purchase-price log and the buyer's information. Opened by "CLCX".

#include "platform/data/params.h"
#include "platform/ui/workforms.h"
#include "stock/clcxrules.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace tarvik {

class DataGrid;
class DBComboBox;
class FormAction;
class MaskEdit;
class PrivateQuery;
class QueryBuilder;

class Tclcxf : public WorkForm {
    Q_OBJECT
  public:
    explicit Tclcxf(QWidget* parent = nullptr);
    ~Tclcxf() override;

    enum Tab { Search, BySeries, ByInDay, ByInMonth, ByOutDay, ByOutMonth, ByStatus, TabCount };

    QLineEdit *dph_edt, *fdjh_edt, *fgsh_edt, *dph1_edt, *dph2_edt;
    MaskEdit *MaskEdit1, *MaskEdit2, *ckrq1, *ckrq2;
    QComboBox* jls_edt; // 检索条数
    QCheckBox* gd;      // 更多条件
    QWidget* Panel1;    // the further conditions
    DBComboBox *cx_cmb, *xh_cmb, *wlh_cmb, *ys_cmb;
    QComboBox* zt_cmb;
    QLabel* jg_label;
    QTabWidget* PageControl1;
    DataGrid* grids[TabCount]; // grids[Search] is the result grid
    FormAction *search_spb, *close_spbtn, *del_spd, *modify_spd, *tj_spd, *dc_spd, *chart_spd, *rebate_spd,
        *xsxx_btn, *price_spd;

    ClientDataSet* cds_clcxtjazt() const;

    void FormShow();
    void search_spbClick();
    void tj_spdClick();
    void del_spdClick();
    void modify_spdClick();
    void dc_spdClick();
    void chart_spdClick();
    void rebate_spdClick();
    void xsxx_btnClick();
    void price_spdClick();
    void gdClick();
    Tab activeTab() const;
    void showTab(Tab tab); // without running what a change of tab runs

  protected:
    void firstShown() override;

  private:
    VehicleRecordFilter filter() const;
    void tabChanged(int index);
    QString currentChassis() const;
    std::unique_ptr<PrivateQuery> tjazt_;
    bool switching_ = false;
};

} // namespace tarvik
