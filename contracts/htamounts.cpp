/*
 * Computes a sales contract's derived amounts and writes them into its open row.
 * RecalculateContractAmounts reads rates and field texts, hands them to ComputeContractAmounts,
 * which touches no dataset, and writes the results before totalling the other item lines. The two
 * line totals walk their detail sets and stop on the first incomplete line before touching the
 * contract row. TotalDecorationLines shifts the estimated total by a difference, while
 * TotalOtherItemLines leaves it alone, so qtf reaches that total through a recalculation.
 */
#include "contracts/htamounts.h"

#include "contracts/htcalcsql.h"
#include "core/pub.h"
#include "core/queries.h"
#include "core/siteprofiles.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/data/logcategories.h"
#include "platform/text/utf8.h"
#include "platform/ui/dialogs.h"

namespace tarvik {

namespace {


// Reads the contract's fields the way the recalculation needs them: amounts as numbers (an empty
// text is nothing; anything else must convert), flags as trimmed texts.
class FieldReader {
  public:
    // Keeps a reference only, so the text function must outlive the reader.
    explicit FieldReader(const ContractFieldText& text) : text_(text) {}

    bool filled(const char* field) const { return !text_(QLatin1String(field)).trimmed().isEmpty(); }
    QString flag(const char* field) const { return text_(QLatin1String(field)).trimmed(); }
    double amount(const char* field) const {
        const QString t = text_(QLatin1String(field)).trimmed();
        if (t.isEmpty()) return 0.0;
        bool ok = false;
        const double v = t.toDouble(&ok);
        if (!ok) throw DataSetError(QStringLiteral("'%1' is not a valid floating point value").arg(t));
        return v;
    }

