/*
 * Edits the dealer's regions in one grid over the shared dataset cds_pub, which the form borrows
 * and does not own. The constructor builds the toolbar, the edit cycle and the grid, attaches both
 * to the dataset and opens the query last, when everything that shows the rows is in place.
 */
#include "administration/qyxx.h"

#include "administration/adminsql.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/errorboundary.h"

#include <QMdiSubWindow>
#include <QToolBar>
#include <QVBoxLayout>

namespace tarvik {

Tqyxxf::Tqyxxf() {
    setOpensMaximised(true);
    // The data module may already be gone when the form is released, so dm is tested first.
    releaseWhenClosed([] {
        if (dm) dm->cds_pub->Close();
    });
    setObjectName(QStringLiteral("qyxxf"));
    setWindowTitle(QStringLiteral("区域信息"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar;
    layout->addWidget(bar);
    // Each operation carries its own right code. The codes do not follow the order of the fields:
    // remove has 04 and save has 03.
    Cycle = std::make_unique<GridEditCycle>(this, bar,
                                            GridEditRights{.add = QStringLiteral("s010301"),
                                                           .edit = QStringLiteral("s010302"),
                                                           .remove = QStringLiteral("s010304"),
                                                           .save = QStringLiteral("s010303")},
                                            [this] {
                                                // Inside an MDI area the surrounding subwindow has
                                                // to be closed; closing only the form would leave
                                                // its frame behind.
                                                if (QMdiSubWindow* w = subWindow())
                                                    w->close();
                                                else
                                                    close();
                                            });
    Grid = new DataGrid;
    Grid->setDataSet(dm->cds_pub);
    Grid->setColumns({{"jxsh", "经销商号"}, {"bh", "编号"}, {"qy", "区域"}, {"memo", "备注"}});
    // The dealer number stays a column of the grid but is hidden; the same field is named to the
    // cycle below as the dealer field.
    Grid->setColumnVisible(QStringLiteral("jxsh"), false);
    layout->addWidget(Grid, 1);
    Cycle->setDataSet(dm->cds_pub);
    Cycle->addGrid(Grid);
    Cycle->setDealerField(QStringLiteral("jxsh"));
    RunGuarded([] { OpenWith(*dm->cds_pub, AdminSql("regions"), {{QStringLiteral("jxsh"), DealerCode}}); });
}

Tqyxxf::~Tqyxxf() = default;

} // namespace tarvik
