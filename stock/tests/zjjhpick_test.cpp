// The fund-plan picker of the receiving note editor, and the wheel of the receiving list.
#include "core/datam.h"
#include "core/queries.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "stock/clrk.h"
#include "stock/rkdxj.h"
#include "stock/tests/receivingfixture.h"
#include "stock/xz_zjjh.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// SetUp replaces the plans with four known rows before each test, and the tests then drive the
// real forms against them. Each row has a different rq, so a test can name a plan by its date.
// serialOf turns that date into the serial the database gave the row.
class FundPlanPicker : public ReceivingTest {
  protected:
    void SetUp() override {
        // The base set-up comes first because exec below works through the client of the logged-in
        // fixture.
        ReceivingTest::SetUp();
        // Plans of the dealer filled in this month and last month, and one of another dealer (the
        // demo's own plans set aside).
        exec(S("delete from zjjh"));
        // The values are yf, jxsh, cx, rq and bh in that order. The last row has the month and
        // series of the first and a date inside the searched range, so only its dealer, 100002,
        // can keep it out of the results.
        const char* plans[][5] = {{"202612", "100001", "远澜S5", "20261203", "1"},
                                  {"202612", "100001", "远澜E3", "20261210", "2"},
                                  {"202611", "100001", "远澜S5", "20261105", "1"},
                                  {"202612", "100002", "远澜S5", "20261208", "1"}};
        for (const auto& p : plans)
            exec(S("insert into zjjh (yf, jxsh, cx, rq, bh, xh, ys, czy, zt) values ('%1', '%2', '%3', '%4', "
                   "%5, '', '', '李娜', '1')")
                     .arg(S(p[0]), S(p[1]), S(p[2]), S(p[3]), S(p[4])));
    }
    // The insert above gives no lsh, so it has to be read back. As rq is unique among the four
    // rows, the query yields one value.
    QString serialOf(const char* rq) { return value(S("select lsh from zjjh where rq = '%1'").arg(S(rq))); }
};

