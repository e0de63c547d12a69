#pragma once

// The customer vehicle chooser "客户车辆": the dealer's customer archive (`cds_khcl`) searched by
// series, model, material, chassis, engine, colour and configuration; for the vehicle return
// (ChooserCaller "tcclnrf") a double-click hands the chassis number back (ChosenChassisNo) unless
// a return of that vehicle waits for its approval.

#include <QDialog>

class QLineEdit;

namespace tarvik {

class DataGrid;
class DBComboBox;

class Tkhclf : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString ChooserCaller MEMBER ChooserCaller)
    Q_PROPERTY(QString ChosenChassisNo MEMBER ChosenChassisNo)
  public:
    explicit Tkhclf(QWidget* parent = nullptr);

    QString ChooserCaller, ChosenChassisNo;
    DBComboBox *ComboBox1, *ComboBox2, *ComboBox3, *ComboBox4; // 车系, 车型, 颜色, 配置
    QLineEdit *Edit3, *Edit4, *Edit1;                          // 物料号, 底盘号, 发动机号
    DataGrid* grid;

    void Button1Click(); // 查询
    void choose();       // double-click
};

} // namespace tarvik
