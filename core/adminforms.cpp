/*
 * Fills the form registry with factories for the administration forms, each filed under its class
 * name as text, so a form can be made from a name alone.
 */
#include "core/adminforms.h"

#include "core/czy.h"
#include "core/dispatch.h"
#include "core/dwgk.h"
#include "core/jcxx.h"
#include "core/qyxx.h"
#include "core/shsz.h"
#include "core/swcx.h"
#include "core/xgmm.h"
#include "core/xtsz.h"
#include "core/yccl.h"

namespace tarvik {

void RegisterAdminForms() {
    FormRegistry& forms = Forms();
    // Registering builds no form; each factory call returns a fresh, parentless object that
    // nothing here keeps or deletes.
    forms.add(QStringLiteral("Tczyf"), [] { return new Tczyf; });
    forms.add(QStringLiteral("Txgmmf"), [] { return new Txgmmf; });
    forms.add(QStringLiteral("Tdwgkf"), [] { return new Tdwgkf; });
    forms.add(QStringLiteral("Tqyxxf"), [] { return new Tqyxxf; });
    forms.add(QStringLiteral("Tswcxf"), [] { return new Tswcxf; });
    forms.add(QStringLiteral("Tshszf"), [] { return new Tshszf; });
    forms.add(QStringLiteral("Tycclf"), [] { return new Tycclf; });
    forms.add(QStringLiteral("Txtszf"), [] { return new Txtszf; });
    forms.add(QStringLiteral("Tjcxx_f"), [] { return new Tjcxx_f; });
}

} // namespace tarvik
