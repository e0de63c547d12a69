/*
 * Records the real invoice for the current contract of the shared cds_xsht. The constructor copies
 * the contract's name and numbers into boxes and lets InvoiceEntryDialog add the invoice fields;
 * sureClick checks the entries, uploads the picture if there is one and then runs the
 * "late_invoice" statement. The dialog closes itself as accepted only after that statement has
 * succeeded.
 */
#include "contracts/htyckp.h"

#include "contracts/kxsql.h"
#include "contracts/prompts.h"
#include "core/datam.h"
#include "core/formparts.h"
#include "core/queries.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/text/utf8.h"

#include <QFormLayout>
#include <QLineEdit>

namespace tarvik {

namespace {


using prompts::tell;

} // namespace

Thtyckpf::Thtyckpf(QWidget* parent) : InvoiceEntryDialog("htyckpf", "延迟开票补开发票", parent) {
    ClientDataSet& xsht = *dm->cds_xsht;
    // Gives an empty text without an open, non-empty contract list, so the dialog can be built in
    // that case too.
    auto contractText = [&xsht](const char* field) {
        return xsht.Active() && !xsht.IsEmpty() ? xsht.FieldByName(QString::fromLatin1(field)).AsString()
                                                : QString();
    };
    yhmc_edt = new QLineEdit(contractText("yhmc"), this);
    yhmc_edt->setObjectName(QStringLiteral("yhmc"));
    fields->addRow(S("客户名称"), yhmc_edt);
    htbh_edt = DisplayEdit(this, "htbh");
    htbh_edt->setText(contractText("htbh"));
    fields->addRow(S("合同编号"), htbh_edt);
    dph_edt = DisplayEdit(this, "dph");
    dph_edt->setText(contractText("dph"));
    fields->addRow(S("底盘号"), dph_edt);
    // The calls add their rows in this order, below the three contract boxes.
    addNumberAndKind();
    addIssuerDateAmount();
    addAttachment();
}

QString Thtyckpf::amount() const {
    return Edit2->text();
}

void Thtyckpf::setAmount(const QString& text) {
    Edit2->setText(text);
}

void Thtyckpf::sureClick() {
    ClientDataSet& xsht = *dm->cds_xsht;
    if (!xsht.Active()) return;
    if (Edit1->text().isEmpty() || Edit2->text().isEmpty() || Edit3->text().isEmpty()) {
        MessageBox(S("请输入完整数据！"), S("警告"), MsgIcon::Warning);
        return;
    }
    if (!DateConverts()) {
        refuseDate();
        return;
    }
    QString remote;
    // The upload comes before the statement because the statement stores the resulting remote
    // address. A failed upload ends here with nothing recorded; without a picture the address
    // stays empty.
    if (!url_edt->text().isEmpty() && !UploadInvoicePicture(url_edt->text(), remote, Edit1)) return;
    try {
        ExecuteWith(*dm->cds_tmp, KxSql("late_invoice"),
                    {{QStringLiteral("htbh"), xsht.FieldByName(QStringLiteral("htbh")).AsString().trimmed()},
                     {QStringLiteral("fph"), Edit1->text()},
                     {QStringLiteral("fplx"), InvoiceKind()},
                     {QStringLiteral("kpr"), Edit3->text()},
                     {QStringLiteral("kprq"), InvoiceDate()},
                     {QStringLiteral("kpje"), Edit2->text()},
                     {QStringLiteral("url"), remote}});
    } catch (const Error&) {
        // The dialog stays open with its entries, so the operator can press the button again; a
        // chosen picture is then uploaded again.
        LogCaught();
        tell(S("附件上传成功，开票操作失败请重试"));
        return;
    }
    tell(S("开票操作成功。"));
    accept();
}

} // namespace tarvik
