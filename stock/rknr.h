#pragma once

// The note side of the dealer stock-in forms: the note "入库处理" (Trknrf) with its vehicle lines,
// the line form "车辆录入" (Trknrbjf) and the configuration chooser "物料配置选择" (Trknrclf).

#include "platform/ui/documentform.h"

#include <functional>

class QLineEdit;

namespace tarvik {

class DataGrid;

class Trknrf : public DocumentForm {
    Q_OBJECT
  public:
    // header: the list's notes (the current one is edited); lines: its vehicles.
    Trknrf(ClientDataSet* header, ClientDataSet* lines, QWidget* parent = nullptr);

    QString EditMode; // "new" or "edit"
    ClientDataSet *cds_rkml, *cds_rknr;
    DataGrid* line_grid;
    FormAction *AddAction, *EditAction, *DeleteAction, *SaveAction, *CloseAction;
    std::function<void()> refreshList; // the list's notes read again after a save

    void addLines();   // 增加: the configuration chooser
    void editLine();   // 编辑: the line form
    void deleteLine(); // 删除
    void saveNote();   // 保存

  protected:
    bool checkRules() override; // a note has cars
    void beforeApply() override;
    void afterSave() override;
};

class Trknrbjf : public DocumentForm {
    Q_OBJECT
  public:
    explicit Trknrbjf(ClientDataSet* lines, QWidget* parent = nullptr);
    FormAction *SaveAction, *PriorAction, *NextAction, *CloseAction;
};

class Trknrclf : public QDialog {
    Q_OBJECT
  public:
    // lines: where a chosen configuration appends a vehicle.
    Trknrclf(ClientDataSet* lines, QWidget* parent = nullptr);

    ClientDataSet* cds_pzjg; // its own copy; the marks in zt never reach the server
    QLineEdit *cx_edit, *wlh_edit, *price_from, *price_to, *cpms_edit, *xh_edit, *ys_edit, *pzlx_edit;
    DataGrid* grid;
    FormAction* SearchAction;

    void search();
    // A double click in the column 选中标志 of the current row.
    void toggleCurrent();

  private:
    ClientDataSet* lines_;
};

} // namespace tarvik
