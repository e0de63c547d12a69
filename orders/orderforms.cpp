#include "orders/orderforms.h"

#include "core/dispatch.h"
#include "orders/ddml.h"
#include "orders/dbml.h"
#include "orders/dhbg.h"
#include "orders/dhbgnr.h"
#include "orders/dhjh.h"
#include "orders/jsd.h"
#include "orders/jxstcclml.h"
#include "orders/khzc.h"
#include "orders/khzcnr.h"
#include "orders/wlyybg.h"
#include "orders/wlyybgnr.h"
#include "orders/wlzcx.h"
#include "orders/ydxx.h"

namespace tarvik {

void RegisterOrderForms() {
    FormRegistry& forms = Forms();
    forms.add(QStringLiteral("Tdhjhf"), [] { return new Tdhjhf; });
    forms.add(QStringLiteral("Tddmlf"), [] { return new Tddmlf; });
    forms.add(QStringLiteral("Tydxxf"), [] { return new Tydxxf; });
    forms.add(QStringLiteral("Tdhbgf"), [] { return new Tdhbgf; });
    forms.add(QStringLiteral("Tdhbgnrf"), [] { return new Tdhbgnrf; });
    forms.add(QStringLiteral("Twlyybgf"), [] { return new Twlyybgf; });
    forms.add(QStringLiteral("Tkhzcf"), [] { return new Tkhzcf; });
    forms.add(QStringLiteral("Twlyybgnrf"), [] { return new Twlyybgnrf; });
    forms.add(QStringLiteral("Tkhzcnrf"), [] { return new Tkhzcnrf; });
    forms.add(QStringLiteral("Twlzcxf"), [] { return new Twlzcxf; });
    forms.add(QStringLiteral("Tjsdf"), [] { return new Tjsdf; });
    forms.add(QStringLiteral("Tdbmlf"), [] { return new Tdbmlf; });
    forms.add(QStringLiteral("Tjxstcclmlf"), [] { return new Tjxstcclmlf; });
}

} // namespace tarvik
