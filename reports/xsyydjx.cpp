/*
 * Lays out a salesperson's monthly figures as bands of targets, actuals and completion rates, and
 * fills them from a named statement. The constructor adds the two filters and the bands,
 * presetFilters() gives the month box its starting value, and search() checks the month before it
 * opens the dataset with the dealer, the month and the salesperson's name.
 */
#include "reports/xsyydjx.h"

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

Txsyydjx_f::Txsyydjx_f()
    : ControlTableForm({.formName = "xsyydjx_f", .caption = "销售员月度绩效", .gridName = "cxGrid1", .chartLabel = "rq",
                        .chartTitle = "销售员月度绩效", .excluded = {"rq", "gsmc", "jxsh"}, .hint = "将%1转换成图表"},
                       dm->cds_pub) {
    Edit1 = addText("销售员", "Edit1");
    MaskEdit1 = addMonth("月份", "MaskEdit1");
    // The bands 销售员, 销量, 保险, 装璜, 分期付款, 上牌服务费, 二手车信息, 直接差价, 总差价 in their order.
    const BandedColumns layout{
        {"销售员", {{"xsy", "销售员"}, {"rq", "日期"}}},
        {"销量", {{"xlzb", "销量指标"}, {"drdd", "当日订单"}, {"ljdd", "累计订单"}, {"drxl", "当日销量"}, {"ljxl", "累计销量"}, {"xldcl", "达成率(%)"}, {"ndmb", "年度目标"}, {"nddc", "累计完成"}, {"nddcl", "年度达成率(%)"}}},
        {"保险", {{"bfzb", "保费指标"}, {"dyljbf", "当月累计保费"}, {"bfdcl", "保费达成率(%)"}, {"tbl", "投保率(%)"}}},
        {"装璜", {{"zhzb", "装璜指标"}, {"dyljzh", "当月累计装璜"}, {"zhdcl", "装璜达成率(%)"}}},
        {"分期付款", {{"dkzb", "分期付款指标"}, {"lzdkjs", "贷款件数"}, {"lzdcl", "达成率(%)"}}},
        {"上牌服务费", {{"spzb", "上牌指标"}, {"spts", "上牌台数"}, {"spdcl", "达成率(%)"}, {"spfwf", "上牌服务费"}}},
        {"二手车信息", {{"ztsl", "置换数量"}}},
        {"直接差价", {{"zjcjzb", "直接差价指标"}, {"ljcj", "累计差价"}, {"zjcjdcl", "达成率(%)"}}},
        {"总差价", {{"cjzb", "差价指标"}, {"ljzcj", "累计总差价"}, {"dcl", "达成率(%)"}}},
    };
    // Each inner pair is a field name and its title, so the names have to match the fields
    // monthly_performance returns. The title 达成率(%) stands for five different fields, and only the
    // band above it tells them apart.
    SetBandedColumns(Grid, layout);
    addDailyFooter();
}

void Txsyydjx_f::presetFilters() {
    PresetMonth(MaskEdit1);
}

bool Txsyydjx_f::search() {
    QString month;
    // An empty month gets its own message here; other input is left to ReadMonth. Both refusals
    // return before OpenWith, so the dataset is not touched.
    if (MaskEdit1->digits().isEmpty()) {
        MessageBox(S("月份不可为空！"), S("信息"), MsgIcon::Information);
        return false;
    }
    if (!ReadMonth(MaskEdit1, &month)) return false;
    OpenWith(*dataSet(), FunnelSql("monthly_performance"),
             {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("yf"), month}, {QStringLiteral("xsy"), Edit1->text().trimmed()}});
    return true;
}

} // namespace tarvik
