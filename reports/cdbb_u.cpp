/*
 * Supplies the columns, footer sums and statement of the vehicle bill list, while the base form
 * does the filtering, searching and exporting.
 */
#include "reports/cdbb_u.h"

#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "reports/figuresql.h"

namespace tarvik {

Tcdbb_f::Tcdbb_f(QWidget* parent) : ContractMoneyForm("cdbb_f", "车单报表", parent) {
    // The order here is the column order in the grid.
    const std::pair<const char*, const char*> columns[] = {
        {"htbh", "合同编号"}, {"qyrq", "日期"},     {"xh", "车型"},       {"dph", "车架号"},      {"kpje", "开票价"},
        {"clgzs", "购置税"},  {"bxfhj", "保险"},    {"ycf", "验车费"},    {"zsfhj", "装饰"},      {"hmbt", "惠民补贴"},
        {"qybt", "企业补贴"}, {"yajin", "押金"},    {"jiuche", "旧车"},   {"dksxf", "分期服务费"}, {"qtf", "其他"},
        {"ze", "总额"},       {"xsy", "业务员"},    {"fgsjc", "仓库"},    {"shuijin", "税额"},    {"xsje", "销售金额"},
        {"xj", "现金"},       {"sk", "刷卡"},       {"yh", "银行"},       {"qtfs", "其他支付"},   {"fkhj", "付款合计"},
        {"ds", "多收款/欠款"}};
    QVector<GridColumn> grid;
    for (const auto& [field, caption] : columns)
        grid << GridColumn(QLatin1String(field), S(caption), 90);
    // No bands are used. The six columns left out of the sums are texts and dates: htbh, qyrq, xh,
    // dph, xsy and fgsjc.
    setColumns({}, grid,
               {"kpje", "clgzs", "bxfhj", "ycf", "zsfhj", "hmbt", "qybt", "yajin", "jiuche", "dksxf", "qtf", "ze",
                "shuijin", "xsje", "xj", "sk", "yh", "qtfs", "fkhj", "ds"});
}

// The statement has to name the contract table h, because the base puts alias() before each filter
// column.
QString Tcdbb_f::statement() const {
    return FigureSql("vehicle_bills");
}

} // namespace tarvik
