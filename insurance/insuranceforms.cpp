/*
 * Makes the insurance forms known to the program: a factory for each class name, and function
 * codes that refer to those names.
 */
#include "insurance/insuranceforms.h"

#include "core/dispatch.h"
#include "insurance/bxdl.h"
#include "insurance/bxnr.h"
#include "insurance/jpdd.h"
#include "insurance/kccx.h"
#include "insurance/sglp.h"
#include "insurance/ycwy.h"

namespace tarvik {

// The class name in a function code must be spelled as in the registration above it. Tjpdd_f
// serves two codes, which differ in the kind they carry, "2" or "3"; its constructor reads the
// kind, so that must be set before the factory runs.
void RegisterInsuranceForms() {
    FormRegistry& forms = Forms();
    forms.add(QStringLiteral("Tbxdlf"), [] { return new Tbxdlf; });
    forms.add(QStringLiteral("Tbxnrf"), [] { return new Tbxnrf; });
    forms.add(QStringLiteral("Tsglpnrf"), [] { return new Tsglpnrf; });
    forms.add(QStringLiteral("Tkhxx_ycwy_f"), [] { return new Tkhxx_ycwy_f; });
    forms.add(QStringLiteral("Tkccx_f"), [] { return new Tkccx_f; });
    forms.add(QStringLiteral("Tjpdd_f"), [] { return new Tjpdd_f; });
    // The function codes of these forms, which the main window's trees, hot spots and menus open
    // through the dispatcher (core/dispatch.h).
    AddFunctionCodes({
        {"JPDH", "B0209", 0, "Tjpdd_f", "订单", DispatchSpecial::AccessoryKind, "2", nullptr},
        {"YHPDH", "B0210", 0, "Tjpdd_f", "订单", DispatchSpecial::AccessoryKind, "3", nullptr},
        {"YBCL", "B0206", 0, "Tkhxx_ycwy_f", "延保处理", DispatchSpecial::None, nullptr, nullptr},
        {"BXDL", "B0301", 0, "Tbxdlf", "保险代理", DispatchSpecial::None, nullptr, nullptr},
        {"JPKC", "B0505", 0, "Tkccx_f", "精品库存查询", DispatchSpecial::None, nullptr, nullptr},
    });
}

} // namespace tarvik
