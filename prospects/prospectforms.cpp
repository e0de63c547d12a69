#include "prospects/prospectforms.h"

#include "core/dispatch.h"

namespace tarvik {

void RegisterProspectForms() {
    FormRegistry& forms = Forms();
    (void)forms;
}

} // namespace tarvik
