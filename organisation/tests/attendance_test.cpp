// The shift and attendance sheets: the month's days and weekday captions, the two sheets kept
// apart, a staff member added once per sheet and month (a schedule row starting "★" on every day),
// saving and deleting.
#include "core/datam.h"
#include "devices/zyxz_u.h"
#include "organisation/cqjl.h"
#include "organisation/organisationforms.h"
#include "organisation/orgsql.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/formaction.h"
#include "testing/formstest.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QTabBar>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Drives the attendance and schedule form against a cqjl table refilled before each test, so the
// tests can expect exact row counts. A test builds a Tcqjlf, sets the month with choose(), which
// also runs the query, and then reads or changes the rows through form.dataSet(); pick() carries
// an add through the modal staff finder. Dialog expectations have to be queued before the action
// that raises the dialog, since the action meets the dialog before it returns.
class Attendance : public FormsTest {
  protected:
    void SetUp() override {
        FormsTest::SetUp();
        // The first two rows share dealer, month and person and are told apart by lb (null or 排班)
        // and by r02, which lets a test see which sheet it got. The third has a branch number in
        // fgsh and the fourth another dealer, so neither may show up in the form.
        exec(QStringLiteral("delete from cqjl; "
                            "insert into cqjl (jxsh, fgsh, rq, bm, zydm, zymc, r01, r02, lb) values "
                            "('100001', '', '202612', '销售部', '800001', '张伟', '★', '☆', null), "
                            "('100001', '', '202612', '销售部', '800001', '张伟', '★', '╳', '排班'), "
                            "('100001', '10000101', '202612', '销售部', '800004', '刘洋', '★', '★', null), "
                            "('100002', '', '202612', '销售部', '900001', '别人', '★', '★', null)"));
    }
    void registerForms(FormRegistry& r) override {
        SetFormRegistry(&r);
        RegisterOrganisationForms();
        // pick() needs the staff finder, so it is registered by class name beside the
        // organisation's forms.
        r.add(QStringLiteral("Tzyxz_f"), [] { return new Tzyxz_f; });
    }
    // Both boxes are indexed by the current page, so a choice made on one sheet does not carry
    // over: call this again after SetPage(). It takes Latin-1 text only.
    static void choose(Tcqjlf& form, const char* year, const char* month) {
        form.YearBox[form.page()]->setEditText(QLatin1String(year));
        form.MonthBox[form.page()]->setCurrentText(QLatin1String(month));
        form.QueryAction->run();
    }
    // Goes by visibility and the prefix "r" alone, so a visible rq column would be counted as a
    // day too.
    static QStringList shownDays(const DataGrid* g) {
        QStringList out;
        for (const GridColumn& c : g->columns())
            if (c.visible && c.fieldName.startsWith(QLatin1Char('r'))) out << c.fieldName;
        return out;
    }
    // Adds one person by name; thenInfo is the message expected once the finder has closed, or
    // null when the add should pass silently.
    void pick(Tcqjlf& form, const char* name, const char* thenInfo = nullptr) {
        dialogs().expectModal(QStringLiteral("zyxz_f"), [name](QDialog& d) {
            auto& finder = static_cast<Tzyxz_f&>(d);
            finder.zymc_edt->setText(S(name));
            finder.search();
            EXPECT_TRUE(finder.zylb_cb->isEnabled()) << "the position stays choosable";
            EXPECT_TRUE(finder.choose());
        });
        // Queued after the modal because the duplicate is only known once somebody has been
        // chosen.
        if (thenInfo) dialogs().expectInfo(S(thenInfo));
        form.AddAction->run();
    }
};

} // namespace

TEST_F(Attendance, TheMonthShowsItsDaysWithTheirWeekdays) {
    Tcqjlf form;
    const QDate today = QDate::currentDate();
    EXPECT_EQ(form.YearBox[0]->currentText(), QString::number(today.year())) << "the workstation's clock";
    EXPECT_EQ(form.MonthBox[1]->currentText(), today.toString(QStringLiteral("MM")));
    // firstWeekday is the weekday of the 1st: 1 February 2024 was a Thursday, hence 四. One form
    // runs through 29, 28, 30 and 31 days in turn, so day columns must be shown again as well as
    // hidden.
    const struct {
        const char* year;
        const char* month;
        int days;
        const char* firstWeekday;
    } cases[] = {{"2024", "02", 29, "四"},
                 {"2026", "02", 28, "日"},
                 {"2026", "04", 30, "三"},
                 {"2026", "12", 31, "二"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.year) + c.month);
        choose(form, c.year, c.month);
        const DataGrid* g = form.Grids[0];
        EXPECT_EQ(shownDays(g).size(), c.days);
        // Column 2 is the first day's; its caption holds the weekday, while the day number "01"
        // stands in the band above, after the month's own band.
        EXPECT_EQ(g->columns()[2].caption, S(c.firstWeekday));
        EXPECT_EQ(g->bands()[0].caption, S("%1年%2月").arg(QLatin1String(c.year), QLatin1String(c.month)));
        EXPECT_EQ(g->bands()[1].caption, QStringLiteral("01"));
    }
}

