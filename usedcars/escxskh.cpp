/*
 * Shows the prospects already loaded in dm2->cds_esc_gkjd and, on a double click, copies the
 * current one into dm2->cds_esc_jy and accepts.
 */
#include "usedcars/escxskh.h"

#include "core/datam2.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/errorboundary.h"
#include "usedcars/escxsparts.h"

#include <QVBoxLayout>

namespace tarvik {

Txs_kh_f::Txs_kh_f(QWidget* parent) : EntryForm(parent) {
    setObjectName(QStringLiteral("xs_kh_f"));
    setWindowTitle(S("销售客户"));
    setCloseQuestionEnabled(false);
    auto* layout = new QVBoxLayout(this);
    Grid = new DataGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setDataSet(dm2->cds_esc_gkjd);
    Grid->setColumns(UsedCarBuyerColumns(false));
    layout->addWidget(Grid);
    connect(Grid, &DataGrid::rowDoubleClicked, this, [this] { RunGuarded([this] { chooseBuyer(); }); });
    resize(900, 480);
}

void Txs_kh_f::chooseBuyer() {
    ClientDataSet* buyers = dm2->cds_esc_gkjd;
    if (!buyers->Active() || buyers->IsEmpty()) return;
    // The grid and the copy share the dataset's current row, so the clicked buyer is the one
    // copied. Nothing is saved here; the contract does that.
    CopyBuyerProspect(dm2->cds_esc_jy);
    accept();
}

} // namespace tarvik
