/*
 * Makes the decoration windows available by name. Each registry entry ties a class-name string to
 * a factory that builds a new form on every call, and the function codes added afterwards refer to
 * forms by the same strings. Nothing is constructed while registering.
 */
#include "decorations/decorationforms.h"

#include "core/dispatch.h"
#include "decorations/fpxgml.h"
#include "decorations/htzhxz.h"
#include "decorations/jplb.h"
#include "decorations/kcclzs.h"
#include "decorations/xshtzh.h"
#include "decorations/xszs.h"
#include "decorations/zhclkcgl.h"
#include "decorations/xszsbj.h"
#include "decorations/zscl.h"

namespace tarvik {

void RegisterDecorationForms() {
    FormRegistry& forms = Forms();
    // The string is the lookup key and has to match the spelling used by function codes and by
    // callers of create. A form without a function code, such as this one, can still be created by
    // name. Renaming one therefore means changing both places, since the compiler does not compare
    // them.
    forms.add(QStringLiteral("Thtzhxzf"), [] { return new Thtzhxzf; });
    forms.add(QStringLiteral("Txszsbjf"), [] { return new Txszsbjf; });
    forms.add(QStringLiteral("Tshxmbjf"), [] { return new Tshxmbjf; });
    forms.add(QStringLiteral("Tzsclf"), [] { return new Tzsclf; });
    forms.add(QStringLiteral("Tjplbf"), [] { return new Tjplbf; });
    forms.add(QStringLiteral("Tzhclkcglf"), [] { return new Tzhclkcglf; });
    forms.add(QStringLiteral("Txshtzhf"), [] { return new Txshtzhf; });
    forms.add(QStringLiteral("Tfpxgmlf"), [] { return new Tfpxgmlf; });
    forms.add(QStringLiteral("Txszsf"), [] { return new Txszsf; });
    forms.add(QStringLiteral("Txsshxmf"), [] { return new Txsshxmf; });
    forms.add(QStringLiteral("Tkcclzsf"), [] { return new Tkcclzsf; });
    // The function codes of these forms, which the main window's trees, hot spots and menus open
    // through the dispatcher (core/dispatch.h).
    AddFunctionCodes({
        {"XSHTZH", "B0205", 0, "Txshtzhf", "合同装潢", DispatchSpecial::None, nullptr, nullptr},
        {"ZHKCGL", "B040504", 0, "Tzhclkcglf", "装潢库存管理", DispatchSpecial::None, nullptr, nullptr},
        {"FPXG", "B0315", 0, "Tfpxgmlf", "发票修改", DispatchSpecial::None, nullptr, nullptr},
        {"JPLB", "S0111", 0, "Tjplbf", "精品礼包", DispatchSpecial::None, nullptr, nullptr},
        {"ZHCL", "S0102", 0, "Tzsclf", "装潢材料", DispatchSpecial::None, nullptr, nullptr},
    });
}

} // namespace tarvik
