/*
 * Checks the sales-funnel report forms and the forecast workbook against figures worked out by
 * hand. Two plain tests cover the month comparisons and the month arithmetic; the others run on
 * each backend, insert rows of their own, set the form's month or days, press its search or sum
 * and read the resulting dataset, labels, footers or sheet cells. Most rows lie in 2025, so that
 * the demo's data does not mix into the counts; where a query reaches beyond the test's rows, the
 * expected number is counted from the database. A dialog has to be announced before the click that
 * raises it.
 */
#include "core/datam.h"
#include "core/datam2.h"
#include "platform/data/clientdataset.h"
#include "platform/office/spreadsheet.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"
#include "platform/win/system.h"
#include "reports/ddkf.h"
#include "reports/forecastbook.h"
#include "reports/funnelparts.h"
#include "reports/gkzbtj.h"
#include "reports/jxjdgk.h"
#include "reports/jxjdgkxsy.h"
#include "reports/jxsjbgk.h"
#include "reports/jxslltj.h"
#include "reports/jxszbfx.h"
#include "reports/qzkhhz.h"
#include "reports/qzkhtj.h"
#include "reports/tests/funnelfixture.h"
#include "reports/xskpi.h"
#include "reports/xsyydjx.h"
#include "buildpaths.h"
#include "testing/testparams.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Handles the events that showing the form has queued, so that the test meets it in its settled
// state.
template <class Form> Form* shown(Form* form) {
    form->show();
    QApplication::processEvents();
    return form;
}

// Walks the dataset from its first row to the end and leaves the cursor there, so a caller that
// needs a certain row must move again. The values are trimmed, so padding does not matter to a
// comparison.
QStringList columnTexts(ClientDataSet* ds, const char* field) {
    QStringList out;
    for (ds->First(); !ds->Eof(); ds->Next())
        out << ds->FieldByName(QString::fromUtf8(field)).AsString().trimmed();
    return out;
}

TEST(VisitorTraffic, ChangesOfCountsAndRates) {
    // Counts change in percent with two decimals: 3 after 4 is -1/4, so -25.00. With nothing
    // before, the new count is taken times 100: 5 after 0 gives 500.00.
    const struct {
        double now, before;
        const char* change;
        const char* mark;
    } counts[] = {{5, 0, "500.00", "↑"}, {0, 0, "0.00", "-"}, {3, 4, "-25.00", "↓"}, {4, 4, "0.00", "-"}, {1, 3, "-66.67", "↓"}};
    for (const auto& c : counts) {
        const MonthComparison m = CompareCounts(QStringLiteral("x"), c.now, c.before);
        EXPECT_EQ(m.change, QLatin1String(c.change)) << c.now << " " << c.before;
        EXPECT_EQ(m.mark, S(c.mark)) << c.now << " " << c.before;
    }
    // Rates change in whole percent, and any rise from 0 is a flat 100, unlike the counts above:
    // 40 after 0 gives 100. 45 after 40 is 12.5 and is expected as 12.
    const struct {
        qint64 now, before;
        const char* change;
        const char* mark;
    } rates[] = {{40, 0, "100", "↑"}, {0, 0, "0", "-"}, {30, 40, "-25", "↓"}, {50, 40, "25", "↑"}, {45, 40, "12", "↑"}};
    for (const auto& r : rates) {
        const MonthComparison m = CompareRates(QStringLiteral("x"), r.now, r.before);
        EXPECT_EQ(m.change, QLatin1String(r.change)) << r.now << " " << r.before;
        EXPECT_EQ(m.mark, S(r.mark)) << r.now << " " << r.before;
    }
}

