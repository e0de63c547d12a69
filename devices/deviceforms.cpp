#include "devices/deviceforms.h"

#include "core/dispatch.h"
#include "devices/dxqf_u.h"
#include "devices/fdx_sp.h"
#include "devices/XTCall.h"

namespace tarvik {

void RegisterDeviceForms() {
    FormRegistry& forms = Forms();
    // Text messages, opened by other subsystems by class name as well.
    forms.add(QStringLiteral("Tfdx"), [] { return new Tfdx; });
    forms.add(QStringLiteral("Tdxqf_f"), [] { return new Tdxqf_f; });
    // The hosted call centre of the customer care forms.
    forms.add(QStringLiteral("TXTCall_F"), [] { return new TXTCall_F; });
}

} // namespace tarvik
