/*
 * Tests the prospect statistics form, together with the SQL and the small calculations behind it.
 * The month, rate and day number tests stand alone; the form tests share a fixture that stores
 * four prospects, four visits and two calls, few enough to work out each expected figure by hand.
 * A test opens the form for a date range, picks a tab and runs the count, which fills the dataset
 * of that tab; the checks read that dataset. Detail checks go one step further and open the list
 * behind the row where the cursor stands.
 */
#include "core/datam.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "prospects/gkjdtjmx.h"
#include "reports/funnelparts.h"
#include "reports/funnelsql.h"
#include "reports/qzkhtj.h"
#include "reports/tests/funnelfixture.h"
#include "testing/statementcheck.h"
#include "testing/testparams.h"

#include <QApplication>
#include <QTabWidget>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

TEST(FunnelStatements, EveryStatementPrepares) {
    ExpectStatementsPrepare(FunnelStatements());
}

TEST(FunnelParts, MonthsAndWholeRates) {
    // Going back from January must also change the year: 202601 less 4 months is 202509. The last
    // case crosses the year end forwards.
    EXPECT_EQ(ShiftMonth(QStringLiteral("202601"), -1), QStringLiteral("202512"));
    EXPECT_EQ(ShiftMonth(QStringLiteral("202601"), -4), QStringLiteral("202509"));
    EXPECT_EQ(ShiftMonth(QStringLiteral("202605"), -3), QStringLiteral("202602"));
    EXPECT_EQ(ShiftMonth(QStringLiteral("202612"), 1), QStringLiteral("202701"));
    // An exact half goes to the even neighbour: 1 of 8 is 12.5 and gives 12, 3 of 8 is 37.5 and
    // gives 38. Rounding halves up would give 13 and 63 for the first and third of these eighths.
    // A total of 0 gives 0.
    const struct {
        double count, total;
        qint64 rate;
    } rates[] = {{3, 8, 38}, {1, 8, 12}, {5, 8, 62}, {7, 8, 88}, {0, 8, 0}, {2, 0, 0}, {1, 3, 33}, {2, 5, 40}};
    for (const auto& r : rates)
        EXPECT_EQ(WholeRate(r.count, r.total), r.rate) << r.count << "/" << r.total;
}

// The day numbers of "yyyymmdd" texts in SQL give the days between two dates on every backend.
class DayNumbers : public ::testing::TestWithParam<TestBackend> {
  protected:
    TestServer ts{GetParam()};
};

TEST_P(DayNumbers, DifferencesAreTheDaysBetween) {
    // The pairs cover the leap rules: from 28 February to 1 March is 2 days in 2024 and 2000 but 1
    // day in 1900. One pair runs backwards and must give -5, and one has equal dates and gives 0.
    const char* pairs[][2] = {{"20240228", "20240301"}, {"20231231", "20240101"}, {"20000228", "20000301"},
                              {"19000228", "19000301"}, {"20261217", "20270118"}, {"20250301", "20250301"},
                              {"20250306", "20250301"}, {"19991231", "20280229"}};
    for (const auto& p : pairs) {
        const QString a = QLatin1String(p[0]), b = QLatin1String(p[1]);
        // The later text is put first, so the result has the sign of QDate::daysTo from a to b.
        // Only the difference is compared, which leaves each backend free to count its days from a
        // start of its own.
        const QString sql = QStringLiteral("select %1 - %2").arg(DayNumberSql(QStringLiteral("'%1'").arg(b)),
                                                               DayNumberSql(QStringLiteral("'%1'").arg(a)));
        const int expected = QDate::fromString(a, QStringLiteral("yyyyMMdd")).daysTo(QDate::fromString(b, QStringLiteral("yyyyMMdd")));
        EXPECT_EQ(ts.db().scalar(sql).toInt(), expected) << p[0] << " " << p[1];
        // A time is a text of hours and minutes: '1745' must give 17 * 60 + 45 = 1065.
        EXPECT_EQ(ts.db().scalar(QStringLiteral("select %1").arg(MinuteOfDaySql(QStringLiteral("'1745'")))).toInt(), 17 * 60 + 45);
    }
}
TARVIK_ON_EVERY_BACKEND(DayNumbers);

