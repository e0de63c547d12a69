// The showroom traffic list and entry on the demo database: the numbers and batches of new and
// classified visits, the delete refusal of a visit turned into a prospect, and the statistics by
// hour band, day, month (with and without a month before), week and weekday, the list's clickable
// captions, and the pictures of the entry's classification buttons.

#include "core/datam.h"
#include "core/pub.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "prospects/klml.h"
#include "prospects/klnr.h"
#include "prospects/trafficsql.h"
#include "prospects/visitstats.h"
#include "testing/loggedinclient.h"
#include "testing/statementcheck.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QEnterEvent>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <functional>

using namespace tarvik;
using namespace tarvik::testing;

TEST(TrafficStatements, EveryStatementPreparesOnEveryBackend) {
    ExpectStatementsPrepare(TrafficStatements());
}

// ---------------------------------------------------------------- counting rules

TEST(VisitStats, HourBandsAtTheirEdges) {
    struct Case {
        const char* time;
        int band; // 0: 0～8, 1: 8~9 … 11: 18~24
    } cases[] = {{"000000", 0}, {"075959", 0},  {"080000", 1},  {"085959", 1},
                 {"090000", 2}, {"175959", 10}, {"180000", 11}, {"235959", 11}};
    // Each case counts a single visit. Its own band must hold 1 and the other eleven 0, so a time
    // on an edge can neither fall between two bands nor land in both.
    for (const Case& c : cases) {
        const QVector<int> counts = CountHourBands({{"20261201", QString::fromLatin1(c.time), "A"}});
        for (int band = 0; band < 12; ++band)
            EXPECT_EQ(counts[band], band == c.band ? 1 : 0) << c.time << " band " << band;
        EXPECT_EQ(counts[12], 1) << "the whole day";
    }
}

TEST(VisitStats, ABatchCountsOncePerBandAndOnceForTheDay) {
    // Four people of one batch, two of them after eight; a second batch alone.
    const QVector<StatsRow> rows{{"20261201", "075000", "B1"},
                                 {"20261201", "075500", "B1"},
                                 {"20261201", "080100", "B1"},
                                 {"20261201", "081000", "B1"},
                                 {"20261202", "081500", "B2"}};
    // B1 is counted once before eight and once after it, and B2 once after eight, which gives 1
    // and 2. The total in index 12 is 2 and not the sum 3, because B1 remains one batch over the
    // whole day.
    const QVector<int> counts = CountHourBands(rows);
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(counts[1], 2);
    EXPECT_EQ(counts[12], 2);
    const QVector<Count> days = CountByDay(rows);
    ASSERT_EQ(days.size(), 2);
    EXPECT_EQ(days[0].key, QStringLiteral("2026-12-01"));
    EXPECT_EQ(days[0].num, 1);
}

TEST(VisitStats, MonthOnMonthAgainstThisMonthsOwnCount) {
    struct Case {
        int num, previous;
        double change;
        const char* word;
    } cases[] = {{4, 0, 100.00, "上升"}, {4, 4, 0.00, "持平"}, {4, 6, -50.00, "下降"}, {3, 1, 66.67, "上升"}};
    // The change is divided by this month's count, not by the previous one: 4 against 6 gives (4 -
    // 6) / 4, or -50, and 3 against 1 gives 2 / 3, rounded to 66.67. Without that rounding to two
    // decimals the exact comparison would fail. A previous count of 0 comes out as 100.
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(MonthOnMonth(c.num, c.previous), c.change) << c.num << "/" << c.previous;
        EXPECT_EQ(TrendWord(MonthOnMonth(c.num, c.previous)), QString::fromUtf8(c.word));
    }
}

