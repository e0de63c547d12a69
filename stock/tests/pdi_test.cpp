// The PDI inspection: due dates at month ends, the per-kind list with its overdue count and
// location filter, marking by count, confirming, the all-due list, the vehicle window, printing,
// and the check items.
#include "core/datam2.h"
#include "platform/data/clientdataset.h"
#include "platform/report/reportpreview.h"
#include "platform/report/tests/reportfixture.h"
#include "platform/testing/ui/widgetfinders.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/formaction.h"
#include "platform/win/system.h"
#include "stock/pdijc.h"
#include "stock/pdisql.h"
#include "stock/pdixmwf.h"
#include "stock/stockforms.h"
#include "stock/tests/stockfixture.h"
#include "testing/loggedintransport.h"
#include "testing/statementcheck.h"

#include "buildpaths.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Takes the PDI inspection from the due-date arithmetic through the lists, the marks and the
// confirmation to the printed pages and the check items. Searching one kind fills dm2->cds_clxxcx,
// whose xzbz field carries the marks; the all-due button fills dm2->cds_jccx with a row for each
// vehicle and kind. Confirming works on the marked rows of the first list and records the date in
// jxs_clkc, so a test searches, moves to a row, marks it and then confirms. The lists also hold
// demo vehicles, which listed() leaves out but the counts in the labels and boxes include.
class Pdi : public StockFormTest {
  protected:
    void SetUp() override {
        StockFormTest::SetUp();
        RegisterStockForms();
        // The server's date is fixed in both spellings, which have to name the same day, so the
        // results do not depend on the day the test runs.
        ServerDate = QStringLiteral("2026-12-17");
        ServerDateCompact = QStringLiteral("20261217");
        // Reserved vehicles: P1 received exactly a month before the check date, P2 a day later, P3
        // long ago with its 3-month PDI recorded on a due date, P4 inspected a month ago.
        exec("insert into jxs_clkc (jxsh, dph, zt, ysrksj, kw, rq1_pdijc, rq3_pdijc, xh, wlh) values "
             "('100001', 'PDI0000000000001', '1', '20261117100000', 'A-01', '', '', 'X', 'W'), "
             "('100001', 'PDI0000000000002', '1', '20261118100000', 'C-01', '', '', 'X', 'W'), "
             "('100001', 'PDI0000000000003', '1', '20260601100000', 'B-02', '', '20260917', 'X', 'W'), "
             "('100001', 'PDI0000000000004', '1', '20261001100000', 'A-02', '20261205', '', 'X', 'W')");
    }
    void TearDown() override {
        // Previews are top-level windows that outlive the form's handler. They are closed and
        // their events processed before the base teardown, so that none is counted by a later test
        // looking for shown previews.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<report::ReportPreview*>(w)) p->close();
        QApplication::processEvents();
        StockFormTest::TearDown();
    }
    // The four vehicles of the fixture differ in their last digit, so 1 to 4 is enough to name
    // them in an expectation.
    static QStringList tails(const QStringList& vins) {
        QStringList t;
        for (const QString& v : vins) t << v.right(1);
        return t;
    }
    // The order of the list is kept, so comparing with listed() checks the sorting as well as the
    // choice of vehicles.
    QStringList listed() { return tails(column(dm2->cds_clxxcx, "dph").filter(QStringLiteral("PDI"))); }
    void searchKind(Tpdijc_F& form, const char* kind, QDate day = QDate(2026, 12, 17)) {
        form.jclb_cmb->setCurrentText(S(kind));
        form.jcrq_dtp->setDate(day);
        form.search_btnClick();
    }
};

TEST(PdiStatements, PrepareOnEveryBackend) {
    ExpectStatementsPrepare(PdiStatements());
}

