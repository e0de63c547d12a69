#pragma once

// The cost form "二手车费用明细" (Tesc_fyf): the cost lines of the stock car that is current in
// dm2->cds_esc_clkc (every line of the dealer's car, this and earlier deals of the VIN), in the stock
// list's own cost dataset; the car's deal (dm2->cds_esc_jy) shown above. Lines are added, changed and
// deleted; each save and delete writes the lines and the current deal's cost sum fy in one server
// transaction (sp_esc_fy_bc), counting only the lines of the current deal.
//
// Opening contract: LoadCarCosts() loads the deal and the lines, then the form is shown modally.

#include "platform/ui/workforms.h"

class QGroupBox;

namespace tarvik {

class ClientDataSet;
class DataGrid;
class FormAction;

class Tesc_fyf : public EntryForm {
    Q_OBJECT
  public:
    // The lines in `costs` (the stock list's cost dataset); without it, in a dataset of the form's own.
    explicit Tesc_fyf(QWidget* parent = nullptr, ClientDataSet* costs = nullptr);
    ~Tesc_fyf() override;

    // The current stock car's deal into dm2->cds_esc_jy and its lines into the cost dataset.
    static void LoadCarCosts(ClientDataSet* costs);

    ClientDataSet* Costs;
    QGroupBox *CarGroup, *LineGroup;
    DataGrid* Grid;
    FormAction *CloseAction, *DeleteAction, *SaveAction, *NewAction, *EditAction, *AddAction, *DateAction;

    void newClick();
    void editClick();
    void addClick();
    void saveClick();
    void deleteClick();
    void dateClick();

  private:
    ClientDataSet* own_ = nullptr;
    bool checkLine();
    // Writes the cost dataset's changes and the deal's fy; false after the message.
    bool writeCosts();
    QWidget* lineControl(const char* field) const;
};

} // namespace tarvik
