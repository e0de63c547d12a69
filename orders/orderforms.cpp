#include "orders/orderforms.h"

#include "core/dispatch.h"
#include "orders/dhjh.h"

namespace tarvik {

void RegisterOrderForms() {
    FormRegistry& forms = Forms();
    forms.add(QStringLiteral("Tdhjhf"), [] { return new Tdhjhf; });
}

} // namespace tarvik
