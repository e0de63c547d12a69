#pragma once

// "车辆返利记录": the rebates booked on one vehicle (the shared rebate dataset, loaded by the vehicle
// query), from which a new rebate of that vehicle is entered.

#include <QDialog>

namespace tarvik {

class DataGrid;
class FormAction;

class Tclflxx_f : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString ChassisNo MEMBER ChassisNo)
  public:
    explicit Tclflxx_f(QWidget* parent = nullptr);
    ~Tclflxx_f() override;

    QString ChassisNo; // the vehicle; empty: the vehicle query's current record
    DataGrid* grid;
    FormAction *new_btn, *close_btn;

    void new_btnClick();
};

} // namespace tarvik
