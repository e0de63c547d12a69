/*
 * Connects the customer-care forms to the names they are opened by. Each class name gets a factory
 * in the form registry, and eight function codes each point to one of those class names, so
 * opening by code goes from code to class name to factory. Forms such as Tbdpz_f get a class name
 * here but no code.
 */
#include "care/careforms.h"

#include "care/bdpz.h"
#include "care/gdgl.h"
#include "care/hfxx.h"
#include "care/khda.h"
#include "care/khdascfj.h"
#include "care/khdatj.h"
#include "care/khgh.h"
#include "care/khhf.h"
#include "care/khhfnr.h"
#include "care/khyjgl.h"
#include "care/tsxx.h"
#include "care/xsl.h"
#include "care/wjwh.h"
#include "care/khdanr.h"
#include "core/datam.h"
#include "core/datam2.h"
#include "core/dispatch.h"
#include "platform/data/clientdataset.h"

namespace tarvik {

// Nothing is built here: a factory runs when its form is asked for and makes a new one each time.
// The class name in a function code must match a registered name letter for letter, which the
// compiler cannot check.
void RegisterCareForms() {
    FormRegistry& forms = Forms();
    forms.add(QStringLiteral("Tkhdaf"), [] { return new Tkhdaf; });
    forms.add(QStringLiteral("Tkhdatjf"), [] { return new Tkhdatjf; });
    forms.add(QStringLiteral("Tkhgh_f"), [] { return new Tkhgh_f; });
    forms.add(QStringLiteral("Tkhhf_f"), [] { return new Tkhhf_f; });
    forms.add(QStringLiteral("Thfxxf"), [] { return new Thfxxf; });
    forms.add(QStringLiteral("Tkhyjgl_f"), [] { return new Tkhyjgl_f; });
    // The sheet works on the opinion a caller has appended or found.
    forms.add(QStringLiteral("Tkhyjgl_khyj_f"), []() -> QWidget* {
        // The order of the tests matters: first the data module, then whether the dataset is open,
        // then whether it has a row. The lambda states its return type because nullptr and the
        // form pointer would deduce to different types.
        if (!dm2 || !dm2->khyj_cds->Active() || dm2->khyj_cds->IsEmpty()) return nullptr;
        return new Tkhyjgl_khyj_f;
    });
    forms.add(QStringLiteral("Ttsxxglf"), [] { return new Ttsxxglf; });
    forms.add(QStringLiteral("Txslf"), [] { return new Txslf; });
    forms.add(QStringLiteral("Tbdpz_f"), [] { return new Tbdpz_f; });
    forms.add(QStringLiteral("Tgdgl_f"), [] { return new Tgdgl_f; });
    forms.add(QStringLiteral("Twjwh_f"), [] { return new Twjwh_f; });
    forms.add(QStringLiteral("Twjwh_fz_f"), [] { return new Twjwh_fz_f; });
    // The record works on the current archive a caller has found; without one there is nothing to show.
    forms.add(QStringLiteral("Tkhdanrf"), []() -> QWidget* {
        if (!dm || !dm->cds_khda->Active() || dm->cds_khda->IsEmpty()) return nullptr;
        return new Tkhdanrf;
    });
    forms.add(QStringLiteral("Tkhdascfjf"), []() -> QWidget* {
        // The same condition as for Tkhdanrf, tested at opening time, so the archive must be found
        // before the form is requested.
        if (!dm || !dm->cds_khda->Active() || dm->cds_khda->IsEmpty()) return nullptr;
        return new Tkhdascfjf;
    });
    // The function codes of these forms, which the main window's trees, hot spots and menus open
    // through the dispatcher (core/dispatch.h).
    AddFunctionCodes({
        {"RXGL", "B0114", 0, "Tgdgl_f", "热线管理", DispatchSpecial::None, nullptr, nullptr},
        {"KHYJ", "B0115", 0, "Tkhyjgl_f", "客户意见", DispatchSpecial::None, nullptr, nullptr},
        {"JCHF", "B0116", 0, "Thfxxf", "交车回访", DispatchSpecial::None, nullptr, nullptr},
        {"KHGH", "B0110", 0, "Tkhgh_f", "客户关怀", DispatchSpecial::None, nullptr, nullptr},
        {"KHDA", "B0108", 0, "Tkhdaf", "客户档案", DispatchSpecial::None, nullptr, nullptr},
        {"KHHF", "B0109", 0, "Tkhhf_f", "客户回访", DispatchSpecial::None, nullptr, nullptr},
        {"KHDATJ", "R0104", 0, "Tkhdatjf", "客户档案统计", DispatchSpecial::None, nullptr, nullptr},
        {"TSCL", "B0112", 0, "Ttsxxglf", "客户投诉处理", DispatchSpecial::None, nullptr, nullptr},
    });
}

} // namespace tarvik
