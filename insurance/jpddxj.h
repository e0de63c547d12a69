#pragma once

// "新建/编辑订单": a new or unconfirmed accessory / care-product order on the order list's datasets
// (the header `dd_cds` standing in insert or edit state, its lines `ddmx_cds`): items picked from the
// supplier's catalogue `BZK_JP` (accessory-order server), an item ordered twice edits its line, the
// quantity in Tjpdd_dgs_f, the item's picture in Tjpdd_pic_f, and the confirmation that renumbers the
// lines, draws the order number once ("M" + GetDdh) and writes order and lines in one transaction.

#include "platform/ui/workforms.h"

class QLineEdit;
class QMenu;
class QToolBar;

namespace tarvik {

class ClientDataSet;
class DBEdit;
class DataGrid;
class FormAction;

class Tjpdd_xj_f : public EntryForm {
    Q_OBJECT
  public:
    Tjpdd_xj_f(ClientDataSet* order, ClientDataSet* lines, const QString& kind, QWidget* parent = nullptr);
    ~Tjpdd_xj_f() override;

    ClientDataSet *dd_cds, *ddmx_cds, *bzk_cds;
    QString Kind;
    QString ConfirmedNumber; // the order number after a confirmation
    DBEdit *DHPZ_edit, *DHJE_edit, *GYSMC_edit, *BZ_edit;
    QLineEdit *clh_edit, *clmc_edit;
    DataGrid *ddmx_grid, *bzk_grid;
    FormAction *Close_btn, *Help_btn, *Confirm_btn, *Query_btn, *Picture_btn, *Modify_item, *Delete_item;

    void searchCatalogue();
    void orderItem(); // the catalogue's current row
    void modifyLine();
    void deleteLine();
    void pictureClick();
    void confirmClick();

  protected:
    void firstShown() override;
    bool closeQuery() override;
    void discardEdits() override;

  private:
    bool askQuantity();   // the quantity dialog on the current line; false when cancelled
    bool saveConfirmed(); // numbered, renumbered and written in one transaction
    void recalc();
};

} // namespace tarvik
