/*
 * Makes the report forms known to the program in two steps. First each class name is tied to a
 * small function that creates the form; then a table of function codes points to those forms by
 * the same names. The names are plain strings, so the compiler does not notice when a table entry
 * and a registration drift apart. Forms that appear only in the first step have no function code
 * here and are reached by class name.
 */
#include "reports/reportforms.h"

#include "core/dispatch.h"
#include "reports/ddkf.h"
#include "reports/gkzbtj.h"
#include "reports/jxjdgk.h"
#include "reports/jxjdgkxsy.h"
#include "reports/jxsjbgk.h"
#include "reports/jxslltj.h"
#include "reports/jxszbfx.h"
#include "reports/qzkhhz.h"
#include "reports/xskpi.h"
#include "reports/xsyydjx.h"
#include "reports/jxsrwwcl.h"
#include "reports/jxsxszhfx.h"
#include "reports/jxsxsrw.h"
#include "reports/xslrtj.h"
#include "reports/jyyb.h"
#include "reports/lrhsesc.h"
#include "reports/lrhsxs.h"
#include "reports/lrhsxsnr.h"
#include "reports/mlhsesc.h"
#include "reports/mlhsescnr.h"
#include "reports/mlhsxs.h"
#include "reports/mlhsxsnr.h"
#include "reports/mlhsxsnrnew.h"
#include "reports/qzkhtj.h"
#include "reports/jxsjck.h"
#include "reports/jxsjcktj.h"
#include "reports/ytlbb_u.h"
#include "reports/cdbb_u.h"
#include "reports/xsrgk.h"
#include "reports/reportfun.h"
#include "reports/zdybb.h"
#include "reports/xscx.h"
#include "reports/xsddtj.h"
#include "reports/mltj.h"
#include "reports/jhbb.h"