TEST(VisitStats, WeeksStartOnSundayWithTheFirstOfJanuaryInWeekOne) {
    // 2026-01-01 is a Thursday: the first Sunday, 4 January, opens week 2.
    EXPECT_EQ(WeekOfYear(QDate(2026, 1, 1)), 1);
    EXPECT_EQ(WeekOfYear(QDate(2026, 1, 3)), 1);
    EXPECT_EQ(WeekOfYear(QDate(2026, 1, 4)), 2);
    // From 4 January, the start of week 2, to 17 December are 347 days, which is 49 full weeks and
    // 4 days. 2 plus 49 gives week 51.
    EXPECT_EQ(WeekOfYear(QDate(2026, 12, 17)), 51);
    EXPECT_EQ(WeekdayName(QDate(2026, 12, 14)), QStringLiteral("星期一"));
    // Sunday opens the week in the numbering above, but its name is still 星期日.
    EXPECT_EQ(WeekdayName(QDate(2026, 12, 20)), QStringLiteral("星期日"));
}

// ---------------------------------------------------------------- the forms

namespace {

// Prepares visits directly on the server, past the client's data sets, so an open list does not
// see such changes until it reads again. The tests use this both to set up rows and to play
// another workstation.
class TrafficTest : public LoggedInTest {
  protected:
    QVariant scalar(const QString& sql) { return client().server().scalar(sql); }
    void exec(const QString& sql) { client().server().exec(sql); }
    // Takes the day from the server as yyyymmdd text. Rows made with it match the day the server
    // works with, whatever the clock of the machine running the tests says.
    QString today() { return scalar(QStringLiteral("select sys_date()")).toString(); }
    // A null lb is written as SQL null, which is an unclassified visit; an empty but non-null
    // string would be stored as ''. The values are put between quotes without escaping, so they
    // must not contain a quote themselves.
    void visit(const QString& zyh, const QString& rq, const QString& sj, const QString& lb,
               const QString& pch, const QString& glzyh = QString()) {
        exec(QStringLiteral(
                 "insert into klb (zyh, jxsh, rq, sj, lb, pch, glzyh) values ('%1', '100001', '%2', "
                 "'%3', %4, '%5', '%6')")
                 .arg(zyh, rq, sj,
                      lb.isNull() ? QStringLiteral("null") : QLatin1Char('\'') + lb + QLatin1Char('\''), pch,
                      glzyh));
    }
    // E1 a first visit at 09:30 and E2 a return visit at 15:30, both today.
    void morningFirstAndAfternoonReturnVisits() {
        visit(QStringLiteral("E1"), today(), QStringLiteral("093000"), QStringLiteral("首次到店"),
              QStringLiteral("E1"));
        visit(QStringLiteral("E2"), today(), QStringLiteral("153000"), QStringLiteral("再次到店"),
              QStringLiteral("E2"));
    }
    // The unclassified visitors C1 and C2 of today at the counter: the entry opened on them as 分类
    // opens it, with the script classifying them.
    void classifyAtTheCounter(const std::function<void(QDialog&, Tklnrf&, Tklmlf&)>& script) {
        // C1 comes five seconds before C2. The scripts rely on this order: the entry opens on C1
        // and moves to C2 after the first save.
        visit(QStringLiteral("C1"), today(), QStringLiteral("090000"), QString(), QStringLiteral("C1"));
        visit(QStringLiteral("C2"), today(), QStringLiteral("090005"), QString(), QStringLiteral("C2"));
        // The list is declared before the entry because the entry works on the list's data set and
        // must be destroyed first. For the same reason the script can follow the current visit
        // through the list.
        Tklmlf list;
        // The script is queued before the entry is shown, since ExecModal returns only once the
        // dialog is closed. By then the script has already run.
        dialogs().expectModal(QStringLiteral("klnrf"),
                              [&](QDialog& d) { script(d, static_cast<Tklnrf&>(d), list); });
        Tklnrf entry(list.cds_klml);
        entry.OpenMode = QStringLiteral("xg");
        ExecModal(entry);
    }
};

} // namespace

