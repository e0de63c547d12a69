#include "reports/qzkhhz.h"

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

namespace {

// The visit ways in band order: the way, its day column and its month column.
constexpr const char* kCollectionWays[][3] = {{"来店", "ld", "ldzrs"}, {"来电", "dd", "dhzrs"}, {"老客户介绍", "lkh", "lkhzrs"},
                                    {"活动", "hd", "hdzrs"},  {"外拓", "wt", "wtzrs"}, {"网络", "wl", "wlzrs"},
                                    {"其他", "qt", "qtzrs"}};

} // namespace

Tqzkhhzf::Tqzkhhzf()
    : ControlTableForm({.formName = "qzkhhzf", .caption = "潜在客户信息收集汇总表", .gridName = "cxGrid2", .chartLabel = "czy",
                        .chartTitle = "潜在客户信息收集汇总图", .excluded = {"jxsh", "czy"}, .hint = "将“%1”转化成图表",
                        .searchOnShow = false},
                       dm->cds_pub) {
    DateTimePicker1 = addDate("日期", "DateTimePicker1");
    Edit4 = addText("销售网点", "Edit4");
    // The first band: the outlet and the salesperson; then a band per visit way, its day and month.
    BandedColumns layout{{"", {{"fgsh", "销售网点"}, {"fgsjc", "网点简称"}, {"czy", "销售员"}}}};
    for (const auto& w : kCollectionWays) layout.push_back({w[0], {{w[1], "当日"}, {w[2], "合计"}}});
    SetBandedColumns(Grid, layout);
    Grid->setFooterVisible(true);
    for (const auto& w : kCollectionWays)
        for (int i = 1; i <= 2; ++i)
            Grid->addFooterSummary(SummaryItem(QLatin1String(w[i]), SummaryKind::Sum, QString(), 0));
}

void Tqzkhhzf::presetFilters() {
    PresetYesterday(DateTimePicker1);
    PresetBranch(Edit4);
    Edit4->setFocus();
}

bool Tqzkhhzf::search() {
    // The day's prospects (当日) and those of its month up to the day (合计).
    const QString day = DateTimePicker1->value();
    OpenWith(*dataSet(), FunnelSql("prospect_collection"), {{QStringLiteral("jxsh"), DealerCode},
                                                            {QStringLiteral("fgsh"), Edit4->text().trimmed()},
                                                            {QStringLiteral("d1"), day.left(6) + QStringLiteral("01")},
                                                            {QStringLiteral("day"), day}});
    return true;
}

} // namespace tarvik
