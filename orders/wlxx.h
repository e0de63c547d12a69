#pragma once

// The transit log of a waybill "物流信息", read only: the waybill's order, destination, dispatch and
// delivery place above the places and times the carrier reported.

#include <QDialog>

class QLineEdit;

namespace tarvik {

class DataGrid;

class Twlxxf : public QDialog {
    Q_OBJECT
  public:
    explicit Twlxxf(QWidget* parent = nullptr);
    QLineEdit *OrderEdit, *CityEdit, *WaybillEdit, *TimeEdit, *ModeEdit, *PlaceEdit;
    DataGrid* Grid;
};

} // namespace tarvik
