// The sales order statistics: the filter with its status condition and exclusive date boxes, the
// summary tabs' counts, rates and sums, the stock-to-sales ratio from live and month-end stock, the
// detail lists with their margins, the decoration lines with the material issues, the strategy lines
// by number or VIN, the salesperson-by-model matrix (on both backends), 款项 and the charts.
#include "contracts/xskp.h"
#include "core/chat.h"
#include "core/datam.h"
#include "platform/data/clientdataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"
#include "reports/tests/figuresfixture.h"
#include "reports/xsddtj.h"
#include "testing/charttexts.h"
#include "testing/statementcheck.h"
#include "testing/testparams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

class OrderStatisticsBase : public FiguresTest {
  protected:
    void SetUp() override {
        FiguresTest::SetUp();
        setToday(QStringLiteral("20240415"));
        // T1 delivered, T2 invoiced but deferred, T3 invoiced, T4 returned (never counts), T5 confirmed.
        exec(S(
            "insert into xsht (jxsh, htbh, zt, fph, qyrq, kprq, jcrq, jssj, xslx, xxly, fkfs, cx, xh, clys, "
            "gclx, "
            "bxf, spfwf, spsxf, pzfcb, zsfhj, zsfhjcb, gss, sjzsf, cbgs, ylf, bxfhj, bxlr, ajdw, dydbf, "
            "bank, dkje, "
            "ygck, jj, cbj, ck, xsjlj, jbflje1, yhmc, xsy, fgsh, fgsjc, ghdw, dph, ywlx) values "
            "('100001', 'T1', '4', 'F001', '20240305', '20240310', '20240315', '20240320093000', '展厅', "
            "'网络', "
            "'全款', '测E1', 'E1A', '白', '订车', 3000, 500, null, 200, 1500, 800, 100, 1000, '人保', 950, "
            "3950, "
            "400, '', null, '', null, 100000, 90000, 0, 105000, 98000, 1000, '张三', '甲', '', '', '厂家', "
            "'TV001', "
            "'新车销售'),"
            "('100001', 'T2', '2', '延迟开票', '20240306', '20240311', null, null, '大客', '网络', "
            "'银行按揭', "
            "'测E1', 'E1B', '黑', '现车', 0, 0, null, null, 0, null, 0, 0, '平安', 0, 0, 0, '担保甲', 1000, "
            "'工行', "
            "50000, 80000, 70000, 72000, 82000, 79000, null, '赵六', '乙', '', '', '厂家', 'TV002', "
            "'新车销售'),"
            "('100001', 'T3', '2', 'F003', '20240401', '20240402', '20240411', '20240331080000', '展厅', "
            "'朋友', "
            "'全款', '测S5', 'S5A', '白', '订车', 2000, 300, null, null, 0, 0, 0, 0, '', 0, 0, 0, '担保乙', "
            "500, '', "
            "null, 120000, 110000, null, 125000, 118000, null, '孙七', '甲', 'F01', '城东', '厂家', 'TV003', "
            "'新车销售'),"
            "('100001', 'T4', '5', 'F004', '20240307', '20240310', '20240312', '20240313000000', '展厅', "
            "'网络', "
            "'全款', '测E1', 'E1A', '白', '订车', 3000, 500, null, null, 900, 800, 0, 900, '人保', 950, "
            "3950, 400, "
            "'担保甲', 1000, '工行', 1000, 1, 1, 1, 1, 1, null, '王五', '甲', '', '', '厂家', 'TV004', "
            "'新车销售'),"
            "('100001', 'T5', '1', '', '20240308', null, null, '20240331235959', '展厅', null, '全款', "
            "'测S5', 'S5A', "
            "'白', '现车', 0, 0, null, null, 0, 0, 0, 0, '', 0, 0, 0, '', null, '', null, 130000, 120000, "
            "null, "
            "130000, 125000, null, '李四', '乙', '', '', '厂家', 'TV005', '新车销售')"));
        exec(S("insert into b_dbgs (dm, jxsh, mc, flbl) values ('T9', '100001', '担保甲', 3)"));
        exec(
            S("insert into xszs (jxsh, htbh, zsdm, mc, dj, zkj, xsj, zdxsj, sl, gss, gysmc, lb, clss) values "
              "('100001', 'T1', 'ZA', '膜', 100, 300, 350, 280, 2, 50, '供A', '购买', '本店'),"
              "('100001', 'T1', 'ZB', '垫', 200, 0, 220, 0, 1, 0, '供A', '赠送', '本店'),"
              "('100001', 'T1', 'ZC', '香', 10, 0, 20, 0, 1, 0, '供B', '赠送', '本店'),"
              "('100001', 'T2', 'ZD', '灯', 10, 90, 90, 80, 1, 0, '供C', '购买', '本店'),"
              "('100001', 'T4', 'ZE', '膜', 100, 300, 350, 280, 1, 0, '供A', '购买', '本店')"));
        exec(S("insert into t_xs (fwzh, pjshbz, fc, xshtbh, xsdh) values ('100001', '1', '', 'T1', 'W1')"));
        exec(S("insert into t_wts_cl (fwzh, fc, wtsh, clh, sl, dj, llrq, cldl) values "
               "('100001', '', 'W1', 'ZA', 2, 95, '20240312', '品牌甲')"));
        exec(S("insert into jxsrknr (jxsh, dph, ddrq) values ('100001', 'TV001', '20240201'), ('100001', "
               "'TV004', '20240201')"));
        exec(S("insert into htxscl (jxsh, htbh, dph, zcbh, clmc, cllb, rqlx, zcje1) values "
               "('100001', 'T1', 'TV001', 'P1', '返一', '厂家', 'STD', 500), ('100001', 'OLD1', 'TV001', "
               "'P2', '返二', '厂家', 'AAK', 300),"
               "('100001', 'T1', 'TV999', 'P3', '返三', '厂家', 'STD', 100), ('100001', 'T4', 'TV004', 'P4', "
               "'返四', '厂家', 'STD', 100)"));
        exec(S("insert into shxm (jxsh, htbh, xmdm, mc, dj, xsj, zkj, sl) values ('100001', 'T1', 'Q1', "
               "'贴膜', 50, 120, 100, 2),"
               "('100001', 'T4', 'Q1', '贴膜', 50, 120, 100, 2)"));
        exec(S("insert into jxs_clkc_jc (jxsh, yd, dph, cx) values ('100001', '202403', 'K1', '测E1'), "
               "('100001', '202403', 'K2', '测E1'), ('100001', '202404', 'K3', '测E1'), ('100001', '202402', "
               "'K4', '测E1')"));
        exec(S("insert into jxs_clkc (jxsh, dph, cx) values ('100001', 'K9', '测S5')"));
    }

