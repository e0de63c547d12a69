#include "contracts/contractforms.h"

#include "core/dispatch.h"

namespace tarvik {

void RegisterContractForms() {
    FormRegistry& forms = Forms();
    (void)forms;
}

} // namespace tarvik