// The due date is counted back from the check date, and a day the target month lacks becomes its
// last: 31 March less one month is 28 February 2026 but 29 February 2024, and 31 December less six
// months is 30 June.
TEST(PdiDueDates, AShorterMonthGivesItsLastDay) {
    const struct {
        QDate check;
        int months;
        QDate due;
    } cases[] = {{QDate(2026, 3, 31), 1, QDate(2026, 2, 28)},  {QDate(2024, 3, 31), 1, QDate(2024, 2, 29)},
                 {QDate(2026, 5, 31), 3, QDate(2026, 2, 28)},  {QDate(2026, 12, 31), 6, QDate(2026, 6, 30)},
                 {QDate(2026, 12, 17), 3, QDate(2026, 9, 17)}, {QDate(2026, 3, 15), 12, QDate(2025, 3, 15)},
                 {QDate(2027, 1, 31), 12, QDate(2026, 1, 31)}};
    for (const auto& c : cases) EXPECT_EQ(PdiDueDate(c.check, c.months), c.due) << c.check.toString().toStdString();
    EXPECT_EQ(PdiMonths(S("十二月PDI检查")), 12);
    // The number of months comes from the kind's name; the daily check has no interval and gives
    // 0.
    EXPECT_EQ(PdiMonths(S("日常检查")), 0);
}

TEST_F(Pdi, TheListOfAKindCountsTheOverdueAndFiltersByLocation) {
    Tpdijc_F form;
    form.show();
    EXPECT_EQ(form.jclb_cmb->currentIndex(), -1);
    searchKind(form, "一月PDI检查");
    // One month back from 17 December is 17 November: P1, received that day, is in, and P2, a day
    // later, is out. P4 came in October but was inspected on 5 December, so its recorded date
    // keeps it out.
    EXPECT_EQ(listed(), (QStringList{"1", "3"}));
    // With the two reserved demo vehicles received at the end of October, overdue too.
    EXPECT_EQ(form.jg_label->text(), S("共检索到【4】辆车！其中超过五天未做检查的有【3】辆车！"));
    // The 3-month PDI done on its due date is due again three months later.
    searchKind(form, "三月PDI检查");
    EXPECT_EQ(listed(), QStringList{"3"});
    // Three months back from 17 December is 17 September, the date recorded for P3. A check on the
    // 16th gives 16 September, one day before that record, so P3 is not yet due.
    searchKind(form, "三月PDI检查", QDate(2026, 12, 16));
    EXPECT_TRUE(listed().isEmpty());

    // The comma separates alternatives, so A,C finds A-01, A-02 and C-01, in the order of location
    // and not of vehicle number. The daily check has no due date, which is why P2 and P4 are
    // listed too.
    form.kw_edt->setText("A,C");
    searchKind(form, "日常检查");
    EXPECT_EQ(listed(), (QStringList{"1", "4", "2"}));
    form.kw_edt->setText("B-0");
    searchKind(form, "日常检查");
    EXPECT_EQ(listed(), QStringList{"3"});
}

TEST_F(Pdi, MarkedVehiclesTakeTheCheckDate) {
    Tpdijc_F form;
    form.show();
    searchKind(form, "日常检查");
    // The daily check can be listed but not confirmed: the box asks for an inspection kind before
    // any question is put.
    dialogs().expect(S("警告"), S("请选择一种检查类别！"));
    form.confirm_btnClick();
    form.cs_edt->setText("x");
    dialogs().expect(S("警告"), S("输入格式错误，请重新输入！"));
    form.markByCount();
    form.cs_edt->setText("2");
    // Ticking the box marks the rows by itself, as many as cs_edt says, without a call to
    // markByCount() from here.
    form.qx_chk->setChecked(true);
    EXPECT_EQ(column(dm2->cds_clxxcx, "xzbz").count("1"), 2);
    // An empty count stands for all rows of the list, unlike the x above, which is refused as no
    // number.
    form.cs_edt->clear();
    form.markByCount();
    EXPECT_EQ(column(dm2->cds_clxxcx, "xzbz").count("1"), dm2->cds_clxxcx->RecordCount());

    searchKind(form, "一月PDI检查");
    // The question comes before the look at the marks, so a yes is needed to reach the warning
    // that nothing is marked.
    dialogs().expect(S("提示"), S("你确定要进行【一月PDI检查】操作吗？"), mbYes);
    dialogs().expect(S("警告"), S("你没有选中待检查的车辆，请选中后再做相应检查！"));
    form.confirm_btnClick();
    moveTo(dm2->cds_clxxcx, "dph", "PDI0000000000001");
    form.toggleMark();
    // Answering no writes nothing and keeps the mark: the next confirmation finds P1 still marked
    // without another toggle.
    dialogs().expect(S("提示"), S("你确定要进行【一月PDI检查】操作吗？"), mbNo);
    form.confirm_btnClick();
    EXPECT_EQ(value("select rq1_pdijc from jxs_clkc where dph = 'PDI0000000000001'"), QString());
    dialogs().expect(S("提示"), S("你确定要进行【一月PDI检查】操作吗？"), mbYes);
    dialogs().expectInfo(S("一月PDI检查操作完毕,待检查【4】辆，已检查【1】辆！")); // two demo vehicles too
    form.confirm_btnClick();
    // The mark is a column of the stock row as well, and confirming resets it to 0 together with
    // writing the date, so the vehicle does not come up marked in the next inspection.
    EXPECT_EQ(value("select rq1_pdijc || '|' || xzbz from jxs_clkc where dph = 'PDI0000000000001'"), S("20261217|0"));
    // The list has been read again after confirming: P1 now carries a date within the month and
    // drops out.
    EXPECT_EQ(listed(), QStringList{"3"});
}

