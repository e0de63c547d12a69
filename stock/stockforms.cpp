#include "stock/stockforms.h"

#include "core/dispatch.h"

namespace tarvik {

void RegisterStockForms() {
    FormRegistry& forms = Forms();
    (void)forms;
}

} // namespace tarvik
