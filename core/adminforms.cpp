#include "core/adminforms.h"

#include "core/czy.h"
#include "core/dispatch.h"
#include "core/dwgk.h"
#include "core/qyxx.h"
#include "core/swcx.h"
#include "core/xgmm.h"

namespace tarvik {

void RegisterAdminForms() {
    FormRegistry& forms = Forms();
    forms.add(QStringLiteral("Tczyf"), [] { return new Tczyf; });
    forms.add(QStringLiteral("Txgmmf"), [] { return new Txgmmf; });
    forms.add(QStringLiteral("Tdwgkf"), [] { return new Tdwgkf; });
    forms.add(QStringLiteral("Tqyxxf"), [] { return new Tqyxxf; });
    forms.add(QStringLiteral("Tswcxf"), [] { return new Tswcxf; });
}

} // namespace tarvik
