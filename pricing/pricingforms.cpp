#include "pricing/pricingforms.h"

#include "core/dispatch.h"
#include "pricing/dztc.h"
#include "pricing/jgpz.h"
#include "pricing/pzjg.h"
#include "pricing/xsclml.h"

namespace tarvik {

void RegisterPricingForms() {
    FormRegistry& forms = Forms();
    forms.add(QStringLiteral("Tdztcf"), [] { return new Tdztcf; });
    forms.add(QStringLiteral("Tjgpzf"), [] { return new Tjgpzf; });
    forms.add(QStringLiteral("Tpzjgf"), [] { return new Tpzjgf; });
    forms.add(QStringLiteral("Txsclmlf"), [] { return new Txsclmlf; });
    // The function codes of these forms, which the main window's trees, hot spots and menus open
    // through the dispatcher (core/dispatch.h).
    AddFunctionCodes({
        {"PZJG", nullptr, 0, "Tjgpzf", "配置价格", DispatchSpecial::None, nullptr, nullptr},
        {"XSCL", "S0110", 0, "Txsclmlf", "销售策略", DispatchSpecial::None, nullptr, nullptr},
    });
}

} // namespace tarvik
