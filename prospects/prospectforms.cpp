/*
 * Makes the prospect forms known to the rest of the program: first each form under its class name
 * with a factory, then the function codes that refer to forms by that same name. The two tables
 * are tied together only by these strings, so renaming a form means changing both. The
 * registration has to run before a form is requested by name or by code.
 */
#include "prospects/prospectforms.h"

#include "core/dispatch.h"
#include "core/mainf.h"
#include "prospects/dhjlml.h"
#include "prospects/gjjl.h"
#include "prospects/gjyqyy.h"
#include "prospects/gkbjml.h"
#include "prospects/gkjd.h"
#include "prospects/gkjdgj.h"
#include "prospects/gkjdsh.h"
#include "prospects/gkjdtjmx.h"
#include "prospects/gkjdxj.h"
#include "prospects/gzd.h"
#include "prospects/jsjl.h"
#include "prospects/khlx.h"
#include "prospects/khscsjml.h"
#include "prospects/klml.h"
#include "prospects/lxdh.h"
#include "prospects/schdxz.h"
#include "prospects/showroomdevices.h"
#include "prospects/wlklml.h"
#include "prospects/xhjg.h"

namespace tarvik {

void RegisterProspectForms() {
    FormRegistry& forms = Forms();
    // Registering constructs no form; the lambda does so when it is called, and each call gives a
    // new one. No parent is passed, so the lifetime of the form is up to whoever calls the
    // factory.
    forms.add(QStringLiteral("Tgkjdf"), [] { return new Tgkjdf; });
    forms.add(QStringLiteral("Tgkjdshf"), [] { return new Tgkjdshf; });
    forms.add(QStringLiteral("Tkhlx_f"), [] { return new Tkhlx_f; });
    forms.add(QStringLiteral("Tgkjdtjmxf"), [] { return new Tgkjdtjmxf; });
    // The prospect record, its pickers and its follow-ups.
    forms.add(QStringLiteral("Tgkjdxjf"), [] { return new Tgkjdxjf; });
    // The follow-up editor has no function code in the table below, while the follow-up record
    // list after it is also opened by the code GJJL.
    forms.add(QStringLiteral("Tgkjdgjf"), [] { return new Tgkjdgjf; });
    forms.add(QStringLiteral("Tgjjl_f"), [] { return new Tgjjl_f; });
    forms.add(QStringLiteral("Tjsjl_f"), [] { return new Tjsjl_f; });
    forms.add(QStringLiteral("Tgjyqyy_f"), [] { return new Tgjyqyy_f; });
    forms.add(QStringLiteral("Tgzdf"), [] { return new Tgzdf; });
    forms.add(QStringLiteral("Txhjg_f"), [] { return new Txhjg_f; });
    forms.add(QStringLiteral("Tschdxzf"), [] { return new Tschdxzf; });
    forms.add(QStringLiteral("Tlxdhf"), [] { return new Tlxdhf; });
    // The picker Tlxdhf above has no function code, but from here to Tgkbjmlf each form has one in
    // the table below.
    forms.add(QStringLiteral("Tklmlf"), [] { return new Tklmlf; });
    forms.add(QStringLiteral("Tdhjlmlf"), [] { return new Tdhjlmlf; });
    forms.add(QStringLiteral("Tkhscsjmlf"), [] { return new Tkhscsjmlf; });
    forms.add(QStringLiteral("Twlklmlf"), [] { return new Twlklmlf; });
    forms.add(QStringLiteral("Tgkbjmlf"), [] { return new Tgkbjmlf; });
    // Only hands over a callback; the devices are attached when it is called with the main window,
    // not during registration.
    SetDeviceRoutines([](Tmainf& main) { AttachShowroomDevices(main); });
    // The function codes of these forms, which the main window's trees, hot spots and menus open
    // through the dispatcher (core/dispatch.h).
    AddFunctionCodes({
        {"GKJD", "B0102", 0, "Tgkjdf", "潜在客户管理", DispatchSpecial::None, nullptr, nullptr},
        {"DDKL", "B0101", 0, "Tklmlf", "来店客流", DispatchSpecial::None, nullptr, nullptr},
        {"WLKL", "B010)", 0, "Twlklmlf", "网络客流", DispatchSpecial::None, nullptr, nullptr},
        {"GJJL", "B0113", 0, "Tgjjl_f", "潜在客户跟进记录", DispatchSpecial::None, nullptr, nullptr},
        {"KHSCSJ", "B0105", 0, "Tkhscsjmlf", "客户试乘试驾", DispatchSpecial::None, nullptr, nullptr},
        {"KHSTBJ", "B0104", 0, "Tgkbjmlf", "顾客商谈报价", DispatchSpecial::None, nullptr, nullptr},
        {"DHJL", "B0107", 0, "Tdhjlmlf", "电话记录", DispatchSpecial::None, nullptr, nullptr},
        {"GKJDSH", "B0103", 0, "Tgkjdshf", "潜在客户审核", DispatchSpecial::None, nullptr, nullptr},
    });
}

} // namespace tarvik
