#include "core/adminforms.h"

#include "core/czy.h"
#include "core/dispatch.h"

namespace tarvik {

void RegisterAdminForms() {
    FormRegistry& forms = Forms();
    forms.add(QStringLiteral("Tczyf"), [] { return new Tczyf; });
}

} // namespace tarvik
