#include "pricing/pricingforms.h"

#include "core/dispatch.h"

namespace tarvik {

void RegisterPricingForms() {
    FormRegistry& forms = Forms();
    (void)forms;
}

} // namespace tarvik
