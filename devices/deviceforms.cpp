#include "devices/deviceforms.h"

#include "core/dispatch.h"
#include "devices/dxqf_u.h"
#include "devices/fdx_sp.h"
#include "devices/sap.h"
#include "devices/Icgl_u.h"
#include "devices/Icgl_bk_u.h"
#include "devices/Icgl_cz_u.h"
#include "devices/Icxx_u.h"
#include "devices/XTCall.h"
#include "devices/bbs.h"
#include "devices/dxjl_u.h"
#include "devices/dxtx_u.h"
#include "devices/zyxz_u.h"

namespace tarvik {

void RegisterDeviceForms() {
    FormRegistry& forms = Forms();
    // Text messages, opened by other subsystems by class name as well.
    forms.add(QStringLiteral("Tfdx"), [] { return new Tfdx; });
    forms.add(QStringLiteral("Tdxqf_f"), [] { return new Tdxqf_f; });
    // The hosted call centre of the customer care forms.
    forms.add(QStringLiteral("TXTCall_F"), [] { return new TXTCall_F; });
    // Message records and briefings.
    forms.add(QStringLiteral("Tdxjl_f"), [] { return new Tdxjl_f; });
    forms.add(QStringLiteral("Tdxtx_f"), [] { return new Tdxtx_f; });
    // The service cards.
    forms.add(QStringLiteral("TIcgl_f"), [] { return new TIcgl_f; });
    forms.add(QStringLiteral("TIcxx_f"), [] { return new TIcxx_f; });
    forms.add(QStringLiteral("TIcgl_cz_f"), [] { return new TIcgl_cz_f; });
    forms.add(QStringLiteral("TIcgl_bk_f"), [] { return new TIcgl_bk_f; });
    // The manufacturer's portal and the forum pages.
    forms.add(QStringLiteral("Tsapf"), [] { return new Tsapf; });
    forms.add(QStringLiteral("Tbbsf"), [] { return new Tbbsf; });
    // The staff finder of the briefing receivers and the attendance records.
    forms.add(QStringLiteral("Tzyxz_f"), [] { return new Tzyxz_f; });
    // The function codes of these forms, which the main window's trees, hot spots and menus open
    // through the dispatcher (core/dispatch.h).
    AddFunctionCodes({
        {"CZKGL", "B0111", 0, "TIcgl_f", "充值服务卡管理", DispatchSpecial::None, nullptr, nullptr},
        {"ZFCJH", "B0204", 0, "Tsapf", "SAP NetWeaver", DispatchSpecial::OrderEntry, nullptr, "Tddmlf"},
        {"DXJL", nullptr, 0, "Tdxjl_f", "短信记录查询", DispatchSpecial::None, nullptr, nullptr},
        {"BBS", "B0803", 0, "Tbbsf", "BBS", DispatchSpecial::Forum, nullptr, nullptr},
        {"FSDX", "S0204", 0, "Tfdx", "发短信", DispatchSpecial::SendSms, nullptr, nullptr},
        {"DXTX", nullptr, 0, "Tdxtx_f", "短信简报", DispatchSpecial::None, nullptr, nullptr},
    });
}

} // namespace tarvik