TEST(ForecastWorkbook, MonthsAcrossTheYearEnd) {
    // m1 is the month before the given one and m4 lies four months back, so from January all four
    // fall in the year before.
    const ForecastMonths jan = ForecastMonthsOf(QStringLiteral("202601"));
    EXPECT_EQ(QStringList({jan.m3, jan.m2, jan.m1, jan.m4}),
              QStringList({"202510", "202511", "202512", "202509"}));
    const ForecastMonths may = ForecastMonthsOf(QStringLiteral("202605"));
    EXPECT_EQ(QStringList({may.m3, may.m2, may.m1, may.m4}), QStringList({"202602", "202603", "202604", "202601"}));
}

// Holds the one form a test has open. Opening a second one overwrites the pointer, so a test that
// needs several deletes the first and clears form_ before it goes on.
class FunnelTables : public FunnelOnBackend {
  protected:
    // The form goes first, while the client and the database of the fixture still stand; deleting
    // a null pointer does nothing when no form was opened.
    void TearDown() override {
        delete form_;
        FunnelOnBackend::TearDown();
    }
    template <class Form> Form* open() {
        auto* f = shown(new Form);
        form_ = f;
        return f;
    }
    QWidget* form_ = nullptr;
};

// The month's traffic table is the server's to fill: a visit and a call of today show in 来访流量统计
// the next time it is searched, without anyone running the table's procedure.
TEST_P(FunnelTables, TodaysVisitsAndCallsShowInTheTrafficTableAsTheServerFillsItForItsReaders) {
    // The 17th decides which day column is read below, rq17, and 15:00 lies after both times
    // inserted.
    client().server().clock().set(QDateTime(QDate(2026, 12, 17), QTime(15, 0)));
    auto* form = open<Tjxslltjf>();
    form->MaskEdit1->setMonth(QStringLiteral("202612"));
    // Searches anew on every call, so the same lambda reads the cell before and after the inserts.
    // The row is found by its group lb and its line zx.
    auto cell = [&](const char* lb, const char* zx) {
        form->searchClick();
        ClientDataSet* ds = form->cds_jxslltj;
        for (ds->First(); !ds->Eof(); ds->Next())
            if (ds->FieldByName(QStringLiteral("lb")).AsString().trimmed() == S(lb) &&
                ds->FieldByName(QStringLiteral("zx")).AsString().trimmed() == S(zx))
                return int(ds->FieldByName(QStringLiteral("rq17")).AsInteger());
        // No such row, which is told apart from a row with the figure 0.
        return -1;
    };
    // The demo may already hold traffic for this day, so the figures before the inserts are kept
    // and only the increase is tested.
    const int visits = cell("来店", "10:00-11:00"), calls = cell("来电", "14:00-15:00"),
              all = cell("总体", "来访客户批次合计");
    exec(S("insert into klb (zyh, jxsh, czsj, rq, sj, lb) values ('K261217901', '100001', '20261217103000', "
           "'20261217', '103000', '展厅到店')"));
    exec(S("insert into dhjl (zyh, jxsh, rq, sj, thsj) values ('D261217901', '100001', '20261217', '143000', "
           "'20261217143000')"));
    // A line missing before the inserts was read as -1 and has to count as 0, so that the expected
    // figure is 1 and not 0.
    EXPECT_EQ(cell("来店", "10:00-11:00"), std::max(visits, 0) + 1);
    EXPECT_EQ(cell("来电", "14:00-15:00"), std::max(calls, 0) + 1);
    // The overall line takes in both the visit and the call, hence 2 more.
    EXPECT_EQ(cell("总体", "来访客户批次合计"), std::max(all, 0) + 2);
}

