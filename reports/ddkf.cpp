/*
 * Lists deposit customers between two days, optionally narrowed by salesperson, on top of
 * ControlTableForm. The constructor adds the filters and the grid columns, presetFilters sets the
 * days, and search opens the statement with what the filters then hold. The rows land in the data
 * module's cds_ddhz, not in a dataset of the form's own.
 */
#include "reports/ddkf.h"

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

// The setup names no chart label, so the form gets no chart, and searchOnShow keeps its default of
// true.
Tddkf_f::Tddkf_f()
    : ControlTableForm({.formName = "ddkf_f", .caption = "订单客户汇总表", .gridName = "cxGrid1"}, dm->cds_ddhz) {
    Edit1 = addText("销售员", "Edit1");
    DateTimePicker1 = addDate("日期", "DateTimePicker1");
    DateTimePicker2 = addDate("至", "DateTimePicker2");
    Grid->setColumns({{"yhmc", S("定金客户")}, {"cx", S("车系")},           {"xh", S("型号")},
                      {"dph", S("底盘号")},    {"clys", S("颜色")},         {"dj", S("定金金额")},
                      {"rkrq", S("配车时间")}, {"yjjcrq", S("预计交车时间")}, {"zyzk", S("资源状况")},
                      {"xsy", S("销售员")}});
}

void Tddkf_f::presetFilters() {
    PresetMonthToDate(DateTimePicker1, DateTimePicker2);
}

// An empty salesperson box is still passed, as an empty xsy, so the statement decides what that
// selects. The result is true even when no row is found, so a count of zero is reported too.
bool Tddkf_f::search() {
    OpenWith(*dataSet(), FunnelSql("deposit_customers"), {{QStringLiteral("jxsh"), DealerCode},
                                                          {QStringLiteral("d1"), DateTimePicker1->value()},
                                                          {QStringLiteral("d2"), DateTimePicker2->value()},
                                                          {QStringLiteral("xsy"), Edit1->text().trimmed()}});
    return true;
}

} // namespace tarvik
