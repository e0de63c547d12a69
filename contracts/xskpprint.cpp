// The receipt documents of payment processing: the settlement sheet (结算单), one voucher per marked
// receipt (凭证) and the exit slip (出库单), each a template of the folder "report" shown as a preview.
#include "contracts/htsk.h"
#include "contracts/xsht.h"
#include "contracts/xskp.h"
#include "core/datam.h"
#include "core/moneytext.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/reporthost.h"
#include "core/siteprofiles.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"

#include <QFile>
#include <QMap>

namespace tarvik {

namespace {


// "yyyy-mm-dd" from the first eight digits of a date or stamp; empty when there is none.
QString dashedDate(const QString& value) {
    const QString t = value.trimmed();
    // Fewer than eight characters cannot hold a full day, so the caller gets an empty text instead
    // of half a date.
    if (t.size() < 8) return QString();
    // A stamp such as 20240315101530 gives 2024-03-15; the time part is dropped and the characters
    // are not checked to be digits.
    return t.left(4) + u'-' + t.mid(4, 2) + u'-' + t.mid(6, 2);
}

// A site profile with its own template wins; an empty entry falls back to the standard sheet.
QString settlementTemplate() {
    const QString& own = CurrentSiteProfile().settlementTemplate;
    return own.isEmpty() ? QStringLiteral("\\report\\skjsd.rmf") : own;
}

// The names of the contract's decoration lines, each followed by ",", of the kind given (all when empty).
QString decorationNames(const QString& jxsh, const QString& htbh, const QString& kind) {
    QString names;
    PrivateQuery q;
    // A failed query answers an empty list, which the callers treat like a contract without
    // decorations.
    if (!q.open(HtskSql("decoration_lines"),
                {{QStringLiteral("jxsh"), jxsh}, {QStringLiteral("htbh"), htbh}}))
        return names;
    for (q->First(); !q->Eof(); q->Next())
        if (kind.isEmpty() || q.text(QStringLiteral("lb")) == kind)
            names += q.text(QStringLiteral("mc")) + u',';
    return names;
}

// Takes off one comma at most, so "A,B," gives "A,B" and an empty list stays empty.
QString withoutLastComma(QString s) {
    if (s.endsWith(u',')) s.chop(1);
    return s;
}

// A missing template prints nothing; an unreadable one has told the operator.
bool loadTemplate(Treportf& host, const QString& name) {
    if (!QFile::exists(Treportf::ReportFile(name))) return false;
    return host.LoadReport(name);
}

} // namespace

// Fills a report host with contract values and hands it to the preview, which takes ownership. On
// an early return the unique_ptr destroys the host and nothing is shown.
void Txskpf::printSettlement() {
    if (!contractHasRows()) return;
    ClientDataSet* c = dm->cds_xsht;
    auto host = std::make_unique<Treportf>();
    if (CurrentSiteProfile().settlementListsDecorations) {
        const QString jxsh = ContractText("jxsh");
        const QString gifts = withoutLastComma(decorationNames(jxsh, htbh(), S("赠送")));
        const QString bought = withoutLastComma(decorationNames(jxsh, htbh(), S("购买")));
        // An empty list sets no variable at all, so the template never receives an empty zsjp or
        // gmjp from here.
        if (!gifts.isEmpty()) host->SetVariable(QStringLiteral("zsjp"), gifts);
        if (!bought.isEmpty()) host->SetVariable(QStringLiteral("gmjp"), bought);
    }
    if (!loadTemplate(*host, settlementTemplate())) return;
    host->SetVariable(QStringLiteral("rq"), ServerDate);
    host->SetVariable(QStringLiteral("czymc"), OperatorName);
    host->SetVariable(QStringLiteral("dxyfk"), MoneyToChinese(AmountOf(c, "yfk")));
    host->SetVariable(QStringLiteral("dxtkje"), MoneyToChinese(AmountOf(c, "tkje")));
    host->SetVariable(QStringLiteral("qyrq"), dashedDate(ContractText("qyrq")));
    host->SetVariable(QStringLiteral("kprq"), dashedDate(ContractText("kprq")));
    host->SetVariable(QStringLiteral("jcrq"), dashedDate(ContractText("jcrq")));
    // settle() stores jssj as date plus time; only the day is printed, and it is empty again after
    // undo() clears the field.
    host->SetVariable(QStringLiteral("jsrq"), dashedDate(ContractText("jssj")));
    ShowReportPreview(std::move(host));
}

// Picks one template for the whole run, then opens a separate preview for each receipt whose xzbz
// holds the mark.
void Txskpf::printVouchers() {
    if (!contractHasRows()) return;
    ClientDataSet* r = dm->cds_htsk;
    // This reloads the shared dataset cds_dwgk, so whatever it held before is replaced.
    OpenWith(*dm->cds_dwgk, HtskSql("dealer"), {{QStringLiteral("jxsh"), DealerCode}});
    const QString dealerName = dm->cds_dwgk->IsEmpty()
                                   ? QString()
                                   : dm->cds_dwgk->FieldByName(QStringLiteral("jxsmc")).AsString().trimmed();
    if (!r->Active()) return;
    QString templateName = QStringLiteral("\\report\\skpz.rmf");
    QString decoration;
    const SiteProfile& site = CurrentSiteProfile();
    if (!site.receiptVoucherTemplate.isEmpty()) {
        templateName = site.receiptVoucherTemplate;
        decoration = decorationNames(ContractText("jxsh"), htbh(), QString());
    } else if (!site.incomeVoucherTemplate.isEmpty()) {
        templateName.clear();
        // The choice reads the receipt that is current when the button is pressed, so it must come
        // before the loop moves the cursor. When both je and zcje are filled the expense template
        // wins; when neither is, the name stays empty and no voucher is shown.
        if (!r->IsEmpty() && !r->FieldByName(QStringLiteral("je")).IsNull())
            templateName = site.incomeVoucherTemplate;
        if (!r->IsEmpty() && !r->FieldByName(QStringLiteral("zcje")).IsNull())
            templateName = site.expenseVoucherTemplate;
    }
    // A variable that a receipt does not set keeps the value of the previous voucher.
    QMap<QString, QString> carried;
    for (r->First(); !r->Eof(); r->Next()) {
        if (r->FieldByName(QStringLiteral("xzbz")).AsString().trimmed() != S("√")) continue;
        carried[QStringLiteral("rq")] = ServerDate;
        carried[QStringLiteral("czymc")] = OperatorName;
        carried[QStringLiteral("jxsmc")] = dealerName;
        const QString fklb = r->FieldByName(QStringLiteral("fklb")).AsString().trimmed();
        // remove() changes its string, so it works on a copy: "装潢费-预收" prints as "装潢费", while the
        // full word is still needed for the comparison further down.
        carried[QStringLiteral("fklb")] = QString(fklb).remove(S("-预收"));
        double amount = 0;
        bool any = false;
        if (!r->FieldByName(QStringLiteral("je")).IsNull()) {
            amount = AmountOf(r, "je");
            any = true;
        }
        // Tested after je, so a row with both amounts prints zcje.
        if (!r->FieldByName(QStringLiteral("zcje")).IsNull()) {
            amount = AmountOf(r, "zcje");
            any = true;
        }
        // With both amounts null, je and dxck are left alone and the carried values remain.
        if (any) {
            carried[QStringLiteral("je")] = AmountText(amount);
            carried[QStringLiteral("dxck")] = MoneyToChinese(amount);
        }
        if (!decoration.isEmpty() && fklb == S("装潢费-预收"))
            carried[QStringLiteral("zhcl")] = S("装潢材料：") + withoutLastComma(decoration);
        auto host = std::make_unique<Treportf>();
        // The report reads its contract fields through this link, while the receipt values arrive
        // as variables.
        host->cds_skpz->DataSet = dm->cds_xsht;
        // The carried values were updated before this test, so a skipped receipt still hands its
        // values on to the next one.
        if (templateName.isEmpty() || !loadTemplate(*host, templateName)) {
            // No template: the preview shows an empty report, as a missing template prints nothing.
            continue;
        }
        for (auto it = carried.cbegin(); it != carried.cend(); ++it)
            host->SetVariable(it.key(), it.value());
        ShowReportPreview(std::move(host));
    }
}

void Txskpf::printExitSlip() {
    if (!contractHasRows()) return;
    auto host = std::make_unique<Treportf>();
    if (!loadTemplate(*host, QStringLiteral("\\report\\ckd.rmf"))) return;
    host->SetVariable(QStringLiteral("czymc"), OperatorName);
    const QString jcrq = dashedDate(ContractText("jcrq"));
    // A contract without a usable jcrq prints the current server date.
    host->SetVariable(QStringLiteral("jcrq"), jcrq.isEmpty() ? ServerDate : jcrq);
    ShowReportPreview(std::move(host));
}

} // namespace tarvik
