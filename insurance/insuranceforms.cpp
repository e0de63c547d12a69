#include "insurance/insuranceforms.h"

#include "core/dispatch.h"
#include "insurance/bxdl.h"
#include "insurance/bxnr.h"
#include "insurance/jpdd.h"
#include "insurance/kccx.h"
#include "insurance/sglp.h"
#include "insurance/ycwy.h"

namespace tarvik {

void RegisterInsuranceForms() {
    FormRegistry& forms = Forms();
    forms.add(QStringLiteral("Tbxdlf"), [] { return new Tbxdlf; });
    forms.add(QStringLiteral("Tbxnrf"), [] { return new Tbxnrf; });
    forms.add(QStringLiteral("Tsglpnrf"), [] { return new Tsglpnrf; });
    forms.add(QStringLiteral("Tkhxx_ycwy_f"), [] { return new Tkhxx_ycwy_f; });
    forms.add(QStringLiteral("Tkccx_f"), [] { return new Tkccx_f; });
    forms.add(QStringLiteral("Tjpdd_f"), [] { return new Tjpdd_f; });
}

} // namespace tarvik
