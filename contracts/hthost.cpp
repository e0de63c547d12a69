/*
 * Supplies the defaults for working without an editor: shared datasets, and a host that reads the
 * row itself.
 */
#include "contracts/hthost.h"

#include "contracts/htcalcsql.h"
#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"

namespace tarvik {

ContractDataSets ContractDataSets::Shared() {
    return ContractDataSets{dm->cds_xsht, dm->cds_xszs, dm->cds_shxm, dm->cds_htxscl};
}

// A column missing from the dataset gives empty text instead of an error.
QString ContractEditorHost::FieldText(ClientDataSet& xsht, const QString& fieldName) const {
    Field* f = xsht.FindField(fieldName);
    return f ? f->AsString() : QString();
}

void ContractEditorHost::ReopenContract(ClientDataSet& xsht, const QString& contractNo) {
    OpenWith(xsht, HtcalcSql("contract"),
             {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("htbh"), contractNo}});
}

} // namespace tarvik
