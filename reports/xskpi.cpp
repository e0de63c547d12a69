/*
 * Shows the dealer's KPI sheet for one month: the constructor hands the base form its titles and
 * the data set dm2->cds_jxjdgk, presetFilters fills the month box, and search opens that data set
 * for the month in it.
 */
#include "reports/xskpi.h"

#include "core/datam.h"
#include "core/datam2.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "reports/funnelparts.h"
#include "reports/funnelsql.h"

#include <QDate>
#include <QLineEdit>

namespace tarvik {

Txskpif::Txskpif()
    : ControlTableForm({.formName = "xskpif", .caption = "销售部KPI达成状况", .gridName = "cxGrid1", .chartLabel = "rq",
                        .chartTitle = "销售部KPI达成计图", .excluded = {"rq", "gsmc", "jxsh"}, .hint = "将%1转换成图表",
                        .searchOnShow = false},
                       dm2->cds_jxjdgk) {
    MaskEdit1 = addMonth("月份", "MaskEdit1");
    Grid->setColumns(DailyControlColumns());
    addDailyFooter();
}

void Txskpif::presetFilters() {
    PresetMonth(MaskEdit1);
}

bool Txskpif::search() {
    QString month;
    if (MaskEdit1->digits().isEmpty()) {
        MessageBox(S("月份不可为空！"), S("信息"), MsgIcon::Information);
        return false;
    }
    // A month that cannot be read also ends the search with false, before the data set is touched,
    // so the rows opened last stay.
    if (!ReadMonth(MaskEdit1, &month)) return false;
    OpenWith(*dataSet(), FunnelSql("kpi_status"), {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("yf"), month}});
    return true;
}

} // namespace tarvik
