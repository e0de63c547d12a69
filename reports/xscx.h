#pragma once

// "销售查询": the dealer's sales records of a date range (the list applies the VIN part), counted
// and summed by day, month and salesperson, with a chart of the counts. Opened from the main menu.

#include "platform/ui/workforms.h"

class QLineEdit;
class QTabWidget;

namespace tarvik {

class DataGrid;
class DBDateEdit;
class FormAction;

class Txscxf : public WorkForm {
    Q_OBJECT
  public:
    enum Tab { All, ByDay, ByMonth, BySalesperson, TabCount };
    explicit Txscxf(QWidget* parent = nullptr);

    QLineEdit *Edit1, *Edit3; // 底盘号, 二级网点
    DBDateEdit *DateTimePicker1, *DateTimePicker2;
    QTabWidget* PageControl1;
    DataGrid* grids[TabCount] = {};
    FormAction *SpeedButton1, *SpeedButton2, *SpeedButton5, *close_btn;

    void search();     // 检索
    void statistics(); // 统计
    void chart();      // 图表

  protected:
    void firstShown() override;
};

} // namespace tarvik
