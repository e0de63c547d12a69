#include "contracts/contractforms.h"

#include "contracts/xshtxj.h"
#include "core/dispatch.h"

namespace tarvik {

void RegisterContractForms() {
    FormRegistry& forms = Forms();
    (void)forms;
    forms.add(QStringLiteral("Txshtxjf"), [] { return new Txshtxjf; });
}

} // namespace tarvik