// Each month is counted on its own: a month without rows of its own still shows the month before as
// it stood (上月), where reading the month before off the chosen month's row would show a false 0.
TEST_P(FunnelTables, TrafficMonthsAreComparedEachOnItsOwnSoAnEmptyMonthShowsNoFalseZeroForTheMonthBefore) {
    // March 2025: 5 visits, 2 prospects (one H级), one order; February: no visits, 4 prospects, no order.
    exec(QStringLiteral("insert into jxslltj (jxsh, yd, xsgsdm, fxc, swdb, lb, zx, rq01, rq02, hj) values "
                        "('100001', '202503', '', '', '', '总体', '来访客户批次合计', 3, 0, 5)"));
    const QString auth = text(QStringLiteral("select xsgsdm from jxssqk where jxsh = '100001'"));
    // The traffic row was inserted with these three columns empty; here they take the values of
    // the dealer's own row in jxssqk.
    exec(QStringLiteral("update jxslltj set xsgsdm = '%1', fxc = (select fxc from jxssqk where jxsh = '100001'), "
                        "swdb = (select swdb from jxssqk where jxsh = '100001') where yd = '202503'").arg(auth));
    // Each text is number, arrival day and level, split at the colons: T0301 arrived on 20250301
    // as H级.
    for (const char* p : {"T0301:20250301:H级", "T0302:20250302:A级", "T0201:20250201:H级", "T0202:20250202:B级",
                          "T0203:20250203:C级", "T0204:20250204:C级"}) {
        const QStringList v = S(p).split(QLatin1Char(':'));
        addProspect(v[0], {QStringLiteral("jqrq=") + v[1], QStringLiteral("khlb=") + v[2]});
    }
    // Signed in March with state 1, this contract is both the month's one order and one of the
    // open contracts counted further down.
    exec(QStringLiteral("insert into xsht (htbh, jxsh, zt, xslx, ywlx, qyrq) values ('H2503', '100001', '1', '直销', "
                        "'新车销售', '20250310')"));
    auto* form = open<Tjxslltjf>();
    form->MaskEdit1->setMonth(QStringLiteral("202503"));
    form->searchClick();
    ASSERT_EQ(form->cds_jxslltj->RecordCount(), 1);
    const Field& day2 = form->cds_jxslltj->FieldByName(QStringLiteral("rq02"));
    EXPECT_EQ(form->cds_jxslltj->displayTextAt(0, day2), QString()); // a day of 0 shows empty
    form->sumClick();
    ClientDataSet* cmp = form->CDS_ydzltj;
    QStringList rows;
    for (cmp->First(); !cmp->Eof(); cmp->Next())
        rows << QStringList{cmp->FieldByName(QStringLiteral("xm")).AsString(), cmp->FieldByName(QStringLiteral("beny")).AsString(),
                            cmp->FieldByName(QStringLiteral("sy")).AsString(), cmp->FieldByName(QStringLiteral("hb")).AsString(),
                            cmp->FieldByName(QStringLiteral("bz")).AsString()}
                    .join(QLatin1Char(' '));
    // March has 2 prospects for 5 visits, a rate of 40, and 1 order for 2 prospects, a rate of 50.
    // February has neither visits nor orders, so both its rates are 0 and the change is 100. The
    // prospects fall from 4 to 2, -50.00; levels B and C drop to nothing, -100.00.
    EXPECT_EQ(rows, (QStringList{S("来店/电总量 5 0 500.00 ↑"), S("留下资料数量 2 4 -50.00 ↓"), S("留资料率(%) 40 0 100 ↑"),
                                 S("订单数 1 0 100.00 ↑"), S("订单下率(%) 50 0 100 ↑"), S("意向客户数量H级 1 1 0.00 -"),
                                 S("意向客户数量A级 1 0 100.00 ↑"), S("意向客户数量B级 0 1 -100.00 ↓"),
                                 S("意向客户数量C级 0 2 -100.00 ↓")}));
    // (1 × 0.75 + 1 × 0.5) × 0.6 plus the dealer's open contracts
    const int open = count(QStringLiteral("select count(*) from xsht where jxsh = '100001' and zt in ('1', '2', '3')"));
    // The bracket is 1.25 and times 0.6 makes 0.75; with 3 open contracts the label reads 3.75.
    // The format with 15 digits writes no trailing zeros.
    EXPECT_EQ(form->Label_forecastValue->text(), QString::number(0.75 + open, 'g', 15));
    EXPECT_TRUE(form->Label_forecastValue->isVisible());
    // April: no traffic and no prospects, March's figures stand as the month before
    form->MaskEdit1->setMonth(QStringLiteral("202504"));
    // The sum is pressed without a search for April first, so the comparison must follow the month
    // in the field and not the rows last searched.
    form->sumClick();
    cmp->First();
    EXPECT_EQ(cmp->FieldByName(QStringLiteral("beny")).AsString() + QLatin1Char(' ') + cmp->FieldByName(QStringLiteral("sy")).AsString(),
              QStringLiteral("0 5"));
    // setText puts in a month 13, which the search must refuse with the warning announced here.
    form->MaskEdit1->setText(QStringLiteral("2025/13"));
    dialogs().expectWarning(S("月份信息输入有误，请重新输入！"));
    form->searchClick();
}

