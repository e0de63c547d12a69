#include "core/formparts.h"

#include "core/sjxz.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/errorboundary.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>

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

QPushButton* AddDateButton(QWidget* control, ClientDataSet* dataSet, const QString& field) {
    QWidget* owner = control->window();
    auto* dots = new QPushButton(QStringLiteral("..."), owner);
    dots->setObjectName(field + QStringLiteral("_btn"));
    dots->setAutoDefault(false);
    dots->setMaximumWidth(28);
    // The button writes the field: it is bound to it as the field's own control is, so that what
    // walks a form's bound controls (the field captions, the checks of what a form offers to
    // change) finds it among them.
    (new FieldLink(dots, {}))->bind(dataSet, field);
    QPointer<ClientDataSet> ds(dataSet);
    QObject::connect(dots, &QPushButton::clicked, owner, [ds, field, owner] {
        RunGuarded([ds, field, owner] {
            if (ds && ds->Active()) PickDateInto(*ds, field, owner);
        });
    });
    PutBesideControl(control, dots);
    return dots;
}

} // namespace tarvik
