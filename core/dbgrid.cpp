/*
 * Keeps the user's choice and order of grid columns and lets him edit it in a dialog. The
 * functions and the dialog share ChosenCaptions, GridCaptions and LayoutGrid: LoadGridLayout fills
 * all three, the dialog copies the two caption lists into its list boxes when shown, and only
 * OkClick writes an edited list back. ChooseGridColumns then applies that list to the grid. The
 * left list takes its entries from GridCaptions, which LoadGridLayout alone fills, so it has to
 * run before the chooser is opened.
 */
#include "core/dbgrid.h"

#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvik {

QStringList GridCaptions;
QStringList ChosenCaptions;
// A QPointer turns null when the grid is destroyed, so a late ApplyGridLayout does nothing instead
// of using a dead grid.
QPointer<DataGrid> LayoutGrid;

void LoadGridLayout(const QString& key, DataGrid* grid, bool skipApply) {
    LayoutGrid = grid;
    GridCaptions = grid ? grid->columnCaptions() : QStringList();
    ChosenCaptions = DataGrid::readLayout(key);
    // ChosenCaptions is filled even with skipApply, so a caller can run ApplyGridLayout itself
    // later.
    if (!skipApply && !ChosenCaptions.isEmpty()) ApplyGridLayout();
}

void ApplyGridLayout() {
    if (LayoutGrid) LayoutGrid->applyLayout(ChosenCaptions);
}

void ChooseGridColumns(const QString& key, DataGrid* grid) {
    LayoutGrid = grid;
    ChosenCaptions = DataGrid::readLayout(key);
    Tdbgrid_f form;
    form.LayoutKey = key;
    // OkClick has already replaced ChosenCaptions by the time ExecModal returns; after a cancel it
    // still holds the stored layout and the grid is left alone.
    if (ExecModal(form) == QDialog::Accepted) ApplyGridLayout();
}

