// The manufacturer's evaluations as the dealer sees them, remittances, test-drive car applications and
// the salary sheet: the search and the statistics with their different conditions, remittance
// numbers per dealer and month and their date checks, an application saved with both vehicle lists
// in one transaction (or not at all), and a month's salary rows keyed by the staff code.
#include "core/datam.h"
#include "core/datam2.h"
#include "organisation/cwdk.h"
#include "organisation/lckhgl.h"
#include "organisation/organisationforms.h"
#include "organisation/orgsql.h"
#include "organisation/scsjml.h"
#include "organisation/zyxj.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formaction.h"
#include "testing/formstest.h"
#include "testing/injectfailure.h"
#include "testing/loggedintransport.h"
#include "testing/testparams.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Writes one field of the current row. A dataset at rest in dsBrowse is first put into edit state,
// while a row already being inserted or edited is left in that state. The row is not posted, so
// that stays with the caller or with the form's save action.
void put(ClientDataSet* ds, const char* field, const QVariant& value) {
    if (ds->State() == dsBrowse) ds->Edit();
    ds->FieldByName(QString::fromLatin1(field)).SetValue(value);
}

// Fixture shared by the tests below. TEST_F tests use it directly, and TEST_P tests use it wrapped
// in OverSocket and OnBackend. It empties the tables the tests count in, so exact row counts and
// the first numbers of a month can be expected.
class Requests : public FormsTest {
  protected:
    void registerForms(FormRegistry& r) override {
        SetFormRegistry(&r);
        RegisterOrganisationForms();
    }
    // The base SetUp runs first, then the tables are emptied and the datasets closed. The datasets
    // hang on the data modules and not on the fixture, so closing them keeps rows fetched earlier
    // from being taken for a result of the new test.
    void SetUp() override {
        FormsTest::SetUp();
        for (const char* table : {"lckhml", "lckhnr", "cwdk", "scsjml", "scsjnrlc", "scsjnrxc", "zyxzb"})
            exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));
        for (ClientDataSet* ds :
             {dm2->lckhml_cds, dm2->lckhtj_cds, dm2->cds_cwdk, dm2->cds_scsjml, dm->cds_zyxj})
            ds->Close();
    }
    // Sets both ends of a form's date range from yyyyMMdd text, the same notation the rq column
    // holds in the rows inserted below.
    static void setRange(QDateEdit* from, QDateEdit* to, const char* a, const char* b) {
        from->setDate(QDate::fromString(QLatin1String(a), QStringLiteral("yyyyMMdd")));
        to->setDate(QDate::fromString(QLatin1String(b), QStringLiteral("yyyyMMdd")));
    }
    // Evaluations of the dealer and of others; the dealer's after-sales number differs from its own.
    void evaluations() {
        // Gives dealer 100001 the after-sales number F100001, while its evaluations stay stored
        // under 100001. A condition that looks outlets up by after-sales number therefore misses
        // them, and one that uses the dealer number finds them.
        exec(QStringLiteral(
            "update jxsk set fwzh = 'F100001', szsf = '浙江省', szcs = '杭州市' where jxsh = '100001'"));
        // Within December 2026 the dealer has the scores 80, 85 and 90.5, which add up to 255.5
        // and average 85.17. Evaluation 4 lies in September and in quarter 03. The score of 99
        // under 1000011 would raise both count and average if the dealer number were matched by a
        // part of it.
        const char* rows[] = {
            "('100001', 1, '2026', '04', 'X01', 'HZ01', '20261201', '1', 80)",
            "('100001', 2, '2026', '04', 'X01', 'HZ02', '20261205', '2', 85)",
            "('100001', 3, '2026', '04', 'AX01', 'HZ01', '20261210', '0', 90.5)",
            "('100001', 4, '2026', '03', 'X01', 'HZ01', '20260910', '2', 70)",
            // another dealer's number that holds this dealer's number
            "('1000011', 1, '2026', '04', 'X01', 'HZ01', '20261203', '2', 99)",
        };
        for (const char* r : rows)
            exec(QStringLiteral("insert into lckhml (fwzh, bh, nf, jd, xsgsdm, swdb, rq, zt, zf) values %1")
                     .arg(QLatin1String(r)));
        // Evaluation 1 has two items and evaluations 2 and 3 have one each, so the viewer's item
        // count tells them apart. Item 001 occurs in all three, which gives the statistics by item
        // something to group.
        const char* items[] = {"('100001', 1, '001', '接待', 10, 8)", "('100001', 1, '002', '试驾', 10, 9)",
                               "('100001', 2, '001', '接待', 10, 7)", "('100001', 3, '001', '接待', 10, 10)"};
        for (const char* r : items)
            exec(QStringLiteral("insert into lckhnr (fwzh, bh, xmbh, xmmc, pfbz, df) values %1")
                     .arg(QLatin1String(r)));
    }
};

using RequestsOnEveryBackend = OnBackend<OverSocket<Requests>>;

} // namespace

// ---------------------------------------------------------------- operation evaluations

