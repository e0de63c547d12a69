#include "core/formparts.h"

#include <QGridLayout>
#include <QHBoxLayout>

namespace tarvik {

namespace {

// The grid, in the layout or one nested in it, that holds the widget.
QGridLayout* gridHolding(QLayout* layout, QWidget* w) {
    if (!layout) return nullptr;
    auto* grid = qobject_cast<QGridLayout*>(layout);
    if (grid && grid->indexOf(w) >= 0) return grid;
    for (int i = 0; i < layout->count(); ++i)
        if (QGridLayout* inner = gridHolding(layout->itemAt(i)->layout(), w)) return inner;
    return nullptr;
}

} // namespace

void PutBesideControl(QWidget* control, QWidget* extra) {
    QGridLayout* grid = gridHolding(control->parentWidget()->layout(), control);
    int row = 0, column = 0, rs = 0, cs = 0;
    grid->getItemPosition(grid->indexOf(control), &row, &column, &rs, &cs);
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    grid->removeWidget(control);
    line->addWidget(control, 1);
    line->addWidget(extra);
    grid->addWidget(box, row, column);
}

} // namespace tarvik
