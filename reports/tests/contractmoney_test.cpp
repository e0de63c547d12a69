// The receipts-expenses list and the vehicle bill report: the month range and the text filters,
// the remainders with missing payments, the tax inside the price, the receipts per payment way and
// the difference, a contract without receipts.
#include "core/datam.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"
#include "reports/cdbb_u.h"
#include "reports/tests/figuresfixture.h"
#include "reports/ytlbb_u.h"

#include <QLineEdit>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

class ContractMoney : public FiguresTest {
  protected:
    void SetUp() override {
        FiguresTest::SetUp();
        // Contracts of 2025, away from the demo's: signed in February, March, April and May.
        exec(S("insert into xsht (jxsh, htbh, qyrq, yhmc, xh, dph, xsy, fgsjc, ck, kpje, clgzs, sjclgzs, bxfhj, sjbxf, "
               "ycf, sjycf, zsfhj, hmbt, qybt, yajin, jiuche, dksxf, qtf, zt) values "
               "('100001', 'T250201', '20250228', '钱一', 'S5', 'VIN0201', '张伟', '总店', 100000, 100000, 1000, 1000, "
               "null, null, null, null, null, null, null, null, null, null, null, '4'),"
               "('100001', 'T250301', '20250301', '钱二', 'S5', 'VIN0301', '张伟', '总店', 117000, 117000, 3000, null, "
               "5000, 4800, 300, null, 2000, null, null, null, null, null, null, '4'),"
               "('100001', 'T250402', '20250430', '孙三''s', 'E3', 'VIN0430', '李娜', '一分店', 80000, 80000, null, "
               "500, 3000, 3000, 200, 200, 1000, 500, 500, 1000, 2000, 500, 1300, '2'),"
               "('100001', 'T250501', '20250501', '钱四', 'E3', 'VIN0501', '张伟', '总店', null, null, null, null, "
               "null, null, null, null, null, null, null, null, null, null, null, '1'),"
               "('100002', 'T250302', '20250315', '他店', 'S5', 'VIN9999', '王强', '城西', 1, 1, 1, 1, 1, 1, 1, 1, "
               "1, 1, 1, 1, 1, 1, 1, '4')"));
        exec(S("insert into htsk (jxsh, htbh, fkfs, je, skr) values ('100001', 'T250402', '现金', 50000, '李娜'),"
               "('100001', 'T250402', '刷卡', 30000, '李娜'), ('100001', 'T250402', '支票', 9000, '李娜'),"
               "('100001', 'T250301', '银行', 119000, '李娜'), ('100002', 'T250301', '现金', 777, '王强')"));
    }
    // Values of the fields per row of cds_pub, "a/b/c", the rows in the order shown.
    static QStringList rows(const QStringList& fields) { return RowsOf(dm->cds_pub, fields); }
    template <class Form> void marchToApril(Form& form) {
        form.show();
        EXPECT_EQ(form.from_edt->value(), S("202612"));
        EXPECT_EQ(form.to_edt->value(), QString());
        form.from_edt->setValue(S("202503"));
        form.to_edt->setValue(S("202504"));
        form.SearchAction->run();
    }
};

TEST_F(ContractMoney, ReceiptsAndExpensesOfMarchToAprilWithTheirRemainders) {
    Tytlbb_f form;
    marchToApril(form);
    // Purchase tax collected and nothing paid: the remainder is what was collected; nothing
    // collected: no remainder, counted as 0 in the total.
    EXPECT_EQ(rows({"htbh", "ck", "gzsyk", "bfyk", "spyk", "ykhj"}),
              (QStringList{S("T250301/117000/3000/200/300/3500"), S("T250402/80000//0/0/0")}));
    EXPECT_EQ(form.grid->footerText(QStringLiteral("ykhj")), S("3500.00"));
    EXPECT_EQ(form.grid->bands().size(), 5);

    // The text filters: parts of the name (a quote is a character like any other), the VIN.
    form.khmc_edt->setText(S("孙三's"));
    form.SearchAction->run();
    EXPECT_EQ(rows({"htbh"}), QStringList{S("T250402")});
    form.khmc_edt->clear();
    form.dph_edt->setText(S("0301"));
    form.SearchAction->run();
    EXPECT_EQ(rows({"htbh"}), QStringList{S("T250301")});
    // No months: every contract of the dealer with that VIN part.
    form.from_edt->setValue(QString());
    form.to_edt->setValue(QString());
    form.dph_edt->setText(S("VIN0"));
    form.xsy_edt->setText(S("张"));
    form.SearchAction->run();
    EXPECT_EQ(rows({"htbh"}).size(), 3);
}

TEST_F(ContractMoney, VehicleBillsShowTheTaxInsideThePriceAndWhatIsStillOwed) {
    Tcdbb_f form;
    marchToApril(form);
    // 117000 holds 17000 of tax; 119000 by bank against 122300 owed.
    EXPECT_EQ(rows({"htbh", "ze", "shuijin", "xsje", "xj", "sk", "yh", "qtfs", "fkhj", "ds"}),
              (QStringList{S("T250301/127300/17000/100000/0/0/119000/0/119000/-8300"),
                           S("T250402/90000/11623.93/68376.07/50000/30000/0/0/80000/-10000")}));
    // Without any receipt the payment columns stay empty; without a price the tax too.
    form.from_edt->setValue(S("202505"));
    form.to_edt->setValue(S("202505"));
    form.SearchAction->run();
    EXPECT_EQ(rows({"htbh", "ze", "shuijin", "xsje", "xj", "fkhj", "ds"}), QStringList{S("T250501/0//0///")});
}

} // namespace
