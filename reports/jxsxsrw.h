#pragma once

// "经销商任务指标": the dealer's sales targets: monthly for the dealer, per consultant and per
// series, yearly units per consultant; the month and year dialogs create a period's empty rows.

#include "reports/funnelparts.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace tarvik {

class ClientDataSet;
class DataGrid;
class FormAction;
class MonthEdit;

class Tjxsxsrwf : public StatsWorkForm {
    Q_OBJECT
  public:
    enum Tab { Dealer = 0, Consultant = 1, Series = 2, Year = 3 };
    Tjxsxsrwf();

    MonthEdit *MaskEdit1, *MaskEdit2;
    QLabel* Label_result;
    QTabWidget* PageControl1;
    DataGrid* Grids[4] = {};
    ClientDataSet* DataSets[4] = {};
    FormAction *search_btn, *add_btn, *delete_btn, *edit_btn, *save_btn, *export_btn, *quit_btn;

    void jsClick();            // 检索
    void zjClick();            // 增加
    void scClick();            // 删除
    void bjClick();            // 编辑
    void bcClick();            // 保存
    void SpeedButton6Click();  // 导出

  protected:
    void firstShown() override;

  private:
    void setEditing(bool on);
};

// "月度" and "年度": the period and the position whose staff get rows (the dealer and series modes
// of the month dialog take no position).
class Tjxsxsrw_ydf : public QDialog {
    Q_OBJECT
  public:
    explicit Tjxsxsrw_ydf(Tjxsxsrwf::Tab mode, QWidget* parent = nullptr);
    MonthEdit* MaskEdit1;
    QComboBox* ComboBox1; // 职务
    QPushButton* btnOk;
    void okClick();

  private:
    Tjxsxsrwf::Tab mode_;
};

class Tjxsxsrw_ndf : public QDialog {
    Q_OBJECT
  public:
    explicit Tjxsxsrw_ndf(QWidget* parent = nullptr);
    QLineEdit* MaskEdit1; // "yyyy"
    QComboBox* ComboBox1;
    QPushButton* btnOk;
    void okClick();
};

} // namespace tarvik