// Fixture with the prospects, visits and calls that the expected figures rest on. Adding or
// changing a record here shifts the counts in several tests at once.
class ProspectStatistics : public FunnelOnBackend {
  protected:
    void SetUp() override {
        FunnelOnBackend::SetUp();
        if (IsSkipped()) return;
        // 甲: a showroom prospect signed after ten days (4 minutes' stay), a telephone prospect without times;
        // 乙: a prospect without series or colour who left before he came; 丁: signed in April.
        addProspect(QStringLiteral("T250301"),
                    {"czy=甲", "jqrq=20250301", "lffs=来店", "sj=是", "zhjg=已成交", "qyrq=20250311", "gjcs=2",
                     "zhgjsj=20250306100000", "cx=S5", "ys=红", "jqsj=1000", "ldsj=1004", "khlb=A级"});
        // This colour null and the empty colour of T250315 fall into the same group, which
        // therefore counts 2. The arrival 0000 is taken as no time, so the stay tab puts this
        // prospect under notime in spite of its 1200.
        addProspect(QStringLiteral("T250302"), {"czy=甲", "jqrq=20250302", "lffs=来电", "zhjg=待定", "gjcs=0",
                                                "zhgjsj=", "cx=S5", "ys=null", "jqsj=0000", "ldsj=1200"});
        addProspect(QStringLiteral("T250315"),
                    {"czy=乙", "jqrq=20250315", "lffs=来店", "sj=否", "zhjg=null", "cx=null", "ys=", "jqsj=1030", "ldsj=1000"});
        addProspect(QStringLiteral("T250401"), {"czy=丁", "jqrq=20250401", "lffs=来店", "zhjg=已成交", "qyrq=20250402",
                                                "gjcs=0", "cx=E3", "ys=白"});
        // 丙 has a visit but no prospect, which tests that a visit alone does not bring a
        // salesperson onto the tab.
        addTraffic(QStringLiteral("K250301A"), QStringLiteral("20250301"), S("首次到店"), S("甲"));
        addTraffic(QStringLiteral("K250301B"), QStringLiteral("20250301"), S("首次到店"), S("甲"));
        addTraffic(QStringLiteral("K250316"), QStringLiteral("20250316"), S("再次到店"), S("乙"));
        addTraffic(QStringLiteral("K250317"), QStringLiteral("20250317"), S("首次到店"), S("丙"));
        addCall(QStringLiteral("D250301"), QStringLiteral("20250301"), S("首次"), S("呼入"), S("甲"));
        addCall(QStringLiteral("D250302"), QStringLiteral("20250302"), S("首次"), S("呼出"), S("甲"));
    }

    // The default range is March 2025, which leaves out T250401. The dates are set after the form
    // is shown and its events are handled, so that the range of the test is the last one set.
    Tqzkhtj_u* open(const char* from = "20250301", const char* to = "20250331") {
        form_ = new Tqzkhtj_u;
        form_->show();
        QApplication::processEvents();
        form_->DateTimePicker1->setValue(QLatin1String(from));
        form_->DateTimePicker2->setValue(QLatin1String(to));
        return form_;
    }
    void TearDown() override {
        delete form_;
        FunnelOnBackend::TearDown();
    }
    // The rows of a tab as "category=count" texts (the count field of the tab).
    QStringList rows(Tqzkhtj_u::Tab tab, const char* count) {
        // sumClick counts for the tab that is current, so the tab must be chosen first. The loop
        // leaves the cursor at the end of the dataset.
        form_->PageControl1->setCurrentIndex(tab);
        form_->sumClick();
        ClientDataSet* ds = form_->DataSets[tab];
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->Fields(0).AsString().trimmed() + QLatin1Char('=') + ds->FieldByName(QLatin1String(count)).AsString();
        return out;
    }
    QString cell(Tqzkhtj_u::Tab tab, const QString& category, const char* field) {
        ClientDataSet* ds = form_->DataSets[tab];
        for (ds->First(); !ds->Eof(); ds->Next())
            if (ds->Fields(0).AsString().trimmed() == category) return ds->FieldByName(QLatin1String(field)).AsString();
        return QStringLiteral("<none>");
    }
    Tqzkhtj_u* form_ = nullptr;
};