TEST_P(RequestsOnEveryBackend, EvaluationsSearchAnywhereButCountFromTheStartAndMatchTheDealerWhole) {
    // The rows must exist before the form searches. The range set next takes in December alone,
    // which leaves evaluation 4 out of each count below.
    evaluations();
    Tlckhgl list;
    setRange(list.FromDate, list.ToDate, "20261201", "20261231");
    // One pair of conditions with the results of both queries. The same panel is read by the
    // search and by the statistics, and the two numbers differ where their matching rules differ.
    struct Case {
        const char *company, *province;
        int searched; // rows of the search
        const char* searchAverage;
        int counted; // 共计 of the statistics by company
        const char* countAverage;
    };
    // With X0 the search finds X01 twice and AX01 once, as X0 stands somewhere in each code. The
    // statistics keep the two codes that begin with X0, so their average is (80 + 85) / 2 = 82.50.
    // With 01 no code begins that way, and the count and the average both fall to 0.
    const Case cases[] = {
        {"", "", 3, "85.17", 3, "85.17"},
        // anywhere in the code for the search, only at its start for the statistics
        {"X0", "", 3, "85.17", 2, "82.50"},
        {"01", "", 3, "85.17", 0, "0"},
        {"AX", "", 1, "90.50", 1, "90.50"},
        // the search takes the outlets of a province by after-sales number, the statistics by dealer number
        {"", "浙江省", 0, "0", 3, "85.17"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.company) + "/" + c.province);
        list.CompanyBox->setEditText(S(c.company));
        list.ProvinceBox->setEditText(S(c.province));
        list.SearchAction->run();
        EXPECT_EQ(dm2->lckhml_cds->RecordCount(), c.searched);
        EXPECT_EQ(list.CountLabel->text(), QString::number(c.searched));
        EXPECT_EQ(list.AverageLabel->text(), QLatin1String(c.searchAverage));
        // The label is empty when rows were found and carries the no-data message otherwise. The
        // province case, with 0 rows searched, is the one that reaches the message.
        EXPECT_EQ(list.WaitLabel->text(), c.searched ? QString() : S("您选择的范围内没有数据记录。"));
        // The page is changed before the statistics run, so the totals of the search are gone and
        // the numbers checked afterwards can come from the statistics alone.
        list.showPage(Tlckhgl::ByCompany);
        EXPECT_EQ(list.CountLabel->text(), QStringLiteral("0")) << "a page change resets the totals";
        list.StatisticsAction->run();
        EXPECT_EQ(list.CountLabel->text(), QString::number(c.counted));
        EXPECT_EQ(list.AverageLabel->text(), QLatin1String(c.countAverage));
    }
    // 共计 adds the groups' counts; each group's average is rounded to two places.
    list.CompanyBox->setEditText(QString());
    // The last case left 浙江省 in the box. It is cleared so that the groupings below run without a
    // province condition.
    list.ProvinceBox->setEditText(QString());
    list.showPage(Tlckhgl::ByRepresentative);
    list.StatisticsAction->run();
    ClientDataSet* stats = dm2->lckhtj_cds;
    // HZ01 has evaluations 1 and 3 and HZ02 has evaluation 2, hence two groups whose counts add up
    // to 3. HZ01 leads with a total of 170.5 against 85, and its average is 170.5 / 2 = 85.25.
    ASSERT_EQ(stats->RecordCount(), 2);
    EXPECT_EQ(list.CountLabel->text(), QStringLiteral("3"));
    stats->First();
    EXPECT_EQ(OrgText(stats, "swdb"), QStringLiteral("HZ01")) << "the highest total first";
    EXPECT_EQ(stats->FieldByName(QStringLiteral("num")).AsInteger(), 2);
    EXPECT_DOUBLE_EQ(stats->FieldByName(QStringLiteral("pjf")).AsFloat(), 85.25);
    list.showPage(Tlckhgl::ByQuarter);
    list.StatisticsAction->run();
    // All three evaluations belong to quarter 04 of 2026. Year and quarter are separate fields,
    // and joining them checks both in one comparison.
    EXPECT_EQ(OrgText(stats, "nf") + OrgText(stats, "jd"), QStringLiteral("202604"));
}

// One instantiation serves the whole suite, so the TEST_P tests of the later sections run on each
// backend as well.
TARVIK_ON_EVERY_BACKEND(RequestsOnEveryBackend);

