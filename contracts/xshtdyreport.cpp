// The print centre's report documents: the sales contract by the site's variant, the labour coupon,
// the exit pass, the deposit notice and the refund or top-up notice, each a fresh report host
// with its template from "report" and a preview.
#include "contracts/xshtdydoc.h"
#include "contracts/xshtdydocs.h"
#include "contracts/xshtdysql.h"
#include "contracts/xshtdyvariants.h"
#include "core/datam.h"
#include "core/moneytext.h"
#include "core/pub.h"
#include "core/pubsales.h"
#include "core/queries.h"
#include "core/reporthost.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/dialogs.h"

namespace tarvik::printdoc {

namespace reportdocs {


Params lineKeys() {
    return {{QStringLiteral("jxsh"), Contract("jxsh")}, {QStringLiteral("htbh"), Contract("htbh")}};
}

// Set A: the payment way and the insurance boxes of the premiums above 0.
void insuranceBoxes(ReportDocument& r) {
    r.set(Contract("fkfs") == S("现款") ? QStringLiteral("sfxj") : QStringLiteral("sfaj"), Tick());
    const std::pair<const char*, const char*> boxes[] = {{"ylf", "jqx"},     {"dszzrx", "dszrx"}, {"csx", "clssx"},
                                                         {"csryzrx", "cscyx"}, {"blpsx", "blx"},    {"dqx", "qdx"},
                                                         {"bjmpx", "bjmpx"}, {"qtx", "wgszrx"}};
    for (const auto& b : boxes)
        if (ContractAmount(b.first) > 0) r.set(QString::fromLatin1(b.second), Tick());
}

// Set C: the six digit places of the agreed price, hundred thousands down to units, with "／" in
// the places above a shorter price; all empty for a price of another length.
void digitBoxes(ReportDocument& r) {
    const QString price = Contract("ygck");
    const int n = int(price.size());
    for (int place = 0; place < 6; ++place) {
        QString v;
        if (n >= 3 && n <= 6) {
            const int i = place - (6 - n);
            if (i < 0)
                v = S("／");
            else
                DigitToChinese(price.mid(i, 1), v);
        }
        r.set(QStringLiteral("a%1").arg(place + 1), v);
    }
}

void setC(ReportDocument& r) {
    r.set(QStringLiteral("dxck"), MoneyToChinese(ContractAmount("ygck")));
    digitBoxes(r);
    r.setDealerVariables();
    r.set(QStringLiteral("fr"), Dealer("fr"));
    const QString xzfbh = Contract("xzfbh");
    if (xzfbh == S("是")) r.set(QStringLiteral("xzfs"), Tick());
    if (xzfbh == S("否")) r.set(QStringLiteral("xzff"), Tick());
    r.set(Contract("yfdj").isEmpty() ? QStringLiteral("ycx") : QStringLiteral("yfdj"), Tick());
    const QString fkfs = Contract("fkfs");
    if (fkfs == S("现款")) r.set(QStringLiteral("xj"), Tick());
    if (fkfs == S("支票")) r.set(QStringLiteral("zp"), Tick());
    if (fkfs == S("电汇")) r.set(QStringLiteral("dh"), Tick());
}

// The gift lines of the contract, numbered 1, 2, 3 in "bh", as an attachment read through the
// scratch dataset; nothing without gift lines.
void giftAttachment() {
    PrivateQuery q;
    if (!q.open(XshtdySql("marked_gifts"), lineKeys())) return;
    ReportDocument r;
    if (!r.open(QStringLiteral("\\report\\xsht_mevo_fj.rmf"))) return;
    OpenWith(*dm->cds_tmp, XshtdySql("marked_gifts_numbered"), lineKeys());
    r.show();
}

// Set D: the gift names and the bought names, each joined by ",".
void setD(ReportDocument& r) {
    r.set(QStringLiteral("dxck"), MoneyToChinese(ContractAmount("ygck")));
    QStringList gifts, bought;
    PrivateQuery q;
    q.open(XshtdySql("lines"), lineKeys());
    for (q->First(); !q->Eof(); q->Next()) {
        const bool gift = q.text(QStringLiteral("lb")) == S("赠送") || q.text(QStringLiteral("zkj")) == u"0";
        (gift ? gifts : bought) << q->FieldByName(QStringLiteral("mc")).AsString();
    }
    r.set(QStringLiteral("zp"), gifts.join(u','));
    r.set(QStringLiteral("xgp"), bought.join(u','));
}

// Set E: today, the operator, the price in words and the outlet's or dealer's name.
void setE(ReportDocument& r) {
    const QString today = QString(ServerDate).remove(u'-');
    r.set(QStringLiteral("rq"),
          DatePart(today, 'y') + S("年") + DatePart(today, 'm') + S("月") + DatePart(today, 'd') + S("日"));
    r.set(QStringLiteral("czymc"), OperatorName);
    r.set(QStringLiteral("dxck"), MoneyToChinese(ContractAmount("ygck")));
    r.set(QStringLiteral("jxsmc"), BranchName.isEmpty() ? Dealer("jxsmc") : BranchName);
}

} // namespace reportdocs
using namespace reportdocs;

void SalesContractReport() {
    const PrintVariant* v = FindPrintVariant("xsht", SiteCompanyName, DealerCode);
    const QByteArray set = v->variables;
    ReportDocument r;
    if (!r.open(QString::fromUtf8(v->templ), set == "D" || set == "E")) return;
    if (set == "A") {
        r.set(QStringLiteral("dxck"), MoneyToChinese(ContractAmount("ygck")));
        r.setDealerVariables();
        insuranceBoxes(r);
    } else if (set == "B") {
        r.set(QStringLiteral("dxck"), MoneyToChinese(ContractAmount("dj")));
        r.set(QStringLiteral("hj"), GeneralNumber(ContractAmount("zsfhj") + ContractAmount("ygck")));
        r.setDealerVariables();
    } else if (set == "C") {
        setC(r);
    } else if (set == "D") {
        setD(r);
    } else if (set == "G") {
        r.set(QStringLiteral("dxck"), MoneyToChinese(ContractAmount("ygck")));
        r.setDealerVariables();
    } else {
        setE(r);
    }
    r.show();
    if (set == "C") giftAttachment();
}

void LabourCoupon() {
    const PrintVariant* v = FindPrintVariant("gsq", SiteCompanyName, DealerCode);
    ReportDocument r;
    if (!r.open(QString::fromUtf8(v->templ))) return;
    r.set(QStringLiteral("dwmc"), QString::fromUtf8(v->name));
    r.set(QStringLiteral("dxck"), MoneyToChinese(ContractAmount("ygck")));
    r.show();
}

void ExitPass() {
    if (!ContractConfirmed()) return;
    const PrintVariant* v = FindPrintVariant("clcmz", SiteCompanyName, DealerCode);
    ReportDocument r;
    if (!r.open(QString::fromUtf8(v->templ))) return;
    r.set(QStringLiteral("dwmc"), DealerShortName);
    // The expenditure of the receipt on which the receipts stand; none without a receipt. Receipts
    // that do not stand on this contract (closed, or left on another contract by the list or
    // another document) are read for it first, so that no other contract's amount is printed.
    ClientDataSet* receipts = dm->cds_htsk;
    const QString htbh = Contract("htbh");
    Field* receiptContract =
        receipts->Active() && !receipts->IsEmpty() ? receipts->FindField(QStringLiteral("htbh")) : nullptr;
    if (!receiptContract || receiptContract->AsString().trimmed() != htbh)
        OpenWith(*receipts, XshtdySql("contract_receipts"),
                 {{QStringLiteral("htbh"), htbh}, {QStringLiteral("jxsh"), DealerCode}});
    const bool onReceipt = receipts->Active() && !receipts->IsEmpty();
    r.set(QStringLiteral("je"),
          onReceipt ? GeneralNumber(receipts->FieldByName(QStringLiteral("zcje")).AsFloat()) : QString());
    r.show();
}

void DepositNotice() {
    if (ContractAmount("dj") == 0) {
        MessageBox(S("没有定金金额,不能打印."), S("提示"), MsgIcon::Information);
        return;
    }
    ReportDocument r;
    if (!r.open(QStringLiteral("\\report\\djjktzd.rmf"))) return;
    r.set(QStringLiteral("dwmc"), DealerShortName);
    r.show();
}

void DecorationWorkOrder(ClientDataSet* lines) {
    const PrintVariant* v = FindPrintVariant("zhwts", SiteCompanyName, DealerCode);
    ReportDocument r;
    if (!r.open(QString::fromUtf8(v->templ))) return;
    // The template reads the contract and these lines.
    r.host()->cds_xszs->DataSet = lines;
    r.set(QStringLiteral("dwmc"), QString::fromUtf8(v->name));
    r.show();
}

const QVector<RefundCategory>& RefundCategories() {
    static const QVector<RefundCategory> categories = {
        {"sjck", "ysck", "车款-补款", "车款-退款"},
        {"sjbxf", "ysbxf", "保险费-补款", "保险费-退款"},
        {"sjzsf", "yszsf", "装潢费-补款", "装潢费-退款"},
        {"sjdksxf", "ysdksxf", "贷款手续费-补款", "贷款手续费-退款"},
        {"sjspf", "ysspf", "上牌费-补款", "上牌费-退款"},
        {"sjqtf", "ysqtf", "其它费-补款", "其它费-退款"},
    };
    return categories;
}

double RefundRows(QVector<std::pair<QString, double>>* rows) {
    auto add = [rows](const QString& kind, double d) {
        if (qAbs(d) >= 0.005) rows->append({kind, d});
    };
    if (ReceiptMode != QLatin1String("1")) {
        const double d = ContractAmount("sjzje") - ContractAmount("yszje");
        add(d < 0 ? S("退款") : S("补款"), d);
        return d;
    }
    // Every category writes the notice's one row: it ends with the last category that differs,
    // while the total sums them all.
    double total = 0;
    const int first = rows->size();
    for (const RefundCategory& c : RefundCategories()) {
        const double d = ContractAmount(c.actual) - ContractAmount(c.advance);
        add(S(d < 0 ? c.refund : c.topUp), d);
        if (rows->size() > first + 1) rows->remove(first);
        total += d;
    }
    return total;
}

void RefundNotice() {
    // The printed rows live only in the receipts dataset: appended, never applied.
    ClientDataSet* receipts = dm->cds_htsk;
    OpenWith(*receipts, XshtdySql("no_receipts"));
    QVector<std::pair<QString, double>> rows;
    const double total = RefundRows(&rows);
    if (rows.isEmpty()) {
        receipts->Append();
        receipts->Post();
    }
    for (const auto& row : rows) {
        receipts->Append();
        receipts->FieldByName(QStringLiteral("fklb")).SetAsString(row.first);
        receipts->FieldByName(QStringLiteral("je")).SetAsFloat(row.second);
        receipts->Post();
    }
    receipts->First();
    ReportDocument r;
    if (!r.open(QStringLiteral("\\report\\tbktzd.rmf"))) return;
    r.set(QStringLiteral("dwmc"), DealerShortName);
    r.set(QStringLiteral("tkje"), GeneralNumber(total));
    r.show();
}

} // namespace tarvik::printdoc
