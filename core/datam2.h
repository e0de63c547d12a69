#pragma once

// The second data module: used cars on the head-office server; transfers, applications to the
// manufacturer, remittances, test-drive car requests and discount approvals on the main server.
// It owns no connection: its datasets bind to those of the main data module.

#include "core/datam.h"

namespace tarvik {

// clang-format off
#define TARVIK_TDM2_HEADOFFICE_DATASETS(X) \
    X(cds_esc_gkjd) X(cds_esc_gkjdxj) X(cds_esc_gkjdgj) X(cds_esc_xsht) X(cds_esc_gkjdtj) \
    X(cds_esc_cg_ml) X(cds_esc_cg_nr) X(cds_esc_xs_ml) X(cds_esc_xs_nr) X(cds_esc_cg) X(cds_esc_xs) \
    X(cds_esc_clkc) X(cds_esc_clmxzk) X(cds_esc_scxx) X(esc_tmp) X(cds_esc_jy) X(cds_esc_kh_sg) \
    X(cds_escsfk) X(cds_esc_jy_tp)
#define TARVIK_TDM2_MAIN_DATASETS(X) \
    X(cds_wlyy) X(cds_dbbg) X(cds_dbml) X(cds_khzc) X(cds_clys) X(cds_jzppjc) X(cds_fgssq) X(cds_dkhsq) \
    X(cds_wgjbbg) X(cds_sczlbb) X(lckhml_cds) X(lckhnr_cds) X(lckhtj_cds) X(cds_vkp) X(lckhmx_cds) \
    X(cds_ysltxx) X(cds_jhtq) X(cds_cwdk) X(cds_ddtj) X(cds_kchd) X(cds_zxcxml) X(cds_zxcxxm) \
    X(cds_zxcxmt) X(cds_scsjml) X(cds_jxjdgk) X(cds_jxjdgk_xsy) X(cds_sglp) X(cds_yhsh) X(cds_clxxcx) \
    X(cds_jccx) X(cds_excel) X(cds_b_hs) X(cds_fpxg) X(khyj_cds)
#define TARVIK_TDM2_LOCAL_DATASETS(X) \
    X(cds_dbnr) X(cds_scsjnr) X(cds_dkhnr) X(cds_wlzyehz)
// clang-format on

class Tdm2 : public QObject {
    Q_OBJECT
  public:
    // Binds to the connections of main (created before).
    explicit Tdm2(Tdm& main, QObject* parent = nullptr);
    ~Tdm2() override;

#define TARVIK_TDM2_MEMBER(name) ClientDataSet* name = nullptr;
    TARVIK_TDM2_HEADOFFICE_DATASETS(TARVIK_TDM2_MEMBER)
    TARVIK_TDM2_MAIN_DATASETS(TARVIK_TDM2_MEMBER)
    TARVIK_TDM2_LOCAL_DATASETS(TARVIK_TDM2_MEMBER)
#undef TARVIK_TDM2_MEMBER

    const QVector<ClientDataSet*>& DataSets() const {
        return dataSets_;
    }
    ClientDataSet* DataSetByName(const QString& name) const;

  private:
    Tdm& main_;
    QVector<ClientDataSet*> dataSets_;
};

extern Tdm2* dm2;

} // namespace tarvik
