#pragma once

// The model-and-price picker "型号选择": the sale prices and models of a series that the caller
// loaded into dm->cds_pub; a double click writes the model into the prospect.

#include <QDialog>

namespace tarvik {

class DataGrid;

class Txhjg_f : public QDialog {
    Q_OBJECT
  public:
    explicit Txhjg_f(QWidget* parent = nullptr);

    DataGrid* Grid;
    QString PickPurpose; // "gkjdcx": the prospect editor's model

    void GridDblClick();
};

} // namespace tarvik
