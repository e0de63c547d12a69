#pragma once

// "精品礼包" (Tjplbf): the dealer's gift packages of every branch, found by number, created, opened and
// deleted with their lines in one server transaction; "精品礼包明细" (Tjplbmxf) edits one package and
// its lines (items taken from the catalogue through the chooser), saved together.

#include "platform/ui/listform.h"
#include "platform/ui/workforms.h"

class QLineEdit;

namespace tarvik {

class ClientDataSet;
class DataGrid;
class DBComboBox;
class DBEdit;
class FormAction;

class Tjplbf : public ListForm {
    Q_OBJECT
  public:
    Tjplbf();
    ~Tjplbf() override;

    QLineEdit* lbbh_edit;
    ClientDataSet *cds_jplb, *cds_jplbmx;
    FormAction *SearchAction, *CloseAction, *NewAction, *OpenAction, *DeleteAction;

    void NewClick();
    void OpenClick();
    void DeleteClick();

  protected:
    QueryBuilder buildQuery() override;
    void firstShown() override;
};

class Tjplbmxf : public EntryForm {
    Q_OBJECT
  public:
    Tjplbmxf(ClientDataSet* header, ClientDataSet* lines, QWidget* parent = nullptr);

    QString EditMode; // "new" or "open"
    DBEdit *lbmc, *lbbh, *lbje;
    DBComboBox* cx;
    DataGrid* lineGrid;
    FormAction *SaveAction, *CloseAction;
    ClientDataSet *header, *lines;

    void AddItemsClick(); // 增加精品
    void EditLine();      // double-click on a line
    void SaveClick();
    bool hasPendingEdits() override;
    void discardEdits() override;

  private:
    bool headerRejected_ = false;
};

} // namespace tarvik
