/*
 * Fills the shared form registry with a factory for each administration form, then hands the
 * dispatcher a table that leads from function codes to those forms. The two tables are linked by
 * form name alone: the text in a code's row must match the text given to forms.add exactly, and
 * the compiler doesn't check this. Registration creates no form; a factory builds a new one each
 * time it is called.
 */
#include "administration/adminforms.h"

#include "administration/czy.h"
#include "administration/dwgk.h"
#include "administration/jcxx.h"
#include "administration/qyxx.h"
#include "administration/shsz.h"
#include "administration/swcx.h"
#include "administration/xgmm.h"
#include "administration/xtsz.h"
#include "administration/yccl.h"
#include "core/dispatch.h"

namespace tarvik {

// Several codes may share a form: XSQY and BXGS both name Tqyxxf, so ten codes are served by nine
// factories. Renaming a form here means changing its factory key and all its code rows together.
void RegisterAdminForms() {
    FormRegistry& forms = Forms();
    forms.add(QStringLiteral("Tczyf"), [] { return new Tczyf; });
    forms.add(QStringLiteral("Txgmmf"), [] { return new Txgmmf; });
    forms.add(QStringLiteral("Tdwgkf"), [] { return new Tdwgkf; });
    forms.add(QStringLiteral("Tqyxxf"), [] { return new Tqyxxf; });
    forms.add(QStringLiteral("Tswcxf"), [] { return new Tswcxf; });
    forms.add(QStringLiteral("Tshszf"), [] { return new Tshszf; });
    forms.add(QStringLiteral("Tycclf"), [] { return new Tycclf; });
    forms.add(QStringLiteral("Txtszf"), [] { return new Txtszf; });
    forms.add(QStringLiteral("Tjcxx_f"), [] { return new Tjcxx_f; });
    // The function codes of these forms, which the main window's trees, hot spots and menus open
    // through the dispatcher (core/dispatch.h).
    AddFunctionCodes({
        {"CZRZ", "S0206", 0, "Tswcxf", "登陆日志", DispatchSpecial::None, nullptr, nullptr},
        {"SHSZ", "S0211", 0, "Tshszf", "审核流程设置", DispatchSpecial::None, nullptr, nullptr},
        {"JCXXWH", "S0100", 0, "Tjcxx_f", "基础信息设置", DispatchSpecial::None, nullptr, nullptr},
        {"DWGK", "S0101", 0, "Tdwgkf", "单位概况", DispatchSpecial::CompanyProfile, nullptr, "Tdwgkf_d"},
        {"XSQY", "S0103", 0, "Tqyxxf", "区域信息", DispatchSpecial::None, nullptr, nullptr},
        {"YCCL", "B1003", 0, "Tycclf", "异常处理记录", DispatchSpecial::None, nullptr, nullptr},
        {"BXGS", nullptr, 0, "Tqyxxf", "区域信息", DispatchSpecial::None, nullptr, nullptr},
        {"CZY", "S0201", 0, "Tczyf", "操作员管理", DispatchSpecial::None, nullptr, nullptr},
        {"XGMM", "S0202", 0, "Txgmmf", "修改密码", DispatchSpecial::ChangePassword, nullptr, nullptr},
        {"XTSZ", nullptr, 0, "Txtszf", "系统设置", DispatchSpecial::KeepOthers, "xtszf", nullptr},
    });
}

} // namespace tarvik
