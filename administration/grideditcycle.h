#pragma once

// The add / edit / save / delete cycle of the small code lists that are edited in place in a grid
// (regions, the base settings' lists): browse state with read-only grids, edit state after 增加 or
// 修改, one apply of every change on 保存, deletes applied at once, the same messages everywhere.

#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

class QAction;
class QToolBar;
class QWidget;

namespace tarvik {

class ClientDataSet;
class DataGrid;
class FormAction;

struct GridEditRights {
    QString add, edit, remove, save; // right codes checked before the action; empty: none
};

class GridEditCycle {
  public:
    // Adds 删除, 增加, 修改 (and, after addClose, 退出) and 保存 to the tool bar in that order.
    GridEditCycle(QWidget* owner, QToolBar* toolBar, const GridEditRights& rights = {},
                  std::function<void()> close = nullptr);

    void setDataSet(ClientDataSet* dataSet) { ds_ = dataSet; }
    void addGrid(DataGrid* grid);
    // Rows get the dealer number in this field before each save; empty: none.
    void setDealerField(const QString& field) { dealerField_ = field; }
    // Run when 增加 starts (pick lists of the current list).
    std::function<void()> beforeAdd;

    void add();
    void edit();
    void save();
    void remove();
    void setEditing(bool on);
    bool editing() const { return editing_; }

    FormAction *DeleteAction, *AddAction, *EditAction, *CloseAction = nullptr, *SaveAction;

  private:
    void refresh();
    QWidget* owner_;
    QPointer<ClientDataSet> ds_;
    QList<QPointer<DataGrid>> grids_;
    QString dealerField_;
    bool editing_ = false;
};

} // namespace tarvik