TEST_F(Pdi, TheAllDueListTheVehicleWindowAndPrinting) {
    Tpdijc_F form;
    form.show();
    form.jcrq_dtp->setDate(QDate(2026, 12, 17));
    form.due_btnClick();
    EXPECT_EQ(form.PageControl1->currentIndex(), Tpdijc_F::AllDue);
    // P3 is due for the 1-, 3- and 6-month PDIs; P1 for the 1-month one.
    QStringList kinds;
    for (dm2->cds_jccx->First(); !dm2->cds_jccx->Eof(); dm2->cds_jccx->Next())
        if (dm2->cds_jccx->FieldByName("dph").AsString().startsWith("PDI"))
            kinds << dm2->cds_jccx->FieldByName("dph").AsString().right(1) + dm2->cds_jccx->FieldByName("jclb").AsString();
    // P3 was received on 1 June, before the six-month limit of 17 June, so three kinds are due.
    // The twelve-month limit of 17 December 2025 lies before its arrival, so there is no fourth
    // row.
    EXPECT_EQ(kinds, (QStringList{S("1一月PDI检查"), S("3一月PDI检查"), S("3三月PDI检查"), S("3六月PDI检查")}));
    EXPECT_EQ(form.jg_label->text(), S("共检索到【%1】辆车！").arg(dm2->cds_jccx->RecordCount()));

    // The chassis number narrows the list to one vehicle, which leaves the window nothing to step
    // back or forward to.
    form.dph_edt->setText("PDI0000000000003");
    searchKind(form, "一月PDI检查");
    dialogs().expectModal(QStringLiteral("pdijcclxx_F"), [](QDialog& d) {
        auto& w = static_cast<Tpdijcclxx_F&>(d);
        EXPECT_FALSE(w.prior_btn->isEnabled());
        EXPECT_FALSE(w.next_btn->isEnabled());
        d.reject();
    });
    form.open_btnClick();

    // Printing reads the templates beside the program.
    const QString folder = GetExeDir() + QStringLiteral("/report");
    QDir().mkpath(folder);
    for (const char* name : {"pdijc_clqd2.rmf", "pdijc_clqd.rmf"}) {
        // QFile::copy does not overwrite an existing file, so a template left by an earlier run
        // has to go first.
        QFile::remove(folder + u'/' + QLatin1String(name));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TARVIK_REPORT_RESOURCES "/") + QLatin1String(name),
                                folder + u'/' + QLatin1String(name)));
    }
    // One print from the list of a kind and one from the all-due list give the two previews
    // counted below.
    form.print_btnClick();
    form.due_btnClick();
    form.print_btnClick();
    // Printing may narrow the all-due list for its own use but has to leave it unfiltered on the
    // screen.
    EXPECT_TRUE(dm2->cds_jccx->Filtered() == false);
    int shown = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<report::ReportPreview*>(w) && w->isVisible()) ++shown;
    EXPECT_EQ(shown, 2);
}