TEST_F(FundPlanPicker, SearchesTheDealersPlansOfTheRangeMonthAndSeries) {
    Txz_zjjhf picker;
    EXPECT_EQ(picker.windowTitle(), S("资金计划"));
    EXPECT_EQ(picker.ksrq->value(), S("20261201"));
    EXPECT_EQ(picker.jsrq->value(), S("20261217"));
    EXPECT_FALSE(dm->cds_zjjh->Active()) << "nothing is searched on opening";
    struct Case {
        const char* from;
        const char* month;
        const char* series;
        QStringList found; // by rq
        const char* wait;
    };
    // Only the start date changes between the cases; jsrq keeps its opening value 20261217
    // throughout. Moving the start from 20261201 to 20261101 therefore adds just the plan of
    // 20261105. In the fifth case an underscore read as a wildcard would match the S5 plans, so an
    // empty result shows that it is escaped.
    const Case cases[] = {
        {"20261201", "", "", {"20261203", "20261210"}, ""},
        {"20261101", "", "", {"20261105", "20261203", "20261210"}, ""},
        {"20261101", "202611", "", {"20261105"}, ""},
        {"20261101", "", "E3", {"20261210"}, ""},
        {"20261101", "", "S_", {}, "您选择的范围内没有数据记录。"}, // the series text is taken literally
        {"20261101", "202610", "", {}, "您选择的范围内没有数据记录。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from + std::string(" ") + c.month + " " + c.series);
        picker.ksrq->setValue(S(c.from));
        picker.yf_edit->setText(S(c.month));
        picker.cx_edit->setText(S(c.series));
        picker.SearchAction->run();
        QStringList found = column(dm->cds_zjjh, "rq");
        // Sorting makes the comparison independent of the order the picker shows; eight-digit
        // dates sort as text in date order.
        found.sort();
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(picker.wait_lbl->text(), S(c.wait));
    }
    picker.reject();
    EXPECT_FALSE(dm->cds_zjjh->Active()) << "closing closes the plans";
}

TEST_F(FundPlanPicker, ADoubleClickOnTheSerialEditPutsTheChosenPlanIntoTheSavedNote) {
    Tclrkf list;
    list.ksrq->setValue(S("20261101"));
    list.SearchAction->run();
    // The editor is opened for the row the list stands on, so the note has to be located before
    // OpenAction runs.
    moveTo(list.cds_rkd, "zyh", S("2026120002"));
    const QString serial = serialOf("20261210");
    // The whole dialogue is scripted in advance, because OpenAction->run() returns only after the
    // modal editor has closed.
    dialogs().expectModal(QStringLiteral("rkdxjf"), [&](QDialog& d) {
        auto& e = static_cast<Trkdxjf&>(d);
        e.FormShow();
        // Closing the picker without a choice leaves the edit alone.
        dialogs().expectModal(QStringLiteral("xz_zjjhf"), [](QDialog& p) { p.reject(); });
        QTest::mouseDClick(e.zjjhlsh_edt, Qt::LeftButton);
        EXPECT_EQ(e.zjjhlsh_edt->text(), QString());
        dialogs().expectModal(QStringLiteral("xz_zjjhf"), [](QDialog& p) {
            auto& picker = static_cast<Txz_zjjhf&>(p);
            picker.SearchAction->run();
            // choose takes the plan the shared dataset stands on. The plan of 20261210 lies inside
            // the picker's opening range, so the search needs no change of dates.
            moveTo(dm->cds_zjjh, "rq", S("20261210"));
            EXPECT_TRUE(picker.choose());
        });
        QTest::mouseDClick(e.zjjhlsh_edt, Qt::LeftButton);
        EXPECT_EQ(e.zjjhlsh_edt->text(), serial);
        dialogs().expectAnswer(S("提示！"), S("您确定保存该对入库单吗？"), true);
        dialogs().expectInfo(S("   入库单保存成功！  "));
        e.SaveAction->run();
    });
    list.OpenAction->run();
    // Nothing pending means that each scripted box and dialog really appeared.
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(value(S("select zjjhlsh from jxsrkml where zyh = '2026120002'")), serial);
}

// While the receiving list is open the wheel steps through the rows of every grid; once it is gone
// the wheel scrolls again.
TEST_F(ReceivingTest, TheWheelStepsThroughRowsWhileTheReceivingListIsOpen) {
    // A delta of 120 is one notch of an ordinary wheel, and a negative one turns towards the user,
    // to the next row. sendEvent delivers at once and doesn't take the event over, so it can live
    // on the stack.
    auto turn = [](QWidget* at, int delta) {
        const QPointF p(10, 10);
        QWheelEvent wheel(p, at->mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(at, &wheel);
    };
    ASSERT_TRUE(OpenWith(*dm->cds_tmp, S("select zyh from jxsrkml order by zyh")));
    DataGrid other;
    other.setDataSet(dm->cds_tmp);
    other.show();
    other.setCurrentIndex(other.model()->index(0, 0));
    {
        // The inner block ends the life of the list before the last turn below.
        Tclrkf list;
        list.ksrq->setValue(S("20261101"));
        list.SearchAction->run();
        list.show();
        list.grid()->setCurrentIndex(list.grid()->model()->index(0, 0));
        // From row 0 two notches lead to row 2, note 2026120002, and one notch back leads to row
        // 1, note 2026120001.
        turn(list.grid()->viewport(), -120);
        turn(list.grid()->viewport(), -120);
        EXPECT_EQ(list.cds_rkd->FieldByName(QStringLiteral("zyh")).AsString().trimmed(), S("2026120002"));
        turn(list.grid()->viewport(), 120);
        EXPECT_EQ(list.cds_rkd->FieldByName(QStringLiteral("zyh")).AsString().trimmed(), S("2026120001"));
        turn(other.viewport(), -120);
        EXPECT_EQ(other.currentRecordRow(), 1) << "another window's grid steps too";
    }
    // The grid was left on row 1; if stepping were still on, this notch would take it to row 2.
    turn(other.viewport(), -120);
    EXPECT_EQ(other.currentRecordRow(), 1) << "the list is closed";
}

} // namespace
