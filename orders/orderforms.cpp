/*
 * Makes the order forms reachable by text instead of by type. One function first gives the form
 * registry a factory for each form class, keyed by the class name, and then gives the dispatcher a
 * table of function codes that point back to those names. The name string is the only link between
 * the two halves, so an entry whose name differs by one letter still compiles. Several codes may
 * share a form: YDCL and DHGL both lead to Tddmlf, and the three plan codes lead to Tdhjhf and
 * differ in their argument "0", "1" or "2".
 */
#include "orders/orderforms.h"

#include "core/dispatch.h"
#include "orders/ddml.h"
#include "orders/dbml.h"
#include "orders/dhbg.h"
#include "orders/dhbgnr.h"
#include "orders/dhjh.h"
#include "orders/jsd.h"
#include "orders/jxstcclml.h"
#include "orders/khzc.h"
#include "orders/khzcnr.h"
#include "orders/wlyybg.h"
#include "orders/wlyybgnr.h"
#include "orders/wlzcx.h"
#include "orders/ydxx.h"

namespace tarvik {

void RegisterOrderForms() {
    FormRegistry& forms = Forms();
    // The factories capture nothing, so they stay usable after this function has returned, and
    // each call makes a new form. Some names, such as Tdhbgnrf and Tydxxf, have no row in the code
    // table below.
    forms.add(QStringLiteral("Tdhjhf"), [] { return new Tdhjhf; });
    forms.add(QStringLiteral("Tddmlf"), [] { return new Tddmlf; });
    forms.add(QStringLiteral("Tydxxf"), [] { return new Tydxxf; });
    forms.add(QStringLiteral("Tdhbgf"), [] { return new Tdhbgf; });
    forms.add(QStringLiteral("Tdhbgnrf"), [] { return new Tdhbgnrf; });
    forms.add(QStringLiteral("Twlyybgf"), [] { return new Twlyybgf; });
    forms.add(QStringLiteral("Tkhzcf"), [] { return new Tkhzcf; });
    forms.add(QStringLiteral("Twlyybgnrf"), [] { return new Twlyybgnrf; });
    forms.add(QStringLiteral("Tkhzcnrf"), [] { return new Tkhzcnrf; });
    forms.add(QStringLiteral("Twlzcxf"), [] { return new Twlzcxf; });
    forms.add(QStringLiteral("Tjsdf"), [] { return new Tjsdf; });
    forms.add(QStringLiteral("Tdbmlf"), [] { return new Tdbmlf; });
    forms.add(QStringLiteral("Tjxstcclmlf"), [] { return new Tjxstcclmlf; });
    // The function codes of these forms, which the main window's trees, hot spots and menus open
    // through the dispatcher (core/dispatch.h).
    AddFunctionCodes({
        {"YCJH", "B0201", 0, "Tdhjhf", "订货计划", DispatchSpecial::OrderPlanItem, "0", nullptr},
        {"YCXGJH", "B0202", 0, "Tdhjhf", "订货计划", DispatchSpecial::OrderPlanItem, "1", nullptr},
        {"YQRJH", "B0203", 0, "Tdhjhf", "订货计划", DispatchSpecial::OrderPlanItem, "2", nullptr},
        {"YDCL", "B0205", 0, "Tddmlf", "订单", DispatchSpecial::None, nullptr, nullptr},
        {"ZKSQ", "B0206", 0, "Tdhbgf", "折扣申请", DispatchSpecial::None, nullptr, nullptr},
        {"WLYYF", "B0207", 0, "Twlyybgf", "网络运营评估奖励费用申请报告", DispatchSpecial::None, nullptr,
             nullptr},
        {"KHZCF", "B0209", 0, "Tkhzcf", "客户支持费申请报告", DispatchSpecial::None, nullptr, nullptr},
        {"DBCL", "B0508", 0, "Tdbmlf", "调拨处理", DispatchSpecial::None, nullptr, nullptr},
        {"WLZ", "B0405", 0, "Twlzcxf", "往来帐查询", DispatchSpecial::None, nullptr, nullptr},
        {"DHGL", nullptr, 4, "Tddmlf", "订单", DispatchSpecial::None, nullptr, nullptr},
        {"JSD", nullptr, 14, "Tjsdf", "结算单", DispatchSpecial::None, nullptr, nullptr},
    });
}

} // namespace tarvik
