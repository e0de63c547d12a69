/*
 * Makes the stock forms openable by name. RegisterStockForms first gives the form registry a
 * factory for each class name and then adds the function codes whose rows refer to those names, so
 * a row's form name has to match a registered one letter for letter. Some forms have no code here:
 * Trkmlf, for one, is registered by name alone. A new form therefore needs its header, its factory
 * line and, if it is to be opened by a function code, a row in the table.
 */
#include "stock/stockforms.h"

#include "core/dispatch.h"
#include "stock/clcx.h"
#include "stock/clflcx.h"
#include "stock/clflxx.h"
#include "stock/flgl.h"
#include "stock/flxx.h"
#include "stock/kjwh.h"
#include "stock/pdijc.h"
#include "stock/pdixmwf.h"
#include "stock/xxcl.h"
#include "stock/xxclxb.h"
#include "stock/xxclxj.h"
#include "stock/khxxl.h"
#include "stock/clcxbj.h"
#include "stock/jjtzlist.h"
#include "stock/clrk.h"
#include "stock/kcf.h"
#include "stock/kcgl.h"
#include "stock/kcglnr.h"
#include "stock/kchgz.h"
#include "stock/kcyk.h"
#include "stock/klts.h"
#include "stock/lskc.h"
#include "stock/rkml.h"
#include "stock/rktj.h"
#include "stock/ykgl.h"

namespace tarvik {

// Has to run before a stock form is opened by name or by one of these codes. The vehicle query
// tests call it in SetUp, ahead of each test, so it can run more than once in a process.
void RegisterStockForms() {
    FormRegistry& forms = Forms();
    // The lambda builds the form when it is called, not when it is added, so registering runs no
    // form constructor. Each call makes a new object.
    forms.add(QStringLiteral("Tkcf"), [] { return new Tkcf; });
    // One factory serves two function codes: KLJG goes with StockModeFirst and "1", KCGL with
    // StockModeAfter and "0". The factory knows nothing of the mode, which comes from the code's
    // row.
    forms.add(QStringLiteral("Tkcglf"), [] { return new Tkcglf; });
    forms.add(QStringLiteral("Tkcglnrf"), [] { return new Tkcglnrf; });
    forms.add(QStringLiteral("Tkcykf"), [] { return new Tkcykf; });
    forms.add(QStringLiteral("Tkchgzf"), [] { return new Tkchgzf; });
    forms.add(QStringLiteral("Tkltsf"), [] { return new Tkltsf; });
    forms.add(QStringLiteral("Tlskc_f"), [] { return new Tlskc_f; });
    forms.add(QStringLiteral("Tykglf"), [] { return new Tykglf; });
    forms.add(QStringLiteral("Tclrkf"), [] { return new Tclrkf; });
    // The RKTJ row below refers to this name; changing one without the other leaves the code
    // pointing at no form. The form is made without a parent, the default of its constructor.
    forms.add(QStringLiteral("Trktj_u"), [] { return new Trktj_u; });
    forms.add(QStringLiteral("Trkmlf"), [] { return new Trkmlf; });
    forms.add(QStringLiteral("Tclcxf"), [] { return new Tclcxf; });
    forms.add(QStringLiteral("Tclcxbjf"), [] { return new Tclcxbjf; });
    forms.add(QStringLiteral("Tcljjtzf"), [] { return new Tcljjtzf; });
    forms.add(QStringLiteral("Tcljjtz_xgf"), [] { return new Tcljjtz_xgf; });
    forms.add(QStringLiteral("Tclflxx_f"), [] { return new Tclflxx_f; });
    forms.add(QStringLiteral("Tkhxxlf"), [] { return new Tkhxxlf; });
    forms.add(QStringLiteral("Tflgl_f"), [] { return new Tflgl_f; });
    forms.add(QStringLiteral("Tflxx_f"), [] { return new Tflxx_f; });
    forms.add(QStringLiteral("Tclflcx_f"), [] { return new Tclflcx_f; });
    forms.add(QStringLiteral("Txxclf"), [] { return new Txxclf; });
    forms.add(QStringLiteral("Txxclxjf"), [] { return new Txxclxjf; });
    forms.add(QStringLiteral("Txxclxbf"), [] { return new Txxclxbf; });
    forms.add(QStringLiteral("Tjcxmcxf"), [] { return new Tjcxmcxf; });
    forms.add(QStringLiteral("Tgzlbcxf"), [] { return new Tgzlbcxf; });
    forms.add(QStringLiteral("Tpdijc_F"), [] { return new Tpdijc_F; });
    forms.add(QStringLiteral("Tpdijcclxx_F"), [] { return new Tpdijcclxx_F; });
    forms.add(QStringLiteral("Tpdixmwf_F"), [] { return new Tpdixmwf_F; });
    forms.add(QStringLiteral("Tkjwh_f"), [] { return new Tkjwh_f; });
    forms.add(QStringLiteral("Twhxm_f"), [] { return new Twhxm_f; });
    forms.add(QStringLiteral("Twhxmedit_f"), [] { return new Twhxmedit_f; });
    // The function codes of these forms, which the main window's trees, hot spots and menus open
    // through the dispatcher (core/dispatch.h).
    AddFunctionCodes({
        {"JXSFL", "B0306", 0, "Tflgl_f", "返利处理", DispatchSpecial::None, nullptr, nullptr},
        {"KJWH", nullptr, 0, "Tkjwh_f", "库间维护", DispatchSpecial::None, nullptr, nullptr},
        {"RKTJ", nullptr, 0, "Trktj_u", "车辆入库统计", DispatchSpecial::None, nullptr, nullptr},
        {"LSKC", nullptr, 0, "Tlskc_f", "历史库存", DispatchSpecial::None, nullptr, nullptr},
        {"CLCX", nullptr, 0, "Tclcxf", "车辆查询", DispatchSpecial::None, nullptr, nullptr},
        {"KLJG", nullptr, 0, "Tkcglf", "库存管理", DispatchSpecial::StockModeFirst, "1", nullptr},
        {"RKCL", "B0501", 0, "Tclrkf", "车辆入库", DispatchSpecial::None, nullptr, nullptr},
        {"KCGL", "B0503", 0, "Tkcglf", "库存管理", DispatchSpecial::StockModeAfter, "0", nullptr},
        {"YKCL", "B0506", 0, "Tykglf", "移库管理", DispatchSpecial::None, nullptr, nullptr},
        {"ZSCL", "B0507", 0, "Txxclf", "质损处理", DispatchSpecial::None, nullptr, nullptr},
        {"PDIJC", "B0410", 0, "Tpdijc_F", "PDI检查", DispatchSpecial::None, nullptr, nullptr},
        {"PDIXMWH", "B0411", 0, "Tpdixmwf_F", "PDI检查项目维护", DispatchSpecial::None, nullptr, nullptr},
    });
}

} // namespace tarvik
