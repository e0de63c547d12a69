#pragma once

// The decoration work order "装潢销售": the decoration and accessory lines of the contract on which
// `cds_xsht` stands, with what the after-sales work orders have issued of each item for it, the
// contracts of the list stepped through with "上一张" and "下一张", and "打印" for the work order
// "车辆装潢委托单". The contract list opens it modally when its "查看装潢" is ticked. It writes nothing.

#include "platform/data/clientdataset.h"

#include <QDialog>

class QPushButton;

namespace tarvik {

class DataGrid;
class DBEdit;

class Txsht_zs_f : public QDialog {
    Q_OBJECT
  public:
    explicit Txsht_zs_f(QWidget* parent = nullptr);
    ~Txsht_zs_f() override;

    DBEdit *htbh_edit, *yhmc_edit, *xsy_edit, *qyrq_edit; // 销售单号, 客户名称, 销售员, 销售日期
    DataGrid* grid;
    QPushButton *bsSkinSpeedButton2, *bsSkinSpeedButton1, *bsSkinSpeedButton3, *Close_btn; // 上一张 下一张 打印 关闭
    // The lines of the contract shown in the header.
    ClientDataSet cds_tmp;

    void cx();                        // reloads the lines
    void bsSkinSpeedButton1Click();   // 下一张
    void bsSkinSpeedButton2Click();   // 上一张
    void bsSkinSpeedButton3Click();   // 打印
    void Close_btnClick();            // 关闭

  protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace tarvik
