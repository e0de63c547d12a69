/*
 * Makes the organisation forms available by name and by function code. Each form class is entered
 * in the form registry under its class name with a function that creates it, and a table then ties
 * function codes to those names. A code leads to a name and the name to the creating function, so
 * the name in a table row has to be spelt exactly as in the registration. Nothing is created here;
 * a form comes into being when its function is called.
 */
#include "organisation/organisationforms.h"

#include "core/dispatch.h"
#include "organisation/cwdk.h"
#include "organisation/cqjl.h"
#include "organisation/fed.h"
#include "organisation/fgs.h"
#include "organisation/fgssq.h"
#include "organisation/fgszp.h"
#include "organisation/fgs_d.h"
#include "organisation/fwzxx.h"
#include "organisation/fwzzb.h"
#include "organisation/fwzzp.h"
#include "organisation/hjxx.h"
#include "organisation/jzppjc.h"
#include "organisation/lckhgl.h"
#include "organisation/pxsqd.h"
#include "organisation/pxyw.h"
#include "organisation/scfx.h"
#include "organisation/scsjml.h"
#include "organisation/sczlbb.h"
#include "organisation/slct.h"
#include "organisation/tzgg.h"
#include "organisation/wgjbbg.h"
#include "organisation/wjxz.h"
#include "organisation/xsy.h"
#include "organisation/zdscxxfk.h"
#include "organisation/zjjhbj.h"
#include "organisation/zyxj.h"
#include "organisation/zjjh.h"
#include "organisation/xckh.h"
#include "organisation/zxdy.h"
#include "organisation/zysqd.h"