    // The form on March and April 2024 by signing date.
    void open(Txsddtj_u& form) {
        form.show();
        form.DateTimePicker1->setValue(S("20240301"));
        form.DateTimePicker2->setValue(S("20240430"));
    }
    QStringList run(Txsddtj_u& form, int tab, const QStringList& fields) {
        if (form.PageControl1->currentIndex() == tab)
            form.sum_spbtn->run();
        else
            form.PageControl1->setCurrentIndex(tab);
        return RowsOf(form.resultOf(tab), fields);
    }
};

using OrderStatistics = OrderStatisticsBase;

TEST_F(OrderStatistics, StatementsPrepare) {
    ExpectStatementsPrepare(OrderStatisticsStatements());
}

TEST_F(OrderStatistics, OpensOnTheMonthWithTheFirstListAndExclusiveDateBoxes) {
    Txsddtj_u form;
    form.show();
    EXPECT_EQ(form.windowTitle(), S("销售订单统计"));
    // Without the one site's two outside lists.
    EXPECT_EQ(form.PageControl1->count(), int(Txsddtj_u::Boutique));
    EXPECT_EQ(form.PageControl1->tabText(0), S("销售明细1"));
    EXPECT_EQ(form.PageControl1->tabText(form.PageControl1->count() - 1), S("按销售员车型"));
    EXPECT_EQ(form.DateTimePicker1->value(), S("20240401"));
    EXPECT_EQ(form.DateTimePicker8->value(), S("20240415"));
    EXPECT_TRUE(form.CheckBox1->isChecked());
    EXPECT_FALSE(form.DateTimePicker3->isEnabled());
    EXPECT_FALSE(form.Panel3->isVisible());
    // The first list ran on April.
    EXPECT_EQ(RowsOf(dm->cds_pub, {"htbh"}), QStringList{S("T3")});

    form.CheckBox5->setChecked(true);
    EXPECT_TRUE(form.Panel3->isVisible());
    form.CheckBox3->setChecked(true);
    EXPECT_FALSE(form.CheckBox1->isChecked());
    EXPECT_TRUE(form.DateTimePicker5->isEnabled());
    EXPECT_FALSE(form.DateTimePicker1->isEnabled());
    form.ComboBox6->setCurrentIndex(2);
    form.ComboBox3->setCurrentIndex(1);
    // Hiding the further conditions clears them; the VIN part stays.
    QTest::keyClicks(form.dph_edt, QStringLiteral("tv"));
    EXPECT_EQ(form.dph_edt->text(), S("TV"));
    form.CheckBox5->setChecked(false);
    EXPECT_FALSE(form.CheckBox3->isChecked());
    EXPECT_EQ(form.ComboBox6->currentText(), S("所有"));
    EXPECT_EQ(form.ComboBox3->currentText(), QString());
    EXPECT_EQ(form.dph_edt->text(), S("TV"));

    dialogs().expectInfo(S("请打钩其中一个日期。"));
    form.sum_spbtn->run();
    EXPECT_EQ(dialogs().pending(), 0);
}

