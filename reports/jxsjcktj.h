#pragma once

// "进销存月报": the dealer's month of jxsjxc (purchases, sales and stock per category, series, model
// and colour, against the previous month, and the sales by channel, vehicle use and sales type) in
// a banded grid; 导出 exports it, 打印 writes it into the monthly report workbook
// "汽车销售报表.xls" on the desktop, the domestic rows first. Opened by "JXSJCK".

#include "platform/ui/workforms.h"

class QLabel;

namespace tarvik {

class ClientDataSet;
class DataGrid;
class DropDownComboBox;
class FormAction;
class MonthEdit;

class Tjxsjcktjf : public WorkForm {
    Q_OBJECT
  public:
    explicit Tjxsjcktjf(QWidget* parent = nullptr);

    MonthEdit* MaskEdit1; // 月份
    DropDownComboBox *cx_cmb, *xh_cmb;
    QLabel* Label2; // the result count
    ClientDataSet* cds_jxsjxc;
    DataGrid* cxGrid1;
    FormAction *SpeedButton1, *SpeedButton3, *SpeedButton7, *SpeedButton5, *dy_btn;

    void search();     // 检索
    void exportGrid(); // 导出
    void print();      // 打印

  protected:
    void firstShown() override;
};

} // namespace tarvik