TEST_P(FunnelTables, IndicatorsAreWholeRatesOfTheProspects) {
    // Of the eight prospects, 1 to 3 are closed, 4 alone came by recommendation and 1 to 5 have sj
    // set to 是. The number also serves as the day, so this pattern holds up to 9.
    for (int i = 1; i <= 8; ++i)
        addProspect(QStringLiteral("I%1").arg(i),
                    {QStringLiteral("jqrq=2025030%1").arg(i), i <= 3 ? S("zhjg=已成交") : S("zhjg=待定"),
                     i == 4 ? S("xxly=朋友推荐") : S("xxly=路过"), i <= 5 ? S("sj=是") : S("sj=否")});
    // Two follow-up rows of the same prospect: hfrs counts people, so it must stay at 1.
    exec(QStringLiteral("insert into jxs_gkjdnr (jxsh, zyh, bh) values ('100001', 'I1', '1'), ('100001', 'I1', '2')"));
    auto* form = open<Tgkzbtjf>();
    form->DateTimePicker1->setValue(QStringLiteral("20250301"));
    form->DateTimePicker2->setValue(QStringLiteral("20250331"));
    form->sumClick();
    ClientDataSet* ds = form->cds_gkzbtj;
    QStringList values;
    for (const char* f : {"jks", "cjs", "cjl", "scsjs", "scsjl", "hfrs", "hfl", "zjrs", "zjl", "zbrs", "zbl"})
        values << ds->FieldByName(QLatin1String(f)).AsString();
    // With 8 prospects the rates land on halves, and these go to the even neighbour: 3/8 is 37.5
    // and shows 38%, 5/8 is 62.5 and shows 62%, 1/8 is 12.5 and shows 12%.
    EXPECT_EQ(values.join(QLatin1Char(' ')), QStringLiteral("8 3 38% 5 62% 1 12% 1 12% 0 0%"));
    // A month without prospects brings a message in place of a row of zeros.
    form->DateTimePicker1->setValue(QStringLiteral("20200101"));
    form->DateTimePicker2->setValue(QStringLiteral("20200131"));
    dialogs().expectInfo(S("      选择的统计范围内没有数据，请重试！        "));
    form->sumClick();
}