// Follows one form through three steps that depend on each other: statistics by item, the detail
// of the item the statistics stand on, and the viewer opened from a fresh search.
TEST_F(Requests, TheItemDetailTakesTheConditionOfTheLastStatisticsAndTheViewerShowsOneEvaluation) {
    evaluations();
    Tlckhgl list;
    setRange(list.FromDate, list.ToDate, "20261201", "20261231");
    list.showPage(Tlckhgl::ByItem);
    list.RepresentativeBox->setEditText(QStringLiteral("HZ01"));
    list.StatisticsAction->run();
    ClientDataSet* stats = dm2->lckhtj_cds;
    // Item 001 of HZ01 comes from evaluations 1 and 3. The standard scores add up to 10 + 10 = 20,
    // and the average score is (8 + 10) / 2 = 9. The dataset stays on this row, and the detail
    // opened below is that of this item.
    ASSERT_TRUE(stats->Locate(QStringLiteral("xmbh"), QStringLiteral("001"), {}));
    EXPECT_EQ(stats->FieldByName(QStringLiteral("num")).AsInteger(), 2);
    EXPECT_DOUBLE_EQ(stats->FieldByName(QStringLiteral("bzf")).AsFloat(), 20);
    EXPECT_DOUBLE_EQ(stats->FieldByName(QStringLiteral("pjf")).AsFloat(), 9);
    // The panel changes after 统计: the detail still reads HZ01's evaluations 1 and 3.
    list.RepresentativeBox->setEditText(QStringLiteral("HZ02"));
    // The handler is registered before the call that opens the dialog, because a modal dialog does
    // not return to the test until it is closed. The handler has to close it itself, here with
    // reject.
    dialogs().expectModal(QStringLiteral("lckhmx"), [&](QDialog& d) {
        EXPECT_EQ(dm2->lckhmx_cds->RecordCount(), 2);
        dm2->lckhmx_cds->First();
        EXPECT_EQ(dm2->lckhmx_cds->FieldByName(QStringLiteral("bh")).AsInteger(), 1);
        d.reject();
    });
    list.OpenItemDetail();

    // The representative is cleared, as HZ02 would otherwise narrow the search to one evaluation
    // and the viewer would have nothing to step through.
    list.RepresentativeBox->setEditText(QString());
    list.SearchAction->run();
    ASSERT_EQ(dm2->lckhml_cds->RecordCount(), 3);
    dm2->lckhml_cds->First();
    dialogs().expectModal(QStringLiteral("lckh"), [&](QDialog& d) {
        auto& viewer = static_cast<Tlckh&>(d);
        // What the viewer must show at one position of the list. The two flags fix the ends: no
        // way back on the first evaluation and no way on from the last.
        struct Step {
            int bh;
            const char* status;
            int items;
            bool prior, next;
        };
        // In the list's order: the company AX01 before X01.
        const Step steps[] = {
            {3, "已隐藏", 1, false, true}, {1, "未审核", 2, true, true}, {2, "已审核", 1, true, false}};
        for (const Step& s : steps) {
            SCOPED_TRACE(s.bh);
            // Read from the list's own dataset, not from the viewer: stepping in the viewer moves
            // the list along with it.
            EXPECT_EQ(dm2->lckhml_cds->FieldByName(QStringLiteral("bh")).AsInteger(), s.bh);
            EXPECT_EQ(viewer.StatusLabel->text(), S(s.status));
            EXPECT_EQ(dm2->lckhnr_cds->RecordCount(), s.items);
            // The dealer's evaluation of quarter 03 and the one of dealer 1000011 are not counted,
            // so the number stays at 3 on every step.
            EXPECT_EQ(viewer.CountLabel->text(), S("本季度被考评共[3]次")) << "all statuses of the quarter";
            EXPECT_EQ(viewer.PriorAction->isEnabled(), s.prior);
            EXPECT_EQ(viewer.NextAction->isEnabled(), s.next);
            viewer.NextAction->run();
        }
        d.reject();
    });
    list.OpenAction->run();
}

TEST_F(Requests, TheDealerWithoutAnEvaluationInTheRangeIsListedAsNotEvaluated) {
    evaluations();
    Tlckhgl list;
    struct Case {
        const char *from, *to, *representative;
        int rows;
    };
    // December holds evaluations, so the dealer is not listed. November holds none, so it is. The
    // representative is matched from the start of the name: 杭州 finds 杭州办事处, while 州 stands inside
    // it and finds nothing.
    const Case cases[] = {{"20261201", "20261231", "", 0},
                          {"20261101", "20261130", "", 1},
                          {"20261101", "20261130", "杭州", 1},
                          {"20261101", "20261130", "州", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + c.representative);
        setRange(list.FromDate, list.ToDate, c.from, c.to);
        list.RepresentativeBox->setEditText(S(c.representative));
        list.NotEvaluatedAction->run();
        // The action brings its own page to the front, so the test does not call showPage first.
        EXPECT_EQ(list.Tabs->currentIndex(), int(Tlckhgl::NotEvaluated));
        EXPECT_EQ(dm2->cds_vkp->RecordCount(), c.rows);
        EXPECT_EQ(list.CountLabel->text(), QString::number(c.rows));
        if (c.rows) {
            // The name comes out as 杭州办事处 and not as HZ01 or HZ02, the codes stored with the
            // evaluations.
            EXPECT_EQ(OrgText(dm2->cds_vkp, "jxsh") + OrgText(dm2->cds_vkp, "swdb"), S("100001杭州办事处"));
        }
    }
}

// ---------------------------------------------------------------- remittances

