/*
 * Sets up the dealer's daily control table on top of ControlTableForm, which receives the form's
 * names, chart settings and dataset through its constructor. This class adds the two date filters,
 * the columns, the preset range and the query; the dataset is the shared dm2->cds_jxjdgk, so dm2
 * must exist first.
 */
#include "reports/jxjdgk.h"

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

// The rows are charted by date, so rq is the label and also stands among the excluded fields. The
// hint must keep its %1 placeholder.
Tjxjdgkf::Tjxjdgkf()
    : ControlTableForm({.formName = "jxjdgkf", .caption = "绩效进度管控", .gridName = "cxGrid1", .chartLabel = "rq",
                        .chartTitle = "绩效进度管控统计图", .excluded = {"rq", "gsmc", "jxsh"}, .hint = "将%1转换成图表"},
                       dm2->cds_jxjdgk) {
    DateTimePicker1 = addDate("日期", "DateTimePicker1");
    DateTimePicker2 = addDate("至", "DateTimePicker2");
    Grid->setColumns(DailyControlColumns());
    addDailyFooter();
}

void Tjxjdgkf::presetFilters() {
    PresetYesterday(DateTimePicker1, DateTimePicker2);
}

bool Tjxjdgkf::search() {
    // dataSet() is the dataset passed to the base in the constructor, so the grid shows the new
    // rows without further wiring. An exception while opening skips the return.
    OpenWith(*dataSet(), FunnelSql("daily_control"), {{QStringLiteral("jxsh"), DealerCode},
                                                      {QStringLiteral("d1"), DateTimePicker1->value()},
                                                      {QStringLiteral("d2"), DateTimePicker2->value()}});
    return true;
}

} // namespace tarvik
