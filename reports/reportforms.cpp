#include "reports/reportforms.h"

#include "core/dispatch.h"
#include "reports/qzkhtj.h"
#include "reports/jxsjck.h"
#include "reports/jxsjcktj.h"
#include "reports/ytlbb_u.h"
#include "reports/cdbb_u.h"

namespace tarvik {

// Called from app/allforms.cpp (and checked by the folder-index test) once the first form is here.
void RegisterReportForms() {
    [[maybe_unused]] FormRegistry& forms = Forms();
    forms.add(QStringLiteral("Tqzkhtj_u"), [] { return new Tqzkhtj_u; });
    forms.add(QStringLiteral("Tjxsjckf"), [] { return new Tjxsjckf; });
    forms.add(QStringLiteral("Tjxsjcktjf"), [] { return new Tjxsjcktjf; });
    forms.add(QStringLiteral("Tytlbb_f"), [] { return new Tytlbb_f; });
    forms.add(QStringLiteral("Tcdbb_f"), [] { return new Tcdbb_f; });
}

} // namespace tarvik
