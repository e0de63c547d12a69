#pragma once

// "批量输入返利信息": rebates of one type booked on many vehicles at once: on the strategy lines of
// sold contracts (the line's manufacturer policy amount) or on the dealer's vehicle records (one
// fixed amount or a percentage of the guide price). Rows are marked by a double click.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace tarvik {

class DataGrid;
class DBComboBox;
class FormAction;
class MaskEdit;

class Tclflcx_f : public QDialog {
    Q_OBJECT
  public:
    explicit Tclflcx_f(QWidget* parent = nullptr);

    enum Tab { PolicyLines, Vehicles };

    // the common panel
    DBComboBox* fllx_cmb;
    QLineEdit *je_edt, *flrq_edt, *memo_edt, *dph_edt;
    QDateEdit* flrq_dtp;
    QLabel* je_label;
    QComboBox* jefs_cmb; // 计额方式
    DBComboBox *cx_cmb, *xh_cmb, *wlh_cmb, *ys_cmb;
    QTabWidget* PageControl1;
    // 车辆返利
    QCheckBox *kp_chk, *dd_chk, *all1_chk;
    QDateEdit *kprq1, *kprq2, *ddrq1, *ddrq2;
    // 车辆信息
    MaskEdit *rkrq1, *rkrq2, *ckrq1, *ckrq2;
    QComboBox* jls_cmb;
    QCheckBox *all2_chk, *gd_chk;
    QWidget* morePanel;
    QLineEdit *dph1_edt, *dph2_edt, *fgsh_edt, *fdjh_edt;
    QComboBox* zt_cmb;
    QLabel* count_label;
    DataGrid *lineGrid, *vehicleGrid;
    FormAction *search_btn, *close_btn, *ok_btn;

    void search_btnClick();
    void ok_btnClick();
    void toggleMark(Tab tab);      // a double click on a row
    void markAll(Tab tab, bool on); // 全部选中
    Tab activeTab() const;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void searchLines();
    void searchVehicles();
    void amountKindChanged();
    bool shown_ = false;
};

} // namespace tarvik
