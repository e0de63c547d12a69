// The sales query (the list with its VIN part, the counts by day, month and salesperson, the chart),
// the gross profit on the finance and business views (approved rebates by their day, every rebate
// of a sold vehicle, the cost price), and the plan report over today, the month, the year and a range.
#include "core/chat.h"
#include "core/datam.h"
#include "core/datam2.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"
#include "reports/jhbb.h"
#include "reports/mltj.h"
#include "reports/tests/figuresfixture.h"
#include "reports/xscx.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

class SalesQuery : public FiguresTest {
  protected:
    void SetUp() override {
        FiguresTest::SetUp();
        exec(S("insert into jxs_xsjl (jxsh, xsdh, xsrq, xsy, dph, xsjg, qtfy, yhmc) values "
               "('100001', 'S1', '20251103', '张伟', 'VINA01', 100000, 1000, '甲'),"
               "('100001', 'S2', '20251103', '李娜', 'VINB02', 150000, 2000, '乙'),"
               "('100001', 'S3', '20251205', '张伟', 'VINA03', 120000, 0, '丙'),"
               "('100001', 'S4', '20260105', '张伟', 'VINA04', 1, 1, '丁'),"
               "('100002', 'S5', '20251103', '王强', 'VINA05', 1, 1, '戊')"));
    }
};

TEST_F(SalesQuery, TheListTakesTheVinPartTheCountsDoNot) {
    Txscxf form;
    form.show();
    EXPECT_EQ(form.DateTimePicker1->value(), S("20261201"));
    EXPECT_EQ(form.DateTimePicker2->value(), S("20261217"));
    form.DateTimePicker1->setValue(S("20251101"));
    form.DateTimePicker2->setValue(S("20251231"));
    form.Edit1->setText(S("VINA"));
    form.SpeedButton1->run();
    EXPECT_EQ(RowsOf(dm->cds_xscx, {"xsdh"}), (QStringList{S("S1"), S("S3")}));
    EXPECT_EQ(dm->cds_xscx->FieldByName(QStringLiteral("xsrq")).DisplayText(), S("2025/12/05"));

    form.SpeedButton2->run();
    EXPECT_EQ(form.PageControl1->currentIndex(), int(Txscxf::ByDay));
    EXPECT_EQ(RowsOf(dm->cds_xscxtj, {"rq", "rqxss", "rqxsjg", "rqqtfy"}),
              (QStringList{S("2025-11-03/2/250000/3000"), S("2025-12-05/1/120000/0")}));
    form.PageControl1->setCurrentIndex(Txscxf::ByMonth);
    EXPECT_FALSE(dm->cds_xscxtj->Active());
    form.SpeedButton2->run();
    EXPECT_EQ(RowsOf(dm->cds_xscxtj, {"yf", "yfxss"}), (QStringList{S("2025-11/2"), S("2025-12/1")}));
    form.PageControl1->setCurrentIndex(Txscxf::BySalesperson);
    form.SpeedButton2->run();
    EXPECT_EQ(RowsOf(dm->cds_xscxtj, {"xsy", "xsyxss", "xsyxsjg"}),
              (QStringList{S("张伟/2/220000"), S("李娜/1/150000")}));

    dialogs().expectModal([](QDialog& d) {
        auto& chart = static_cast<Tchatf&>(d);
        EXPECT_EQ(chart.windowTitle(), S("销售员销售统计图"));
        EXPECT_EQ(chart.rb_count->text(), S("销售数"));
        EXPECT_FALSE(chart.rb_amount->isVisibleTo(&chart));
        d.reject();
    });
    form.SpeedButton5->run();
    EXPECT_EQ(dialogs().pending(), 0);
}

class GrossProfitStatistics : public FiguresTest {
  protected:
    void SetUp() override {
        FiguresTest::SetUp();
        // The demo's contracts of those months and their vehicles' rebates leave them to these rows.
        exec(S("delete from jxsfl where jxsh = '100001' and dph in (select dph from xsht where jxsh = '100001' "
               "and kprq like '2025%')"));
        exec(S("delete from xsht where jxsh = '100001' and kprq like '2025%'"));
        exec(S("insert into xsht (jxsh, htbh, dph, kprq, ygck, jj, cbj, zt) values "
               "('100001', 'G1', 'VG1', '20251103', 100000, 90000, 95000, '4'),"
               "('100001', 'G2', 'VG2', '20251103', 50000, 45000, null, '4'),"
               "('100001', 'G3', 'VG3', '20251110', 80000, 70000, 72000, '2'),"
               "('100002', 'G4', 'VG4', '20251103', 9, 1, 1, '4')"));
        // Rebates: VG1 approved in the range on a day without sales, VG3 not approved, one of
        // another vehicle approved in the range.
        exec(S("insert into jxsfl (jxsh, dph, fllx, zt, je, flrq) values ('100001', 'VG1', '销量', '2', 1000, '20251105'),"
               "('100001', 'VG3', '销量', '1', 500, '20251111'), ('100001', 'VX9', '销量', '2', 300, '20251104'),"
               "('100001', 'VG1', '库存', '2', 99, '20251201')"));
    }
};