TEST_P(ProspectStatistics, SalespeopleRatesUseTheirOwnDivisors) {
    open();
    form_->PageControl1->setCurrentIndex(Tqzkhtj_u::BySalesperson);
    form_->sumClick();
    // For 甲, djl is 2 registrations over 3 first contacts (lds 1 + jds 2), 66.67, while cjl is 1
    // signed of 2 registered, 50.00. sjl is 100.00, so its divisor is 1 and not the 2
    // registrations. pjgjsj is 5, the days from 20250301 to 20250306.
    const struct {
        const char* czy;
        const char* field;
        const char* value;
    } cases[] = {
        {"甲", "lds", "1"},    {"甲", "jds", "2"},     {"甲", "lddjs", "1"}, {"甲", "ldhdjs", "1"}, {"甲", "djs", "2"},
        {"甲", "djl", "66.67"}, {"甲", "ecjds", "0"}, {"甲", "ecdjl", "0.00"}, {"甲", "sjs", "1"},   {"甲", "sjl", "100.00"},
        {"甲", "cjs", "1"},    {"甲", "cjl", "50.00"}, {"甲", "gjcs", "2"},  {"甲", "pjgjsj", "5"},
        // no first visit or call: the registration rate is 0; the repeat visit counts against registrations
        {"乙", "djl", "0.00"}, {"乙", "ecjds", "1"}, {"乙", "ecdjl", "100.00"}, {"乙", "sjl", "0.00"}, {"乙", "pjgjsj", ""},
    };
    ClientDataSet* ds = form_->DataSets[Tqzkhtj_u::BySalesperson];
    for (const auto& c : cases) {
        ASSERT_TRUE(ds->Locate(QStringLiteral("czy"), S(c.czy))) << c.czy;
        const Field& f = ds->FieldByName(QLatin1String(c.field));
        // Compares the text as displayed, so the two decimals of "0.00" are tested too. Locate has
        // moved the cursor, and the view row is taken from it.
        EXPECT_EQ(ds->displayTextAt(ds->viewRowOfCursor(), f), S(c.value)) << c.czy << " " << c.field;
    }
    // 丙 received a visitor but registered nobody: not on the tab; no total row here
    EXPECT_FALSE(ds->Locate(QStringLiteral("czy"), S("丙")));
    // Only 甲 and 乙 remain: 丁 registered in April, outside the range.
    EXPECT_EQ(ds->RecordCount(), 2);
}

TEST_P(ProspectStatistics, CategoryTabsCountGroupsAndAppendTheirTotal) {
    open();
    // The prospect without a series forms a group of its own with an empty name. It counts among
    // the 2 series of the total row as well as in the sum 1 + 2 = 3.
    EXPECT_EQ(rows(Tqzkhtj_u::BySeries, "xhjdcs"), (QStringList{S("=1"), S("S5=2"), S("合计: 车系 2=3")}));
    // the final result keeps a missing value apart from an empty one
    EXPECT_EQ(rows(Tqzkhtj_u::ByResult, "jgjdcs").size(), 4);
    EXPECT_EQ(rows(Tqzkhtj_u::ByResult, "jgjdcs").last(), S("合计: 3=3"));
    EXPECT_EQ(rows(Tqzkhtj_u::ByDay, "rqjds"),
              (QStringList{S("2025-03-01=1"), S("2025-03-02=1"), S("2025-03-15=1"), S("合计: 3=3")}));
    EXPECT_EQ(rows(Tqzkhtj_u::ByColour, "ysjdcs"), (QStringList{S("=2"), S("红=1"), S("合计: 2=3")}));
    // This tab gets no total row. The check after it finds a single pending change in the series
    // dataset: its total row, which was appended on the client.
    EXPECT_EQ(rows(Tqzkhtj_u::ByVisitWay, "num"), (QStringList{S("来店=2"), S("来电=1")}));
    // nothing written to the server
    EXPECT_EQ(form_->DataSets[Tqzkhtj_u::BySeries]->ChangeCount(), 1);
}

