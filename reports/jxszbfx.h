#pragma once

// "流失客户分析": the lost prospects of a month by defeat reason (the server's SP_jxszbfx1 under a
// summary condition), and the other brands' models that prospects of a date range bought, per
// series.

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
class MonthEdit;

class Tjxszbfxf : public StatsWorkForm {
    Q_OBJECT
  public:
    enum Tab { ByReason = 0, ByOtherBrand = 1 };
    Tjxszbfxf();

    MonthEdit* MaskEdit1;
    DBComboBox* ComboBox1; // 汇总条件
    QLineEdit* Edit4;
    DBDateEdit *DateTimePicker1, *DateTimePicker2;
    QLabel* Label_count;
    QTabWidget* PageControl1;
    DataGrid *DBGrid1, *cxGrid1;
    ClientDataSet *cds_jxszbfx, *cds1;
    FormAction *sum_btn, *export_btn, *quit_btn;

    void sumClick();
    void exportClick();

  protected:
    void firstShown() override;

  private:
    void tabChanged();
    void countReasons();
    void countOtherBrands();
};

} // namespace tarvik