TEST_F(Attendance, TheTwoSheetsAreSeparateAndAnEmptyYearIsRefused) {
    Tcqjlf form;
    choose(form, "2026", "12");
    ClientDataSet* ds = form.dataSet();
    ASSERT_EQ(ds->RecordCount(), 1) << "the dealer's own attendance rows only";
    EXPECT_EQ(OrgText(ds, "r02"), S("☆"));
    // ds was fetched before the switch and is still read afterwards, so both sheets must load into
    // the same data set.
    form.SetPage(Tcqjlf::Schedule);
    choose(form, "2026", "12");
    ASSERT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(OrgText(ds, "r02"), S("╳"));
    form.YearBox[1]->setEditText(QString());
    dialogs().expectInfo(S("年份不能为空！！！"));
    form.QueryAction->run();
}

TEST_F(Attendance, AStaffMemberIsAddedOncePerSheetAndANewScheduleRowIsWorkedEveryDay) {
    Tcqjlf form;
    form.SetPage(Tcqjlf::Schedule);
    // No seeded row falls in 202602, so the added person's row is the one being read below.
    choose(form, "2026", "02");
    pick(form, "王芳");
    ClientDataSet* ds = form.dataSet();
    // Runs to 31 although February 2026 shows 28 days: the hidden r29 to r31 are filled as well.
    // The padding turns 1 into "r01".
    for (int d = 1; d <= 31; ++d)
        EXPECT_EQ(OrgText(ds, QStringLiteral("r%1").arg(d, 2, 10, QLatin1Char('0')).toLatin1().constData()),
                  S("★"))
            << d;
    EXPECT_EQ(OrgText(ds, "bm"), S("销售部"));
    EXPECT_EQ(OrgText(ds, "zydm"), QStringLiteral("800003"));
    // SaveAction has not run yet, so the refusal cannot depend on a saved row.
    pick(form, "王芳", "该职员已有数据,请不要重复添加！！！");
    dialogs().expectInfo(S("保存成功！！！"));
    form.SaveAction->run();
    EXPECT_EQ(text(S("select r31 || '|' || rq || '|' || lb from cqjl where zymc = '王芳'")),
              S("★|202602|排班"));

    // The same person and month are accepted here because the duplicate rule counts per sheet.
    form.SetPage(Tcqjlf::Attendance);
    choose(form, "2026", "02");
    pick(form, "王芳");
    EXPECT_EQ(OrgText(ds, "r01"), QString()) << "attendance days start empty";
    dialogs().expectInfo(S("保存成功！！！"));
    form.SaveAction->run();
    EXPECT_EQ(count(S("select count(*) from cqjl where zymc = '王芳' and rq = '202602'")), 2);
    // coalesce lets the attendance row pass whether its lb is stored as null or as an empty
    // string.
    EXPECT_EQ(count(S("select count(*) from cqjl where zymc = '王芳' and coalesce(lb, '') = ''")), 1);
}

TEST_F(Attendance, DeletingAsksAndRemovesTheRowAtOnce) {
    Tcqjlf form;
    choose(form, "2026", "12");
    dialogs().expectAnswer(S("请问"), S("确定删除吗？"), false);
    form.DeleteAction->run();
    // The three conditions single out the first seeded row, so 1 means that the refused question
    // left it in place.
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from cqjl where jxsh = '100001' and lb is null and fgsh = ''")),
        1);
    dialogs().expectAnswer(S("请问"), S("确定删除吗？"), true);
    dialogs().expectInfo(S("删除成功！！！"));
    form.DeleteAction->run();
    // No SaveAction ran in between: the confirmed delete reaches the table by itself.
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from cqjl where jxsh = '100001' and lb is null and fgsh = ''")),
        0);
    // Four rows less one: the schedule row of the same person, the branch's row and the other
    // dealer's row must survive.
    EXPECT_EQ(count(QStringLiteral("select count(*) from cqjl")), 3);
}