TEST_P(RequestsOnEveryBackend, RemittanceNumbersCountPerDealerAndMonthAndEverySaveStampsTheTime) {
    // Neither row may move the counter: one is another dealer's number of December, the other this
    // dealer's number of November. If dealer or month were left out of the count, the first number
    // would not be C261200001.
    exec(QStringLiteral(
        "insert into cwdk (jxsh, zyh, dksj, zt) values ('100002', 'C261200007', '20261201090000', '0'), "
        "('100001', 'C261100004', '20261101090000', '0')"));
    Tcwdkf list;
    // Two remittances in a row show the counter going from 00001 to 00002. The vouchers 12 and 120
    // share a beginning, so a lookup by voucher further down has to match the whole value.
    for (const char* voucher : {"12", "120"}) {
        dialogs().expectModal(QStringLiteral("cwdknrf"), [&](QDialog& d) {
            auto& editor = static_cast<Tcwdknrf&>(d);
            put(editor.master(), "dkfs", S("银行承兑"));
            put(editor.master(), "je", 50000);
            put(editor.master(), "pzh", QLatin1String(voucher));
            // The message is announced inside the handler and before the save, since the box
            // appears while SaveAction is still running.
            dialogs().expectInfo(S("打款信息保存成功。"));
            editor.SaveAction->run();
        });
        list.NewAction->run();
    }
    EXPECT_EQ(text(QStringLiteral("select zyh from cwdk where pzh = '12'")), QStringLiteral("C261200001"));
    EXPECT_EQ(text(QStringLiteral("select zyh from cwdk where pzh = '120'")), QStringLiteral("C261200002"));
    // Joins the fields the editor fills without input: status, remitter, company code and time.
    // rtrim removes the padding of fixed-width columns, which would otherwise break the comparison
    // on some backends.
    EXPECT_EQ(
        text(QStringLiteral("select zt || rtrim(dkr) || rtrim(xsgsdm) || dksj from cwdk where pzh = '12'")),
        S("0管理员X0120261217100000"));
    // A later save stamps the time again.
    client().server().clock().set(QDateTime(QDate(2026, 12, 18), QTime(9, 30)));
    list.SearchAction->run();
    ASSERT_TRUE(dm2->cds_cwdk->Locate(QStringLiteral("pzh"), QStringLiteral("12"), {}));
    dialogs().expectModal(QStringLiteral("cwdknrf"), [&](QDialog& d) {
        auto& editor = static_cast<Tcwdknrf&>(d);
        dialogs().expectInfo(S("打款信息保存成功。"));
        editor.SaveAction->run();
    });
    list.OpenAction->run();
    // The number is still C261200001 while the time has moved to 09:30 of the 18th. Saving an
    // existing remittance draws no new number.
    EXPECT_EQ(text(QStringLiteral("select zyh || dksj from cwdk where pzh = '12'")),
              QStringLiteral("C26120000120261218093000"));
}