TEST_F(TrafficTest, ANewVisitTakesADocumentNumberAndIsItsOwnBatch) {
    Tklmlf list;
    // This script runs inside newAction below and has to end in a save or a close, or the action
    // would not return.
    dialogs().expectModal(QStringLiteral("klnrf"), [&](QDialog& d) {
        auto& entry = static_cast<Tklnrf&>(d);
        EXPECT_EQ(entry.OpenMode, QStringLiteral("new"));
        // The name is set on the list's data set, not on a control: list and entry share the
        // record being added.
        list.cds_klml->FieldByName("khdw").SetAsString(QStringLiteral("王先生"));
        entry.rbReturn->setChecked(true);
        entry.saveAction->run();
    });
    list.newAction->run();
    // The list shows its search again with the new visit, and counts it.
    const int listed = scalar(QStringLiteral("select count(*) from klb where jxsh = '100001' and rq between '%1' and '%2'")
                                  .arg(list.fromDate()->value(), list.toDate()->value()))
                           .toInt();
    // The expected count is read from the server with the list's own dates, because the demo
    // database already holds visits. A fixed number would depend on that data.
    EXPECT_EQ(list.cds_klml->RecordCount(), listed);
    EXPECT_TRUE(list.cds_klml->Locate(QStringLiteral("khdw"), QStringLiteral("王先生")));
    EXPECT_FALSE(list.countLabel()->isHidden());
    EXPECT_EQ(list.countLabel()->text(), QStringLiteral("共检索到【 %1 】份来店客户纪录").arg(listed));
    const QString zyh = scalar(QStringLiteral("select zyh from klb where khdw = '王先生'")).toString();
    // The number is a 0, then year and month with two digits each, then five more characters. A
    // visit in December 2026 gets 02612 and five more.
    ASSERT_EQ(zyh.size(), 10);
    EXPECT_TRUE(zyh.startsWith(QLatin1Char('0')));
    EXPECT_EQ(zyh.mid(1, 4), today().mid(2, 4));
    // A visitor who is not joined to others carries their own number as batch number, which makes
    // a lone visit count as one batch in the statistics.
    EXPECT_EQ(scalar(QStringLiteral("select pch from klb where khdw = '王先生'")).toString(), zyh);
    EXPECT_EQ(scalar(QStringLiteral("select lb from klb where khdw = '王先生'")).toString(),
              QStringLiteral("再次到店"));
    EXPECT_EQ(scalar(QStringLiteral("select jdr from klb where khdw = '王先生'")).toString(), OperatorName);
}

