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

void RegisterOrganisationForms() {
    FormRegistry& forms = Forms();
    forms.add(QStringLiteral("Txsyf"), [] { return new Txsyf; });
    forms.add(QStringLiteral("Tfwzxx"), [] { return new Tfwzxx; });
    forms.add(QStringLiteral("Tfgsf"), [] { return new Tfgsf; });
    forms.add(QStringLiteral("Tslct"), [] { return new Tslct; });
    forms.add(QStringLiteral("Tzjjhbjf"), [] { return new Tzjjhbjf; });
    forms.add(QStringLiteral("Tjzppjcf"), [] { return new Tjzppjcf; });
    forms.add(QStringLiteral("Twgjbbgf"), [] { return new Twgjbbgf; });
    forms.add(QStringLiteral("Tsczlbbf"), [] { return new Tsczlbbf; });
    forms.add(QStringLiteral("Tzdscxxfk_f"), [] { return new Tzdscxxfk_f; });
    forms.add(QStringLiteral("Ttzgggl"), [] { return new Ttzgggl; });
    forms.add(QStringLiteral("Thjxxgl"), [] { return new Thjxxgl; });
    forms.add(QStringLiteral("Tpxsqdgl"), [] { return new Tpxsqdgl; });
    forms.add(QStringLiteral("Tpxywgl"), [] { return new Tpxywgl; });
    forms.add(QStringLiteral("Twjxzgl"), [] { return new Twjxzgl; });
    forms.add(QStringLiteral("Txmgl"), [] { return new Txmgl; });
    forms.add(QStringLiteral("Tlckhgl"), [] { return new Tlckhgl; });
    forms.add(QStringLiteral("Tcwdkf"), [] { return new Tcwdkf; });
    forms.add(QStringLiteral("Tscsjmlf"), [] { return new Tscsjmlf; });
    forms.add(QStringLiteral("Tzyxjf"), [] { return new Tzyxjf; });
    forms.add(QStringLiteral("Tfgszpf"), [] { return new Tfgszpf; });
    forms.add(QStringLiteral("Tfwzzp"), [] { return new Tfwzzp; });
    forms.add(QStringLiteral("Tfgssqf"), [] { return new Tfgssqf; });
    forms.add(QStringLiteral("Tfwzzb"), [] { return new Tfwzzb; });
    forms.add(QStringLiteral("Tscfxf"), [] { return new Tscfxf; });
    forms.add(QStringLiteral("Tzxdy_u"), [] { return new Tzxdy_u; });
    forms.add(QStringLiteral("Txtgj_u"), [] { return new Txtgj_u; });
    forms.add(QStringLiteral("Tsjsm_u"), [] { return new Tsjsm_u; });
    forms.add(QStringLiteral("Tcqjlf"), [] { return new Tcqjlf; });
    forms.add(QStringLiteral("Tzjjhf"), [] { return new Tzjjhf; });
    forms.add(QStringLiteral("Tdwgkf_d"), [] { return new Tdwgkf_d; });
    forms.add(QStringLiteral("Tfgs_d_f"), [] { return new Tfgs_d_f; });
    forms.add(QStringLiteral("Tjxszgml_f"), [] { return new Tjxszgml_f; });
    forms.add(QStringLiteral("Tzysqdgl"), [] { return new Tzysqdgl; });
    forms.add(QStringLiteral("Txckhgl"), [] { return new Txckhgl; });
}

} // namespace tarvik
