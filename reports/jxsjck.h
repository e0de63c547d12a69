#pragma once

// "进销存日报": the dealer's intake, sales, stock and vehicles in transit for a range of days, per day
// (or for the whole range) and per series, model or colour, as the server's sp_jxsjxcrb computes
// them; the grid's columns are those of the result. 导出 exports the grid, 导出报表 writes the month
// of the first day into the daily report workbook "销售日报(yyyymm).xls" on the desktop and opens
// it. Opened by "JXRB".

#include "platform/ui/workforms.h"

class QCheckBox;
class QLabel;
class QRadioButton;

namespace tarvik {

class ClientDataSet;
class DataGrid;
class DBDateEdit;
class DropDownComboBox;
class FormAction;

class Tjxsjckf : public WorkForm {
    Q_OBJECT
  public:
    explicit Tjxsjckf(QWidget* parent = nullptr);

    DropDownComboBox *cx_cmb, *xh_cmb, *ys_cmb;
    DBDateEdit *DateTimePicker1, *DateTimePicker2;
    QRadioButton *RadioButton1, *RadioButton2, *RadioButton3; // 按车系, 按型号, 按颜色
    QCheckBox* CheckBox1;                                      // 按日期
    QLabel *Label4, *Label3; // the export's hint and its progress
    ClientDataSet* cds_jxsjck;
    DataGrid* cxGrid1;
    FormAction *SpeedButton4, *SpeedButton7, *excelPrintButton, *SpeedButton8;

    void statistics();  // 统计
    void exportGrid();  // 导出
    void exportBook();  // 导出报表

  protected:
    void firstShown() override;
};

} // namespace tarvik
