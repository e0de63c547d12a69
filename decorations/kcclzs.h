#pragma once

// "精品明细" (Tkcclzsf): the accessories fitted to the stock vehicle that is current in `cds_kcgl`:
// added from the catalogue through the chooser, changed in the line editor, saved by "保存"; a delete
// is written at once.

#include "platform/ui/workforms.h"

class QLineEdit;

namespace tarvik {

class ClientDataSet;
class DataGrid;
class DBMemo;
class FormAction;

class Tkcclzsf : public EntryForm {
    Q_OBJECT
  public:
    explicit Tkcclzsf(QWidget* parent = nullptr);
    ~Tkcclzsf() override;

    QLineEdit* dph;
    DataGrid* grid;
    DBMemo* memo;
    ClientDataSet* cds_kcclzs;
    FormAction *SaveAction, *CloseAction, *AddAction, *EditAction, *DeleteAction;

    void AddClick();
    void EditClick();
    void DeleteClick();
    void SaveClick();

  protected:
    void firstShown() override;
};

} // namespace tarvik