namespace tarvik {

// A new form needs its header above and an add() call; it needs a row in the code table only if it
// is to be opened by a function code. A form may have several codes or none.
void RegisterOrganisationForms() {
    // Held by reference, so the entries go into the registry that Forms() returns and not into a
    // copy.
    FormRegistry& forms = Forms();
    // Each function takes no arguments and returns a new object without keeping it, so the form's
    // constructor must be callable without arguments and the object belongs to whoever asked for
    // it. This form's code XSY is the only row in the table whose third value is not 0.
    forms.add(QStringLiteral("Txsyf"), [] { return new Txsyf; });
    // Reached by two codes, YGGL and YYGL, whose rows are otherwise alike; a change to one usually
    // belongs in the other too.
    forms.add(QStringLiteral("Tfwzxx"), [] { return new Tfwzxx; });
    // This form and the two after it have no row in the code table and are known by their class
    // name alone.
    forms.add(QStringLiteral("Tfgsf"), [] { return new Tfgsf; });
    forms.add(QStringLiteral("Tslct"), [] { return new Tslct; });
    forms.add(QStringLiteral("Tzjjhbjf"), [] { return new Tzjjhbjf; });
    // Its code is JZPPFX, which does not follow the class name; codes and class names have to be
    // looked up in the table, not derived from each other.
    forms.add(QStringLiteral("Tjzppjcf"), [] { return new Tjzppjcf; });
    forms.add(QStringLiteral("Twgjbbgf"), [] { return new Twgjbbgf; });
    forms.add(QStringLiteral("Tsczlbbf"), [] { return new Tsczlbbf; });
    forms.add(QStringLiteral("Tzdscxxfk_f"), [] { return new Tzdscxxfk_f; });
    forms.add(QStringLiteral("Ttzgggl"), [] { return new Ttzgggl; });
    forms.add(QStringLiteral("Thjxxgl"), [] { return new Thjxxgl; });
    // Its row carries DispatchSpecial::FreezePainting, one of the two rows with a special
    // treatment.
    forms.add(QStringLiteral("Tpxsqdgl"), [] { return new Tpxsqdgl; });
    forms.add(QStringLiteral("Tpxywgl"), [] { return new Tpxywgl; });
    forms.add(QStringLiteral("Twjxzgl"), [] { return new Twjxzgl; });
    forms.add(QStringLiteral("Txmgl"), [] { return new Txmgl; });
    // Has no function code in the table, so the registered name is the only way to it from here.
    forms.add(QStringLiteral("Tlckhgl"), [] { return new Tlckhgl; });
    forms.add(QStringLiteral("Tcwdkf"), [] { return new Tcwdkf; });
    forms.add(QStringLiteral("Tscsjmlf"), [] { return new Tscsjmlf; });
    forms.add(QStringLiteral("Tzyxjf"), [] { return new Tzyxjf; });
    // Also without a code; the photo code GSZP belongs to Tfwzzp in the next line.
    forms.add(QStringLiteral("Tfgszpf"), [] { return new Tfgszpf; });
    // Its row carries DispatchSpecial::DealerPhotos, the other special treatment.
    forms.add(QStringLiteral("Tfwzzp"), [] { return new Tfwzzp; });
    forms.add(QStringLiteral("Tfgssqf"), [] { return new Tfgssqf; });
    forms.add(QStringLiteral("Tfwzzb"), [] { return new Tfwzzb; });
    forms.add(QStringLiteral("Tscfxf"), [] { return new Tscfxf; });
    forms.add(QStringLiteral("Tzxdy_u"), [] { return new Tzxdy_u; });
    forms.add(QStringLiteral("Txtgj_u"), [] { return new Txtgj_u; });
    forms.add(QStringLiteral("Tsjsm_u"), [] { return new Tsjsm_u; });
    forms.add(QStringLiteral("Tcqjlf"), [] { return new Tcqjlf; });
    forms.add(QStringLiteral("Tzjjhf"), [] { return new Tzjjhf; });
    // Registered by name only, like Tlckhgl.
    forms.add(QStringLiteral("Tdwgkf_d"), [] { return new Tdwgkf_d; });
    forms.add(QStringLiteral("Tfgs_d_f"), [] { return new Tfgs_d_f; });
    // Opened by the code FED, again a code that cannot be told from the class name.
    forms.add(QStringLiteral("Tjxszgml_f"), [] { return new Tjxszgml_f; });
    forms.add(QStringLiteral("Tzysqdgl"), [] { return new Tzysqdgl; });
    // The last registration; the table below uses only names entered up to here.
    forms.add(QStringLiteral("Txckhgl"), [] { return new Txckhgl; });
    // The function codes of these forms, which the main window's trees, hot spots and menus open
    // through the dispatcher (core/dispatch.h).
    AddFunctionCodes({
        {"YGGL", "B0701", 0, "Tfwzxx", "员工管理", DispatchSpecial::None, nullptr, nullptr},
        {"FED", nullptr, 0, "Tjxszgml_f", "经销商/服务网点环境设施(FED)维护管理", DispatchSpecial::None,
             nullptr, nullptr},
        {"CWDK", "B0404", 0, "Tcwdkf", "财务打款", DispatchSpecial::None, nullptr, nullptr},
        {"SCFX", "B0601", 0, "Tscfxf", "市场分析报告", DispatchSpecial::None, nullptr, nullptr},
        {"JZPPFX", "B0602", 0, "Tjzppjcf", "竞争品牌监测周报", DispatchSpecial::None, nullptr, nullptr},
        {"JXSJDKP", nullptr, 0, "Txckhgl", "现场管理考评", DispatchSpecial::None, nullptr, nullptr},
        {"WGJB", nullptr, 0, "Twgjbbgf", "违规举报报告", DispatchSpecial::None, nullptr, nullptr},
        {"SCZLBB", nullptr, 0, "Tsczlbbf", "随车资料补办报告", DispatchSpecial::None, nullptr, nullptr},
        {"SCSJSQ", nullptr, 0, "Tscsjmlf", "试乘试驾车申请", DispatchSpecial::None, nullptr, nullptr},
        {"YYGL", "B0701", 0, "Tfwzxx", "员工管理", DispatchSpecial::None, nullptr, nullptr},
        {"CDSB", "B0702", 0, "Tfwzzb", "场地设备", DispatchSpecial::None, nullptr, nullptr},
        {"ZYTZ", nullptr, 0, "Tzysqdgl", "服务站人员离职、变更、 新增申请表", DispatchSpecial::None, nullptr,
             nullptr},
        {"GSZP", "B0703", 0, "Tfwzzp", "经销商照片", DispatchSpecial::DealerPhotos, nullptr, nullptr},
        {"PXSQ", "B0704", 0, "Tpxsqdgl", "培训申请", DispatchSpecial::FreezePainting, nullptr, nullptr},
        {"PXTZ", "B0705", 0, "Tpxywgl", "培训业务通知", DispatchSpecial::None, nullptr, nullptr},
        {"HJXX", "B0706", 0, "Thjxxgl", "函件信息", DispatchSpecial::None, nullptr, nullptr},
        {"WJXZ", "B0707", 0, "Twjxzgl", "文件下载", DispatchSpecial::None, nullptr, nullptr},
        {"XMGL", "B0708", 0, "Txmgl", "项目管理", DispatchSpecial::None, nullptr, nullptr},
        {"TZGG", "B0801", 0, "Ttzgggl", "通知公告", DispatchSpecial::None, nullptr, nullptr},
        {"ZDSCXXFK", "B0603", 0, "Tzdscxxfk_f", "重大市场信息反馈", DispatchSpecial::None, nullptr, nullptr},
        {"ZJJH", "B0605", 0, "Tzjjhf", "资金计划", DispatchSpecial::None, nullptr, nullptr},
        {"ZXDY", nullptr, 0, "Tzxdy_u", "在线答疑", DispatchSpecial::None, nullptr, nullptr},
        {"SJSM", nullptr, 0, "Tsjsm_u", "升级说明 ", DispatchSpecial::None, nullptr, nullptr},
        {"GJJY", nullptr, 0, "Txtgj_u", "系统改进建议", DispatchSpecial::None, nullptr, nullptr},
        {"ZYXJ", "B0709", 0, "Tzyxjf", "职员薪金", DispatchSpecial::None, nullptr, nullptr},
        {"ZYKQ", "S0109", 0, "Tcqjlf", "排班/考勤记录", DispatchSpecial::None, nullptr, nullptr},
        {"XSY", nullptr, 4, "Txsyf", "销售员", DispatchSpecial::None, nullptr, nullptr},
        {"EJWDSQ", "B0607", 0, "Tfgssqf", "二级网点申请报告", DispatchSpecial::None, nullptr, nullptr},
        {"EJWD", "S0209", 0, "Tfgs_d_f", "销售网点", DispatchSpecial::None, nullptr, nullptr},
    });
}

} // namespace tarvik
