#pragma once

// "潜在客户统计": the dealer's prospects of a contact-date range counted along seventeen
// dimensions, one tab each; the prospects behind a row ("明细"), a chart, an export, and the retail
// target forecast workbook ("预测").

#include "platform/data/params.h"
#include "reports/funnelparts.h"

class QLabel;
class QLineEdit;
class QTabWidget;

namespace tarvik {

class ClientDataSet;
class DataGrid;
class DBComboBox;
class DBDateEdit;
class FormAction;

class Tqzkhtj_u : public StatsWorkForm {
    Q_OBJECT
  public:
    enum Tab {
        BySalesperson, BySeries, ByModel, ByExpectation, BySource, ByNature, ByResult, ByDay, ByCloseRate,
        ByLevel, ByFocus, ByOccupation, ByColour, ByUse, ByPlace, ByStay, ByVisitWay, TabCount
    };
    Tqzkhtj_u();

    DBDateEdit *DateTimePicker1, *DateTimePicker2;
    QLineEdit* Edit4;     // 销售网点
    DBComboBox* ComboBox1; // 车系
    DBComboBox* ComboBox2; // 销售员
    QTabWidget* PageControl1;
    DataGrid* Grids[TabCount] = {};
    ClientDataSet* DataSets[TabCount] = {};
    FormAction *sum_spbtn, *sure_spbtn, *map_spbtn, *SpeedButton7, *rq_btn, *close_btn, *help_btn;

    void sumClick();    // 统计: the active tab
    void detailClick(); // 明细
    void chartClick();  // 图表
    void exportClick(); // 导出
    void forecastClick(); // 预测

  protected:
    void firstShown() override;

  private:
    Params conditions() const;
    void countTab(Tab tab);
    void appendTotal(Tab tab);
    void fillSalespeople();
    void fillCloseRate();
    void fillStay();
};

} // namespace tarvik