TEST_P(ProspectStatistics, AnEmptyRangeShowsOnlyTheTotalRowsAndKeepsTheCloseRates) {
    open("20250301", "20250430");
    // Each month's rate is its signed prospects over those of the whole range: 1 of 4 is 25 for
    // both. Divided by the month's own prospects, April would give 100. The total row has no rate.
    EXPECT_EQ(rows(Tqzkhtj_u::ByCloseRate, "cjl"), (QStringList{S("2025-03=25"), S("2025-04=25"), S("合计: 2=")}));
    // The days from registration to signing: 20250301 to 20250311 is 10, and for April 20250401 to
    // 20250402 is 1.
    EXPECT_EQ(cell(Tqzkhtj_u::ByCloseRate, S("2025-03"), "pjcjzq"), QStringLiteral("10"));
    EXPECT_EQ(cell(Tqzkhtj_u::ByCloseRate, S("2025-03"), "pjkccs"), QStringLiteral("3"));
    EXPECT_EQ(cell(Tqzkhtj_u::ByCloseRate, S("2025-04"), "pjcjzq"), QStringLiteral("1"));
    form_->DateTimePicker1->setValue(QStringLiteral("20200101"));
    form_->DateTimePicker2->setValue(QStringLiteral("20200131"));
    // January 2020 lies before the stored records, so only the total row is left on these tabs.
    // The texts are compared exactly, including the missing blank after the colon on the
    // ByExpectation tab.
    const struct {
        Tqzkhtj_u::Tab tab;
        const char* count;
        const char* total;
    } cases[] = {{Tqzkhtj_u::BySeries, "xhjdcs", "合计: 车系 0=0"}, {Tqzkhtj_u::ByModel, "xhjdcs", "合计: 车型 0=0"},
                 {Tqzkhtj_u::ByExpectation, "yqjdcs", "合计:0=0"},   {Tqzkhtj_u::BySource, "xxjdcs", "合计: 0=0"},
                 {Tqzkhtj_u::ByLevel, "lbjdcs", "合计: 0=0"},       {Tqzkhtj_u::ByPlace, "clsydjdcs", "合计: 0=0"}};
    for (const auto& c : cases)
        EXPECT_EQ(rows(c.tab, c.count), QStringList{S(c.total)}) << c.total;
    // the close rates keep the last result
    EXPECT_EQ(rows(Tqzkhtj_u::ByCloseRate, "cjl").size(), 3);
}

TEST_P(ProspectStatistics, StayBandsAndTheirAverageRow) {
    open();
    form_->PageControl1->setCurrentIndex(Tqzkhtj_u::ByStay);
    form_->sumClick();
    ClientDataSet* ds = form_->DataSets[Tqzkhtj_u::ByStay];
    // 甲, 乙 and the average row.
    ASSERT_EQ(ds->RecordCount(), 3);
    auto row = [&](const char* who) {
        ds->Locate(QStringLiteral("czy"), S(who));
        QStringList out;
        for (const char* f : {"notime", "percent0", "<5", "percent1", "5<=_<10", ">=30", "num"})
            out << QString::number(ds->FieldByName(QLatin1String(f)).AsFloat());
        return out.join(QLatin1Char(' '));
    };
    // One of the two prospects has no time and the other stayed from 1000 to 1004, 4 minutes, so
    // each band holds 50 percent.
    EXPECT_EQ(row("甲"), QStringLiteral("1 50 1 50 0 0 2"));
    // a stay that ends before it began counts in the number only
    EXPECT_EQ(row("乙"), QStringLiteral("0 0 0 0 0 0 1"));
    // The number here is 2, the sum of the bands 1 + 1, although three prospects were counted: the
    // stay of 乙 from 1030 to 1000 is in no band and so not in this row.
    EXPECT_EQ(row("平均水平"), QStringLiteral("1 50 1 50 0 0 2"));
    // only a stay that ended before it began: the bands hold nothing and the average row's shares stay empty
    form_->ComboBox2->setText(S("乙"));
    form_->sumClick();
    ASSERT_TRUE(ds->Locate(QStringLiteral("czy"), S("平均水平")));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("percent0")).AsString(), QString());
    EXPECT_EQ(ds->FieldByName(QStringLiteral("num")).AsInteger(), 0);
}