// The server refuses the new remittance: the refusal is told by the server's text and then in the
// editor's words, nothing is written and the editor stays open; saved again
// once the server takes it, it keeps the number it drew.
TEST_P(RequestsOnEveryBackend, ARefusedRemittanceIsToldInItsWordsAndTheEditorStaysOpenWithItsNumber) {
    // Makes the backend refuse inserts into cwdk until LiftFailure is called with the same
    // arguments. The failure thus arises in the database and travels back through the server to
    // the editor.
    InjectFailure(client().server(), backend(), "insert", "cwdk");
    Tcwdkf list;
    dialogs().expectModal(QStringLiteral("cwdknrf"), [&](QDialog& d) {
        auto& editor = static_cast<Tcwdknrf&>(d);
        put(editor.master(), "dkfs", S("现金"));
        put(editor.master(), "je", 800);
        dialogs().expect(ApplicationTitle(), QStringLiteral("injected failure"));
        dialogs().expectInfo(S("打款信息保存失败，请检查网络。"));
        editor.SaveAction->run();
        // Both messages must have been shown by now. Checked before the failure is lifted, so that
        // a message left over cannot be mixed up with those of the second save.
        EXPECT_EQ(dialogs().pending(), 0);
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(count(QStringLiteral("select count(*) from cwdk")), 0);
        LiftFailure(client().server(), backend(), "insert", "cwdk");
        dialogs().expectInfo(S("打款信息保存成功。"));
        editor.SaveAction->run();
        EXPECT_FALSE(editor.isVisible());
    });
    list.NewAction->run();
    // Number 00001 shows that the second save did not draw again, and the count below shows that
    // the two attempts left a single row.
    EXPECT_EQ(text(QStringLiteral("select zyh from cwdk where je = 800")), QStringLiteral("C261200001"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from cwdk")), 1);
}

TEST_F(Requests, TheRemittanceSearchTakesTheVoucherAsAPrefixAndAReceivedOneIsNotSavedAgain) {
    // The vouchers are chosen for the prefix rule: 12, 120 and 12A begin with 12, while 012 merely
    // contains it. The statuses 0, 1 and empty serve the check on which remittances can still be
    // saved.
    exec(QStringLiteral("insert into cwdk (jxsh, zyh, pzh, dksj, dkfs, dkr, zt) values "
                        "('100001', 'C261200001', '12', '20261201090000', '银行承兑', '管理员', '0'), "
                        "('100001', 'C261200002', '120', '20261202090000', '现金', '管理员', '1'), "
                        "('100001', 'C261200003', '12A', '20261203090000', '现金', '李四', ''), "
                        "('100001', 'C261200004', '012', '20261204090000', '现金', '管理员', '0')"));
    Tcwdkf list;
    struct Case {
        const char *voucher, *remitter, *way;
        int rows;
    };
    // 所有 stands for no condition on the way of payment. Each case sets one condition and leaves
    // the others open, so a wrong count points to a single filter.
    const Case cases[] = {
        {"12", "", "所有", 3}, {"", "管理员", "所有", 3}, {"", "", "银行承兑", 1}, {"", "", "现金", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.voucher);
        list.VoucherEdit->setText(S(c.voucher));
        list.RemitterEdit->setText(S(c.remitter));
        list.WayBox->setEditText(S(c.way));
        list.SearchAction->run();
        EXPECT_EQ(dm2->cds_cwdk->RecordCount(), c.rows);
        EXPECT_EQ(list.countLabel()->text(), S("共检索到【 %1 】份纪录。").arg(c.rows));
    }
    list.VoucherEdit->clear();
    list.RemitterEdit->clear();
    list.WayBox->setEditText(S("所有"));
    list.SearchAction->run();
    // Status 1 locks the save, while an empty status counts as not yet received and leaves it
    // enabled. The lambda captures these structured bindings, which standard C++ allows from C++20
    // on.
    for (const auto& [zyh, savable] : {std::pair{"C261200002", false}, std::pair{"C261200003", true}}) {
        ASSERT_TRUE(dm2->cds_cwdk->Locate(QStringLiteral("zyh"), QLatin1String(zyh), {}));
        dialogs().expectModal(QStringLiteral("cwdknrf"), [&](QDialog& d) {
            EXPECT_EQ(static_cast<Tcwdknrf&>(d).SaveAction->isEnabled(), savable) << zyh;
            d.reject();
        });
        list.OpenAction->run();
    }
    // A new remittance saved from the searched list is counted with it.
    dialogs().expectModal(QStringLiteral("cwdknrf"), [&](QDialog& d) {
        auto& editor = static_cast<Tcwdknrf&>(d);
        put(editor.master(), "dkfs", S("现金"));
        put(editor.master(), "je", 100);
        dialogs().expectInfo(S("打款信息保存成功。"));
        editor.SaveAction->run();
    });
    list.NewAction->run();
    // The four searched rows and the new one, without another search in between. The label has to
    // follow as well.
    EXPECT_EQ(dm2->cds_cwdk->RecordCount(), 5);
    EXPECT_EQ(list.countLabel()->text(), S("共检索到【 5 】份纪录。"));
}

TEST_F(Requests, TheRemittanceSaveChecksInOrderAndItsDatesWhenLeft) {
    Tcwdkf list;
    dialogs().expectModal(QStringLiteral("cwdknrf"), [&](QDialog& d) {
        auto& editor = static_cast<Tcwdknrf&>(d);
        // Nothing is filled in yet, so the way of payment is asked for first. Once it is set, the
        // missing amount is reported. Each save stops at its first complaint, which is why one
        // message is expected per run.
        dialogs().expectInfo(S("请选择打款方式。"));
        editor.SaveAction->run();
        put(editor.master(), "dkfs", S("支票"));
        dialogs().expectInfo(S("金额不能为空，请重输。"));
        editor.SaveAction->run();
        auto* box = qobject_cast<QLineEdit*>(editor.control(QStringLiteral("pmdkrq")));
        ASSERT_TRUE(box);
        // An empty message marks a date that is accepted, and stored is compared for that case
        // alone. The blanks at the end of the messages belong to the expected text.
        struct Case {
            const char *typed, *message, *stored;
        };
        // In turn: a day February does not have, a year before the permitted range, seven
        // characters instead of eight, and blanks in place of leading zeros, which are stored as
        // 20140201.
        const Case cases[] = {{"20140230", "非法日期，请修改。            ", ""},
                              {"18991231", "日期范围不正确，请修改。            ", ""},
                              {"2014021", "日期格式不正确，请修改。            ", ""},
                              {"2014 2 1", "", "20140201"}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            // The focus events are sent by hand because the date is checked on leaving the field.
            // This way the check does not depend on the window system giving the test window the
            // focus.
            QFocusEvent in(QEvent::FocusIn);
            QApplication::sendEvent(box, &in);
            // Selecting the whole text makes the typed keys replace what the case before left in
            // the field.
            box->selectAll();
            QTest::keyClicks(box, QLatin1String(c.typed));
            if (*c.message) dialogs().expect(S("警告信息"), S(c.message));
            QFocusEvent out(QEvent::FocusOut);
            QApplication::sendEvent(box, &out);
            EXPECT_EQ(dialogs().pending(), 0);
            if (!*c.message) {
                EXPECT_EQ(OrgText(editor.master(), "pmdkrq"), QLatin1String(c.stored));
            }
        }
        // The editor holds unsaved input, so closing asks first. Answering yes discards it, and
        // the count after the dialog confirms that nothing reached the table.
        dialogs().expectAnswer(S("警告信息"), S("确实要放弃修改吗？"), true);
        editor.reject();
    });
    list.NewAction->run();
    EXPECT_EQ(count(QStringLiteral("select count(*) from cwdk")), 0);
}

// ---------------------------------------------------------------- test-drive car applications

namespace {

// Fills an application in the editor: contact, one car in use from the archive, one car asked for.
void fillApplication(Tscsjnrf& editor, const QString& vin) {
    put(editor.master(), "lxr", S("王经理"));
    put(editor.master(), "lxdh", QStringLiteral("13900000000"));
    editor.VinEdit->setText(vin);
    editor.AddInUseAction->run();
    editor.AddRequestedAction->run();
    put(editor.requested(), "xh", S("远澜S5"));
    put(editor.requested(), "sl", 2);
    put(editor.requested(), "clyt", S("试驾车"));
    editor.requested()->Post();
}

} // namespace

TEST_P(RequestsOnEveryBackend, AnApplicationIsSavedWithBothVehicleListsOrNotAtAll) {
    // Takes the lowest vehicle number whose model is filled in. coalesce and rtrim treat a null
    // model and one made of blanks alike as empty.
    const QString vin =
        text(QStringLiteral("select dph from khda where coalesce(rtrim(xh), '') <> '' order by dph limit 1"));
    ASSERT_FALSE(vin.isEmpty()) << "the demo archive holds a vehicle";
    Tscsjmlf list;
    // A failing vehicle row writes nothing of the application.
    InjectFailure(client().server(), backend(), "insert", "scsjnrxc");
    dialogs().expectModal(QStringLiteral("scsjnrf"), [&](QDialog& d) {
        auto& editor = static_cast<Tscsjnrf&>(d);
        fillApplication(editor, vin);
        dialogs().expectInfo(S("信息保存失败。"));
        editor.SaveAction->run();
        dialogs().expectAnswer(S("警告信息"), S("确认放弃保存吗？"), true);
        editor.reject();
    });
    list.NewAction->run();
    EXPECT_EQ(count(QStringLiteral("select count(*) from scsjml")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from scsjnrlc")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from scsjnrxc")), 0);
    LiftFailure(client().server(), backend(), "insert", "scsjnrxc");
    // Each pass opens a new editor, so each draws its own number. This differs from the refused
    // remittance, which was saved again from the same editor and kept its number.
    for (int i = 0; i < 2; ++i) {
        dialogs().expectModal(QStringLiteral("scsjnrf"), [&](QDialog& d) {
            auto& editor = static_cast<Tscsjnrf&>(d);
            fillApplication(editor, vin);
            dialogs().expectInfo(S("信息保存成功。"));
            editor.SaveAction->run();
        });
        list.NewAction->run();
    }
    // The number the failed save drew stays used; the two saved ones follow it.
    EXPECT_EQ(text(QStringLiteral("select min(zyh) || max(zyh) from scsjml")),
              QStringLiteral("20261200022026120003"));
    // shzt is null on a new application. Without coalesce the null would make the whole joined
    // text null, and the other fields could not be compared.
    EXPECT_EQ(text(QStringLiteral("select zt || coalesce(shzt, '-') || rtrim(xsgsdm) || rtrim(sqr) from "
                                  "scsjml where zyh = '2026120002'")),
              S("1-X01管理员"));
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from scsjnrlc where zyh = '2026120003' and rtrim(dph) = '%1'")
                  .arg(vin)),
        1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from scsjnrxc where zyh = '2026120003' and sl = 2")), 1);
    // Deleting takes the vehicle lists along.
    list.SearchAction->run();
    // The deletion acts on the row the list stands on. Application 2026120003 stays, and is the
    // one row still counted in scsjml afterwards.
    ASSERT_TRUE(dm2->cds_scsjml->Locate(QStringLiteral("zyh"), QStringLiteral("2026120002"), {}));
    dialogs().expectAnswer(S("提示"), S(" 确认要删除该申请报告？  "), true);
    dialogs().expectInfo(S(" 该申请报告删除成功。 "));
    list.DeleteAction->run();
    EXPECT_EQ(count(QStringLiteral("select count(*) from scsjml")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from scsjnrlc where zyh = '2026120002'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from scsjnrxc where zyh = '2026120002'")), 0);
}

TEST_F(Requests, AnApplicationNeedsTheDealersAuthorisationAndTakesArchivedCarsAndAuthorisedModelsOnly) {
    // One model gets series S5 and every model of another name gets Q9. The dealer is authorised
    // for S5 and E3, so exactly one model may be offered in the drop-down list.
    exec(QStringLiteral("update pzjg set sqcx = 'S5' where xh = (select min(xh) from pzjg)"));
    const QString model = text(QStringLiteral("select min(xh) from pzjg"));
    exec(QStringLiteral("update pzjg set sqcx = 'Q9' where xh <> '%1'").arg(model));
    Tscsjmlf list;
    dialogs().expectModal(QStringLiteral("scsjnrf"), [&](QDialog& d) {
        auto& editor = static_cast<Tscsjnrf&>(d);
        EXPECT_EQ(editor.AuthorisedSeries, QStringLiteral("S5,E3"));
        editor.AddRequestedAction->run();
        // The model column edits with the drop-down list of the authorised models.
        editor.RequestedGrid->setFocus();
        // RecNo counts from 1 and the rows of the grid's model from 0, hence the subtraction. The
        // column is looked up by field name, so the test does not depend on the column order.
        const QModelIndex cell = editor.RequestedGrid->model()->index(
            editor.requested()->RecNo() - 1, editor.RequestedGrid->modelColumnOf(QStringLiteral("xh")));
        editor.RequestedGrid->setCurrentIndex(cell);
        editor.RequestedGrid->edit(cell);
        auto* box = editor.RequestedGrid->findChild<QComboBox*>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->count(), 1);
        EXPECT_EQ(box->itemText(0), model) << "only the series of the authorisation";
        EXPECT_FALSE(box->isEditable()) << "typed keys are not taken";
        const QModelIndex use = editor.RequestedGrid->model()->index(
            editor.requested()->RecNo() - 1, editor.RequestedGrid->modelColumnOf(QStringLiteral("clyt")));
        editor.RequestedGrid->setCurrentIndex(use);
        // Leaving the cell closes its combo box, but Qt deletes such an editor later through a
        // posted event. Delivering that event now makes sure the search below finds the new box
        // alone.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        editor.RequestedGrid->edit(use);
        const QList<QComboBox*> boxes = editor.RequestedGrid->findChildren<QComboBox*>();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes.first()->itemText(2), S("服务车"));
        editor.VinEdit->setText(QStringLiteral("NOSUCHVIN"));
        dialogs().expectInfo(S("客户档案找不到该车信息，请核对。"));
        editor.AddInUseAction->run();
        // A vehicle number missing from the archive is refused before a row is added, so no empty
        // line remains in the list.
        EXPECT_EQ(editor.inUse()->RecordCount(), 0);
        dialogs().expectInfo(S("请输入联系人。"));
        editor.SaveAction->run();
        put(editor.master(), "lxr", S("王经理"));
        dialogs().expectInfo(S("请输入联系电话。"));
        editor.SaveAction->run();
        dialogs().expectAnswer(S("警告信息"), S("确认放弃保存吗？"), true);
        editor.reject();
    });
    list.NewAction->run();
    // Without an authorisation a new application ends with the message. No modal dialog is
    // announced here, as the editor is not to open.
    exec(QStringLiteral("delete from jxssqk where jxsh = '100001'"));
    dialogs().expectInfo(S("未找到该销售公司的授权车系."));
    list.NewAction->run();
    // From the business representative's review on, the application is not saved again.
    exec(QStringLiteral(
        "insert into scsjml (jxsh, zyh, sqrq, zt) values ('100001', '2026120009', '20261210', '2')"));
    list.StatusBox->setCurrentIndex(2);
    list.SearchAction->run();
    ASSERT_EQ(dm2->cds_scsjml->RecordCount(), 1);
    // The authorisation is still missing, so the message comes here too, before the editor. Unlike
    // a new application, an existing one opens all the same, with saving disabled.
    dialogs().expectInfo(S("未找到该销售公司的授权车系."));
    dialogs().expectModal(QStringLiteral("scsjnrf"), [&](QDialog& d) {
        EXPECT_FALSE(static_cast<Tscsjnrf&>(d).SaveAction->isEnabled());
        d.reject();
    });
    list.OpenAction->run();
    // Another entry of the status box leaves the application with status 2 out, which shows that
    // the box really filters the search.
    list.StatusBox->setCurrentIndex(1);
    list.SearchAction->run();
    EXPECT_EQ(dm2->cds_scsjml->RecordCount(), 0);
}