TEST_P(FunnelTables, LostCustomersByReasonAndOtherBrands) {
    // Adds the kind of analysis that is chosen in ComboBox1 below.
    exec(QStringLiteral("insert into b_zbfxfl (lx) values ('车系')"));
    addProspect(QStringLiteral("L1"), {"jqrq=20250305", "zhjg=已战败", "zbyy=价格", "cx=S5"});
    addProspect(QStringLiteral("L2"), {"jqrq=20250306", "zhjg=已战败", "zbyy=价格", "cx=E3"});
    // L1, a prospect for S5, has looked at K5 in two follow-ups and L2, for E3, at M3 in one; the
    // page by other brands counts these rows.
    exec(QStringLiteral("insert into jxs_gkjdnr (jxsh, zyh, bh, ygcx) values ('100001', 'L1', '1', 'K5'), "
                        "('100001', 'L1', '2', 'K5'), ('100001', 'L2', '1', 'M3')"));
    auto* form = open<Tjxszbfxf>();
    form->MaskEdit1->setMonth(QStringLiteral("202503"));
    form->ComboBox1->setText(S("车系"));
    form->sumClick();
    // The series come sorted, with the total as the last row.
    EXPECT_EQ(columnTexts(form->cds_jxszbfx, "车系"), (QStringList{"E3", "S5", S("合计")}));
    // The two series and the total row make 3 here; the page by other brands leaves its total out
    // of the label.
    EXPECT_EQ(form->Label_count->text(), S("共检索到<3>条数据"));
    EXPECT_EQ(form->DBGrid1->columns().first().width, 100);
    // The second page works on a range of days, so changing to it switches the month field off and
    // the day fields on.
    form->PageControl1->setCurrentIndex(Tjxszbfxf::ByOtherBrand);
    EXPECT_TRUE(form->DateTimePicker1->isEnabled());
    EXPECT_FALSE(form->MaskEdit1->isEnabled());
    form->DateTimePicker1->setValue(QStringLiteral("20250301"));
    form->DateTimePicker2->setValue(QStringLiteral("20250331"));
    form->sumClick();
    ClientDataSet* m = form->cds1;
    ASSERT_TRUE(m->Locate(S("车型"), QStringLiteral("S5")));
    // Both follow-ups of L1 count, although they belong to one prospect.
    EXPECT_EQ(m->FieldByName(QStringLiteral("K5")).AsString(), QStringLiteral("2"));
    // A pair of series and brand without a follow-up stays empty and does not show 0.
    EXPECT_EQ(m->FieldByName(QStringLiteral("M3")).AsString(), QString());
    ASSERT_TRUE(m->Locate(S("车型"), S("合计")));
    EXPECT_EQ(m->FieldByName(QStringLiteral("K5")).AsString(), QStringLiteral("2"));
    EXPECT_EQ(m->FieldByName(QStringLiteral("M3")).AsString(), QStringLiteral("1"));
    // Every series among the dealer's prospects gets a row, whatever the month or outcome, so the
    // number is counted over the whole table without a date.
    const int series = count(QStringLiteral("select count(distinct trim(cx)) from jxs_gkjd where jxsh = '100001' and "
                                            "coalesce(trim(cx), '') <> ''"));
    EXPECT_EQ(m->RecordCount(), series + 1);
    EXPECT_EQ(form->Label_count->text(), S("共检索到<") + QString::number(series) + S(">条数据"));
}

TEST_P(FunnelTables, LevelControlExportsOnlyRows) {
    auto* form = open<Tjxsjbgkf>();
    form->MaskEdit1->setMonth(QStringLiteral("202503"));
    form->searchClick();
    EXPECT_TRUE(form->cds_jxsjbgk->IsEmpty());
    form->exportClick(); // nothing: no dialog expected
    exec(QStringLiteral("insert into jxsjbgk (jxsh, yd, khmc, cx, rq01) values ('100001', '202503', '周先生', 'S5', 'A')"));
    form->searchClick();
    ASSERT_EQ(form->cds_jxsjbgk->RecordCount(), 1);
    // With a row present the export opens its dialog, which the test closes at once without
    // exporting.
    dialogs().expectModal(QStringLiteral("Tshuchu_f"), [](QDialog& d) { d.reject(); });
    form->exportClick();
    // Once the dialog has been opened, T_MBDYB must hold rows under this key.
    EXPECT_EQ(count(QStringLiteral("select count(*) from T_MBDYB where mkmc = 'qzkhjbgk'")) > 0, true);
}