TEST_F(TrafficTest, FirstVisitThenSameBatchGivesTheCounterRowsOneBatch) {
    classifyAtTheCounter([&](QDialog& d, Tklnrf& entry, Tklmlf& list) {
        EXPECT_EQ(list.cds_klml->FieldByName("zyh").AsString().trimmed(), QStringLiteral("C1"));
        // The brackets are empty because the prepared visit has no receptionist. The question
        // comes up while the key is handled, so its answer must be queued first.
        dialogs().expect(QStringLiteral("提示"), QStringLiteral("接待人是否为[]？"), mbYes);
        entry.firstVisitKey(); // F5: C1 is a first visit and opens the batch
        EXPECT_EQ(entry.CurrentBatchNo, QStringLiteral("C1"));
        // Saving C1 moved the shared data set on to the next unclassified visit, and the next key
        // acts on that one.
        EXPECT_EQ(list.cds_klml->FieldByName("zyh").AsString().trimmed(), QStringLiteral("C2"));
        entry.sameBatchKey(); // F10: C2 came with C1
        // With C2 classified nothing is left to do and the entry closes itself. The script does
        // not close it.
        EXPECT_EQ(d.result(), QDialog::Accepted) << "no unclassified visit is left";
    });
    EXPECT_EQ(scalar(QStringLiteral("select lb from klb where zyh = 'C1'")).toString(),
              QStringLiteral("首次到店"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from klb where zyh = 'C2'")).toInt(), 0)
        << "the second person got a number of the batch path";
    // The second person's new number is not known in advance, so the row is found through the
    // batch it shares with C1.
    const QString second =
        scalar(QStringLiteral("select zyh from klb where pch = 'C1' and zyh <> 'C1'")).toString();
    // This form differs from that of a single new visit: six digits of year and month plus four of
    // serial, without the leading 0. For December 2026 it starts with 202612.
    ASSERT_EQ(second.size(), 10);
    EXPECT_EQ(second.left(6), today().left(6)) << "yyyymm and a four-digit serial";
    EXPECT_EQ(scalar(QStringLiteral("select lb from klb where zyh = '%1'").arg(second)).toString(),
              QStringLiteral("首次到店"));
}

// Classifying the counter's visitors the entry stays open on the next one; another workstation
// deletes that one meanwhile: its save is refused, told by the refused row and then in the entry's
// own words, the entry stays on it and only the first visitor is written.
TEST_F(TrafficTest, AVisitorDeletedMeanwhileIsRefusedInItsOwnWordsAndTheEntryStaysOnIt) {
    classifyAtTheCounter([&](QDialog& d, Tklnrf& entry, Tklmlf& list) {
        entry.staffKey(); // F8: C1 is staff
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(list.cds_klml->FieldByName("zyh").AsString().trimmed(), QStringLiteral("C2"));
        // The row is deleted on the server only. The entry still shows C2 and has no sign of the
        // deletion until it tries to save.
        exec(QStringLiteral("delete from klb where zyh = 'C2'"));
        // The two messages are expected in this order: first the refusal of the row, then the
        // entry's own report. Both must be used up, which the check for pending dialogs confirms.
        dialogs()
            .expect(ApplicationTitle(), QStringLiteral("该记录已被其他用户修改或删除，请重新读取后再保存。"))
            .expectInfo(QStringLiteral("信息保存失败。"));
        entry.returnKey(); // F9
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(dialogs().pending(), 0);
        EXPECT_EQ(list.cds_klml->FieldByName("zyh").AsString().trimmed(), QStringLiteral("C2"));
        // The refused classification is still unsaved, so closing asks whether to give it up. The
        // trailing blanks belong to the expected text.
        dialogs().expect(QStringLiteral("警告信息"), QStringLiteral("确认放弃保存当前信息吗？             "),
                         mbYes);
        d.reject();
    });
    // Each visitor is saved separately, so the failure on C2 does not take back what was written
    // for C1.
    EXPECT_EQ(scalar(QStringLiteral("select lb from klb where zyh = 'C1'")).toString(),
              QStringLiteral("员工"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from klb where zyh = 'C2'")).toInt(), 0);
}

TEST_F(TrafficTest, SameBatchBeforeAnyFirstVisitUsesTheHighestBatch) {
    const QString day = today();
    // Z9 is years old but highest as text: it sorts after C3 and after batch numbers that begin
    // with a digit. The row therefore shows that the highest number counts and not the latest
    // date.
    visit(QStringLiteral("Z9"), QStringLiteral("20200101"), QStringLiteral("100000"),
          QStringLiteral("首次到店"), QStringLiteral("Z9"));
    visit(QStringLiteral("C3"), day, QStringLiteral("090000"), QString(), QStringLiteral("C3"));
    Tklmlf list;
    dialogs().expectModal(QStringLiteral("klnrf"),
                          [&](QDialog& d) { static_cast<Tklnrf&>(d).sameBatchKey(); });
    Tklnrf entry(list.cds_klml);
    entry.OpenMode = QStringLiteral("xg");
    ExecModal(entry);
    // The two rows are Z9 itself and the visitor who has just joined its batch.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from klb where pch = 'Z9'")).toInt(), 2);
}

TEST_F(TrafficTest, AVisitTurnedIntoAProspectCannotBeDeleted) {
    // D1 carries a prospect number in its last argument and D2 does not. That link is what blocks
    // the deletion.
    visit(QStringLiteral("D1"), today(), QStringLiteral("100000"), QStringLiteral("员工"),
          QStringLiteral("D1"), QStringLiteral("G261200001"));
    visit(QStringLiteral("D2"), today(), QStringLiteral("100000"), QStringLiteral("首次到店"),
          QStringLiteral("D2"));
    Tklmlf list;
    list.searchAction->run();
    ASSERT_TRUE(list.cds_klml->Locate(QStringLiteral("zyh"), QStringLiteral("D1")));
    // Only the refusal is expected here. For a linked visit the question whether to delete must
    // not come up at all, whereas D2 below is asked about first.
    dialogs().expectInfo(QStringLiteral("该来店客流已生成潜客，不能删除。"));
    list.deleteAction->run();
    ASSERT_TRUE(list.cds_klml->Locate(QStringLiteral("zyh"), QStringLiteral("D2")));
    dialogs().expect(QStringLiteral("提示"), QStringLiteral("确认要删除该客户信息吗？"), mbYes);
    dialogs().expectInfo(QStringLiteral("该客户信息删除成功。"));
    list.deleteAction->run();
    // The row that is left is D1, which was refused.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from klb where zyh in ('D1', 'D2')")).toInt(), 1);
}

TEST_F(TrafficTest, StatisticsCountBatchesOfVisitsOnly) {
    // The figures below are exact, so the visits of the demo database have to go first.
    exec(QStringLiteral("delete from klb"));
    // November: one batch; December: a batch of three, a return visit, staff and an unclassified row.
    visit(QStringLiteral("N1"), QStringLiteral("20261110"), QStringLiteral("100000"),
          QStringLiteral("首次到店"), QStringLiteral("N1"));
    visit(QStringLiteral("A1"), QStringLiteral("20261201"), QStringLiteral("075959"),
          QStringLiteral("首次到店"), QStringLiteral("A1"));
    visit(QStringLiteral("A2"), QStringLiteral("20261201"), QStringLiteral("080000"),
          QStringLiteral("首次到店"), QStringLiteral("A1"));
    visit(QStringLiteral("A3"), QStringLiteral("20261201"), QStringLiteral("080010"),
          QStringLiteral("首次到店"), QStringLiteral("A1"));
    visit(QStringLiteral("B1"), QStringLiteral("20261202"), QStringLiteral("120000"),
          QStringLiteral("再次到店"), QStringLiteral("B1"));
    visit(QStringLiteral("S1"), QStringLiteral("20261202"), QStringLiteral("120000"), QStringLiteral("员工"),
          QStringLiteral("S1"));
    visit(QStringLiteral("U1"), QStringLiteral("20261202"), QStringLiteral("120000"), QString(),
          QStringLiteral("U1"));
    Tklmlf list;
    // The range is set before a tab is chosen, because the change of tab already counts with it.
    list.fromDate()->setValue(QStringLiteral("20261201"));
    list.toDate()->setValue(QStringLiteral("20261231"));

    list.tabs()->setCurrentIndex(1); // 按时段: the tab change counts
    ClientDataSet* hours = list.stats()->dataSet(StatsPage::Hours);
    // A1 falls before eight, while A2 and A3 share one count in the next band. At noon only the
    // return visit counts; the staff and unclassified rows of the same minute are left out. The
    // total is 2, since the batch of three spans two bands but is counted once.
    EXPECT_EQ(hours->FieldByName("sj0").AsString(), QStringLiteral("1"));
    EXPECT_EQ(hours->FieldByName("sj8").AsString(), QStringLiteral("1"));
    EXPECT_EQ(hours->FieldByName("sj12").AsString(), QStringLiteral("1"));
    EXPECT_EQ(hours->FieldByName("hj").AsString(), QStringLiteral("2"));

    list.tabs()->setCurrentIndex(3); // 按月份, with November before it
    ClientDataSet* months = list.stats()->dataSet(StatsPage::Month);
    // November lies outside the chosen range and gets no row of its own. It is still read as the
    // month to compare with: 2 batches against 1 give (2 - 1) / 2, or 50 percent.
    ASSERT_EQ(months->RecordCount(), 1);
    EXPECT_EQ(months->FieldByName("yf").AsString(), QStringLiteral("2026-12"));
    EXPECT_EQ(months->FieldByName("num").AsInteger(), 2);
    EXPECT_DOUBLE_EQ(months->FieldByName("hb").AsFloat(), 50.0);
    EXPECT_EQ(months->FieldByName("bz").AsString(), QStringLiteral("上升"));
    EXPECT_EQ(list.countLabel()->text(), QStringLiteral("共【1】条记录，累计【2】人！"));

    // Without a month before it.
    exec(QStringLiteral("delete from klb where zyh = 'N1'"));
    // The same data set is filled again, so the pointer taken above stays usable. With nothing in
    // November the change is 100, the result for a previous count of 0.
    list.statsAction->run();
    EXPECT_DOUBLE_EQ(months->FieldByName("hb").AsFloat(), 100.0);

    list.tabs()->setCurrentIndex(5); // 按星期
    ClientDataSet* weekdays = list.stats()->dataSet(StatsPage::Weekday);
    // 1 December 2026 is a Tuesday and the 2nd a Wednesday. Weekdays without visits get no row,
    // and the first row is the Tuesday.
    ASSERT_EQ(weekdays->RecordCount(), 2);
    EXPECT_EQ(weekdays->FieldByName("xq").AsString(), QStringLiteral("星期二"));

    // An empty range says so.
    list.fromDate()->setValue(QStringLiteral("20250101"));
    list.toDate()->setValue(QStringLiteral("20250131"));
    dialogs().expectInfo(QStringLiteral("没有找到满足该条件的记录！"));
    list.statsAction->run();
}

TEST_F(TrafficTest, TheSearchTakesOnlyTheFilledFields) {
    morningFirstAndAfternoonReturnVisits();
    Tklmlf list;
    list.kind->setCurrentText(QStringLiteral("再次到店"));
    list.searchAction->run();
    // The expected number comes from a query with the kind and the two dates only. If an empty
    // field also became a condition, the list would find fewer rows than this.
    EXPECT_EQ(list.cds_klml->RecordCount(),
              scalar(QStringLiteral(
                         "select count(*) from klb where jxsh = '100001' and lb = '再次到店' and rq >= '%1' "
                         "and rq <= '%2'")
                         .arg(list.fromDate()->value(), list.toDate()->value()))
                  .toInt());
    // The first entry of the box stands for no choice of kind. E1 at 09:30 is then kept out by the
    // time filter alone, and E2 at 15:30 passes.
    list.kind->setCurrentIndex(0);
    list.timeFrom->setValue(QStringLiteral("120000"));
    list.searchAction->run();
    EXPECT_FALSE(list.cds_klml->Locate(QStringLiteral("zyh"), QStringLiteral("E1")));
    EXPECT_TRUE(list.cds_klml->Locate(QStringLiteral("zyh"), QStringLiteral("E2")));
    EXPECT_TRUE(list.countLabel()->text().startsWith(QStringLiteral("共检索到【 ")));
}

// Before its first search the list shows its columns under their captions, as it will after it,
// not the one calculated column alone.
TEST_F(TrafficTest, BeforeItsFirstSearchTheListShowsItsColumnsCaptions) {
    Tklmlf list;
    list.show();
    QApplication::processEvents();
    // The data set must still be closed here, otherwise the captions could come from loaded data
    // and the test would prove nothing about the state before a search.
    ASSERT_FALSE(list.cds_klml->Active());
    const QAbstractItemModel* m = list.grid()->model();
    QStringList shown;
    // The column count is checked as well, so a grid with too few columns gives a shorter list and
    // a readable mismatch.
    for (int c = 0; c < m->columnCount() && c < 5; ++c)
        shown << m->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("流水号"), QStringLiteral("类别"), QStringLiteral("客户名称"),
                                  QStringLiteral("电话"), QStringLiteral("日期")}));
    list.searchAction->run();
    ASSERT_TRUE(list.cds_klml->Active());
    EXPECT_EQ(list.grid()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("流水号"));
}

TEST_F(TrafficTest, ClickingTheCaptionsTheCountOrTheBranchOrChoosingAKindSearches) {
    morningFirstAndAfternoonReturnVisits();
    Tklmlf list;
    list.show();
    QLabel *kindCaption = nullptr, *branchCaption = nullptr;
    // The captions are found through the field they belong to, not by their text or position.
    // Their texts are then checked separately.
    for (QLabel* caption : list.queryPanel()->findChildren<QLabel*>()) {
        if (caption->buddy() == list.kind) kindCaption = caption;
        if (caption->buddy() == list.branch) branchCaption = caption;
    }
    ASSERT_TRUE(kindCaption && branchCaption);
    EXPECT_EQ(kindCaption->text(), QStringLiteral("类别"));
    EXPECT_EQ(branchCaption->text(), QStringLiteral("销售网点"));
    list.kind->setCurrentText(QStringLiteral("再次到店"));
    list.timeFrom->setValue(QStringLiteral("120000"));

    const QVector<std::pair<const char*, QWidget*>> clicks{{"类别", kindCaption},
                                                           {"销售网点", branchCaption},
                                                           {"the count line", list.countLabel()},
                                                           {"the branch field", list.branch}};
    for (const auto& [what, widget] : clicks) {
        SCOPED_TRACE(what);
        // The list is closed and the count line emptied before each click, so an open data set
        // afterwards can only come from this click and not from the one before.
        list.cds_klml->Close();
        list.countLabel()->clear();
        QTest::mouseClick(widget, Qt::LeftButton);
        // Events still waiting are handled first, so a search that was put off until after the
        // click has run before the checks.
        QCoreApplication::processEvents();
        ASSERT_TRUE(list.cds_klml->Active()) << "the click searched";
        EXPECT_TRUE(list.cds_klml->Locate(QStringLiteral("zyh"), QStringLiteral("E2")));
        EXPECT_FALSE(list.cds_klml->Locate(QStringLiteral("zyh"), QStringLiteral("E1")))
            << "the kind and time filters held";
        EXPECT_TRUE(list.countLabel()->text().startsWith(QStringLiteral("共检索到【 ")));
    }

    // Choosing another kind searches with it at once.
    list.cds_klml->Close();
    // The time filter has to go, since E1 at 09:30 would otherwise be missing even with the right
    // kind.
    list.timeFrom->setValue(QString());
    list.kind->setCurrentText(QStringLiteral("再次到店"));
    list.kind->setFocus();
    // The choice is made with the keyboard because setting the text from code does not count as a
    // user's choice for a combo box. Up moves from 再次到店 to the entry before it.
    QTest::keyClick(list.kind, Qt::Key_Up); // to "首次到店"
    QCoreApplication::processEvents();
    ASSERT_EQ(list.kind->currentText(), QStringLiteral("首次到店"));
    ASSERT_TRUE(list.cds_klml->Active());
    EXPECT_TRUE(list.cds_klml->Locate(QStringLiteral("zyh"), QStringLiteral("E1")));
    EXPECT_FALSE(list.cds_klml->Locate(QStringLiteral("zyh"), QStringLiteral("E2")));
}

TEST_F(TrafficTest, ThePictureUnderTheMouseLightsUpAndRestsWhenTheMouseLeaves) {
    Tklmlf list;
    Tklnrf entry(list.cds_klml);
    entry.OpenMode = QStringLiteral("new");
    // One style sheet serves as the normal state for all four buttons, so the comparisons below
    // also require them to look alike at rest.
    const QString normal = entry.picStaff->styleSheet();
    ASSERT_FALSE(normal.isEmpty());
    auto hover = [](QWidget* w, QEvent::Type type) {
        if (type == QEvent::Enter) {
            // The events are made by hand and sent directly, so the test does not depend on a real
            // pointer. sendEvent returns after the button has handled the event, and the checks
            // can follow at once.
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QCoreApplication::sendEvent(w, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(w, &leave);
        }
    };
    const QList<QToolButton*> pics{entry.picFirst, entry.picStaff, entry.picReturn, entry.picBatch};
    for (QToolButton* pic : pics) {
        SCOPED_TRACE(pic->objectName().toStdString());
        hover(pic, QEvent::Enter);
        // All four buttons are checked after each entry, as a button that stayed lit from an
        // earlier round would go unnoticed if only the current one were looked at.
        for (QToolButton* other : pics) {
            EXPECT_EQ(other->property("highlighted").toBool(), other == pic);
            EXPECT_EQ(other->styleSheet() != normal, other == pic);
        }
        hover(pic, QEvent::Leave);
        for (QToolButton* other : pics) {
            EXPECT_FALSE(other->property("highlighted").toBool());
            EXPECT_EQ(other->styleSheet(), normal) << "back to the normal picture";
        }
    }

    // A visit opened for editing keeps its pictures as they are.
    entry.OpenMode = QStringLiteral("open");
    // Only the opening mode differs from the rounds above, so the mode alone keeps the picture
    // from lighting up.
    hover(entry.picFirst, QEvent::Enter);
    EXPECT_EQ(entry.picFirst->styleSheet(), normal);
}

TEST_F(TrafficTest, LeavingAnEmptyTelephoneLooksNobodyUp) {
    // Visitors registered without a telephone must not be offered as the new visitor's earlier visit.
    visit(QStringLiteral("F1"), today(), QStringLiteral("090000"), QStringLiteral("首次到店"), QStringLiteral("F1"));
    // An empty telephone on a stored visit is the trap: a lookup with an empty value would find F1
    // and offer 赵先生.
    exec(QStringLiteral("update klb set dh = '', khdw = '赵先生' where zyh = 'F1'"));
    visit(QStringLiteral("F2"), today(), QStringLiteral("100000"), QStringLiteral("首次到店"), QStringLiteral("F2"));
    exec(QStringLiteral("update klb set dh = '13577770123', khdw = '钱女士' where zyh = 'F2'"));
    Tklmlf list;
    list.searchAction->run();
    dialogs().expectModal(QStringLiteral("klnrf"), [&](QDialog& d) {
        auto& entry = static_cast<Tklnrf&>(d);
        // Blanks alone must count as empty, too. Both values are tried before a real number, while
        // no question has been asked yet.
        for (const char* blank : {"", "   "}) {
            list.cds_klml->FieldByName("dh").SetAsString(QString::fromLatin1(blank));
            entry.phoneLookup();
            EXPECT_EQ(dialogs().pending(), 0);
            // No dialog is expected at this point, so the pending count alone would say little.
            // The list of recorded texts shows that no question came up.
            EXPECT_TRUE(dialogs().texts().isEmpty()) << dialogs().texts().join(QLatin1Char('|')).toStdString();
        }
        EXPECT_NE(list.cds_klml->FieldByName("khdw").AsString(), QStringLiteral("赵先生"));
        // A telephone that was registered is still offered.
        list.cds_klml->FieldByName("dh").SetAsString(QStringLiteral("13577770123"));
        // Answering yes copies the earlier visitor's name into the new record and selects the
        // return visit, since the person has been here before.
        dialogs().expect(QStringLiteral("提示！"), QStringLiteral("发现该电话已经做过登记，是否调出相应信息？"), mbYes);
        entry.phoneLookup();
        EXPECT_EQ(list.cds_klml->FieldByName("khdw").AsString().trimmed(), QStringLiteral("钱女士"));
        EXPECT_TRUE(entry.rbReturn->isChecked());
        // The new record has been filled but not saved, so rejecting the entry asks first. The
        // visit is given up, and newAction can return.
        dialogs().expect(QStringLiteral("警告信息"), QStringLiteral("确认放弃保存当前信息吗？             "), mbYes);
        d.reject();
    });
    list.newAction->run();
    EXPECT_EQ(dialogs().pending(), 0);
}