  private:
    const ContractFieldText& text_;
};

double percentOf(double amount, double rate) {
    return amount * rate / 100.0;
}

// Acts only from browse, so a contract being inserted stays in insert.
void putInEdit(ClientDataSet& ds) {
    if (ds.State() == dsBrowse) ds.Edit();
}

void setFloat(ClientDataSet& ds, const char* field, double value) {
    ds.FieldByName(QLatin1String(field)).SetAsFloat(value);
}

bool lineFieldEmpty(ClientDataSet& lines, const char* field) {
    Field& f = lines.FieldByName(QLatin1String(field));
    return f.IsNull() || f.AsString().trimmed().isEmpty();
}

double lineAmount(ClientDataSet& lines, const char* field) {
    Field* f = lines.FindField(QLatin1String(field));
    return f ? f->AsFloat() : 0.0;
}

// Walks every line of a line set from the first, leaving the cursor where it was. The visitor
// answers false to stop.
template <typename Visit> bool walkLines(ClientDataSet* lines, Visit visit) {
    // A missing, closed or empty line set counts as complete, so the callers' totals come out as
    // 0.
    if (!lines || !lines->Active() || lines->IsEmpty()) return true;
    lines->CheckBrowseMode();
    const Bookmark here = lines->GetBookmark();
    bool complete = true;
    for (lines->First(); !lines->Eof(); lines->Next()) {
        if (!visit(*lines)) {
            complete = false;
            break;
        }
    }
    if (lines->BookmarkValid(here)) lines->GotoBookmark(here);
    return complete;
}

// The first missing entry of a line, checked in the order quantity, price, kind: its message.
QString incompleteLine(ClientDataSet& line, const char* quantityText, const char* priceText,
                       const char* kindText) {
    if (lineFieldEmpty(line, "sl")) return S(quantityText);
    if (lineFieldEmpty(line, "zkj")) return S(priceText);
    if (lineFieldEmpty(line, "lb")) return S(kindText);
    return QString();
}

bool contractOpen(const ContractDataSets& ds) {
    // A contract being appended is a row although the dataset counts none yet.
    return ds.xsht && ds.xsht->Active() && (!ds.xsht->IsEmpty() || ds.xsht->State() == dsInsert);
}

} // namespace

ContractAmounts ComputeContractAmounts(const ContractFieldText& fieldText, const AmountRates& rates,
                                       bool itemisedInsurance) {
    const FieldReader f(fieldText);
    double P = 0, T = 0, O = 0, L = 0, I = 0, B = 0, Pi = 0, D = 0, Z = 0, Sp = 0, Ps = 0, A = 0;

    // Vehicle.
    const double ck = f.amount("ck");
    P += ck;
    T += ck;
    if (f.flag("xzfbh") == S("是")) {
        const double xzf = f.amount("xzf");
        P += xzf;
        T += xzf;
    }
    const double yhje = f.amount("yhje");
    P -= yhje;
    T -= yhje;

    // Subsidies: advanced by the dealer ("是") they leave the customer's total through the other
    // fees; paid by the customer ("否") they raise it; any other flag keeps them out.
    for (const auto& [amountField, flagField] :
         {std::pair{"qybt", "qybtdf"}, {"zhbt", "zhbtdf"}, {"dkhbt", "dkhbtdf"}}) {
        // With an amount of 3000, "是" gives P +3000, O -3000 and T unchanged; "否" gives P and T
        // +3000 each. Under any other flag the amount is not read, so its text is not checked
        // either.
        const QString advance = f.flag(flagField);
        if (advance == S("是")) {
            const double a = f.amount(amountField);
            P += a;
            O -= a;
        } else if (advance == S("否")) {
            const double a = f.amount(amountField);
            P += a;
            T += a;
        }
    }

    // Loan fees.
    for (const char* fee : {"dksxf", "dygzf", "dydbf", "dkdcf", "dklgj", "dkgps", "dkzlf", "dkdyf", "dktx"}) {
        const double a = f.amount(fee);
        L += a;
        T += a;
    }
    // The fee itself is already in L and T; here only its profit share is added, 2000 at 15
    // percent giving 300.
    A += percentOf(f.amount("dydbf"), rates.dbfl);

    // Insurance: premiums the dealer collects ("代收") count in the estimated total.
    const bool insuranceCollected = f.flag("bxfkfs") == S("代收");
    // Adds one premium to the section total, to T only if collected, and to the profit only when
    // asked.
    auto premium = [&](const char* field, double rate, bool profit) {
        const double a = f.amount(field);
        I += a;
        if (insuranceCollected) T += a;
        if (profit) Pi += percentOf(a, rate);
    };
    if (!itemisedInsurance) {
        premium("qtx", rates.qtxfl, true);
    } else {
        // B only sums these items for r.bxf; the bxf block below reads the field's text, not B.
        // Here qtx is one item of B and brings no premium of its own.
        for (const char* item : {"csx", "dszzrx", "dqx", "cshhx", "blpsx", "bjmpx", "qtx", "zrssx"})
            B += f.amount(item);
        premium("ybsr", rates.ybfl, true);
        premium("csryzrx", rates.csryxfl, true);
    }
    premium("ccs", 0, false);
    premium("ylf", rates.jqxfl, true);
    // Unlike the premiums, bxbzj raises T whatever bxfkfs says.
    const double bxbzj = f.amount("bxbzj");
    I += bxbzj;
    T += bxbzj;
    if (f.filled("bxf")) {
        const double bxf = f.amount("bxf");
        I += bxf;
        if (insuranceCollected) T += bxf;
        // Profit is earned on the premium less its discount: 5000 less 500 at 20 percent gives
        // 900.
        Pi += percentOf(f.filled("bxyhje") ? bxf - f.amount("bxyhje") : bxf, rates.syxfl);
    }
    const double bxyhje = f.amount("bxyhje");
    I -= bxyhje;
    if (insuranceCollected && f.flag("bxyhdf") == S("否")) T -= bxyhje;
    Pi -= f.amount("bxcb");

    // Decoration.
    const double zsf = f.amount("zsf");
    D += zsf;
    T += zsf;
    Z += zsf;
    // Decoration profit is what remains of zsf after cost and gss: 1000 - 600 - 100 = 300.
    Z -= f.amount("zsfhjcb");
    Z -= f.amount("gss");

    // Other fees.
    for (const char* fee :
         {"qtf", "ckf", "hmbt", "yajin", "jiuche", "dszsf", "kqbzj", "jiajia", "wxysk", "clybje", "tcf"}) {
        const double a = f.amount(fee);
        O += a;
        T += a;
    }
    const double clybyh = f.amount("clybyh");
    O -= clybyh;
    T -= clybyh;

    // Plates.
    const bool platesCollected = f.flag("spfkfs") == S("代收");
    for (const char* fee : {"clgzs", "pzf"}) {
        const double a = f.amount(fee);
        Sp += a;
        if (platesCollected) T += a;
    }
    for (const char* fee : {"spfwf", "spsxf", "ycf"}) {
        const double a = f.amount(fee);
        Sp += a;
        T += a;
        Ps += a;
    }
    // Only the three fees above earn plate profit; pzfcb is its cost, so Ps goes negative when
    // they do not cover it.
    Ps -= f.amount("pzfcb");
    for (const char* fee :
         {"zzzf", "spjjf", "sptyf", "spjyf", "spgbf", "splqf", "spfyf", "spzcf", "spysf", "fgmf", "sppzf"}) {
        const double a = f.amount(fee);
        Sp += a;
        T += a;
    }

    ContractAmounts r;
    r.ygck = P;
    r.ygzje = T;
    r.qtfhj = O;
    r.dksxfhj = L;
    r.bxfhj = I;
    r.zsfhj = D;
    r.spfhj = Sp;
    r.bxlr = Pi;
    r.zhlr = Z;
    r.splr = Ps;
    r.ajlr = A;
    // Left unset otherwise, so the caller leaves the row's bxf alone.
    if (itemisedInsurance) r.bxf = B;
    return r;
}

// The two look-ups are guarded separately, so a failure of one leaves the rates of the other
// usable; the first resets all its rates, as it may fail halfway through the fields.
AmountRates ReadAmountRates(const QString& insurer, const QString& guaranteeCompany) {
    AmountRates rates;
    try {
        PrivateQuery q;
        if (q.open(HtcalcSql("insurer_rates"), {{QStringLiteral("mc"), insurer}})) {
            rates.jqxfl = q->FieldByName(QStringLiteral("jqxfl")).AsFloat();
            rates.syxfl = q->FieldByName(QStringLiteral("syxfl")).AsFloat();
            rates.qtxfl = q->FieldByName(QStringLiteral("qtxfl")).AsFloat();
            rates.csryxfl = q->FieldByName(QStringLiteral("csryxfl")).AsFloat();
            rates.ybfl = q->FieldByName(QStringLiteral("ybfl")).AsFloat();
        }
    } catch (const Error&) {
        LogCaught();
        rates = AmountRates(); // a failing look-up counts as no rates
    }
    try {
        PrivateQuery q;
        if (q.open(HtcalcSql("guarantee_rate"),
                   {{QStringLiteral("jxsh"), DealerCode}, {QStringLiteral("mc"), guaranteeCompany}}))
            rates.dbfl = q->FieldByName(QStringLiteral("flbl")).AsFloat();
    } catch (const Error&) {
        LogCaught();
        rates.dbfl = 0;
    }
    return rates;
}

bool RecalculateContractAmounts(const ContractDataSets& ds, ContractEditorHost* host) {
    if (!contractOpen(ds)) return false;
    ClientDataSet& xsht = *ds.xsht;
    const QString status = xsht.FieldByName(QStringLiteral("zt")).AsString().trimmed();
    if (!status.isEmpty() && status != QLatin1String("0")) return false;

    ContractEditorHost plainRow;
    ContractEditorHost& source = host ? *host : plainRow;
    const ContractFieldText text = [&](const QString& field) { return source.FieldText(xsht, field); };
    const AmountRates rates =
        ReadAmountRates(text(QStringLiteral("cbgs")).trimmed(), text(QStringLiteral("ajdw")).trimmed());
    // Every read comes before the first write: a field that is not a number leaves the row as it was.
    const ContractAmounts r = ComputeContractAmounts(text, rates, CurrentSiteProfile().itemisedInsurance);

    putInEdit(xsht);
    if (r.bxf) setFloat(xsht, "bxf", *r.bxf);
    setFloat(xsht, "ygck", r.ygck);
    setFloat(xsht, "dksxfhj", r.dksxfhj);
    setFloat(xsht, "bxfhj", r.bxfhj);
    setFloat(xsht, "zsfhj", r.zsfhj);
    setFloat(xsht, "qtfhj", r.qtfhj);
    setFloat(xsht, "spfhj", r.spfhj);
    setFloat(xsht, "ygzje", r.ygzje);
    setFloat(xsht, "bxlr", r.bxlr);
    setFloat(xsht, "splr", r.splr);
    setFloat(xsht, "zhlr", r.zhlr);
    setFloat(xsht, "ajlr", r.ajlr);
    // The rates used go into the row with the results, zeros included when a look-up found
    // nothing.
    setFloat(xsht, "jqxfl", rates.jqxfl);
    setFloat(xsht, "syxfl", rates.syxfl);
    setFloat(xsht, "qtxfl", rates.qtxfl);
    setFloat(xsht, "csryxfl", rates.csryxfl);
    setFloat(xsht, "ybfl", rates.ybfl);
    setFloat(xsht, "dbfl", rates.dbfl);
    // Its answer is not used: an incomplete other item line shows its message, yet this call still
    // returns true because the amounts above are written.
    TotalOtherItemLines(ds);
    return true;
}

bool TotalDecorationLines(const ContractDataSets& ds, ContractEditorHost* host) {
    if (!ds.xsht || !ds.xsht->Active()) return false;
    ClientDataSet& xsht = *ds.xsht;
    // Read before anything is written, as ygzje below is shifted by the difference from it; the
    // host gets it even if the walk then stops.
    const double previousTotal = xsht.FieldByName(QStringLiteral("zsfhj")).AsFloat();
    if (host) host->PreviousDecorationTotal = previousTotal;

    double bought = 0, given = 0, cost = 0, lowest = 0, hours = 0;
    bool extinguisher = false;
    QString stop;
    const bool complete = walkLines(ds.xszs, [&](ClientDataSet& line) {
        stop = incompleteLine(line, "装潢数量不能为空，请核对。", "装潢结算价不能为空，请核对。",
                              "装潢类别(购买或赠送)不能为空，请核对。");
        if (!stop.isEmpty()) return false;
        const double sl = lineAmount(line, "sl"), zkj = lineAmount(line, "zkj"),
                     xsj = lineAmount(line, "xsj");
        // Two pieces with xsj 100 and zkj 80 add 160 to bought and 40 to given when the kind is
        // "购买"; any other kind adds the full 200 to given.
        if (line.FieldByName(QStringLiteral("lb")).AsString().trimmed() == S("购买")) {
            bought += sl * zkj;
            given += sl * xsj - sl * zkj;
        } else {
            given += sl * xsj;
        }
        // Cost, lowest price and hours count gifts too; gss is added per line, not multiplied by
        // the quantity.
        cost += sl * lineAmount(line, "dj");
        lowest += sl * lineAmount(line, "zdxsj");
        hours += lineAmount(line, "gss");
        if (line.FieldByName(QStringLiteral("mc")).AsString().trimmed() == S("灭火器")) extinguisher = true;
        return true;
    });
    if (!complete) {
        ShowInfo(stop);
        return false;
    }
    if (!contractOpen(ds)) return false;
    const double estimated = xsht.FieldByName(QStringLiteral("ygzje")).AsFloat();
    putInEdit(xsht);
    setFloat(xsht, "zsf", bought);
    setFloat(xsht, "zsfhjcb", cost);
    setFloat(xsht, "zsfhjcj", bought - lowest);
    setFloat(xsht, "gss", hours);
    setFloat(xsht, "zszsf", given);
    setFloat(xsht, "zsfhj", bought);
    // With 160 now, 100 before and an estimate of 100000 the result is 100060; a repeated run with
    // unchanged lines adds 0, since zsfhj then holds 160.
    setFloat(xsht, "ygzje", bought + estimated - previousTotal);
    // Set when found but not cleared here, so an earlier value stays once the line is gone.
    if (extinguisher) xsht.FieldByName(QStringLiteral("mhq")).SetAsString(S("有"));
    return true;
}

bool TotalOtherItemLines(const ContractDataSets& ds) {
    if (!contractOpen(ds)) return false;
    ClientDataSet& xsht = *ds.xsht;
    double bought = 0, cost = 0;
    QString stop;
    const bool complete = walkLines(ds.shxm, [&](ClientDataSet& line) {
        stop = incompleteLine(line, "其它项目数量不能为空，请核对。", "其它项目折扣价不能为空，请核对。",
                              "其它项目类别(购买或赠送)不能为空，请核对。");
        if (!stop.isEmpty()) return false;
        const double sl = lineAmount(line, "sl");
        if (line.FieldByName(QStringLiteral("lb")).AsString().trimmed() == S("购买"))
            bought += sl * lineAmount(line, "zkj");
        // Gifts add to the cost but not to qtf.
        cost += sl * lineAmount(line, "dj");
        return true;
    });
    if (!complete) {
        ShowInfo(stop);
        return false;
    }
    putInEdit(xsht);
    // qtfhj and ygzje are left for RecalculateContractAmounts, which reads qtf as one of its other
    // fees.
    setFloat(xsht, "qtf", bought);
    setFloat(xsht, "qtfcb", cost);
    return true;
}

} // namespace tarvik
