/*
 * Builds a dialog around one dataset: the button row on top, the filter row below it, then the
 * grid, which takes the remaining height. A double-click leads to choose(), which asks onChoose,
 * if set, and closes the dialog unless it refuses.
 */
#include "platform/ui/listdialog.h"

#include "platform/data/clientdataset.h"
#include "platform/ui/errorboundary.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tarvik {

ListDialog::ListDialog(ClientDataSet* dataSet, const QVector<GridColumn>& columns, const QString& title,
                       QWidget* parent)
    : QDialog(parent), ds_(dataSet) {
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    buttons_ = new QHBoxLayout;
    buttons_->addStretch(1);
    layout->addLayout(buttons_);
    top_ = new QHBoxLayout;
    layout->addLayout(top_);
    grid_ = new DataGrid;
    if (dataSet) grid_->setDataSet(dataSet);
    grid_->setColumns(columns);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(grid_, 1);
    connect(grid_, &DataGrid::rowDoubleClicked, this, [this] { RunGuarded([this] { choose(); }); });
    resize(420, 360);
}

void ListDialog::setDataSet(ClientDataSet* dataSet) {
    ds_ = dataSet;
    grid_->setDataSet(dataSet);
}

QAbstractButton* ListDialog::addButton(const ActionSpec& decl, std::function<void()> body) {
    auto* action = new FormAction(decl, std::move(body), this);
    QAbstractButton* button = action->makeButton(this);
    // The stretch added in the constructor stays last, so buttons line up from the left: the first
    // goes in at 0, the second at 1.
    buttons_->insertWidget(buttons_->count() - 1, button);
    return button;
}

bool ListDialog::choose() {
    // ds_ is a QPointer and turns null when the dataset is deleted, so that case ends here too.
    if (!ds_ || !ds_->Active() || ds_->IsEmpty()) return false;
    if (onChoose && !onChoose()) return false;
    accept();
    return true;
}

} // namespace tarvik