// The all-due list printed for one kind lists that kind's cars alone, on every page of its preview, of
// its print and of its export, and counts them, though the list takes its filter off as soon as the
// preview is asked for: sixty cars received in June are due for three kinds each.
TEST_F(Pdi, TheAllDuePrintOfAKindListsThatKindAloneOnEveryPage) {
    // Thirteen digits after PDM make 16 characters, a length the pattern for printed numbers below
    // accepts.
    for (int i = 1; i <= 60; ++i)
        exec(QStringLiteral("insert into jxs_clkc (jxsh, dph, zt, ysrksj, kw, rq1_pdijc, rq3_pdijc, xh, wlh) values "
                            "('100001', 'PDM%1', '1', '20260601100000', 'D-01', '', '', 'X', 'W')")
                 .arg(i, 13, 10, QChar('0')));
    Tpdijc_F form;
    form.show();
    form.jcrq_dtp->setDate(QDate(2026, 12, 17));
    form.due_btnClick();
    // The kind is chosen after the all-due list is filled and no search follows, so the list keeps
    // every kind and only the print is narrowed.
    form.jclb_cmb->setCurrentText(S("一月PDI检查"));
    ClientDataSet* due = dm2->cds_jccx;
    QStringList ofKind;
    int others = 0;
    for (due->First(); !due->Eof(); due->Next()) {
        if (due->FieldByName("jclb").AsString().trimmed() == S("一月PDI检查"))
            ofKind << due->FieldByName("dph").AsString().trimmed();
        else
            ++others;
    }
    ASSERT_GE(ofKind.size(), 60);
    // Sixty cars due for two further kinds give at least 120 rows that must not be printed. Both
    // limits are lower bounds because other vehicles are due as well.
    ASSERT_GE(others, 120);
    const QString folder = GetExeDir() + QStringLiteral("/report");
    QDir().mkpath(folder);
    QFile::remove(folder + QStringLiteral("/pdijc_clqd.rmf"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TARVIK_REPORT_RESOURCES "/pdijc_clqd.rmf"),
                            folder + QStringLiteral("/pdijc_clqd.rmf")));

    form.print_btnClick();
    EXPECT_FALSE(due->Filtered()) << "the list shows every kind again";
    const QList<report::ReportPreview*> previews = report::testing::ShownPreviews();
    ASSERT_EQ(previews.size(), 1);
    QTemporaryDir dir;
    const auto out = report::testing::ReadPreview(*previews.first(), dialogs(), dir.path());
    // The test cars have 16 characters and the demo vehicles 17, and the word boundaries keep the
    // pattern from matching part of a longer run.
    static const QRegularExpression vin(QStringLiteral("\\b[A-Z0-9]{16,17}\\b"));
    for (const auto& [what, pages] : out.named()) {
        SCOPED_TRACE(what);
        // A single page would not show whether the choice of kind still holds once the list has
        // dropped its filter.
        ASSERT_GE(pages.size(), 2);
        QStringList printed;
        for (const QStringList& onPage : report::testing::MatchesOnPages(pages, vin)) {
            EXPECT_FALSE(onPage.isEmpty());
            printed << onPage;
        }
        // The order on paper is not checked here, so both lists are sorted. They stay lists,
        // however, so a car printed twice or left out makes them differ.
        printed.sort();
        QStringList expected = ofKind;
        expected.sort();
        EXPECT_EQ(printed, expected) << "each car due for the kind once, no car of another kind";
        EXPECT_TRUE(pages.last().contains(S("共 %1 辆").arg(ofKind.size()))) << qPrintable(pages.last());
    }
    previews.first()->close();
}

