#include "prospects/prospectforms.h"

#include "core/dispatch.h"
#include "prospects/gkjd.h"
#include "prospects/gkjdsh.h"
#include "prospects/gkjdtjmx.h"
#include "prospects/khlx.h"

namespace tarvik {

void RegisterProspectForms() {
    FormRegistry& forms = Forms();
    forms.add(QStringLiteral("Tgkjdf"), [] { return new Tgkjdf; });
    forms.add(QStringLiteral("Tgkjdshf"), [] { return new Tgkjdshf; });
    forms.add(QStringLiteral("Tkhlx_f"), [] { return new Tkhlx_f; });
    forms.add(QStringLiteral("Tgkjdtjmxf"), [] { return new Tgkjdtjmxf; });
}

} // namespace tarvik
