/*
 * Holds the rules of market-activity applications as free functions without shared state: texts
 * and codes go in, labels, permissions or amounts come out. The review state builds on the status
 * label, whose empty result marks an unknown status. The amount functions read typed text through
 * one number parser, and each decides for itself what unreadable text means.
 */
#include "programmes/marketactivity.h"

namespace tarvik {

namespace {

// Leaves *value untouched when the text is blank or no number, so a caller's default survives. The
// decimal sign is a point, whatever the user's locale.
bool number(const QString& text, double* value) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (ok) *value = v;
    return ok;
}

} // namespace

QString MarketActivityStatusLabel(const QString& zt) {
    static const char* const labels[] = {"部门经理未审核", "部门经理已审核", "总经理已审核",
                                         "市场部已审核",   "已完成",         "已结算"};
    const QString code = zt.trimmed();
    // The length test keeps "12" out, and the range test keeps the index below inside the table:
    // "3" gives index 2.
    if (code.size() != 1 || code < QLatin1String("1") || code > QLatin1String("6")) return QString();
    return QString::fromUtf8(labels[code.at(0).unicode() - '1']);
}

QString MarketActivityResultLabel(const QString& shjg) {
    const QString code = shjg.trimmed();
    if (code == QLatin1String("1")) return QStringLiteral("通过");
    if (code == QLatin1String("0")) return QStringLiteral("未通过");
    return QString();
}

// For status "2" with result "0" the text is "部门经理已审核(未通过)", the department manager may act again
// and nothing is locked. With "1" it is locked and passes on to the general manager.
ActivityReviewState ActivityReviewStateOf(const ActivityReviewInput& in) {
    ActivityReviewState s;
    const QString zt = in.zt.trimmed();
    const bool passed = in.shjg.trimmed() == QLatin1String("1");
    // Codes compare as text: a status above "1" whose last review passed is locked.
    s.locked = !(zt <= QLatin1String("1") || !passed);
    const QString label = MarketActivityStatusLabel(zt);
    s.known = !label.isEmpty();
    // An unknown status leaves every permission false, but locked has been decided already and
    // stays as computed.
    if (!s.known) return s;
    // A status past the first tells how its last review ended.
    s.text = label;
    if (zt != QLatin1String("1")) s.text += passed ? QStringLiteral("(已通过)") : QStringLiteral("(未通过)");
    if (zt == QLatin1String("1")) {
        s.departmentManager = true;
    } else if (zt == QLatin1String("2")) {
        if (passed) {
            s.generalManager = true;
            // A business manager is asked only when his share is above zero and his signature is
            // still missing.
            s.salesManager = in.salesShare > 0 && in.salesSigner.trimmed().isEmpty();
            s.afterSalesManager = in.afterSalesShare > 0 && in.afterSalesSigner.trimmed().isEmpty();
            s.usedCarManager = in.usedCarShare > 0 && in.usedCarSigner.trimmed().isEmpty();
        } else {
            s.departmentManager = true;
        }
    } else if (zt == QLatin1String("3")) {
        s.generalManager = !passed;
    } else if (zt == QLatin1String("4")) {
        s.showCosts = true;
    }
    return s;
}

QString ActivityStatusBefore(const QString& zt) {
    const QString code = zt.trimmed();
    if (code.size() != 1 || code < QLatin1String("2") || code > QLatin1String("6")) return QString();
    // Steps back one character code, "4" to "3"; the range test above makes sure the result is
    // itself a status.
    return QString(QChar(code.at(0).unicode() - 1));
}

bool ActivitySharesMakeAHundred(const QString& sales, const QString& afterSales, const QString& usedCars) {
    double a = 0, b = 0, c = 0;
    // One blank or unreadable share fails the whole check; a share of zero has to be typed as 0.
    if (!number(sales, &a) || !number(afterSales, &b) || !number(usedCars, &c)) return false;
    // The shares are whole or two-place percentages: compared in hundredths, not as binary fractions.
    return qRound64((a + b + c) * 100) == 10000;
}

ActivityTotals ActivityTotalsOf(const QVector<ActivityItemAmount>& items, const QString& serviceRate,
                                const QString& taxRate) {
    ActivityTotals t;
    double service = 0, tax = 0;
    const bool withService = number(serviceRate, &service);
    if (!number(taxRate, &tax)) tax = 0;
    for (const ActivityItemAmount& item : items) {
        t.itemsBudget += item.budget;
        if (withService && item.serviceFee) t.serviceFee += item.budget * service / 100;
    }
    // The tax is taken on the items alone, not on the service fee. Items of 1000 with fee and 500
    // without, at 10 and 6 percent, give 1500, a fee of 100, a tax of 90 and a total of 1690.
    t.budgetTax = t.itemsBudget * tax / 100;
    t.total = t.itemsBudget + t.serviceFee + t.budgetTax;
    return t;
}

double ActivityItemBudget(const QString& price, const QString& quantity, const QString& times) {
    double p = 0, q = 0, n = 0;
    if (!number(price, &p) || !number(quantity, &q) || !number(times, &n)) return 0;
    // A price of 200 for 3 pieces on 2 days gives 1200.
    return p * q * n;
}

} // namespace tarvik