TEST_F(Pdi, CheckItemsAreKeptInTheGrid) {
    Tpdixmwf_F form;
    form.show();
    EXPECT_EQ(dm->cds_pub->RecordCount(), 3);
    EXPECT_FALSE(form.save_btn->isEnabled());
    form.new_btnClick();
    EXPECT_TRUE(form.grid->isEditable());
    EXPECT_FALSE(form.delete_btn->isEnabled());
    const QPair<const char*, const char*> values[] = {{"jcxmdm", "04"}, {"jcxmmc", "雨刮"},   {"pdirkbz", "1"},
                                                      {"pdircbz", "1"}, {"pdibz1", "0"},       {"pdibz3", "1"},
                                                      {"pdibz6", "1"},  {"pdibz12", "1"},      {"pdickbz", "1"}};
    // The dealer's number is not among the values set, yet it is read back as 100001 below, so it
    // is filled in on the way to the table.
    for (const auto& [f, v] : values) dm->cds_pub->FieldByName(f).SetAsString(S(v));
    dialogs().expect(S("提示"), S("您确定要保存您所做的修改吗？"), mbYes);
    dialogs().expect(S("信息"), S("   信息保存成功！    "));
    form.save_btnClick();
    EXPECT_EQ(value("select jxsh || jcxmmc || pdibz1 from jxs_pdijcxm where jcxmdm = '04'"), S("100001雨刮0"));
    EXPECT_FALSE(form.grid->isEditable());
    // Deleting takes the row the dataset stands on, so it is moved to the new item before the
    // button is used.
    moveTo(dm->cds_pub, "jcxmdm", "04");
    dialogs().expect(S("提示"), S("您确定要删除该记录吗？"), mbYes);
    dialogs().expect(S("信息"), S("   信息删除成功！    "));
    form.delete_btnClick();
    EXPECT_EQ(count("select count(*) from jxs_pdijcxm where jcxmdm = '04'"), 0);
}

} // namespace

namespace {

// The operator's way through the form over the socket server: the kind as the list shows it on
// opening, a real double-click on 选中标志, the tick the cell shows then, and the confirmation.
using PdiOverSocket = OverSocket<Pdi>;
TEST_F(PdiOverSocket, ADoubleClickOnTheMarkShowsItsTickAndTheConfirmationRecordsTheDate) {
    Tpdijc_F form;
    // The form needs enough room for the mark column to be laid out, since the clicks below go to
    // the centre of its cell in the viewport.
    form.resize(1200, 700);
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.jclb_cmb->currentText(), QString()) << "no kind is chosen on opening";
    searchKind(form, "一月PDI检查");
    moveTo(dm2->cds_clxxcx, "dph", "PDI0000000000001");
    // RecNo counts from 1 and the rows of the grid's model from 0.
    const int row = dm2->cds_clxxcx->RecNo() - 1;
    const int col = form.kindGrid->modelColumnOf(QStringLiteral("xzbz"));
    ASSERT_GE(col, 0);
    QApplication::processEvents();
    const QModelIndex cell = form.kindGrid->model()->index(row, col);
    const QRect rect = form.kindGrid->visualRect(cell);
    ASSERT_TRUE(rect.isValid());
    QTest::mouseClick(form.kindGrid->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(form.kindGrid->viewport(), Qt::LeftButton, {}, rect.center());
    QApplication::processEvents();
    EXPECT_EQ(dm2->cds_clxxcx->FieldByName(QStringLiteral("xzbz")).AsString(), "1");
    // The dataset holds 1 while the cell shows a tick, so the value and its display are checked
    // separately.
    EXPECT_EQ(form.kindGrid->model()->index(row, col).data().toString(), S("√"));
    // The count is taken before confirming, because the list is read again afterwards and the
    // inspected vehicle leaves it.
    const int listedRows = dm2->cds_clxxcx->RecordCount();
    dialogs().expect(S("提示"), S("你确定要进行【一月PDI检查】操作吗？"), mbYes);
    dialogs().expectInfo(S("一月PDI检查操作完毕,待检查【%1】辆，已检查【1】辆！").arg(listedRows));
    // This goes through the button's action, where the tests above call confirm_btnClick()
    // directly.
    form.confirm_btn->run();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(value("select rq1_pdijc || '|' || xzbz from jxs_clkc where dph = 'PDI0000000000001'"), S("20261217|0"));
}

} // namespace
