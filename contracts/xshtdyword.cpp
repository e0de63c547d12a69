// The print centre's word-processor documents: the sales contract (Marrowdale's variant or the
// default), the order contract, the handover note, the defect notice, the gift agreement and the
// accessory sales contract, each filled from its template in "excel" and saved on the desktop.
#include "contracts/xshtdydoc.h"
#include "contracts/xshtdydocs.h"
#include "contracts/xshtdysql.h"
#include "contracts/xshtdyvariants.h"
#include "core/moneytext.h"
#include "core/pub.h"
#include "core/queries.h"
#include "platform/office/docxtemplate.h"
#include "platform/text/utf8.h"

#include <QFile>

namespace tarvik::printdoc {

namespace worddocs {

Params contractKeys() {
    return {{QStringLiteral("jxsh"), Contract("jxsh")}, {QStringLiteral("htbh"), Contract("htbh")}};
}

QString lineText(PrivateQuery& q, const char* field) {
    return q->FieldByName(QString::fromLatin1(field)).AsString();
}

double lineAmount(PrivateQuery& q, const char* field) {
    return q->FieldByName(QString::fromLatin1(field)).AsFloat();
}

// The vehicle, dealer and customer placeholders the sales and order contracts share, in their order
// up to "<#xzj>".
void vehiclePlaceholders(WordDocument& w) {
    w.contract("htbh");
    w.dealer("jxsmc", "jxsmc");
    for (const char* f : {"yhmc", "cx", "xh", "fdjh", "dph", "clys"})
        w.contract(f);
    w.contract("ck", "ygck");
    w.set(QStringLiteral("dxck"), MoneyToChinese(ContractAmount("ygck")));
    w.contract("ns");
    w.contract("xzj");
}

// The dealer's and the customer's addresses that close both contracts.
void partyPlaceholders(WordDocument& w, bool contactPhone, bool postcode) {
    w.dealer("jxsdz", "dz");
    w.dealer("jxsxsdh", "xsdh");
    w.dealer("jxscz", "cz");
    w.dealer("jxsemail", "email");
    w.contract("dz");
    w.contract("sfzh");
    w.contract("lxr");
    if (contactPhone) w.contract("lxrdh");
    for (const char* f : {"dh", "cz", "email"})
        w.contract(f);
    if (postcode) w.contract("yb");
}

void defaultSalesContract(const QString& templ) {
    WordDocument w;
    if (!w.open(templ)) return;
    vehiclePlaceholders(w);
    w.contract("dj");
    w.dateParts("yjjcrq");
    w.contract("qtyd");
    w.dateParts("qyrq");
    partyPlaceholders(w, true, true);
    w.saveAndShow(S("买卖合同"));
}

// Marrowdale's contract: the customer's copy of address, telephone and identity number, the gift
// and bought item names, the loan and the estimates.
void marrowdaleSalesContract(const QString& templ) {
    WordDocument w;
    if (!w.open(templ)) return;
    w.contract("yhmc");
    for (const char* f : {"dz", "dh", "sfzh"})
        w.set(QStringLiteral("kh_") + QString::fromLatin1(f), Contract(f));
    for (const char* f : {"xh", "clys", "ck", "ygck", "dph", "yjjcrq"})
        w.contract(f);
    QString gifts, bought;
    PrivateQuery q;
    q.open(XshtdySql("lines"), contractKeys());
    for (q->First(); !q->Eof(); q->Next()) {
        const bool gift = lineText(q, "lb").trimmed() == S("赠送") || lineAmount(q, "zkj") == 0;
        (gift ? gifts : bought) += lineText(q, "mc") + u',';
    }
    bought.chop(1);
    w.set(QStringLiteral("zs"), gifts + bought);
    for (const char* f : {"dj", "bank", "dkje", "dknx", "ygzje", "yfdj", "bxfhj", "dygzf", "qtfhj"})
        w.contract(f);
    w.dateParts("qyrq");
    w.saveAndShow(S("销售合同"));
}

// A document with detail rows: the template must be there, then the detail query must give rows
// (otherwise `nothing` is told and nothing is opened), then the template is opened.
bool openWithDetails(WordDocument& w, const QString& templ, PrivateQuery& q, const char* statement,
                     const Params& params, const char* nothing) {
    if (!TemplateFound(TemplateFile(templ))) return false;
    if (!q.open(XshtdySql(statement), params)) {
        TellNothing(S(nothing));
        return false;
    }
    return w.open(templ);
}

// Fills the first table of a line document: one row per line below the heading, its cells given by
// `cells` for the line's number. Answers the number of lines.
template <typename Cells>
int fillLines(WordDocument& w, PrivateQuery& q, Cells cells) {
    int n = 0;
    for (q->First(); !q->Eof(); q->Next()) {
        ++n;
        w.doc().appendTableRow(0, cells(n));
    }
    return n;
}

} // namespace worddocs
using namespace worddocs;

void SalesContractDocument() {
    const PrintVariant* v = FindPrintVariant("xsht_word", SiteCompanyName, DealerCode);
    // Marrowdale's own file, when it is there; otherwise the default contract.
    if (v && QByteArray(v->variables) == "M" && QFile::exists(TemplateFile(QString::fromUtf8(v->templ)))) {
        marrowdaleSalesContract(QString::fromUtf8(v->templ));
        return;
    }
    defaultSalesContract(QString::fromUtf8(FindPrintVariant("xsht_word", QString(), QString())->templ));
}

void OrderContract() {
    WordDocument w;
    if (!w.open(QStringLiteral("excel/汽车订购合同_模板.docx"))) return;
    vehiclePlaceholders(w);
    w.contract("dj");
    w.set(QStringLiteral("dxdj"), MoneyToChinese(ContractAmount("dj")));
    w.set(QStringLiteral("yjjcrq"), DashedDate(Contract("yjjcrq")));
    w.contract("qtyd");
    w.dateParts("qyrq");
    partyPlaceholders(w, false, false);
    w.saveAndShow(S("订购合同"));
}

void HandoverNote() {
    WordDocument w;
    if (!w.open(QStringLiteral("excel/验车交接书_模板.docx"))) return;
    w.dealer("jxsmc", "jxsmc");
    w.contract("yhmc");
    w.dateParts("jcrq");
    w.set(QStringLiteral("jcsj-h"), DatePart(Contract("jcsj"), 'h'));
    for (const char* f : {"xh", "fdjh", "dph"})
        w.contract(f);
    w.dateParts("qyrq");
    w.contract("htbh");
    w.saveAndShow(S("验车交接书"));
}

void DefectNotice() {
    WordDocument w;
    PrivateQuery q;
    if (!openWithDetails(w, QStringLiteral("excel/瑕疵车告知协议书_模板.docx"), q, "damage",
                         {{QStringLiteral("dph"), Contract("dph")}}, "没有瑕疵记录,不需要打印!"))
        return;
    QString text;
    int n = 0;
    for (q->First(); !q->Eof(); q->Next())
        text += QString::number(++n) + S("、故障类别:") + lineText(q, "gzlbmc").trimmed() + S("，故障说明:") +
                lineText(q, "gzsm").trimmed() + S("。") + QStringLiteral("     ");
    w.set(QStringLiteral("gzsm"), text);
    w.contract("htbh");
    w.dealer("jxsmc", "jxsmc");
    for (const char* f : {"yhmc", "xh", "fdjh", "dph", "clys"})
        w.contract(f);
    w.dateParts("qyrq");
    w.saveAndShow(S("瑕疵车告知协议书"));
}

void GiftAgreement() {
    WordDocument w;
    PrivateQuery q;
    if (!openWithDetails(w, QStringLiteral("excel/汽车赠品协议_模板.docx"), q, "gift_lines", contractKeys(),
                         "没有赠送记录,不需要打印!"))
        return;
    fillLines(w, q, [&q](int n) {
        return QStringList{QString::number(n), lineText(q, "mc"), lineText(q, "sl"),
                           GeneralNumber(lineAmount(q, "sl") * lineAmount(q, "zkj")), lineText(q, "memo")};
    });
    w.dealer("jxsmc", "jxsmc");
    for (const char* f : {"yhmc", "sfzh"})
        w.contract(f);
    w.dateParts("qyrq");
    w.set(QStringLiteral("jcsj-h"), DatePart(Contract("jcsj"), 'h'));
    for (const char* f : {"htbh", "cx", "xh", "dph"})
        w.contract(f);
    w.saveAndShow(S("汽车赠品协议"));
}

void AccessoryContract() {
    WordDocument w;
    PrivateQuery q;
    if (!openWithDetails(w, QStringLiteral("excel/汽车精品买卖合同_模板.docx"), q, "accessory_lines",
                         contractKeys(), "没有精品记录,不需要打印!"))
        return;
    double total = 0;
    const int lines = fillLines(w, q, [&q, &total](int n) {
        const double amount = lineAmount(q, "sl") * lineAmount(q, "zkj");
        total += amount;
        return QStringList{QString::number(n), lineText(q, "mc"),   lineText(q, "gg"),   lineText(q, "sl"),
                           lineText(q, "zkj"), GeneralNumber(amount), lineText(q, "memo")};
    });
    // The total row below the last line: "合计" over the number and name, the amount in words over
    // the size, quantity and price columns, the amount in figures, an empty remark.
    DocxTemplate& doc = w.doc();
    const int row = lines + 1;
    doc.appendTableRow(0, {});
    doc.mergeCells(0, row, 0, 1);
    doc.setCellText(0, row, 0, S("合计"));
    doc.mergeCells(0, row, 1, 3);
    doc.setCellText(0, row, 1, S("大写:") + MoneyToChinese(total) + S("。"));
    doc.setCellAlignment(0, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
    doc.setCellText(0, row, 2, GeneralNumber(total));
    for (const char* f : {"yhmc", "sfzh"})
        w.contract(f);
    w.dealer("jxsmc", "jxsmc");
    w.dateParts("qyrq");
    for (const char* f : {"cx", "xh", "dph"})
        w.contract(f);
    w.saveAndShow(S("汽车精品买卖合同"));
}

} // namespace tarvik::printdoc
