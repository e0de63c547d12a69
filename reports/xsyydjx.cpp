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
    Grid->setColumns({{"xsy", S("销售员")},       {"rq", S("日期")},          {"xlzb", S("销量·销量指标")},
                      {"drdd", S("销量·当日订单")}, {"ljdd", S("销量·累计订单")}, {"drxl", S("销量·当日销量")},
                      {"ljxl", S("销量·累计销量")}, {"xldcl", S("销量·达成率(%)")}, {"ndmb", S("销量·年度目标")},
                      {"nddc", S("销量·累计完成")}, {"nddcl", S("销量·年度达成率(%)")}, {"bfzb", S("保险·保费指标")},
                      {"dyljbf", S("保险·当月累计保费")}, {"bfdcl", S("保险·保费达成率(%)")}, {"tbl", S("保险·投保率(%)")},
                      {"zhzb", S("装璜·装璜指标")}, {"dyljzh", S("装璜·当月累计装璜")}, {"zhdcl", S("装璜·装璜达成率(%)")},
                      {"dkzb", S("分期付款·分期付款指标")}, {"lzdkjs", S("分期付款·贷款件数")}, {"lzdcl", S("分期付款·达成率(%)")},
                      {"spzb", S("上牌服务费·上牌指标")}, {"spts", S("上牌服务费·上牌台数")}, {"spdcl", S("上牌服务费·达成率(%)")},
                      {"spfwf", S("上牌服务费·上牌服务费")}, {"ztsl", S("二手车信息·置换数量")}, {"zjcjzb", S("直接差价·直接差价指标")},
                      {"ljcj", S("直接差价·累计差价")}, {"zjcjdcl", S("直接差价·达成率(%)")}, {"cjzb", S("总差价·差价指标")},
                      {"ljzcj", S("总差价·累计总差价")}, {"dcl", S("总差价·达成率(%)")}});
    addDailyFooter();
}

void Txsyydjx_f::presetFilters() {
    PresetMonth(MaskEdit1);
}

bool Txsyydjx_f::search() {
    QString month;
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
