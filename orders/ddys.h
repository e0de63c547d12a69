#pragma once

// The acceptance of a waybill "运单验收": the vehicles of the current waybill, chosen by a double click
// on their status (or all by 全选), taken into the dealer's stock one by one through the server with
// one time stamp, the acceptor, the warehouse and the carrier's score. The choice marks stay in the
// client's copy of the rows; the server marks what it accepted.

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace tarvik {

class DataGrid;
class FormAction;
class Tydxxf;

class Tddysf : public QDialog {
    Q_OBJECT
  public:
    // list: the waybill list whose current waybill is accepted, searched again after a success.
    explicit Tddysf(Tydxxf* list);
    ~Tddysf() override;

    QLineEdit *AcceptorEdit, *DateEdit, *WaybillEdit, *CarrierEdit, *WarehouseEdit, *ScoreEdit, *ScoreNoteEdit;
    QCheckBox* AllBox;
    DataGrid* Grid;
    FormAction *AcceptAction, *CloseAction;

  private:
    void accept_();
    Tydxxf* list_;
};

} // namespace tarvik