TEST_P(FunnelTables, ControlTablesReadTheirRows) {
    // Two days with 1 and 2 in drdd, which the footer must add up to 3.00.
    exec(QStringLiteral("insert into b_jxjdgk (jxsh, rq, gsmc, drdd, ljdd) values ('100001', '20250310', 'x', 1, 3), "
                        "('100001', '20250311', 'x', 2, 5)"));
    // One name begins with 王 and the other ends with it, which tells the search for a part of the
    // name from the search for a prefix.
    exec(QStringLiteral("insert into b_jxjdgk_xyy_1 (jxsh, rq, xsy, drdd) values ('100001', '20250311', '王芳', 1), "
                        "('100001', '20250311', '张王', 2)"));
    // the daily control over two days, its footer sums
    auto* daily = open<Tjxjdgkf>();
    daily->findChild<DBDateEdit*>(QStringLiteral("DateTimePicker1"))->setValue(QStringLiteral("20250301"));
    daily->DateTimePicker2->setValue(QStringLiteral("20250331"));
    daily->searchClick();
    EXPECT_EQ(columnTexts(daily->dataSet(), "rq"), (QStringList{"20250310", "20250311"}));
    EXPECT_EQ(daily->Label_count->text(), S("共检索到【 2 】条纪录"));
    EXPECT_EQ(daily->Grid->footerText(QStringLiteral("drdd")), QStringLiteral("3.00"));
    delete daily;
    // Cleared because the form is already gone; TearDown would otherwise delete it a second time.
    form_ = nullptr;
    // KPI status: a month is required; only the latest day of the dealer counts
    auto* kpi = open<Txskpif>();
    kpi->MaskEdit1->clear();
    dialogs().expect(S("信息"), S("月份不可为空！"));
    kpi->searchClick();
    kpi->MaskEdit1->setMonth(QStringLiteral("202503"));
    kpi->searchClick();
    // Counts by the same rule as the form: the dealer's latest day of all, and only if it lies in
    // March 2025. Should the demo hold a later day, 0 rows are expected.
    const int latest = count(QStringLiteral("select count(*) from b_jxjdgk where jxsh = '100001' and rq = (select max(rq) "
                                            "from b_jxjdgk where jxsh = '100001') and rq like '202503%'"));
    EXPECT_EQ(kpi->dataSet()->RecordCount(), latest);
    delete kpi;
    form_ = nullptr;
    // the per-salesperson control matches names containing the text; the monthly performance a prefix
    auto* perDay = open<Tjxjdgk_xsy>();
    perDay->Edit1->setText(S("王"));
    perDay->DateTimePicker1->setValue(QStringLiteral("20250311"));
    perDay->DateTimePicker2->setValue(QStringLiteral("20250311"));
    perDay->searchClick();
    // Both 王芳 and 张王 contain the text.
    EXPECT_EQ(perDay->dataSet()->RecordCount(), 2);
    delete perDay;
    form_ = nullptr;
    auto* monthly = open<Txsyydjx_f>();
    monthly->Edit1->setText(S("王"));
    monthly->MaskEdit1->setMonth(QStringLiteral("202503"));
    monthly->searchClick();
    // The monthly figures also come from the dealer's latest day, so the March rows show only when
    // no later day exists.
    const bool marchIsLatest =
        text(QStringLiteral("select max(rq) from b_jxjdgk_xyy_1 where jxsh = '100001'")) == QLatin1String("20250311");
    // 张王 does not begin with 王 and stays out, unlike in the form before.
    EXPECT_EQ(columnTexts(monthly->dataSet(), "xsy"), marchIsLatest ? QStringList{S("王芳")} : QStringList{});
}

