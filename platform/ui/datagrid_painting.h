#pragma once

// How a DataGrid paints: its cells (through the grid's cell painter, group rows across the whole
// row) and its footer of summaries. Used by datagrid.cpp only.

#include "platform/ui/datagrid.h"

#include <QStyledItemDelegate>
#include <QWidget>

namespace tarvik {

class DataGridDelegate : public QStyledItemDelegate {
  public:
    explicit DataGridDelegate(DataGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

  private:
    // A group row reads across the whole row from the viewport's left edge; each cell paints its
    // own part of it, so the text stays whole whichever cells are painted again.
    void paintGroupRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    DataGrid* grid_;
};

class DataGridFooter : public QWidget {
  public:
    explicit DataGridFooter(DataGrid* grid) : QWidget(grid), grid_(grid) { setAutoFillBackground(true); }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    DataGrid* grid_;
};

} // namespace tarvik
