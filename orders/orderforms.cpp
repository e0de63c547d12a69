#include "orders/orderforms.h"

#include "core/dispatch.h"
#include "orders/ddml.h"
#include "orders/dhbg.h"
#include "orders/dhbgnr.h"
#include "orders/dhjh.h"
#include "orders/ydxx.h"

namespace tarvik {

void RegisterOrderForms() {
    FormRegistry& forms = Forms();
    forms.add(QStringLiteral("Tdhjhf"), [] { return new Tdhjhf; });
    forms.add(QStringLiteral("Tddmlf"), [] { return new Tddmlf; });
    forms.add(QStringLiteral("Tydxxf"), [] { return new Tydxxf; });
    forms.add(QStringLiteral("Tdhbgf"), [] { return new Tdhbgf; });
    forms.add(QStringLiteral("Tdhbgnrf"), [] { return new Tdhbgnrf; });
}

} // namespace tarvik
