/*
 * Shows the rows already loaded in the shared dm->cds_pub and, on a double click, copies the
 * chosen model into dm->cds_gkjdxj. The caller has to fill cds_pub and set PickPurpose before
 * showing the dialog.
 */
#include "prospects/xhjg.h"

#include "core/datam.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/errorboundary.h"

#include <QVBoxLayout>

namespace tarvik {

Txhjg_f::Txhjg_f(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("xhjg_f"));
    setWindowTitle(QStringLiteral("型号选择"));
    auto* outer = new QVBoxLayout(this);
    Grid = new DataGrid(this);
    Grid->setObjectName(QStringLiteral("grid"));
    Grid->setDataSet(dm->cds_pub);
    Grid->setColumns({{QStringLiteral("xsj"), QStringLiteral("销售价格")},
                      {QStringLiteral("xh"), QStringLiteral("车辆型号")}});
    outer->addWidget(Grid);
    connect(Grid, &DataGrid::rowDoubleClicked, this, [this] { RunGuarded([this] { GridDblClick(); }); });
}

void Txhjg_f::GridDblClick() {
    ClientDataSet* pub = dm->cds_pub;
    // With another purpose, or without rows, nothing is written, yet the dialog still closes as
    // accepted.
    if (PickPurpose == QLatin1String("gkjdcx") && pub->Active() && !pub->IsEmpty()) {
        ClientDataSet* ds = dm->cds_gkjdxj;
        // The field can be set only in an editing state; an edit or insert already under way is
        // continued.
        if (ds->State() == dsBrowse) ds->Edit();
        ds->FieldByName(QStringLiteral("xh"))
            .SetAsString(pub->FieldByName(QStringLiteral("xh")).AsString().trimmed());
    }
    accept();
}

} // namespace tarvik
