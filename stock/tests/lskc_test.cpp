// Historical stock: the month-end and daily snapshots by period and outlet, and the sales-to-stock
// ratios by series, model and colour.
#include "stock/lskc.h"
#include "stock/tests/stockfixture.h"

#include <QLineEdit>
#include <QTabWidget>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Fills the month-end snapshots, the daily snapshots and the sales contracts by hand, then takes
// one form through its tabs and compares the rows found. The form lives through the whole test, so
// whatever stands in Edit1, Edit2 and fgsh_edt carries over to the next step unless it is set
// again. The same two fields hold months for the month-end list and days for the ratios and the
// daily list, so they are refilled when the tab changes.
class HistoricalStock : public StockFormTest {};

TEST_F(HistoricalStock, MonthsDaysAndRatios) {
    // Each row but V2 fails one condition of the first search: V1 lies in the month before, and V3
    // belongs to another dealer.
    exec(S("insert into jxs_clkc_jc (yd, jxsh, fgsh, dph, cx, xh, ys) values "
           "('202610', '100001', '', 'V1', '远澜S5', 'S5', '白'), ('202611', '100001', '10000101', 'V2', "
           "'远澜E3', "
           "'E3', '黑'), ('202611', '100002', '', 'V3', '远澜E3', 'E3', '黑')"));
    Tlskc_f form;
    form.FormShow();
    form.Edit1->setText(S("202611"));
    form.Edit2->setText(S("202611"));
    form.search_btnClick();
    EXPECT_EQ(column(form.cds_lskc(), "dph"), QStringList{S("V2")});
    form.fgsh_edt->setText(S("10000101"));
    // V1 has no outlet, so the outlet filter keeps it out even if the empty start lets its month
    // in.
    form.Edit1->setText(QString());
    form.search_btnClick();
    EXPECT_EQ(column(form.cds_lskc(), "dph"), QStringList{S("V2")});
    // Both ends empty: nothing is found.
    form.fgsh_edt->clear();
    form.Edit2->setText(QString());
    form.search_btnClick();
    EXPECT_TRUE(column(form.cds_lskc(), "dph").isEmpty());

    // Ratios: 12 invoiced against 10 in stock gives 1, 3 against 10 gives 0; a series without stock
    // on the end date does not appear.
    QStringList day, sold;
    for (int i = 0; i < 10; ++i) {
        day << S("('100001', '', '20261215', 'S5-%1', '远澜S5', 'S5', '白', '0', 1)").arg(i);
        day << S("('100001', '', '20261215', 'E3-%1', '远澜E3', 'E3', '黑', '0', 1)").arg(i);
    }
    exec(S("insert into jxs_clkc_day (jxsh, fgsh, rq, dph, cx, xh, ys, zt, sl) values ") +
         day.join(QLatin1Char(',')));
    for (int i = 0; i < 12; ++i)
        sold << S("('H%1', '100001', '2', '远澜S5', 'S5', '白', '20261201')").arg(i, 9, 10, QLatin1Char('0'));
    for (int i = 0; i < 3; ++i)
        sold << S("('J%1', '100001', '1', '远澜E3', 'E3', '黑', '20261120')").arg(i, 9, 10, QLatin1Char('0'));
    sold << S("('K000000001', '100001', '1', '远澜S7', 'S7', '灰', '20261130')");
    exec(S("insert into xsht (htbh, jxsh, zt, cx, xh, clys, kprq) values ") + sold.join(QLatin1Char(',')));
    form.PageControl1->setCurrentIndex(Tlskc_f::BySeries);
    // The ratios need an end date, and an empty one stops the search with a box, where the
    // month-end list simply found nothing.
    form.Edit2->setText(QString());
    dialogs().expectInfo(S("请输入结算日期。 "));
    form.search_btnClick();
    form.Edit2->setText(S("20261215"));
    form.search_btnClick();
    // The period reaches one month back from the end date, so the invoices of 20 and 30 November
    // and 1 December all fall inside it. The third series is therefore missing for want of stock
    // and not because of its date.
    EXPECT_EQ(form.PeriodStart, S("20261115"));
    EXPECT_EQ(column(form.cds_cxb_tj(), "cx"), QStringList({S("远澜E3"), S("远澜S5")}));
    EXPECT_EQ(column(form.cds_cxb_tj(), "cxb"), QStringList({S("0"), S("1")}));
    form.PageControl1->setCurrentIndex(Tlskc_f::ByColour);
    form.Edit2->setText(S("20261215"));
    form.search_btnClick();
    EXPECT_EQ(column(form.cds_cxb_tj(), "ys"), QStringList({S("黑"), S("白")}));

    form.PageControl1->setCurrentIndex(Tlskc_f::ByDay);
    form.Edit1->setText(S("20261215"));
    form.Edit2->setText(S("20261215"));
    form.search_btnClick();
    // Both series have ten vehicles on that day, and this list does not group them.
    EXPECT_EQ(form.cds_lskc_day()->RecordCount(), 20);
}

} // namespace