TEST_F(GrossProfitStatistics, FinanceAndBusinessViewsWithTheirTotals) {
    Tmltj_f form;
    form.show();
    EXPECT_EQ(form.ksrq->value(), S("20261201"));
    form.ksrq->setValue(S("20251101"));
    form.jsrq->setValue(S("20251130"));
    form.bsSkinSpeedButton1->run();
    // Finance by day: the sales' differences and the rebates approved on their own day.
    EXPECT_EQ(RowsOf(dm->cds_mltj, {"c1", "c2", "c3", "c4"}),
              (QStringList{S("2025-11-03/15000/0/15000"), S("2025-11-04/0/300/300"),
                           S("2025-11-05/0/1000/1000"), S("2025-11-10/10000/0/10000")}));
    EXPECT_EQ(form.Label7->text(), S("26300.00 元"));
    form.PageControl1->setCurrentIndex(Tmltj_f::FinanceMonth);
    EXPECT_EQ(RowsOf(dm->cds_mltj, {"c1", "c2", "c3", "c4"}), QStringList{S("2025-11/25000/1300/26300")});
    // Business by day: every rebate of the vehicles sold, approved or not, whenever.
    form.PageControl1->setCurrentIndex(Tmltj_f::BusinessDay);
    EXPECT_EQ(RowsOf(dm->cds_mltj, {"c1", "c2", "c3", "c4"}),
              (QStringList{S("2025-11-03/15000/1099/16099"), S("2025-11-10/10000/500/10500")}));
    EXPECT_EQ(form.Label7->text(), S("26599.00 元"));
    // By cost price: a contract without one counts its whole price.
    form.ComboBox2->setCurrentIndex(1);
    form.PageControl1->setCurrentIndex(Tmltj_f::BusinessMonth);
    EXPECT_EQ(RowsOf(dm->cds_mltj, {"c1", "c2", "c3", "c4"}), QStringList{S("2025-11/63000/1599/64599")});

    // An empty range: nothing, and 0.00 元.
    form.ksrq->setValue(S("20200101"));
    form.jsrq->setValue(S("20200131"));
    form.bsSkinSpeedButton1->run();
    EXPECT_TRUE(dm->cds_mltj->IsEmpty());
    EXPECT_EQ(form.Label7->text(), S("0.00 元"));
}

class PlanReport : public FiguresTest {
  protected:
    void SetUp() override {
        FiguresTest::SetUp();
        exec(S("delete from ddnr; delete from ddml"));
        exec(S("insert into ddml (xszyh, jxsh, dhsj) values ('P1', '100001', '20261217093000'),"
               "('P2', '100001', '20261203080000'), ('P3', '100001', '20270105080000'), ('P4', '100001', '20260310080000'),"
               "('P5', '100001', ''), ('P6', '100002', '20261217093000')"));
        exec(S("insert into ddnr (xszyh, xh, ys, pzlx, ns, cpms, xzj, dhs, sls, ghs, fhs) values "
               "('P1', 'S5', '白', '豪华型', '黑', 'S5白', '', 2, 1, 1, null), ('P2', 'S5', '白', '豪华型', '黑', 'S5白', '', 3, 3, 2, 1),"
               "('P3', 'E3', '蓝', '精英型', '米', 'E3蓝', '', 1, 0, 0, 0), ('P4', 'E3', '蓝', '精英型', '米', 'E3蓝', '', 4, 4, 4, 4),"
               "('P5', 'S5', '白', '豪华型', '黑', 'S5白', '', 9, 9, 9, 9), ('P6', 'S5', '白', '豪华型', '黑', 'S5白', '', 7, 7, 7, 7)"));
    }
};

TEST_F(PlanReport, TodayTheMonthTheYearAndARange) {
    Tjhbbf form;
    form.show();
    EXPECT_TRUE(form.month_rb->isChecked());
    EXPECT_EQ(form.start_dtp->value(), S("20261201"));
    const QStringList fields = {"xh", "dhs", "sls", "ghs", "fhs"};
    // This month from its first day on, also after today; an empty order time never counts.
    form.sum_spbtn->run();
    EXPECT_EQ(RowsOf(dm2->cds_ddtj, fields), (QStringList{S("E3/1/0/0/0"), S("S5/5/4/3/1")}));
    EXPECT_EQ(form.cxGrid1->footerText(QStringLiteral("dhs")), S("6"));
    form.today_rb->setChecked(true);
    form.sum_spbtn->run();
    EXPECT_EQ(RowsOf(dm2->cds_ddtj, fields), QStringList{S("S5/2/1/1/0")});
    form.year_rb->setChecked(true);
    form.sum_spbtn->run();
    EXPECT_EQ(RowsOf(dm2->cds_ddtj, fields), (QStringList{S("E3/5/4/4/4"), S("S5/5/4/3/1")}));
    form.custom_rb->setChecked(true);
    form.start_dtp->setValue(S("20260101"));
    form.end_dtp->setValue(S("20261210"));
    form.sum_spbtn->run();
    EXPECT_EQ(RowsOf(dm2->cds_ddtj, fields), (QStringList{S("E3/4/4/4/4"), S("S5/3/3/2/1")}));

    const QString file = desktopFile("计划.xls");
    dialogs().expectSaveFile(file);
    dialogs().expectInfo(S("文件【") + file + S("】保存成功！"));
    form.bsSkinSpeedButton1->run();
    const Workbook book = readBack(file);
    EXPECT_EQ(book.sheets.value(0).text(1, 0), S("E3"));
}

} // namespace
