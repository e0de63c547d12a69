#pragma once

// A grid column edited with a pick list: an editable combo box that offers the given values and
// still takes a typed one.

#include <QStringList>
#include <QStyledItemDelegate>

namespace tarvik {

class DataGrid;

class PickListDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    explicit PickListDelegate(const QStringList& items, QObject* parent = nullptr);
    void setItems(const QStringList& items) { items_ = items; }
    const QStringList& items() const { return items_; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    // Puts a pick list on a field's column of the grid (replacing an earlier one); answers it, or
    // nullptr when the grid shows no such field.
    static PickListDelegate* install(DataGrid* grid, const QString& fieldName, const QStringList& items);

  private:
    QStringList items_;
};

} // namespace tarvik