// ---------------------------------------------------------------- salaries

// The list opens on the month of the server's day, whatever the workstation's clock says.
TEST_F(Requests, TheSalaryListOpensOnTheServersMonth) {
    setToday(QStringLiteral("20250315"));
    Tzyxjf list;
    list.show();
    // Lets the events caused by show run before the month is read.
    QApplication::processEvents();
    EXPECT_EQ(list.MonthEdit->value(), QStringLiteral("202503"));
}

TEST_F(Requests, AMonthsSalaryRowsAreKeyedByStaffCodeAndTheMonthMustExist) {
    // The dealer's present staff are removed first, so the row counts below depend on the four
    // persons inserted here and on nobody else.
    exec(QStringLiteral("delete from zyxx where fwzh = '100001'"));
    // Two persons share the name 王芳 under different codes, 赵强 belongs to outlet 10000102, and the
    // fourth works for another dealer. Each stands for one way the month's rows could come out
    // wrong: merged by name, doubled, or taken from a foreign dealer.
    exec(QStringLiteral(
        "insert into zyxx (fwzh, zydm, zbbz, zymc, jbgz, fgsh) values "
        "('100001', '900001', '2', '王芳', 5000, ''), ('100001', '900002', '2', '王芳', 4200, ''), "
        "('100001', '900003', '2', '赵强', 3800, '10000102'), ('100002', '900004', '2', '别家', 1, '')"));
    exec(QStringLiteral("insert into zyxzb (jxsh, fgsh, yd, zydm, zymc, jbgz) values ('100001', '10000102', "
                        "'202612', '900003', '赵强', 3800)"));
    Tzyxjf list;
    struct Case {
        const char* typed;
        const char* refusal;
    };
    // An empty month, month 13 and a year without a month are refused. The valid month comes last,
    // so rows created by a refused one would show up in the count after the loop.
    const Case cases[] = {{"", "请输入正确的月度（如2026/12）。"},
                          {"202613", "请输入正确的月度（如2026/12）。"},
                          {"2026", "请输入正确的月度（如2026/12）。"},
                          {"202612", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        dialogs().expectModal(QStringLiteral("ydf"), [&](QDialog& d) {
            auto& dialog = static_cast<Tydf&>(d);
            dialog.MonthEdit->setValue(QLatin1String(c.typed));
            if (*c.refusal) {
                dialogs().expectInfo(S(c.refusal));
                dialog.OkButton->click();
                // A refused month leaves the dialog open, so the handler closes it. With the valid
                // month the OK button does that itself.
                d.reject();
            } else {
                dialog.OkButton->click();
            }
        });
        list.NewAction->run();
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from zyxzb where yd <> '202612'")), 0)
        << "no rows for a bad month";
    EXPECT_EQ(text(QStringLiteral("select jbgz from zyxzb where zydm = '900002'")), QStringLiteral("4200"))
        << "both staff of one name have their row";
    EXPECT_EQ(count(QStringLiteral("select count(*) from zyxzb where zydm = '900003'")), 1)
        << "one row at any outlet";
    // New rows for 900001 and 900002 and the earlier one of 900003 make three. The list shows two
    // of them, since 900003 belongs to outlet 10000102.
    EXPECT_EQ(count(QStringLiteral("select count(*) from zyxzb where jxsh = '100001'")), 3);
    EXPECT_EQ(dm->cds_zyxj->RecordCount(), 2) << "the list shows the month of the operator's outlet";
    // The editor totals, keeps the row's staff code and keeps its amounts when the save fails.
    ASSERT_TRUE(dm->cds_zyxj->Locate(QStringLiteral("zydm"), QStringLiteral("900002"), {}));
    // The failure is set on update and not on insert, because creating the month has already
    // written the row the editor saves.
    InjectFailure(client().server(), backend(), "update", "zyxzb");
    dialogs().expectModal(QStringLiteral("zyxzdjf"), [&](QDialog& d) {
        auto& editor = static_cast<Tzyxzdjf&>(d);
        // The amounts are written as doubles so that all the pairs have one type, which the braced
        // list needs. The total becomes 4200 + 800 + 200 + 0 - 6000 = -800, so a negative result
        // is kept and not cut off at zero.
        for (const auto& [field, value] :
             {std::pair{"jj", 800.0}, std::pair{"fl", 200.0}, std::pair{"qt", 0.0}, std::pair{"kk", 6000.0}})
            put(editor.master(), field, value);
        dialogs().answer(mbOk); // the server's own message
        dialogs().expectInfo(S("信息保存失败。"));
        editor.SaveAction->run();
        EXPECT_TRUE(editor.isVisible() || editor.result() == 0);
        EXPECT_DOUBLE_EQ(editor.master()->FieldByName(QStringLiteral("hj")).AsFloat(), -800)
            << "a deduction past the income";
        EXPECT_DOUBLE_EQ(editor.master()->FieldByName(QStringLiteral("jj")).AsFloat(), 800)
            << "the amounts stay";
        LiftFailure(client().server(), backend(), "update", "zyxzb");
        dialogs().expectInfo(S("【王芳】薪资信息已成功保存。"));
        editor.SaveAction->run();
    });
    list.OpenAction->run();
    // Read from the table by staff code, this shows that the second save stored the negative total
    // under 900002 and not under the other person of the same name.
    EXPECT_EQ(rows(QStringLiteral("select zydm, hj from zyxzb where zydm = '900002'"), ":"),
              QStringLiteral("900002:-800"));
    dialogs().expect(S("警告信息"), S("确定要删除该职员薪金信息吗？            "), mbYes);
    dialogs().expect(S("提示信息"), S("删除信息成功。            "));
    // The list still stands on 900002 after the editor has closed, so this is the row deleted once
    // the question is answered with yes.
    list.DeleteAction->run();
    EXPECT_EQ(count(QStringLiteral("select count(*) from zyxzb where zydm = '900002'")), 0);
}
