/*
 * Lists the approval records of one document and opens the chosen one in Tsh1_f. The contract's
 * dszt and dszw, read from the current row of cds_xsht, decide which buttons of that form are
 * enabled.
 */
#include "contracts/shjl.h"

#include "contracts/htlistsql.h"
#include "contracts/sh.h"
#include "contracts/sh1.h"
#include "core/datam.h"
#include "core/pub.h"
#include "platform/ui/dialogs.h"
#include "platform/text/utf8.h"

namespace tarvik {

namespace {


} // namespace

Tshjl_f::Tshjl_f(QWidget* parent)
    : ListDialog(dm->cds_shjl,
                 {{QStringLiteral("shnr"), S("审核环节")},
                  {QStringLiteral("shjb"), S("审核顺序")},
                  {QStringLiteral("shr"), S("审核人")},
                  {QStringLiteral("shsj"), S("审核时间")},
                  {QStringLiteral("zt"), S("审核状态")},
                  {QStringLiteral("shyj"), S("审核意见")}},
                 S("审核记录"), parent) {
    setObjectName(QStringLiteral("shjl_f"));
    // Returning false keeps the list from closing as a chooser would.
    onChoose = [this] {
        openRecord();
        return false; // the list stays open
    };
}

void Tshjl_f::openRecord() {
    ClientDataSet* records = dm->cds_shjl;
    if (!records->Active() || records->IsEmpty()) return;
    const QString dszt = FieldText(dm->cds_xsht, "dszt"), dszw = FieldText(dm->cds_xsht, "dszw");
    Tsh1_f record(this);
    // With dszt "2" only the explanation is open. With "4" it is open too, and if dszw equals the
    // operator's position the three decisions are added, together with the keys they need.
    if (dszt == QLatin1String("2") || dszt == QLatin1String("4")) record.bj_btn->setEnabled(true);
    if (dszt == QLatin1String("4") && dszw == OperatorPosition) {
        for (QAction* a : {record.reject_btn, record.fail_btn, record.pass_btn})
            a->setEnabled(true);
        record.DocumentNo = FieldText(records, "bh");
        record.StepName = StepName;
        record.StepLevel = records->FieldByName(QStringLiteral("shjb")).AsInteger();
    }
    // Hiding comes last and overrides the enabling above: a payment step shows no rejection even
    // to the pending position.
    if (!StepMayReject(StepName)) record.reject_btn->setVisible(false);
    ExecModal(record);
}

} // namespace tarvik