TEST_P(FunnelTables, TheCollectionSummaryCountsTheDayAndTheMonthUpToIt) {
    // Around the chosen 10th there is one visit earlier in the month, one on the day and one on
    // the day after, which must not be counted at all.
    addProspect(QStringLiteral("C1"), {"jqrq=20250301", "lffs=来店", "czy=甲"});
    addProspect(QStringLiteral("C2"), {"jqrq=20250310", "lffs=来店", "czy=甲"});
    addProspect(QStringLiteral("C3"), {"jqrq=20250310", "lffs=网络", "czy=甲"});
    addProspect(QStringLiteral("C4"), {"jqrq=20250311", "lffs=来店", "czy=甲"});
    auto* form = open<Tqzkhhzf>();
    form->DateTimePicker1->setValue(QStringLiteral("20250310"));
    form->searchClick();
    ClientDataSet* ds = form->dataSet();
    ASSERT_TRUE(ds->Locate(QStringLiteral("czy"), S("甲")));
    QStringList v;
    for (const char* f : {"ld", "ldzrs", "wl", "wlzrs", "dd", "dhzrs"})
        v << ds->FieldByName(QLatin1String(f)).AsString();
    // Each pair is the day's figure and the month's up to that day: visits 1 and 2, since C1 of
    // the 1st joins C2; network 1 and 1; calls none.
    EXPECT_EQ(v.join(QLatin1Char(' ')), QStringLiteral("1 2 1 1 0 0"));
}

// The two control tables show their figures under bands: a caption over each group's columns.
TEST_P(FunnelTables, ControlTablesGroupTheirColumnsUnderBands) {
    struct Case {
        const char* band;
        QStringList fields;
    };
    // Keyed by caption, so bands with the same caption would fall together and the last one would
    // remain; the size checked below is thus the number of different captions.
    auto bandsOf = [](DataGrid* grid) {
        QMap<QString, QStringList> out;
        for (const GridBand& b : grid->bands()) out.insert(b.caption, b.fields);
        return out;
    };
    auto* collection = open<Tqzkhhzf>();
    const auto collectionBands = bandsOf(collection->Grid);
    // The columns that belong to no group are expected under an empty caption.
    for (const Case& c : {Case{"", {"fgsh", "fgsjc", "czy"}}, Case{"来店", {"ld", "ldzrs"}}, Case{"老客户介绍", {"lkh", "lkhzrs"}},
                          Case{"其他", {"qt", "qtzrs"}}})
        EXPECT_EQ(collectionBands.value(S(c.band)), c.fields) << c.band;
    EXPECT_EQ(collectionBands.size(), 8);
    EXPECT_EQ(collection->Grid->captionOf(collection->Grid->columns().at(3)), S("当日"));
    delete collection;
    form_ = nullptr;
    auto* monthly = open<Txsyydjx_f>();
    // Read straight from the grid and not through the map, which sorts by caption, because the
    // order of the bands is tested here.
    QStringList captions;
    for (const GridBand& b : monthly->Grid->bands()) captions << b.caption;
    EXPECT_EQ(captions.join(QLatin1Char(',')), S("销售员,销量,保险,装璜,分期付款,上牌服务费,二手车信息,直接差价,总差价"));
    EXPECT_EQ(bandsOf(monthly->Grid).value(S("二手车信息")), QStringList{QStringLiteral("ztsl")});
}

TEST_P(FunnelTables, DepositCustomersWithoutAVehicleHaveNoStock) {
    // Only D1 qualifies: D2 has the state 5 and D3 a deposit of 0. D1 names no vehicle, so it is
    // reported as out of stock and has no day of receipt.
    exec(QStringLiteral("insert into xsht (htbh, jxsh, zt, qyrq, dj, yhmc, xsy, dph) values "
                        "('D1', '100001', '1', '20250305', 5000, '甲客户', '王芳', ''), "
                        "('D2', '100001', '5', '20250305', 5000, '乙客户', '王芳', ''), "
                        "('D3', '100001', '1', '20250305', 0, '丙客户', '王芳', '')"));
    auto* form = open<Tddkf_f>();
    form->DateTimePicker1->setValue(QStringLiteral("20250301"));
    form->DateTimePicker2->setValue(QStringLiteral("20250331"));
    form->searchClick();
    ClientDataSet* ds = form->dataSet();
    ASSERT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("zyzk")).AsString(), S("无现货"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("rkrq")).AsString(), QString());
}