Tdbgrid_f::Tdbgrid_f(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Tdbgrid_f"));
    setWindowTitle(QStringLiteral("自定义数据列"));
    auto* grid = new QGridLayout(this);
    auto* allBox = new QGroupBox(QStringLiteral("全部数据列"), this);
    auto* nowBox = new QGroupBox(QStringLiteral("自定义数据列"), this);
    lb_all = new QListWidget(allBox);
    lb_all->setObjectName(QStringLiteral("lb_all"));
    lb_now = new QListWidget(nowBox);
    lb_now->setObjectName(QStringLiteral("lb_now"));
    (new QVBoxLayout(allBox))->addWidget(lb_all);
    (new QVBoxLayout(nowBox))->addWidget(lb_now);

    auto* middle = new QVBoxLayout;
    btn_add = new QPushButton(QStringLiteral(">"), this);
    btn_add->setObjectName(QStringLiteral("btn_add"));
    btn_del = new QPushButton(QStringLiteral("<"), this);
    btn_del->setObjectName(QStringLiteral("btn_del"));
    btn_up = new QPushButton(QStringLiteral("上移"), this);
    btn_up->setObjectName(QStringLiteral("btn_up"));
    btn_down = new QPushButton(QStringLiteral("下移"), this);
    btn_down->setObjectName(QStringLiteral("btn_down"));
    middle->addStretch();
    for (QPushButton* b : {btn_add, btn_del, btn_up, btn_down})
        middle->addWidget(b);
    middle->addStretch();

    cb_multi = new QCheckBox(QStringLiteral("同时选择多个数据列"), this);
    cb_multi->setToolTip(QStringLiteral("按住ctrl或shift 可以进行多选"));
    btnOk = new QPushButton(QStringLiteral("确定（&O）"), this);
    btnCancel = new QPushButton(QStringLiteral("取消（&C）"), this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cb_multi);
    bottom->addStretch();
    bottom->addWidget(btnOk);
    bottom->addWidget(btnCancel);

    grid->addWidget(allBox, 0, 0);
    grid->addLayout(middle, 0, 1);
    grid->addWidget(nowBox, 0, 2);
    grid->addLayout(bottom, 1, 0, 1, 3);

    connect(cb_multi, &QCheckBox::toggled, this, &Tdbgrid_f::MultiClick);
    connect(btn_add, &QPushButton::clicked, this, &Tdbgrid_f::AddClick);
    connect(btn_del, &QPushButton::clicked, this, &Tdbgrid_f::DelClick);
    connect(btn_up, &QPushButton::clicked, this, &Tdbgrid_f::UpClick);
    connect(btn_down, &QPushButton::clicked, this, &Tdbgrid_f::DownClick);
    connect(btnOk, &QPushButton::clicked, this, &Tdbgrid_f::OkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double click moves a caption across, as the arrow buttons do.
    connect(lb_all, &QListWidget::itemDoubleClicked, this, &Tdbgrid_f::AddClick);
    connect(lb_now, &QListWidget::itemDoubleClicked, this, &Tdbgrid_f::DelClick);
}

// The constructor leaves both lists empty; they are filled here, after ChooseGridColumns has read
// the stored layout.
void Tdbgrid_f::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void Tdbgrid_f::FormShow() {
    lb_all->clear();
    lb_all->addItems(GridCaptions);
    lb_now->clear();
    lb_now->addItems(ChosenCaptions);
    // With a current row set, the ">" button works at once.
    if (lb_all->count() > 0) lb_all->setCurrentRow(0);
}

void Tdbgrid_f::MultiClick() {
    lb_all->setSelectionMode(cb_multi->isChecked() ? QAbstractItemView::ExtendedSelection
                                                   : QAbstractItemView::SingleSelection);
}

QStringList Tdbgrid_f::CurrentCaptions() const {
    QStringList out;
    for (int i = 0; i < lb_now->count(); ++i)
        out << lb_now->item(i)->text();
    return out;
}

// A caption already chosen is not added again. In single mode the selection moves down one row
// after each click, so repeated clicks on ">" take over successive columns; on the last row it
// stays.
void Tdbgrid_f::AddClick() {
    const QStringList present = CurrentCaptions();
    if (cb_multi->isChecked()) {
        // In list order, not in the order the items were clicked.
        for (int i = 0; i < lb_all->count(); ++i) {
            QListWidgetItem* item = lb_all->item(i);
            if (item->isSelected() && !present.contains(item->text())) lb_now->addItem(item->text());
        }
        return;
    }
    const int row = lb_all->currentRow();
    if (row < 0) return;
    const QString caption = lb_all->item(row)->text();
    if (!present.contains(caption)) lb_now->addItem(caption);
    lb_now->setCurrentRow(lb_now->count() - 1);
    if (row + 1 < lb_all->count()) lb_all->setCurrentRow(row + 1);
}

// takeItem gives up the list's ownership, hence the delete. The selection goes to the row above:
// removing row 3 selects row 2, removing row 0 selects the new row 0.
void Tdbgrid_f::DelClick() {
    const int row = lb_now->currentRow();
    if (row < 0) return;
    delete lb_now->takeItem(row);
    if (lb_now->count() > 0) lb_now->setCurrentRow(qMax(0, row - 1));
}

// Moves past either end are ignored. The target needs no correction for the removed item: with 4
// entries, moving row 2 down takes it out, leaves 3, and inserting at 3 puts it last.
void Tdbgrid_f::moveSelected(int by) {
    const int row = lb_now->currentRow();
    const int to = row + by;
    // Without a current row, row is -1 and a move down would give target 0, so row is tested as
    // well.
    if (row < 0 || to < 0 || to >= lb_now->count()) return;
    QListWidgetItem* item = lb_now->takeItem(row);
    lb_now->insertItem(to, item);
    lb_now->setCurrentRow(to);
}

void Tdbgrid_f::UpClick() {
    moveSelected(-1);
}

void Tdbgrid_f::DownClick() {
    moveSelected(1);
}

void Tdbgrid_f::OkClick() {
    ChosenCaptions = CurrentCaptions();
    DataGrid::writeLayout(LayoutKey, ChosenCaptions);
    accept();
}

} // namespace tarvik
