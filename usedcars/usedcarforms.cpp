/*
 * Ties the used-car forms to names: a registry entry links a class name to a function that builds
 * the form, and a function code links a menu entry to such a class name. RegisterUsedCarForms
 * fills both in one call and builds no form itself. A code carries the class name as plain text
 * that the compiler cannot check, so a renamed form has to be changed in both places. Several
 * codes may lead to one form: ESC_QZKHSG and ESC_QZKH_SG both name Tesc_qzkh_sg_f.
 */
#include "usedcars/usedcarforms.h"

#include "core/datam2.h"
#include "core/dispatch.h"
#include "usedcars/esccg.h"
#include "usedcars/esccgxj.h"
#include "usedcars/escgkjdgj.h"
#include "usedcars/escgkjdnrsh.h"
#include "usedcars/escgkjdsh.h"
#include "usedcars/escgkjdxj.h"
#include "usedcars/escgkjdxjsg.h"
#include "usedcars/esckhlx.h"
#include "usedcars/escqzkh.h"
#include "usedcars/escpickers.h"
#include "usedcars/escprint2.h"
#include "usedcars/escxx.h"
#include "usedcars/esczp.h"
#include "usedcars/escqzkhsg.h"
#include "usedcars/escclkc.h"
#include "usedcars/escclkcxj.h"
#include "usedcars/escclmxzk.h"
#include "usedcars/escclxs.h"
#include "usedcars/escclxx.h"
#include "usedcars/esccw.h"
#include "usedcars/esccwmx.h"
#include "usedcars/escfy.h"
#include "usedcars/escprint.h"
#include "usedcars/escxs1.h"
#include "usedcars/escxs1xj.h"
#include "usedcars/escxskh.h"

