/*
 * Makes the contract windows known to the dispatcher in two layers. The first ties a class name to
 * a factory that produces the window on request, so registering builds no window at all. The
 * second ties a function code to one of those class names, together with its caption and the way
 * it is opened. A request by code thus goes from the code to the class name and from there to the
 * factory.
 */
#include "contracts/contractforms.h"

#include "contracts/ckcl.h"
#include "contracts/dkhsq.h"
#include "contracts/dsdj.h"
#include "contracts/fpxgnr.h"
#include "contracts/htkcx.h"
#include "contracts/htkpd.h"
#include "contracts/htyckp.h"
#include "contracts/htlx.h"
#include "contracts/htsp.h"
#include "contracts/htyh.h"
#include "contracts/htyhsq.h"
#include "contracts/htxz.h"
#include "contracts/htxzcw.h"
#include "contracts/kxclnr.h"
#include "contracts/lxxz.h"
#include "contracts/lxxz1.h"
#include "contracts/sh.h"
#include "contracts/sh1.h"
#include "contracts/shjl.h"
#include "contracts/tccl.h"
#include "contracts/xshtml.h"
#include "contracts/xshtdy.h"
#include "contracts/xshtxj.h"
#include "contracts/xshtnr.h"
#include "contracts/xshtxg.h"
#include "contracts/xsjgfa.h"
#include "contracts/xsjgfaxj.h"
#include "contracts/xshtzs.h"
#include "contracts/xskp.h"
#include "contracts/yhsh.h"
#include "contracts/yhshnr.h"
#include "core/dispatch.h"

namespace tarvik {

// The class name is a plain string in both tables and the compiler does not compare them, so a
// renamed form has to be changed in each. The code "CKCL", for example, names "Tckclf", and that
// string must be the one its factory is registered under. Several codes may share a form, and a
// form such as Tsh_f has a factory here but no code.
void RegisterContractForms() {
    FormRegistry& forms = Forms();
    (void)forms;
    // This form is handed the shared contract datasets when it is built, unlike its neighbours,
    // whose constructors take no argument.
    forms.add(QStringLiteral("Txshtxjf"), [] { return new Txshtxjf(ContractDataSets::Shared()); });
    forms.add(QStringLiteral("Txshtf"), [] { return new Txshtf; });
    forms.add(QStringLiteral("Thtlx_f"), [] { return new Thtlx_f; });
    forms.add(QStringLiteral("Txshtxzf"), [] { return new Txshtxzf; });
    forms.add(QStringLiteral("Tsh_f"), [] { return new Tsh_f; });
    forms.add(QStringLiteral("Tshjl_f"), [] { return new Tshjl_f; });
    forms.add(QStringLiteral("Tsh1_f"), [] { return new Tsh1_f; });
    forms.add(QStringLiteral("Tdsdj_f"), [] { return new Tdsdj_f; });
    // Four codes lead to this one form: YSCL, JZCL, TKCL and KPCL. They are marked ContractChooser
    // and differ in the text that follows the mark, such as "预收处理" or "退款处理".
    forms.add(QStringLiteral("Thtxzf"), [] { return new Thtxzf; });
    forms.add(QStringLiteral("Txskpf"), [] { return new Txskpf; });
    // One print centre per run: opening it again answers the one that exists.
    forms.add(QStringLiteral("Txshtdyf"), [] { return Txshtdyf::Instance(); });
    forms.add(QStringLiteral("Tlxxz_f"), [] { return new Tlxxz_f; });
    forms.add(QStringLiteral("Tlxxz1_f"), [] { return new Tlxxz1_f; });
    forms.add(QStringLiteral("Txsht_zs_f"), [] { return new Txsht_zs_f; });
    forms.add(QStringLiteral("Tkxclnrf"), [] { return new Tkxclnrf; });
    forms.add(QStringLiteral("Thtkpdf"), [] { return new Thtkpdf; });
    forms.add(QStringLiteral("Thtyckpf"), [] { return new Thtyckpf; });
    forms.add(QStringLiteral("Tfpxgnrf"), [] { return new Tfpxgnrf; });
    forms.add(QStringLiteral("Thtkcxf"), [] { return new Thtkcxf; });
    forms.add(QStringLiteral("Txshtxgf"), [] { return new Txshtxgf; });
    forms.add(QStringLiteral("Txshtnrf"), [] { return new Txshtnrf; });
    forms.add(QStringLiteral("Thtyhf"), [] { return new Thtyhf; });
    forms.add(QStringLiteral("Thtspf"), [] { return new Thtspf; });
    forms.add(QStringLiteral("Thtyhsqf"), [] { return new Thtyhsqf; });
    forms.add(QStringLiteral("Tyhshf"), [] { return new Tyhshf; });
    forms.add(QStringLiteral("Tyhshnrf"), [] { return new Tyhshnrf; });
    forms.add(QStringLiteral("Txsjgfa_f"), [] { return new Txsjgfa_f; });
    // The factory creates the form without a parent or an owner. Tckclf sets WA_DeleteOnClose in
    // its constructor, so closing the window frees it.
    forms.add(QStringLiteral("Tckclf"), [] { return new Tckclf; });
    forms.add(QStringLiteral("Ttcclf"), [] { return new Ttcclf; });
    forms.add(QStringLiteral("Tdkhsqf"), [] { return new Tdkhsqf; });
    // The function codes of these forms, which the main window's trees, hot spots and menus open
    // through the dispatcher (core/dispatch.h).
    AddFunctionCodes({
        {"XSHT", "B0106", 0, "Txshtf", "销售合同", DispatchSpecial::None, nullptr, nullptr},
        {"CKCL", "B0502", 0, "Tckclf", "出库处理", DispatchSpecial::None, nullptr, nullptr},
        {"TCCL", "B0509", 0, "Ttcclf", "退车处理", DispatchSpecial::None, nullptr, nullptr},
        {"YHSH", "B0204", 0, "Tyhshf", "优惠审批", DispatchSpecial::None, nullptr, nullptr},
        {"YSCL", "B0401", 0, "Thtxzf", "合同选择", DispatchSpecial::ContractChooser, "预收处理", nullptr},
        {"JZCL", "B0402", 0, "Thtxzf", "合同选择", DispatchSpecial::ContractChooser, "结帐处理", nullptr},
        {"TKCL", "B0305", 0, "Thtxzf", "合同选择", DispatchSpecial::ContractChooser, "退款处理", nullptr},
        {"KPCL", "B0303", 0, "Thtxzf", "合同选择", DispatchSpecial::ContractChooser, "开票处理", nullptr},
        {"KXCL", "B0403", 0, "Thtkcxf", "款项处理", DispatchSpecial::None, nullptr, nullptr},
        {"DKHSQ", "B0606", 0, "Tdkhsqf", "大客户申请报告", DispatchSpecial::None, nullptr, nullptr},
        {"XSJGFA", "B0604", 0, "Txsjgfa_f", "销售价格方案", DispatchSpecial::None, nullptr, nullptr},
    });
}

} // namespace tarvik
