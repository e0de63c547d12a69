#pragma once

// "毛利统计": the vehicle gross profit (invoiced price less purchase or cost price, plus the
// manufacturer's rebates) by day or month, on the finance view (the rebates approved in the range)
// and on the business view (the rebates of the vehicles sold in the range), with the total and
// charts. Opened by "MLTJ".

#include "platform/ui/workforms.h"

class QComboBox;
class QLabel;
class QTabWidget;

namespace tarvik {

class DataGrid;
class DBDateEdit;
class FormAction;

class Tmltj_f : public WorkForm {
    Q_OBJECT
  public:
    enum Tab { FinanceDay, FinanceMonth, BusinessDay, BusinessMonth, TabCount };
    explicit Tmltj_f(QWidget* parent = nullptr);

    DBDateEdit *ksrq, *jsrq; // 统计日期
    QComboBox* ComboBox2;    // 统计类型: 按进价, 按成本价
    QLabel* Label7;          // the total after "毛利："
    QTabWidget* PageControl1;
    DataGrid* grids[TabCount] = {};
    FormAction *bsSkinSpeedButton1, *map_spbtn, *close_btn, *help_btn;

    void statistics(); // 统计
    void chart();      // 图表

  protected:
    void firstShown() override;
};

} // namespace tarvik
