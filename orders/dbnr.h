#pragma once

// The transfer editor "调拨处理": the header (receiving dealer, way, remarks), the dealer's stock to
// choose vehicles from and the transfer's vehicle lines; saved whole by the server (a new transfer
// numbered there), and approved once saved.

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace tarvik {

class DataGrid;
class DBEdit;
class FormAction;
class Tdbmlf;

class Tdbnrf : public QDialog {
    Q_OBJECT
  public:
    // mode: "new" for a new transfer, empty for a saved one. The opener has cds_dbml (with its row in
    // insert or edit state), the lines in cds_dbnr and the stock in cds_kcgl.
    Tdbnrf(Tdbmlf* list, const QString& mode);
    ~Tdbnrf() override;

    QString EditMode;
    DBEdit *ApplicantEdit, *TimeEdit, *NumberEdit, *MemoEdit, *ReceiverEdit, *ReceiverNameEdit;
    QComboBox* WayBox;
    QLineEdit *VinEdit, *SeriesEdit, *ModelEdit;
    DataGrid* StockGrid;
    DataGrid* LinesGrid;
    FormAction *CloseAction, *SaveAction, *DeleteAction, *AddAction, *ApproveAction, *QueryAction;

  private:
    void queryStock();
    void addVehicle();
    void deleteLine();
    bool saveTransfer(bool approve);
    void save();
    void approve();
    void lookUpReceiver();
    Tdbmlf* list_;
};

} // namespace tarvik
