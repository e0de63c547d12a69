/*
 * Edits a grid column through an editable combo box. The view asks createEditor for a box, fills
 * it through setEditorData and writes it back through setModelData, so typed text is stored just
 * like a picked value. install attaches the delegate to a field's column and keeps it to one per
 * column.
 */
#include "platform/ui/picklistdelegate.h"

#include "platform/ui/datagrid.h"

#include <QComboBox>

namespace tarvik {

PickListDelegate::PickListDelegate(const QStringList& items, QObject* parent)
    : QStyledItemDelegate(parent), items_(items) {}

QWidget* PickListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex&) const {
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->addItems(items_);
    return box;
}

void PickListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* box = qobject_cast<QComboBox*>(editor)) box->setEditText(index.data(Qt::EditRole).toString());
}

void PickListDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
    if (auto* box = qobject_cast<QComboBox*>(editor)) model->setData(index, box->currentText(), Qt::EditRole);
}

PickListDelegate* PickListDelegate::install(DataGrid* grid, const QString& fieldName,
                                            const QStringList& items) {
    const int column = grid->modelColumnOf(fieldName);
    if (column < 0) return nullptr;
    // Installing again only swaps the list: createEditor copies items_, so the next editor offers
    // the new values while an open one keeps the old.
    auto* old = qobject_cast<PickListDelegate*>(grid->itemDelegateForColumn(column));
    if (old) {
        old->setItems(items);
        return old;
    }
    // The view does not own its column delegates, so the grid is made the parent.
    auto* delegate = new PickListDelegate(items, grid);
    grid->setItemDelegateForColumn(column, delegate);
    return delegate;
}

} // namespace tarvik
