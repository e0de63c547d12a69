/*
 * Builds the invoicing dialog on the shared invoice-entry base and records the result with one
 * statement. The delayed-invoice choice steers the rest: DelayedClick sets the number, amount and
 * picture boxes, and sureClick reads the same button again to decide whether the date is checked
 * and sent. The contract comes from the shared dm->cds_xsht, which must be open and on the right
 * row when the operator confirms.
 */
#include "contracts/htkpd.h"

#include "contracts/kxsql.h"
#include "contracts/prompts.h"
#include "core/datam.h"
#include "core/queries.h"
#include "platform/data/applyerrors.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace tarvik {

namespace {


using prompts::tell;

const char* const kLateNumber = "延迟开票";

} // namespace

Thtkpdf::Thtkpdf(QWidget* parent) : InvoiceEntryDialog("htkpdf", "开票处理", parent) {
    addNumberAndKind();
    addIssuerDateAmount();
    auto* row = new QHBoxLayout;
    auto* group = new QButtonGroup(this);
    RadioButton3 = new QRadioButton(S("是"), this);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    RadioButton4 = new QRadioButton(S("否"), this);
    RadioButton4->setObjectName(QStringLiteral("RadioButton4"));
    for (QRadioButton* r : {RadioButton3, RadioButton4}) {
        group->addButton(r);
        row->addWidget(r);
        connect(r, &QRadioButton::clicked, this, [this] { DelayedClick(); });
    }
    // setChecked does not emit clicked, so DelayedClick does not run here and the boxes keep what
    // they hold.
    RadioButton4->setChecked(true);
    fields->addRow(S("延迟开票"), row);
    addAttachment();
    kpmc_edt = new QLineEdit(this);
    kpmc_edt->setObjectName(QStringLiteral("kpmc_edt"));
    fields->addRow(S("开票名称"), kpmc_edt);
}

void Thtkpdf::DelayedClick() {
    const bool late = RadioButton3->isChecked();
    Edit1->setText(late ? S(kLateNumber) : QString());
    Edit1->setReadOnly(late);
    if (late) Edit2->setText(QStringLiteral("0"));
    url_edt->clear();
    url_spt->setEnabled(!late);
}

void Thtkpdf::sureClick() {
    ClientDataSet& xsht = *dm->cds_xsht;
    if (!xsht.Active()) return;
    if (Edit1->text().isEmpty()) {
        tell(S("请输入发票号。"));
        return;
    }
    // Tested before the delayed case is told apart, so a delayed invoice also needs text in the
    // date box, although that date is then sent empty as kprq.
    if (InvoiceDate().isEmpty()) {
        tell(S("请输入开票日期。"));
        return;
    }
    const bool late = RadioButton3->isChecked();
    if (!late && !DateConverts()) {
        refuseDate();
        return;
    }
    const QString date = late ? QString() : InvoiceDate();
    QString remote;
    // The upload comes first because the statement stores the remote name it yields. A failed
    // upload leaves the dialog open with nothing recorded; without a picture the url goes out
    // empty.
    if (!url_edt->text().isEmpty() && !UploadInvoicePicture(url_edt->text(), remote, Edit1)) return;
    try {
        ExecuteWith(*dm->cds_tmp, KxSql("invoice"),
                    {{QStringLiteral("htbh"), xsht.FieldByName(QStringLiteral("htbh")).AsString().trimmed()},
                     {QStringLiteral("fph"), Edit1->text()},
                     {QStringLiteral("fplx"), InvoiceKind()},
                     {QStringLiteral("kpr"), Edit3->text()},
                     {QStringLiteral("kprq"), date},
                     {QStringLiteral("kpje"), Edit2->text()},
                     {QStringLiteral("url"), remote},
                     {QStringLiteral("kpmc"), kpmc_edt->text()},
                     {QStringLiteral("tskp"), SpecialInvoice}});
        tell(S("开票操作成功。"));
    } catch (const Error& e) {
        LogCaught();
        tell(S("开票操作失败,失败原因:") + (RefusalTold(e) ? QString() : e.message()));
    }
    // Reached after success and after a caught database error alike; the earlier returns keep the
    // dialog open instead.
    refreshContracts();
    accept();
}

} // namespace tarvik