namespace tarvik {

// Called from app/allforms.cpp (and checked by the folder-index test) once the first form is here.
void RegisterReportForms() {
    // A reference, so the additions reach the shared registry itself and not a local copy.
    [[maybe_unused]] FormRegistry& forms = Forms();
    // The string repeats the class name and must equal the name in the code table below, here
    // under QZKHTJ. The lambda does not run during registration, so no form, control or query is
    // created yet. When it does run, it returns a bare new object, and whoever asked for the form
    // takes care of its lifetime.
    forms.add(QStringLiteral("Tqzkhtj_u"), [] { return new Tqzkhtj_u; });
    // The daily stock report. Its code in the table is JXRB, not the similar-looking JXSJCK, which
    // opens the next form.
    forms.add(QStringLiteral("Tjxsjckf"), [] { return new Tjxsjckf; });
    // The monthly stock report, opened by code JXSJCK. Class names and codes do not run in
    // parallel here, so check the table before renaming either of them.
    forms.add(QStringLiteral("Tjxsjcktjf"), [] { return new Tjxsjcktjf; });
    forms.add(QStringLiteral("Tytlbb_f"), [] { return new Tytlbb_f; });
    forms.add(QStringLiteral("Tcdbb_f"), [] { return new Tcdbb_f; });
    forms.add(QStringLiteral("Tjxslltjf"), [] { return new Tjxslltjf; });
    forms.add(QStringLiteral("Tgkzbtjf"), [] { return new Tgkzbtjf; });
    forms.add(QStringLiteral("Tjxszbfxf"), [] { return new Tjxszbfxf; });
    forms.add(QStringLiteral("Tjxsjbgkf"), [] { return new Tjxsjbgkf; });
    forms.add(QStringLiteral("Tjxjdgkf"), [] { return new Tjxjdgkf; });
    forms.add(QStringLiteral("Tjxjdgk_xsy"), [] { return new Tjxjdgk_xsy; });
    // Its constructor hands dm->cds_pub to the base class, so dm must exist by the time the form
    // is created, though not yet at registration. Tqzkhtj_u shows its stay and visit way tabs from
    // the same dataset.
    forms.add(QStringLiteral("Tqzkhhzf"), [] { return new Tqzkhhzf; });
    forms.add(QStringLiteral("Txskpif"), [] { return new Txskpif; });
    forms.add(QStringLiteral("Txsyydjx_f"), [] { return new Txsyydjx_f; });
    forms.add(QStringLiteral("Tddkf_f"), [] { return new Tddkf_f; });
    // Another pair that cannot be guessed from the names: the table opens this form by code
    // XSGJZB, and the next one by XSFXZB.
    forms.add(QStringLiteral("Tjxsrwwclf"), [] { return new Tjxsrwwclf; });
    forms.add(QStringLiteral("Tjxsxszhfxf"), [] { return new Tjxsxszhfxf; });
    forms.add(QStringLiteral("Tjxsxsrwf"), [] { return new Tjxsxsrwf; });
    forms.add(QStringLiteral("Txslrtj_u"), [] { return new Txslrtj_u; });
    forms.add(QStringLiteral("Txsrgkf"), [] { return new Txsrgkf; });
    forms.add(QStringLiteral("Tjyybf"), [] { return new Tjyybf; });
    forms.add(QStringLiteral("Txshslrmlf"), [] { return new Txshslrmlf; });
    // Has no entry in the code table, unlike Txshslrmlf above it. The same holds for Teschslrnrf,
    // Tescywmlhsnrf, Txsywmlhsnrf and Txsywmlhsnr_newf, so a search for their names among the
    // codes finds nothing.
    forms.add(QStringLiteral("Txshslrnrf"), [] { return new Txshslrnrf; });
    forms.add(QStringLiteral("Teschslrmlf"), [] { return new Teschslrmlf; });
    forms.add(QStringLiteral("Teschslrnrf"), [] { return new Teschslrnrf; });
    forms.add(QStringLiteral("Tescywmlhsf"), [] { return new Tescywmlhsf; });
    forms.add(QStringLiteral("Tescywmlhsnrf"), [] { return new Tescywmlhsnrf; });
    forms.add(QStringLiteral("Txsywmlhsmlf"), [] { return new Txsywmlhsmlf; });
    forms.add(QStringLiteral("Txsywmlhsnrf"), [] { return new Txsywmlhsnrf; });
    forms.add(QStringLiteral("Txsywmlhsnr_newf"), [] { return new Txsywmlhsnr_newf; });
    forms.add(QStringLiteral("Tzdybbf"), [] { return new Tzdybbf; });
    // The parent argument is left at its default, so a dialog created through the registry has no
    // parent window. It has no function code either; Tzdybbf, which has the code ZDYBB, is the
    // form it belongs to.
    forms.add(QStringLiteral("TreportFunf"), [] { return new TreportFunf; });
    // Also registered without a function code of its own.
    forms.add(QStringLiteral("Txscxf"), [] { return new Txscxf; });
    forms.add(QStringLiteral("Txsddtj_u"), [] { return new Txsddtj_u; });
    forms.add(QStringLiteral("Tmltj_f"), [] { return new Tmltj_f; });
    // The registrations are complete before the codes that name them are added. A new form needs a
    // line above, and an entry below only if a menu, tree or hot spot is to open it.
    forms.add(QStringLiteral("Tjhbbf"), [] { return new Tjhbbf; });
    // The function codes of these forms, which the main window's trees, hot spots and menus open
    // through the dispatcher (core/dispatch.h).
    AddFunctionCodes({
        {"MLTJ", nullptr, 0, "Tmltj_f", "毛利统计", DispatchSpecial::None, nullptr, nullptr},
        {"GKZBTJ", "R0105", 0, "Tgkzbtjf", "销售分析指标", DispatchSpecial::None, nullptr, nullptr},
        {"JXSLLTJ", "R0101", 0, "Tjxslltjf", "来访流量统计", DispatchSpecial::None, nullptr, nullptr},
        {"JXSJCK", "B0504", 0, "Tjxsjcktjf", "进销存月报", DispatchSpecial::None, nullptr, nullptr},
        {"JXRB", "R0306", 0, "Tjxsjckf", "进销存日报", DispatchSpecial::None, nullptr, nullptr},
        {"XSLR", "B0311", 0, "Txshslrmlf", "销售核算利润", DispatchSpecial::None, nullptr, nullptr},
        {"ESLR", "B0312", 0, "Teschslrmlf", "二手车核算利润", DispatchSpecial::None, nullptr, nullptr},
        {"YWML", "B0313", 0, "Txsywmlhsmlf", "销售业务毛利核算", DispatchSpecial::None, nullptr, nullptr},
        {"ESML", "B0314", 0, "Tescywmlhsf", "二手车业务毛利核算", DispatchSpecial::None, nullptr, nullptr},
        {"YTLMX", "R0292", 0, "Tytlbb_f", "收支一条龙明细表", DispatchSpecial::None, nullptr, nullptr},
        {"CDBB", "R0293", 0, "Tcdbb_f", "车单报表", DispatchSpecial::None, nullptr, nullptr},
        {"XSRGK", "R0294", 0, "Txsrgkf", "销售日管控", DispatchSpecial::None, nullptr, nullptr},
        {"JHTJ", nullptr, 0, "Tjhbbf", "计划报表", DispatchSpecial::None, nullptr, nullptr},
        {"XSGJZB", "R0108", 0, "Tjxsrwwclf", "经销商关键指标", DispatchSpecial::None, nullptr, nullptr},
        {"XSFXZB", "R0106", 0, "Tjxsxszhfxf", "经销商销售分析", DispatchSpecial::None, nullptr, nullptr},
        {"ZDYBB", "R0402", 0, "Tzdybbf", "自定义报表操作", DispatchSpecial::None, nullptr, nullptr},
        {"JXSZBFX", "R0105", 0, "Tjxszbfxf", "流失客户分析", DispatchSpecial::None, nullptr, nullptr},
        {"XSDDTJ", "R0103", 0, "Txsddtj_u", "销售订单统计", DispatchSpecial::None, nullptr, nullptr},
        {"XSLRTJ", "R0211", 0, "Txslrtj_u", "销售目标达成", DispatchSpecial::None, nullptr, nullptr},
        {"QZKHTJ", "R0102", 0, "Tqzkhtj_u", "潜在客户统计", DispatchSpecial::None, nullptr, nullptr},
        {"JXSJBGK", "R0111", 0, "Tjxsjbgkf", "潜在顾客级别月度管控表", DispatchSpecial::None, nullptr,
             nullptr},
        {"JXJDGK", nullptr, 0, "Tjxjdgkf", "绩效进度管控", DispatchSpecial::None, nullptr, nullptr},
        {"XSBKPI", nullptr, 0, "Txskpif", "销售部KPI达成状况", DispatchSpecial::None, nullptr, nullptr},
        {"QZKHHZ", nullptr, 0, "Tqzkhhzf", "潜在客户信息收集汇总表", DispatchSpecial::None, nullptr, nullptr},
        {"XSYYDJX", nullptr, 0, "Txsyydjx_f", "销售员月度绩效", DispatchSpecial::None, nullptr, nullptr},
        {"DDKH", nullptr, 0, "Tddkf_f", "订单客户汇总表", DispatchSpecial::None, nullptr, nullptr},
        {"JXJDGKXSY", nullptr, 0, "Tjxjdgk_xsy", "经销商每日管控表", DispatchSpecial::None, nullptr, nullptr},
        {"JYYB", "R0210", 0, "Tjyybf", "经营月报", DispatchSpecial::None, nullptr, nullptr},
        {"JXSXSRW", "R0291", 0, "Tjxsxsrwf", "经销商任务指标", DispatchSpecial::None, nullptr, nullptr},
    });
}

} // namespace tarvik
