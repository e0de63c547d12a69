#include "stock/stockforms.h"

#include "core/dispatch.h"
#include "stock/kcf.h"

namespace tarvik {

void RegisterStockForms() {
    FormRegistry& forms = Forms();
    forms.add(QStringLiteral("Tkcf"), [] { return new Tkcf; });
}

} // namespace tarvik