TEST_F(OrderStatistics, SiteSwitchesAndTheOutletOperator) {
    const QString site = SiteCompanyName, branch = BranchCode;
    struct Case {
        const char* site;
        const char* branch;
        const char* typeLabel;
        QStringList businessTypes;
        QStringList margins; // 按毛利's contracts, without the purchase price for an outlet
    };
    const Case cases[] = {
        {"", "", "销售类型", {"", "新车销售", "装潢", "保险", "虚拟"}, {"T1", "T2", "T3", "T5"}},
        {"Orlesk", "", "销售类型", {"", "新车销售", "装潢"}, {"T1", "T2", "T3", "T5"}},
        {"Varnholt", "F01", "客户类型", {"", "新车销售", "装潢", "保险", "虚拟"}, {"T3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.site);
        SiteCompanyName = S(c.site);
        BranchCode = S(c.branch);
        Txsddtj_u form;
        open(form);
        EXPECT_EQ(form.Edit3->text(), S(c.branch));
        EXPECT_EQ(form.Edit3->isReadOnly(), *c.branch != 0);
        EXPECT_EQ(form.Label5->text(), S(c.typeLabel));
        QStringList types;
        for (int i = 0; i < form.ComboBox3->count(); ++i)
            types << form.ComboBox3->itemText(i);
        EXPECT_EQ(types, c.businessTypes);
        EXPECT_EQ(run(form, Txsddtj_u::Margins, {"htbh"}), c.margins);
        EXPECT_EQ(form.Grids[Txsddtj_u::Margins]->visibleFieldNames().contains(QStringLiteral("jj")),
                  *c.branch == 0);
        if (QLatin1String(c.site) == QLatin1String("Varnholt")) {
            EXPECT_EQ(form.ComboBox5->itemText(0), S("展厅"));
        }
    }
    SiteCompanyName = site;
    BranchCode = branch;
}

TEST_F(OrderStatistics, StatusConditionAndClosingRange) {
    Txsddtj_u form;
    open(form);
    struct Case {
        int status;
        QStringList contracts;
    };
    const Case cases[] = {{0, {"T1", "T2", "T3", "T5"}}, {1, {"T5"}}, {2, {"T3"}}, {3, {}}, {4, {"T1"}}};
    for (const Case& c : cases) {
        form.ComboBox1->setCurrentIndex(c.status);
        EXPECT_EQ(run(form, Txsddtj_u::Sales1, {"htbh"}), c.contracts) << c.status;
        EXPECT_EQ(form.Label_result->text(), c.contracts.isEmpty() ? S("没有相关统计数据！") : QString())
            << c.status;
    }
    // The status tab counts every open status, whatever the status box says.
    EXPECT_EQ(run(form, Txsddtj_u::ByStatus, {"zt", "zthts"}), (QStringList{"1/1", "2/2", "4/1"}));

    // Closing date: the upper bound compares the date part, so the last second of the day counts;
    // by day the closing times group whole.
    form.ComboBox1->setCurrentIndex(0);
    form.CheckBox5->setChecked(true);
    form.CheckBox4->setChecked(true);
    form.DateTimePicker7->setValue(S("20240320"));
    form.DateTimePicker8->setValue(S("20240331"));
    EXPECT_EQ(run(form, Txsddtj_u::Sales1, {"htbh"}), (QStringList{"T1", "T3", "T5"}));
    EXPECT_EQ(run(form, Txsddtj_u::ByDay, {"日期", "订单数"}),
              (QStringList{S("2024-03-20/1"), S("2024-03-31/1"), S("2024-03-31/1")}));
}

// The figures on SQLite and, when TARVIK_TEST_PG names a server, on PostgreSQL.
using OrderFigures = OnBackend<OrderStatisticsBase>;

TEST_P(OrderFigures, CountsRatesAndSumsOfTheSummaryTabs) {
    Txsddtj_u form;
    open(form);
    struct Case {
        int tab;
        QStringList fields;
        QStringList rows;
    };
    const Case cases[] = {
        // one count column per sales type, named by the type
        {Txsddtj_u::ByDay,
         {"日期", "订单数", "展厅", "大客"},
         {S("2024-03-05/1/1/0"), S("2024-03-06/1/0/1"), S("2024-03-08/1/1/0"), S("2024-04-01/1/1/0")}},
        {Txsddtj_u::ByMonth, {"月份", "订单数", "展厅", "大客"}, {S("2024-03/3/2/1"), S("2024-04/1/1/0")}},
        {Txsddtj_u::BySalesperson, {"xsy", "xsyhts"}, {S("乙/2"), S("甲/2")}},
        {Txsddtj_u::BySource, {"xxly", "hts", "bfb"}, {S("/1/25"), S("朋友/1/25"), S("网络/2/50")}},
        {Txsddtj_u::ByPayment, {"fkfs", "fkfshts"}, {S("全款/3"), S("银行按揭/1")}},
        {Txsddtj_u::BySeries, {"cx", "xhhts", "xhbfb"}, {S("测E1/2/50"), S("测S5/2/50")}},
        {Txsddtj_u::ByModel, {"xh", "xhhts", "xhbfb"}, {S("E1A/1/25"), S("E1B/1/25"), S("S5A/2/50")}},
        // T1 ordered: ten days from signing to delivery
        {Txsddtj_u::ByOrdering,
         {"yf", "xss", "dcs", "dczq", "dcl"},
         {S("2024-03/3/1/10/33.33"), S("2024-04/1/1/10/100")}},
        {Txsddtj_u::ByInsurance, {"yf", "xss", "bxs", "bxl"}, {S("2024-03/3/1/33.33"), S("2024-04/1/1/100")}},
        {Txsddtj_u::ByPlates, {"yf", "xss", "sps", "spl"}, {S("2024-03/3/1/33.33"), S("2024-04/1/1/100")}},
        {Txsddtj_u::ByDecoration,
         {"yf", "xss", "zhs", "zsl", "pjzhf"},
         {S("2024-03/3/1/33.33/333.33"), S("2024-04/1/0/0/0")}},
        {Txsddtj_u::ByLoan, {"yf", "xss", "ajs", "ajl"}, {S("2024-03/3/1/33.33"), S("2024-04/1/0/0")}},
        // an insurer without premiums has the rate 0
        {Txsddtj_u::ByInsurer,
         {"cbgs", "num", "jqx", "syx", "bxfhj", "bxyj", "lrl"},
         {S("人保/1/950/3000/3950/400/10.13"), S("平安/1/0/0/0/0/0")}},
        // a company missing from the dealer's guarantee companies drops out
        {Txsddtj_u::ByGuarantor, {"ajdw", "num", "dydbf", "dbyj"}, {S("担保甲/1/1000/30")}},
        {Txsddtj_u::ByBank, {"bank", "num", "dkje"}, {S("工行/1/50000")}},
        // the margin rate divides by the settled amounts; lines of a contract without decoration
        // cost stay out; no settled amount gives 0
        {Txsddtj_u::BySupplier,
         {"gysmc", "zsfhj", "zsfcb", "gss", "lr", "lrl"},
         {S("供A/600/400/50/150/25"), S("供B/0/10/0/-10/0")}},
        // the month-end copies of March and April (the signing start is not this month)
        {Txsddtj_u::StockSales, {"cx", "kcs", "xshts", "cxb"}, {S("测E1/3/2/150"), S("测S5//2/0")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(form, c.tab, c.fields), c.rows) << form.PageControl1->tabText(c.tab).toStdString();

    // From this month on the live stock counts; a month without orders of the manufacturer shows 0.
    form.DateTimePicker1->setValue(S("20240401"));
    EXPECT_EQ(run(form, Txsddtj_u::StockSales, {"cx", "kcs", "xshts", "cxb"}),
              QStringList{S("测S5/1/1/100")});
    form.DateTimePicker1->setValue(S("20240301"));
    form.Edit1->setText(S("李"));
    EXPECT_EQ(run(form, Txsddtj_u::ByOrdering, {"yf", "xss", "dcs", "dczq", "dcl"}),
              QStringList{S("2024-03/1/0//0")});
    // No matching contract: the shares keep what they showed.
    form.Edit1->setText(S("无此人"));
    form.PageControl1->setCurrentIndex(Txsddtj_u::ByModel);
    form.Edit1->setText(S("李"));
    form.sum_spbtn->run();
    form.Edit1->setText(S("无此人"));
    form.sum_spbtn->run();
    EXPECT_EQ(RowsOf(form.cds_httjcx, {"xh", "xhhts"}), QStringList{S("S5A/1")});
}

TEST_F(OrderStatistics, ReturnedContractsAppearOnNoTab) {
    Txsddtj_u form;
    open(form);
    form.Edit1->setText(S("王五"));
    for (int tab = 0; tab < Txsddtj_u::TabCount; ++tab) {
        if (tab == Txsddtj_u::Matrix || tab == Txsddtj_u::Boutique || tab == Txsddtj_u::InsuranceCentre)
            continue;
        form.PageControl1->setCurrentIndex(tab);
        form.sum_spbtn->run();
        ClientDataSet* ds = form.resultOf(tab);
        if (tab == Txsddtj_u::BySource || tab == Txsddtj_u::BySeries || tab == Txsddtj_u::ByModel) {
            EXPECT_FALSE(ds->Active() && !ds->IsEmpty()) << tab;
            continue;
        }
        EXPECT_TRUE(ds->IsEmpty()) << form.PageControl1->tabText(tab).toStdString();
    }
}

TEST_P(OrderFigures, DetailListsWithMarginsIssuesAndStrategyLines) {
    Txsddtj_u form;
    open(form);
    form.Edit1->setText(S("张三"));
    EXPECT_EQ(run(form, Txsddtj_u::Sales1, {"zcml", "zcmlbhs", "zsfml", "spml", "yccjfl", "ml"}),
              QStringList{S("10000/8547.01/600/300/1000/12300")});
    EXPECT_EQ(dm->cds_pub->FieldByName(QStringLiteral("qyrq")).DisplayText(), S("2024/03/05"));
    EXPECT_EQ(dm->cds_pub->FieldByName(QStringLiteral("jssj")).DisplayText(), S("2024/03/20 09:30:00"));
    EXPECT_FALSE(form.Grids[Txsddtj_u::Sales1]->visibleFieldNames().contains(QStringLiteral("qtx")));

    // 按毛利: the cost price when set; the purchase price is hidden once an outlet is given.
    form.Edit1->clear();
    EXPECT_EQ(run(form, Txsddtj_u::Margins, {"htbh", "zcml", "cjml", "celr", "ml"}),
              (QStringList{S("T1/10000/1709.4/7000/10400"), S("T2/8000/854.7/3000/8000"),
                           S("T3/10000/1709.4/7000/10000"), S("T5/10000/4273.5/5000/10000")}));
    EXPECT_TRUE(form.Grids[Txsddtj_u::Margins]->visibleFieldNames().contains(QStringLiteral("jj")));
    form.Edit3->setText(S("F01"));
    EXPECT_EQ(run(form, Txsddtj_u::Margins, {"htbh"}), QStringList{S("T3")});
    EXPECT_FALSE(form.Grids[Txsddtj_u::Margins]->visibleFieldNames().contains(QStringLiteral("jj")));
    form.Edit3->clear();

    // Decoration lines: a line without an issue stays unless the issue range is asked for.
    form.ckrq_cb->setChecked(false);
    const QStringList fields = {"htbh", "zsdm", "cksl", "ckj", "djhj", "LLRQ", "CLDL", "ml", "xscj", "ceml"};
    EXPECT_EQ(run(form, Txsddtj_u::DecorationDetail, fields),
              (QStringList{S("T1/ZA/2/190/190/20240312/品牌甲/400/40/-100"), S("T1/ZB//////-200/0/-220"),
                           S("T1/ZC//////-10/0/-20"), S("T2/ZD//////80/10/0")}));
    form.ckrq_cb->setChecked(true);
    form.ckrq1->setValue(S("20240301"));
    form.ckrq2->setValue(S("20240331"));
    EXPECT_EQ(run(form, Txsddtj_u::DecorationDetail, {"zsdm"}), QStringList{S("ZA")});
    form.ckrq1->setValue(S("20240401"));
    form.ckrq2->setValue(S("20240430"));
    EXPECT_EQ(run(form, Txsddtj_u::DecorationDetail, {"zsdm"}), QStringList());

    EXPECT_EQ(run(form, Txsddtj_u::OtherDetail, {"htbh", "xmdm", "ml", "ceml"}),
              QStringList{S("T1/Q1/100/-40")});
    // A strategy line of another number with the same VIN shows; one without a receiving line does not.
    EXPECT_EQ(run(form, Txsddtj_u::StrategyDetail, {"htbh", "zcbh", "ddrq"}),
              (QStringList{S("T1/P1/20240201"), S("T1/P2/20240201")}));
    EXPECT_EQ(dm->cds_pub->FieldByName(QStringLiteral("ddrq")).DisplayText(), S("2024/02/01"));
    // Only new-car contracts with a receiving line, their rebates by kind.
    EXPECT_EQ(run(form, Txsddtj_u::Sales2, {"htbh", "STD", "Aak", "fd", "zcml_hs"}),
              QStringList{S("T1/500/300/14.29/10000")});
    EXPECT_EQ(run(form, Txsddtj_u::InsuranceDetail, {"htbh", "cbgs"}),
              (QStringList{S("T1/人保"), S("T2/平安")}));

    // 款项: the receipts of the contract under the cursor, without the tool bar.
    run(form, Txsddtj_u::Sales1, {"htbh"});
    dm->cds_pub->First();
    dialogs().expectModal([](QDialog& d) {
        auto& receipts = static_cast<Txskpf&>(d);
        EXPECT_EQ(receipts.Edit4->text(), S("T1"));
        EXPECT_FALSE(receipts.toolBar->isVisibleTo(&receipts));
        d.reject();
    });
    // The receipt form computes the contract's amounts on opening, so closing asks as it always does.
    dialogs().expectAnswer(S("警告信息"), S("确实要放弃修改吗？"), true);
    form.ys_btn->run();
    EXPECT_EQ(dialogs().pending(), 0);
}

TEST_F(OrderStatistics, ChartsOfTheCountAndRateTabs) {
    Txsddtj_u form;
    open(form);
    run(form, Txsddtj_u::ByOrdering, {"yf"});
    dialogs().expectModal([](QDialog& d) {
        auto& chart = static_cast<Tchatf&>(d);
        EXPECT_EQ(chart.windowTitle(), S("订车统计图"));
        EXPECT_EQ(chart.rb_count->text(), S("销售数"));
        EXPECT_EQ(chart.rb_amount->text(), S("订车数"));
        EXPECT_EQ(chart.rb_average->text(), S("订车周期(天)"));
        EXPECT_TRUE(chart.rb_average->isVisibleTo(&chart));
        // Each value choice draws its own axes only: no label of the axes before stays under them.
        for (QRadioButton* value : {chart.rb_amount, chart.rb_average, chart.rb_count}) {
            value->click();
            QStringList shown = ShownChartTexts(chart.chart);
            EXPECT_TRUE(shown.contains(value->text())) << shown.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(shown.removeDuplicates(), 0) << value->text().toStdString();
        }
        d.reject();
    });
    form.map_spbtn->run();
    run(form, Txsddtj_u::BySalesperson, {"xsy"});
    dialogs().expectModal([](QDialog& d) {
        auto& chart = static_cast<Tchatf&>(d);
        EXPECT_EQ(chart.windowTitle(), S("销售员统计图"));
        EXPECT_FALSE(chart.rb_amount->isVisibleTo(&chart));
        d.reject();
    });
    form.map_spbtn->run();
    // No chart on the insurance rates, nor on a detail list.
    run(form, Txsddtj_u::ByInsurance, {"yf"});
    form.map_spbtn->run();
    run(form, Txsddtj_u::Margins, {"htbh"});
    form.map_spbtn->run();
    EXPECT_EQ(dialogs().pending(), 0);
}

TEST_F(OrderStatistics, OneSiteSeesTheAccessoryCentreAndTheInsuranceDesk) {
    const QString site = SiteCompanyName;
    SiteCompanyName = S("Pellaton一分公司");
    exec(S("update jxsk set jxsjc = '远澜示范店' where jxsh = '100001'"));
    DealerShortName = S("远澜示范店");
    Txsddtj_u form;
    form.show();
    EXPECT_EQ(form.PageControl1->tabText(Txsddtj_u::Boutique), S("精品中心"));
    EXPECT_EQ(form.PageControl1->tabText(Txsddtj_u::InsuranceCentre), S("保险中心"));
    EXPECT_TRUE(form.jsrq_cb->isChecked());
    // The centre's sales whose customer source occurs in the dealer's name, settled in the range.
    form.jsrq1->setValue(S("20261201"));
    form.jsrq2->setValue(S("20261214"));
    EXPECT_EQ(run(form, Txsddtj_u::Boutique, {"销售单号", "商品编号"}),
              (QStringList{S("XS2612001/JP-C001"), S("XS2612001/JP-G001"), S("XS2612002/JP-C002")}));
    form.dzdh_edt->setText(S("-02"));
    EXPECT_EQ(run(form, Txsddtj_u::Boutique, {"销售单号"}), QStringList{S("XS2612002")});
    form.jsrq_cb->setChecked(false);
    form.dzdh_edt->clear();
    EXPECT_EQ(run(form, Txsddtj_u::Boutique, {"销售单号"}).size(), 4);
    EXPECT_EQ(run(form, Txsddtj_u::InsuranceCentre, {"tbr", "JQXBDH"}),
              (QStringList{S("陈明/JQ2610001"), S("周丽/JQ2610002")}));
    EXPECT_FALSE(
        form.Grids[Txsddtj_u::InsuranceCentre]->visibleFieldNames().contains(QStringLiteral("memo")));
    SiteCompanyName = site;
}

// The demo database: thirteen months of contracts and the month-end stock before this month.
class OrderDemo : public FiguresTest {};

TEST_F(OrderDemo, ThirteenMonthsWithStockAndMaterialIssues) {
    Txsddtj_u form;
    form.show();
    EXPECT_FALSE(dm->cds_pub->IsEmpty()); // this month's contracts
    form.DateTimePicker1->setValue(S("20251001"));
    form.DateTimePicker2->setValue(S("20261031"));
    form.PageControl1->setCurrentIndex(Txsddtj_u::ByMonth);
    EXPECT_EQ(form.cds_httjyf->RecordCount(), 13);
    form.PageControl1->setCurrentIndex(Txsddtj_u::StockSales);
    ASSERT_TRUE(dm->cds_pub->Locate(QStringLiteral("cx"), S("远澜X9")));
    EXPECT_GT(dm->cds_pub->FieldByName(QStringLiteral("kcs")).AsInteger(), 0);
    form.ckrq1->setValue(S("20261001"));
    form.ckrq2->setValue(S("20261031"));
    form.PageControl1->setCurrentIndex(Txsddtj_u::DecorationDetail);
    ASSERT_FALSE(dm->cds_pub->IsEmpty());
    EXPECT_EQ(dm->cds_pub->FieldByName(QStringLiteral("CLDL")).AsString(), S("远澜原厂"));
}

// The matrix runs the server's procedure: on SQLite and, when TARVIK_TEST_PG names a server, on PostgreSQL.
using OrderMatrix = OnBackend<OrderStatisticsBase>;

TEST_P(OrderMatrix, IgnoresNameAndVinAndMergesItsEdges) {
    Txsddtj_u form;
    open(form);
    form.Edit1->setText(S("张三"));
    form.CheckBox5->setChecked(true);
    form.dph_edt->setText(S("TV001"));
    run(form, Txsddtj_u::Matrix, {"供货单位"});
    ClientDataSet* ds = dm->cds_pub;
    EXPECT_EQ(RowsOf(ds, {"供货单位", "车系", "型号", "颜色", "小计", "车系合计", "供货单位合计"}),
              (QStringList{S("厂家/测E1/E1A/白/1/2/4"), S("厂家/测E1/E1B/黑/1/2/4"),
                           S("厂家/测S5/S5A/白/2/2/4"), S("总计////4/4/4")}));
    EXPECT_EQ(RowsOf(ds, {"总店|甲", "城东|甲", "总店|乙"}),
              (QStringList{S("1/0/0"), S("0/0/1"), S("0/1/1"), S("1/1/2")}));
    const DataGrid* grid = form.Grids[Txsddtj_u::Matrix];
    EXPECT_EQ(grid->columns().first().width, 120);
    EXPECT_EQ(grid->rowSpan(0, 0), 3); // 厂家 over its three rows
    EXPECT_EQ(grid->rowSpan(0, 1), 2); // 测E1
}

TARVIK_ON_EVERY_BACKEND(OrderFigures);
TARVIK_ON_EVERY_BACKEND(OrderMatrix);

} // namespace
