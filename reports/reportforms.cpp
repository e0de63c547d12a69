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
    [[maybe_unused]] FormRegistry& forms = Forms();
    forms.add(QStringLiteral("Tqzkhtj_u"), [] { return new Tqzkhtj_u; });
    forms.add(QStringLiteral("Tjxsjckf"), [] { return new Tjxsjckf; });
    forms.add(QStringLiteral("Tjxsjcktjf"), [] { return new Tjxsjcktjf; });
    forms.add(QStringLiteral("Tytlbb_f"), [] { return new Tytlbb_f; });
    forms.add(QStringLiteral("Tcdbb_f"), [] { return new Tcdbb_f; });
    forms.add(QStringLiteral("Tjxslltjf"), [] { return new Tjxslltjf; });
    forms.add(QStringLiteral("Tgkzbtjf"), [] { return new Tgkzbtjf; });
    forms.add(QStringLiteral("Tjxszbfxf"), [] { return new Tjxszbfxf; });
    forms.add(QStringLiteral("Tjxsjbgkf"), [] { return new Tjxsjbgkf; });
    forms.add(QStringLiteral("Tjxjdgkf"), [] { return new Tjxjdgkf; });
    forms.add(QStringLiteral("Tjxjdgk_xsy"), [] { return new Tjxjdgk_xsy; });
    forms.add(QStringLiteral("Tqzkhhzf"), [] { return new Tqzkhhzf; });
    forms.add(QStringLiteral("Txskpif"), [] { return new Txskpif; });
    forms.add(QStringLiteral("Txsyydjx_f"), [] { return new Txsyydjx_f; });
    forms.add(QStringLiteral("Tddkf_f"), [] { return new Tddkf_f; });
    forms.add(QStringLiteral("Tjxsrwwclf"), [] { return new Tjxsrwwclf; });
    forms.add(QStringLiteral("Tjxsxszhfxf"), [] { return new Tjxsxszhfxf; });
    forms.add(QStringLiteral("Tjxsxsrwf"), [] { return new Tjxsxsrwf; });
    forms.add(QStringLiteral("Txslrtj_u"), [] { return new Txslrtj_u; });
    forms.add(QStringLiteral("Txsrgkf"), [] { return new Txsrgkf; });
    forms.add(QStringLiteral("Tjyybf"), [] { return new Tjyybf; });
    forms.add(QStringLiteral("Txshslrmlf"), [] { return new Txshslrmlf; });
    forms.add(QStringLiteral("Txshslrnrf"), [] { return new Txshslrnrf; });
    forms.add(QStringLiteral("Teschslrmlf"), [] { return new Teschslrmlf; });
    forms.add(QStringLiteral("Teschslrnrf"), [] { return new Teschslrnrf; });
    forms.add(QStringLiteral("Tescywmlhsf"), [] { return new Tescywmlhsf; });
    forms.add(QStringLiteral("Tescywmlhsnrf"), [] { return new Tescywmlhsnrf; });
    forms.add(QStringLiteral("Txsywmlhsmlf"), [] { return new Txsywmlhsmlf; });
    forms.add(QStringLiteral("Txsywmlhsnrf"), [] { return new Txsywmlhsnrf; });
    forms.add(QStringLiteral("Txsywmlhsnr_newf"), [] { return new Txsywmlhsnr_newf; });
    forms.add(QStringLiteral("Tzdybbf"), [] { return new Tzdybbf; });
    forms.add(QStringLiteral("TreportFunf"), [] { return new TreportFunf; });
    forms.add(QStringLiteral("Txscxf"), [] { return new Txscxf; });
    forms.add(QStringLiteral("Txsddtj_u"), [] { return new Txsddtj_u; });
    forms.add(QStringLiteral("Tmltj_f"), [] { return new Tmltj_f; });
    forms.add(QStringLiteral("Tjhbbf"), [] { return new Tjhbbf; });
}

} // namespace tarvik
