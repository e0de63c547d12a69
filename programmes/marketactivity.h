#pragma once

// The rules of the market-activity applications (schdml with its budget items schdnr) that the list,
// the editor and its dialogs share: the status codes and their labels, what the review state of an
// application enables and locks, the budget totals, the shares that must make 100 and the undo step.

#include <QString>
#include <QVector>

namespace tarvik {

// The list labels of `zt` ("1" 部门经理未审核 … "6" 已结算) and of `shjg` ("1" 通过, "0" 未通过); other
// codes: empty.
QString MarketActivityStatusLabel(const QString& zt);
QString MarketActivityResultLabel(const QString& shjg);

// What the editor shows and allows for an application's status, last review result, cost shares
// and the business managers who signed already.
struct ActivityReviewInput {
    QString zt, shjg;
    double salesShare = 0, afterSalesShare = 0, usedCarShare = 0;
    QString salesSigner, afterSalesSigner, usedCarSigner;
};
struct ActivityReviewState {
    bool known = false; // a status of the table; otherwise the status text stays as it was
    QString text;       // "部门经理已审核(已通过)", ...
    bool departmentManager = false, generalManager = false;
    bool salesManager = false, afterSalesManager = false, usedCarManager = false;
    bool locked = false;    // a passed review beyond status "1": no editing, no 保存
    bool showCosts = false; // the head office has reviewed: the 费用 page is shown
};
ActivityReviewState ActivityReviewStateOf(const ActivityReviewInput& in);

// The status one undo step back ("2" -> "1" … "6" -> "5"); empty for any other status.
QString ActivityStatusBefore(const QString& zt);

// The three shares as typed: true only when each is a number and they add up to 100 exactly.
bool ActivitySharesMakeAHundred(const QString& sales, const QString& afterSales, const QString& usedCars);

// The budget totals of the items: their sum, the service fee over the items that carry one (none
// while the rate is blank), the budget tax (0 while its rate is blank) and the total.
struct ActivityItemAmount {
    double budget = 0; // ysje
    bool serviceFee = false;
};
struct ActivityTotals {
    double itemsBudget = 0; // ysjehj
    double serviceFee = 0;  // fwf
    double budgetTax = 0;   // ysse
    double total = 0;       // yszje
};
ActivityTotals ActivityTotalsOf(const QVector<ActivityItemAmount>& items, const QString& serviceRate,
                                const QString& taxRate);

// 单价 × 数量 × 天/次 of an item; 0 when one of them is not a number.
double ActivityItemBudget(const QString& price, const QString& quantity, const QString& times);

} // namespace tarvik
