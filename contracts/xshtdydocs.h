#pragma once

// The documents of the print centre (xshtdy.h), each run on the contract on which `cds_xsht`
// stands, which the caller has checked is there.

#include <QString>
#include <QVector>
#include <utility>

namespace tarvik {
class ClientDataSet;
}

namespace tarvik::printdoc {

// xshtdyword.cpp: word-processor documents from the templates in "excel", saved on the desktop.
void SalesContractDocument(); // 买卖合同 (the Marrowdale variant or the default)
void OrderContract();         // 订购合同
void HandoverNote();          // 验车交接书
void DefectNotice();          // 瑕疵车告知协议书
void GiftAgreement();         // 汽车赠品协议
void AccessoryContract();     // 汽车精品买卖合同

// xshtdyreport.cpp: report previews.
void SalesContractReport(); // 买卖合同 by the site's variant
void LabourCoupon();        // 工时券
void ExitPass();            // 出门证
void DepositNotice();       // 定金通知单
void RefundNotice();        // 退补款通知单
// 车辆装潢委托单: the decoration work order of the contract, its lines read from `lines` (the
// decoration lines the caller shows).
void DecorationWorkOrder(ClientDataSet* lines);

// The categories of the refund or top-up notice, in the order they are evaluated.
struct RefundCategory {
    const char* actual;
    const char* advance;
    const char* topUp;
    const char* refund;
};
const QVector<RefundCategory>& RefundCategories();
// The printed rows of the refund or top-up notice (kind and signed amount) and its total: with
// receipts per category (ReceiptMode "1") the categories write one row in turn, so it holds the
// last category whose actual and pre-collected amounts differ, and the total is the sum of every
// category's difference; otherwise one row for the difference of the totals. No row when nothing
// differs.
double RefundRows(QVector<std::pair<QString, double>>* rows);

// xshtdyfee.cpp: the money side of the contract.
void FeeDetailSheet();                  // 整车销售费用明细表 (a workbook on the desktop)
void PaymentNotice(QString& printChoice); // 收款通知单, or the settlement statement at Varnholt

} // namespace tarvik::printdoc
