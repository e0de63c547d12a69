/*
 * Makes the programme windows known to the application under two kinds of key. The form registry
 * maps a class name to a factory, which creates the form when it is called, and the function codes
 * map a menu or tree code to such a class name. The class names in both tables therefore have to
 * agree.
 */
#include "programmes/programmeforms.h"

#include "core/dispatch.h"
#include "programmes/ggcbml.h"
#include "programmes/ggys.h"
#include "programmes/ggzlpg.h"
#include "programmes/planlist.h"
#include "programmes/schdml.h"

namespace tarvik {

void RegisterProgrammeForms() {
    // The text given to add() is the key that the function codes below repeat in their fourth
    // column, so renaming a form means changing both. EWCX and EWCXML lead to the same list.
    // Txzcxmlf and Tyccxmlf are registered here but get no function code in this table.
    FormRegistry& forms = Forms();
    forms.add(QStringLiteral("Tewcxmlf"), [] { return new Tewcxmlf; });
    forms.add(QStringLiteral("Txzcxmlf"), [] { return new Txzcxmlf; });
    forms.add(QStringLiteral("Tencxmlf"), [] { return new Tencxmlf; });
    forms.add(QStringLiteral("Tzxcxmlf"), [] { return new Tzxcxmlf; });
    forms.add(QStringLiteral("Tkycxmlf"), [] { return new Tkycxmlf; });
    forms.add(QStringLiteral("Tyccxmlf"), [] { return new Tyccxmlf; });
    forms.add(QStringLiteral("Tggysf"), [] { return new Tggysf; });
    forms.add(QStringLiteral("Tggcbmlf"), [] { return new Tggcbmlf; });
    forms.add(QStringLiteral("Tggzlpgf"), [] { return new Tggzlpgf; });
    forms.add(QStringLiteral("Tschdmlf"), [] { return new Tschdmlf; });
    // The function codes of these forms, which the main window's trees, hot spots and menus open
    // through the dispatcher (core/dispatch.h).
    AddFunctionCodes({
        {"ENCX", nullptr, 138, "Tencxmlf", "额度内广告计划", DispatchSpecial::None, nullptr, nullptr},
        {"EWCX", nullptr, 140, "Tewcxmlf", "促销活动计划", DispatchSpecial::None, nullptr, nullptr},
        {"ZXCX", nullptr, 0, "Tzxcxmlf", "终端专项推广", DispatchSpecial::None, nullptr, nullptr},
        {"KYCX", nullptr, 0, "Tkycxmlf", "终端开业推广", DispatchSpecial::None, nullptr, nullptr},
        {"EWCXML", "B0610", 0, "Tewcxmlf", "促销活动计划", DispatchSpecial::None, nullptr, nullptr},
        {"GGCBFX", "B0608", 0, "Tggcbmlf", "广告成本分析", DispatchSpecial::None, nullptr, nullptr},
        {"GGYS", "B0609", 0, "Tggysf", "广告预算", DispatchSpecial::None, nullptr, nullptr},
        {"SCHD", "B0505", 0, "Tschdmlf", "市场活动申请", DispatchSpecial::None, nullptr, nullptr},
        {"GGZLPG", "R0401", 0, "Tggzlpgf", "广告质量评估", DispatchSpecial::None, nullptr, nullptr},
    });
}

} // namespace tarvik