TEST_P(FunnelTables, TheForecastWorkbookHoldsEverySalesperson) {
    QTemporaryDir dir;
    QDir().mkpath(GetExeDir() + QStringLiteral("/excel"));
    // QFile::copy does not overwrite, so a template left by an earlier run has to be removed
    // first.
    QFile::remove(GetExeDir() + QStringLiteral("/excel/mb1.xlsx"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TARVIK_RESOURCES "/excel/mb1.xlsx"), GetExeDir() + QStringLiteral("/excel/mb1.xlsx")));
    // With today in May 2025 the workbook spans February to May.
    setToday(QStringLiteral("20250515"));
    // 甲: new in February, signed in March; 乙: carried from before January, never signed
    addProspect(QStringLiteral("F1"), {"czy=甲", "jqrq=20250210", "qyrq=20250320"});
    addProspect(QStringLiteral("F2"), {"czy=乙", "jqrq=20241210"});
    addTraffic(QStringLiteral("KF1"), QStringLiteral("20250211"), S("首次到店"), S("甲"));
    const QString path = dir.filePath(QStringLiteral("forecast"));
    dialogs().expectSaveFile(path);
    dialogs().setLenient(true);
    WriteForecastWorkbook(nullptr);
    Workbook book;
    // The name was given without an ending, so ".xlsx" must have been added.
    ASSERT_TRUE(book.load(path + QStringLiteral(".xlsx")));
    const Sheet& s = book.sheets[0];
    EXPECT_EQ(s.text(0, 0), S("零售目标预测和分解工具(202505)"));
    // The months' headings stand four columns apart, one block of columns per month.
    EXPECT_EQ(QStringList({s.text(1, 1), s.text(1, 5), s.text(1, 9), s.text(1, 13)}),
              QStringList({"202502", "202503", "202504", "202505"}));
    // The name and the 13 cells after it: four each for February, March and April, then the first
    // cell of May. An unknown name gives an empty text, so the comparison fails readably.
    auto rowOf = [&](const QString& who) {
        for (int r = 3; r < s.rowCount(); ++r)
            if (s.text(r, 0) == who) return s.rowTexts(r).mid(0, 14).join(QLatin1Char(' '));
        return QString();
    };
    // February: 1 visit, 1 new; March: carried 1, signed 1; April and May: nothing carried
    EXPECT_EQ(rowOf(S("甲")), S("甲 1 1 0 0 0 0 1 1 0 0 0 0 0"));
    // 乙 arrived in December, before the first month shown, and never signed, so the third cell of
    // each block carries the 1 forward, and May begins with it.
    EXPECT_EQ(rowOf(S("乙")), S("乙 0 0 1 0 0 0 1 0 0 0 1 0 1"));
    // every salesperson of the dealer has a row, the totals below them
    const int people = count(QStringLiteral("select count(distinct czy) from jxs_gkjd where jxsh = '100001'"));
    // The names start at row index 3 and one row lies between the last of them and the total: with
    // 2 people they take 3 and 4, and the total stands at 6.
    EXPECT_EQ(s.text(3 + people + 1, 0), S("合计"));
    EXPECT_EQ(s.rowHeights.value(4), 16);
    // the salespeople's cells, A to Z, in hairline boxes
    for (int col : {0, 13, 25}) {
        const SheetCell* cell = s.cell(4, col);
        // Stops here when the cell does not exist, since its format is read through the pointer
        // next.
        ASSERT_NE(cell, nullptr) << col;
        EXPECT_EQ(cell->format.borders, CellFormat::AllBorders) << col;
        EXPECT_EQ(cell->format.borderLine, CellFormat::HairLine) << col;
    }
    // a name that ends in .xlsx keeps it
    dialogs().expectSaveFile(dir.filePath(QStringLiteral("again.xlsx")));
    WriteForecastWorkbook(nullptr);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("again.xlsx"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("again.xlsx.xlsx"))));
}

// The TEST_P cases above run only through this instantiation, once for each backend.
TARVIK_ON_EVERY_BACKEND(FunnelTables);

} // namespace
