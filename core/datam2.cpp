/*
 * Creates the datasets of the second module, binds each to a connection of the first module or to
 * none, and attaches lookups, a calculated field, status decoders and reject handlers. The
 * constructor works in passes: the header's dataset lists expand into calls that fill the members
 * and dataSets_, and later passes walk dataSets_ and choose their rules by object name. The
 * connection pointers are read once, during construction, so the first module must have set them
 * before.
 */
#include "core/datam2.h"

#include "core/statuscodes.h"

#include <QSet>

namespace tarvik {

Tdm2* dm2 = nullptr;

namespace {

// Nested details of a master: no provider and no connection of their own.
const QSet<QString>& nestedDetails() {
    // cds_esc_cg_nr and cds_esc_xs_nr stand in the head-office list, yet this set keeps them from
    // being bound to that connection.
    static const QSet<QString> names{"cds_dbnr", "cds_scsjnr", "cds_dkhnr", "cds_esc_cg_nr", "cds_esc_xs_nr"};
    return names;
}

// Names are matched exactly, including case. For Nothing the constructor installs no handler at
// all.
RejectReport rejectReport(const QString& name) {
    static const QSet<QString> shown{"cds_dbml", "cds_cwdk",   "cds_zxcxml",   "cds_esc_gkjdxj",
                                     "cds_sglp", "cds_esc_jy", "cds_esc_jy_tp"};
    static const QSet<QString> dialog{"cds_sczlbb", "cds_dkhsq"};
    if (dialog.contains(name)) return RejectReport::ReconcileDialog;
    if (shown.contains(name)) return RejectReport::ShowMessage;
    return RejectReport::Nothing;
}

} // namespace

Tdm2::Tdm2(Tdm& main, QObject* parent) : QObject(parent), main_(main) {
    setObjectName(QStringLiteral("dm2"));
    dm2 = this;
    // The member is taken by reference so that the call fills the field itself: cds_esc_cg in the
    // head-office list becomes add(cds_esc_cg, "cds_esc_cg", main_.zb_sktcnt).
    auto add = [this](ClientDataSet*& member, const char* name, AppServerConnection* connection) {
        member = new ClientDataSet(QLatin1String(name));
        dataSets_.append(member);
        if (nestedDetails().contains(member->objectName())) return;
        member->SetProviderName(DefaultProviderName(member->objectName()));
        member->SetRemoteServer(connection);
    };
#define TARVIK_TDM2_ZB(name) add(name, #name, main_.zb_sktcnt);
#define TARVIK_TDM2_MAIN(name) add(name, #name, main_.SocketConnection1);
#define TARVIK_TDM2_LOCAL(name) add(name, #name, nullptr);
    TARVIK_TDM2_HEADOFFICE_DATASETS(TARVIK_TDM2_ZB)
    TARVIK_TDM2_MAIN_DATASETS(TARVIK_TDM2_MAIN)
    TARVIK_TDM2_LOCAL_DATASETS(TARVIK_TDM2_LOCAL)
#undef TARVIK_TDM2_ZB
#undef TARVIK_TDM2_MAIN
#undef TARVIK_TDM2_LOCAL
    // Named for the shared provider, but bound to no connection.
    cds_wlzyehz->SetProviderName(QStringLiteral("dsp_pub"));

    // Dealer short names of the used-car lists.
    for (ClientDataSet* ds : {cds_esc_clkc, cds_esc_clmxzk, cds_esc_jy})
        ds->AddLookupField(QStringLiteral("jxsjc"), FieldType::String, 40, QStringLiteral("jxsh"),
                           main_.GlobalJxsk_cds, QStringLiteral("jxsh"), QStringLiteral("jxsjc"),
                           QStringLiteral("经销商简称"));

    // Profit per used car: deal price minus purchase price minus costs.
    for (ClientDataSet* ds : {cds_esc_jy, cds_esc_jy_tp}) {
        ds->AddInternalCalcField(QStringLiteral("dcml"), FieldType::Float, 0, QStringLiteral("单车利润"));
        // With cjj 80000, bj 70000 and fy 2500, dcml becomes 7500. The fields are looked up on
        // each call, and if one is missing nothing is calculated.
        ds->OnCalcFields = [](ClientDataSet& d) {
            Field* cjj = d.FindField(QStringLiteral("cjj"));
            Field* bj = d.FindField(QStringLiteral("bj"));
            Field* fy = d.FindField(QStringLiteral("fy"));
            Field* dcml = d.FindField(QStringLiteral("dcml"));
            if (!cjj || !bj || !fy || !dcml) return;
            bool ok1 = false, ok2 = false, ok3 = false;
            const double a = cjj->Value().toDouble(&ok1), b = bj->Value().toDouble(&ok2),
                         c = fy->Value().toDouble(&ok3);
            // A value that cannot be read leaves the profit as it was.
            if (ok1 && ok2 && ok3) dcml->SetAsFloat(a - b - c);
        };
    }

    for (ClientDataSet* ds : dataSets_)
        AttachStatusDecoders(*ds, ds->objectName());

    for (ClientDataSet* ds : dataSets_) {
        const RejectReport report = rejectReport(ds->objectName());
        if (report == RejectReport::Nothing) continue;
        // The report is captured by value because the handler runs long after this loop has ended.
        ds->OnReconcileError = [report](ClientDataSet& d, const QString& message, RowChange::Kind kind) {
            return ReportRejectedRow(report, d, message, kind);
        };
    }
}

Tdm2::~Tdm2() {
    // The datasets are created without a parent, so this list is their owner and must hold each
    // one exactly once.
    for (ClientDataSet* ds : dataSets_)
        delete ds;
    dataSets_.clear();
    // A later instance may have taken over the global pointer; it is cleared only if it still
    // points here.
    if (dm2 == this) dm2 = nullptr;
}

// Compares without regard to case, unlike the name sets above; an unknown name gives nullptr.
ClientDataSet* Tdm2::DataSetByName(const QString& name) const {
    for (ClientDataSet* ds : dataSets_)
        if (ds->objectName().compare(name, Qt::CaseInsensitive) == 0) return ds;
    return nullptr;
}

} // namespace tarvik
