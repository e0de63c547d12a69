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
}

} // namespace tarvik
