#pragma once

// The negotiation quote editor "顾客商谈报价": the quote of the list with its vehicle, insurance,
// accessory, plate and tax lines, saved together with the quote in one server transaction;
// approved ("审核") and withdrawn ("撤销").

#include "platform/data/clientdataset.h"
#include "platform/ui/documentform.h"

#include <QHash>

class QLineEdit;
class QRadioButton;
class QTabWidget;

namespace tarvik {

class DataGrid;
class Tgkbjmlf;

class Tgkbjnrf : public DocumentForm {
    Q_OBJECT
  public:
    explicit Tgkbjnrf(Tgkbjmlf* list, QWidget* parent = nullptr);

    ClientDataSet *cds_gkbjml, *cds_gkbjcl, *cds_gkbjbx, *cds_gkbjjp, *cds_gkbjsp, *cds_gkbjsf;
    QTabWidget* lineTabs;
    DataGrid *insuranceGrid, *accessoryGrid, *plateGrid, *taxGrid;
    QRadioButton *rbInStock, *rbToOrder;
    QLineEdit* materialNo; // "物料号": the form's own, not stored
    FormAction *saveAction, *approveAction, *withdrawAction, *closeAction;

    void FormShow();
    bool check_rq(); // the expected delivery date on leaving it
    void chooseProspect();
    void chooseVehicle();
    void saveQuote();
    void approveQuote();
    void withdrawQuote();
    // "增加" / "删除" of a line tab; accessories are added through the decoration pickers.
    void addLine(ClientDataSet* lines, DataGrid* grid);
    void deleteLine(ClientDataSet* lines);
    void addAccessory();

  protected:
    void firstShown() override;
    // The expected delivery date (a warning, "警告") and the car's price as a number.
    bool checkRules() override;
    void beforeApply() override;
    void afterSave() override;

  private:
    bool applyQuote(const QString& failText);
    void stampLines();
    Tgkbjmlf* list_;
};

const QHash<QString, QString>& QuoteLabels();

} // namespace tarvik