namespace tarvik {

// Works on the registry that Forms() returns at the moment of the call, so a caller with its own
// registry has to set it beforehand, as the stock tests do. Each factory returns a new form by
// plain pointer, which leaves its deletion to whoever asked for it.
void RegisterUsedCarForms() {
    FormRegistry& forms = Forms();
    forms.add(QStringLiteral("Tesc_qzkh_f"), [] { return new Tesc_qzkh_f; });
    forms.add(QStringLiteral("Tesc_qzkh_sg_f"), [] { return new Tesc_qzkh_sg_f; });
    forms.add(QStringLiteral("Tesc_khlx_f"), [] { return new Tesc_khlx_f; });
    forms.add(QStringLiteral("Tesc_gkjdxj_f"), [] { return new Tesc_gkjdxj_f; });
    // This form is handed the dataset it works on. The lambda reads dm2 when the form is built and
    // not at registration, so dm2 may be created later but has to exist before the first such form
    // is opened.
    forms.add(QStringLiteral("Tesc_gkjdxj_sg_f"), [] { return new Tesc_gkjdxj_sg_f(dm2->cds_esc_kh_sg); });
    forms.add(QStringLiteral("Tesc_gkjdgj_f"), [] { return new Tesc_gkjdgj_f; });
    forms.add(QStringLiteral("Tform_esc_gkjdsh_f"), [] { return new Tform_esc_gkjdsh_f; });
    forms.add(QStringLiteral("Tesc_gkjdnrsh_f"), [] { return new Tesc_gkjdnrsh_f; });
    forms.add(QStringLiteral("Tesc_xs1_f"), [] { return new Tesc_xs1_f; });
    forms.add(QStringLiteral("Tesc_xs1_xj_f"), [] { return new Tesc_xs1_xj_f; });
    forms.add(QStringLiteral("Tesc_clxs_f"), [] { return new Tesc_clxs_f; });
    forms.add(QStringLiteral("Txs_kh_f"), [] { return new Txs_kh_f; });
    forms.add(QStringLiteral("Tescprintf"), [] { return new Tescprintf; });
    forms.add(QStringLiteral("Tesc_cg_f"), [] { return new Tesc_cg_f; });
    forms.add(QStringLiteral("Tesc_cg_xj_f"), [] { return new Tesc_cg_xj_f(dm2->cds_esc_jy); });
    forms.add(QStringLiteral("Tsg_kh_f"), [] { return new Tsg_kh_f; });
    forms.add(QStringLiteral("Tesc_xzf"), [] { return new Tesc_xzf; });
    forms.add(QStringLiteral("Tesc_zp_F"), [] { return new Tesc_zp_F; });
    forms.add(QStringLiteral("Tescprintf2"), [] { return new Tescprintf2; });
    forms.add(QStringLiteral("Tescxxf"), [] { return new Tescxxf; });
    forms.add(QStringLiteral("Tescnrf"), [] { return new Tescnrf; });
    forms.add(QStringLiteral("Tjqnrf"), [] { return new Tjqnrf; });
    forms.add(QStringLiteral("Tjqjlf"), [] { return new Tjqjlf; });
    forms.add(QStringLiteral("Tescdcf"), [] { return new Tescdcf; });
    forms.add(QStringLiteral("Tesc_clkc_f"), [] { return new Tesc_clkc_f; });
    // Works on the stock list's own dataset, so the form shows the car the list's cursor stands
    // on.
    forms.add(QStringLiteral("TForm_esc_clxx"), [] { return new TForm_esc_clxx(dm2->cds_esc_clkc); });
    forms.add(QStringLiteral("Tesc_clmxzk_f"), [] { return new Tesc_clmxzk_f; });
    forms.add(QStringLiteral("Tqzsgcl_f"), [] { return new Tqzsgcl_f; });
    forms.add(QStringLiteral("Tesc_fyf"), [] { return new Tesc_fyf; });
    // Shares dm2->cds_esc_jy with Tesc_cg_xj_f above, so whatever one of them leaves in that
    // dataset is what the other finds.
    forms.add(QStringLiteral("Tesc_clkc_xj_f"), [] { return new Tesc_clkc_xj_f(dm2->cds_esc_jy); });
    forms.add(QStringLiteral("Tform_esc_cw"), [] { return new Tform_esc_cw; });
    // No function code below names this form; it is reached from the finance list, whose
    // paymentClick opens it for the deal under the cursor.
    forms.add(QStringLiteral("TForm_esc_cwmx"), [] { return new TForm_esc_cwmx; });
    // The function codes of these forms, which the main window's trees, hot spots and menus open
    // through the dispatcher (core/dispatch.h).
    AddFunctionCodes({
        {"ESCXX", "B0302", 0, "Tescxxf", "二手车信息", DispatchSpecial::None, nullptr, nullptr},
        {"ESC_QZKHSG", nullptr, 0, "Tesc_qzkh_sg_f", "二手车潜在客户管理", DispatchSpecial::None, nullptr,
             nullptr},
        {"ESC_QZKHXS", nullptr, 0, "Tesc_qzkh_f", "二手车潜在客户管理", DispatchSpecial::None, nullptr,
             nullptr},
        {"ESC_QZKHSH", nullptr, 0, "Tform_esc_gkjdsh_f", "二手车潜在客户审核", DispatchSpecial::None, nullptr,
             nullptr},
        {"ESC_SG", nullptr, 0, "Tesc_cg_f", "收购车辆", DispatchSpecial::None, nullptr, nullptr},
        {"ESC_CW", nullptr, 0, "Tform_esc_cw", "二手车财务管理", DispatchSpecial::None, nullptr, nullptr},
        {"ESC_XS", nullptr, 0, "Tesc_xs1_f", "二手车销售订单", DispatchSpecial::None, nullptr, nullptr},
        {"ESC_QZKH_SG", nullptr, 0, "Tesc_qzkh_sg_f", "二手车潜在客户管理", DispatchSpecial::None, nullptr,
             nullptr},
        {"ESC_JXS_CLKC_SG", nullptr, 0, "Tesc_clkc_f", "二手车车辆库存", DispatchSpecial::None, nullptr,
             nullptr},
        {"ESC_QZSGCL", nullptr, 0, "Tqzsgcl_f", "收购车辆", DispatchSpecial::None, nullptr, nullptr},
        {"ESC_JXS_CLMXZK", nullptr, 0, "Tesc_clmxzk_f", "二手车车辆明细", DispatchSpecial::None, nullptr,
             nullptr},
    });
}

} // namespace tarvik