TEST_P(ProspectStatistics, DetailsListTheRowsOfTheGroup) {
    open();
    // Counts the tab, stops the cursor on the wanted row and opens its detail, since detailClick
    // works from the current row. The handler is queued first and fills caption and numbers while
    // the modal list is open; the numbers are sorted so that the order of the list does not
    // matter.
    auto detail = [&](Tqzkhtj_u::Tab tab, const QString& category) {
        form_->PageControl1->setCurrentIndex(tab);
        form_->sumClick();
        ClientDataSet* ds = form_->DataSets[tab];
        for (ds->First(); !ds->Eof(); ds->Next())
            if (ds->Fields(0).AsString().trimmed() == category) break;
        QStringList numbers;
        QString caption;
        dialogs().expectModal(QStringLiteral("gkjdtjmxf"), [&](QDialog& d) {
            auto& detailForm = static_cast<Tgkjdtjmxf&>(d);
            caption = d.windowTitle();
            for (detailForm.cds_gkjd->First(); !detailForm.cds_gkjd->Eof(); detailForm.cds_gkjd->Next())
                numbers << detailForm.cds_gkjd->FieldByName(QStringLiteral("zyh")).AsString().trimmed();
        });
        form_->detailClick();
        numbers.sort();
        return caption + QLatin1Char(' ') + numbers.join(QLatin1Char(','));
    };
    // a colour lists that colour only; the empty group the prospects without one
    EXPECT_EQ(detail(Tqzkhtj_u::ByColour, S("红")), S("记录数【1】 T250301"));
    EXPECT_EQ(detail(Tqzkhtj_u::ByColour, QString()), S("记录数【2】 T250302,T250315"));
    EXPECT_EQ(detail(Tqzkhtj_u::ByDay, S("2025-03-02")), S("记录数【1】 T250302"));
    EXPECT_EQ(detail(Tqzkhtj_u::BySalesperson, S("甲")), S("记录数【2】 T250301,T250302"));
    // the total row's detail is empty
    EXPECT_EQ(detail(Tqzkhtj_u::BySeries, S("合计: 车系 2")), S("记录数【0】 "));
    // The close rate row of April needs a range that includes April. Its detail then lists only
    // the prospect of that month.
    form_->DateTimePicker2->setValue(QStringLiteral("20250430"));
    EXPECT_EQ(detail(Tqzkhtj_u::ByCloseRate, S("2025-04")), S("记录数【1】 T250401"));
}

TEST_P(ProspectStatistics, TheSeriesAndSalespersonNarrowTheCount) {
    open();
    form_->ComboBox1->setText(QStringLiteral("S5"));
    EXPECT_EQ(rows(Tqzkhtj_u::ByVisitWay, "num"), (QStringList{S("来店=1"), S("来电=1")}));
    // The series must be cleared before the salesperson is set: the only prospect of 乙 has no
    // series, so with S5 still chosen nothing would be left.
    form_->ComboBox1->setText(QString());
    form_->ComboBox2->setText(S("乙"));
    // A visit way without a prospect has no row at all, so 来电 is missing here rather than shown
    // with 0.
    EXPECT_EQ(rows(Tqzkhtj_u::ByVisitWay, "num"), (QStringList{S("来店=1")}));
}

TARVIK_ON_EVERY_BACKEND(ProspectStatistics);

} // namespace
