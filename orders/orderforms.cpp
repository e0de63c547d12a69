#include "orders/orderforms.h"

#include "core/dispatch.h"
#include "orders/ddml.h"
#include "orders/dhjh.h"

namespace tarvik {

void RegisterOrderForms() {
    FormRegistry& forms = Forms();
    forms.add(QStringLiteral("Tdhjhf"), [] { return new Tdhjhf; });
    forms.add(QStringLiteral("Tddmlf"), [] { return new Tddmlf; });
}

} // namespace tarvik
