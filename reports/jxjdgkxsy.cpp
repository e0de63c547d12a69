/*
 * Sets up the daily control table per salesperson on ControlTableForm, with a name filter beside
 * the two dates. It shares the daily columns and footer with the dealer's table but runs its own
 * statement on dm2->cds_jxjdgk_xsy, which must exist before the form is made.
 */
#include "reports/jxjdgkxsy.h"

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

// Here the salesperson labels the chart instead of the date, so xsy and xsjl join the excluded
// fields.
Tjxjdgk_xsy::Tjxjdgk_xsy()
    : ControlTableForm({.formName = "jxjdgk_xsy", .caption = "经销商每日管控表", .gridName = "cxGrid2", .chartLabel = "xsy",
                        .chartTitle = "绩效进度管控统计图", .excluded = {"rq", "gsmc", "jxsh", "xsjl", "xsy"},
                        .hint = "将“%1”转换成图表"},
                       dm2->cds_jxjdgk_xsy) {
    Edit1 = addText("销售员", "Edit1");
    DateTimePicker1 = addDate("日期", "DateTimePicker1");
    DateTimePicker2 = addDate("至", "DateTimePicker2");
    // The two name columns go in front of the shared daily ones. The vector type is written out
    // because a bare braced list cannot be an operand of +.
    Grid->setColumns(QVector<GridColumn>{{"xsy", S("销售员")}, {"xsjl", S("销售经理")}} + DailyControlColumns());
    addDailyFooter();
}

void Tjxjdgk_xsy::presetFilters() {
    PresetYesterday(DateTimePicker1, DateTimePicker2);
}

bool Tjxjdgk_xsy::search() {
    // The name is only trimmed and gets no wildcards here, so matching part of a name is up to the
    // statement. Its parameter name xsy must stay the same in both places.
    OpenWith(*dataSet(), FunnelSql("salesperson_control"), {{QStringLiteral("jxsh"), DealerCode},
                                                            {QStringLiteral("d1"), DateTimePicker1->value()},
                                                            {QStringLiteral("d2"), DateTimePicker2->value()},
                                                            {QStringLiteral("xsy"), Edit1->text().trimmed()}});
    return true;
}

} // namespace tarvik
