/*
 * Builds one fixed list of grid columns, pairing field names with Chinese captions, and hands the
 * same list to its callers by reference.
 */
#include "core/vehiclecolumns.h"

namespace tarvik {

const QVector<GridColumn>& ReceivedVehicleColumns() {
    // Built once, on the first call, and kept until the program ends, so callers may hold on to
    // the reference.
    static const QVector<GridColumn> columns = [] {
        // The order of the rows here is the order of the columns in the list.
        const std::pair<const char*, const char*> fields[] = {
            {"zyh", "入库单号"},
            {"fgsh", "销售网点"},
            {"rkrq", "入库日期"},
            {"rkr", "入库人"},
            {"jhy", "接货员"},
            {"pch", "批次号"},
            {"rks", "入库数"},
            {"memo", "备注"},
            {"ghdw", "供货单位"},
            {"zt", "状态"},
            {"ysr", "验收人"},
            {"ysrksj", "验收时间"},
            {"rklx", "入库类型"},
            {"dph", "底盘号"},
            {"cx", "车系"},
            {"xh", "车型"},
            {"wlh", "物料号"},
            {"cpms", "产品描述"},
            {"clys", "颜色"},
            {"pzlx", "配置类型"},
            {"ns", "内饰"},
            {"fdjh", "发动机号"},
            {"bsxh", "新车编号"},
            {"xzj", "选装件"},
            {"hgzh", "合格证号"},
            {"scrq", "生产日期"},
            {"xsj", "销售指导价"},
            {"jj", "进价"},
            {"kw", "库位"},
            {"xsy", "销售员"},
            {"yjddsj", "预计到达日期"},
            {"pdibz", "PDI班组"},
            {"sfxyc", "三方协议车"},
            {"fph", "发票号"},
            {"fklx", "付款类型"},
            {"kdrq", "开单日期"},
            {"ddrq", "订单日期(STD)"},
            {"jcr", "接车人"},
            {"jcrq", "接车日期"},
            {"ysfs", "运输方式"},
            {"sch", "生产号"},
            {"bsh", "标示号"},
            {"jkgd", "关单"},
            {"jksjd", "商检单"},
            {"yjxsh", "车辆性质"},
        };
        QVector<GridColumn> out;
        // The captions are UTF-8 and need fromUtf8: "状态" is six bytes but two characters, and a
        // Latin-1 conversion would yield six. The field names are plain ASCII, so Latin-1 is
        // enough.
        for (const auto& [field, caption] : fields)
            out.append(GridColumn(QLatin1String(field), QString::fromUtf8(caption)));
        return out;
    }();
    return columns;
}

} // namespace tarvik
