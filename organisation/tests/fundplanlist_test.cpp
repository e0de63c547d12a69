// The fund-plan list: the creation-date range, the typed month without its separator, the series
// anywhere, the received vehicles of the listed plans, deleting only unreviewed plans, and 新建 on
// a list never searched.
#include "core/datam.h"
#include "core/dispatch.h"
#include "core/pub.h"
#include "organisation/organisationforms.h"
#include "organisation/orgsql.h"
#include "organisation/zjjh.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"
#include "testing/formstest.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabBar>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Tests the fund-plan list, its receipts page and the way into its editor, on plans refilled
// before each test. Nothing is loaded until SearchAction runs, and that action serves the page
// that is showing: plans go to dm->cds_zjjh, received vehicles to the form's own cds_rkcltj.
// Delete works on the current plan, so the tests Locate one first. The default range starts at
// 20261201, which leaves three of this dealer's four plans listed.
class FundPlanList : public FormsTest {
  protected:
    void SetUp() override {
        FormsTest::SetUp();
        // bh starts again for each month, so number 1 occurs twice for this dealer. Plan 2 is the
        // reviewed one (zt 2) and has no costs; number 3 was created in November, before the
        // default range, and the last row is another dealer's.
        exec(QStringLiteral(
            "delete from zjjh; "
            "insert into zjjh (yf, jxsh, bh, cx, xh, ys, cgcb, cgsl, cgje, czy, rq, zt) values "
            "('202612', '100001', 1, '远澜S5', '', '', 100000, 3, 300000, '管理员', '20261203', '1'), "
            "('202612', '100001', 2, '远澜S7', '', '', null, null, null, '管理员', '20261210', '2'), "
            "('202701', '100001', 1, '远澜S5', '豪华', '', 120000, 2, 240000, '管理员', '20261215', '1'), "
            "('202612', '100001', 3, '远澜S5', '', '', 1, 1, 1, '管理员', '20261120', '1'), "
            "('202612', '100002', 1, '远澜S5', '', '', 1, 1, 1, '别人', '20261205', '1')"));
        // Ties one received vehicle to plan 2 through the generated lsh. The subquery must yield a
        // single row, so this dealer may have only one seeded plan numbered 2.
        exec(QStringLiteral(
            "update jxsrkml set zjjhlsh = (select lsh from zjjh where jxsh = '100001' and bh = 2) "
            "where zyh = '2026120001'"));
    }
    void registerForms(FormRegistry& r) override {
        SetFormRegistry(&r);
        RegisterOrganisationForms();
    }
    // Reads the series by default; the receipts test passes another field name.
    static QStringList series(ClientDataSet* ds, const char* field = "cx") {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << OrgText(ds, field);
        return out;
    }
};

} // namespace

TEST_F(FundPlanList, TheFiltersFindTheDealersPlans) {
    Tzjjhf list;
    EXPECT_EQ(list.FromEdit->value(), QStringLiteral("20261201"));
    EXPECT_FALSE(dm->cds_zjjh->Active()) << "nothing is searched before 检索";
    // The filters add up. 202612 gives 2, not 3, because the November plan fails the creation
    // date, and with S5 added only plan 1 is left: S7 is the wrong series and the 202701 plan the
    // wrong month.
    const struct {
        const char* month;
        const char* series;
        int plans;
    } cases[] = {{"", "", 3},       {"202612", "", 2}, {"202701", "", 1},
                 {"201612", "", 0}, {"", "S7", 1},     {"202612", "S5", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.month) + "/" + c.series);
        list.MonthEdit->setValue(QLatin1String(c.month));
        list.SeriesEdit->setText(S(c.series));
        list.SearchAction->run();
        EXPECT_EQ(dm->cds_zjjh->RecordCount(), c.plans);
        // The label speaks up only for an empty result and must be cleared again by the next
        // search that finds rows.
        EXPECT_EQ(list.countLabel()->text(), c.plans ? QString() : S("您选择的范围内没有数据记录。"));
    }
}

TEST_F(FundPlanList, TheReceiptPageListsTheVehiclesOfThePlansReceiptsName) {
    Tzjjhf list;
    list.Pages->setCurrentIndex(Tzjjhf::Receipts);
    list.SearchAction->run();
    ClientDataSet* rk = list.cds_rkcltj;
    // Without this check the loop below would pass on an empty set.
    ASSERT_GT(rk->RecordCount(), 0);
    for (const QString& zyh : series(rk, "zyh"))
        EXPECT_EQ(zyh, QStringLiteral("2026120001"));
    // Plan 2 was stored with a null cgcb, so the 0 is supplied when the receipts are read.
    EXPECT_EQ(OrgText(rk, "cgcb"), QStringLiteral("0")) << "an empty plan cost reads 0";
    EXPECT_EQ(OrgText(rk, "bh"), QStringLiteral("2"));
    // S5 plans do lie in the range, but the linked vehicle names the S7 plan, so the page has
    // nothing to list.
    list.SeriesEdit->setText(S("S5"));
    list.SearchAction->run();
    EXPECT_EQ(rk->RecordCount(), 0) << "plans no receipt names list nothing";
    EXPECT_EQ(list.countLabel()->text(), S("您选择的范围内没有数据记录。"));
}

TEST_F(FundPlanList, OnlyUnreviewedPlansAreDeletedAndAtOnce) {
    Tzjjhf list;
    list.SearchAction->run();
    ClientDataSet* ds = dm->cds_zjjh;
    ASSERT_TRUE(ds->Locate(QStringLiteral("cx"), S("远澜S7"), {}));
    dialogs().expect(S("警告信息"), S("对不起，该单据已审核不能删除！           "));
    list.DeleteAction->run();
    // Number 1 exists for 202612 and for 202701; both are unreviewed, so the outcome is the same
    // whichever is found.
    ASSERT_TRUE(ds->Locate(QStringLiteral("bh"), 1, {}));
    dialogs().expectAnswer(S("警告信息"), S("确认要删除选中的单据吗？                "), false);
    list.DeleteAction->run();
    // Counts in the table, not in the list: all four of the dealer's plans, the unlisted November
    // one included, remain after the refusal.
    EXPECT_EQ(count(QStringLiteral("select count(*) from zjjh where jxsh = '100001'")), 4);
    dialogs().expectAnswer(S("警告信息"), S("确认要删除选中的单据吗？                "), true);
    dialogs().expect(S("提示信息"), S("单据删除成功！            "));
    list.DeleteAction->run();
    EXPECT_EQ(count(QStringLiteral("select count(*) from zjjh where jxsh = '100001'")), 3);
    // The reviewed plan is checked by its status, since a total of 3 would not tell which plan
    // went.
    EXPECT_EQ(count(QStringLiteral("select count(*) from zjjh where jxsh = '100001' and zt = '2'")), 1);
}

TEST_F(FundPlanList, NewOnAListNeverSearchedOpensItEmptyForTheEditor) {
    Tzjjhf list;
    dialogs().expectModal(QStringLiteral("zjjhbjf"), [this](QDialog& d) {
        ClientDataSet* plans = dm->cds_zjjh;
        EXPECT_TRUE(plans->Active());
        EXPECT_EQ(OrgText(plans, "jxsh"), DealerCode) << "the editor appended its new plan";
        EXPECT_EQ(OrgText(plans, "zt"), QStringLiteral("1"));
        // Queued inside the callback because rejecting an editor with a new plan raises this
        // question; yes lets it close.
        dialogs().expectAnswer(S("提示"), S("您确实要放弃修改吗？"), true);
        d.reject();
    });
    list.NewAction->run();
    EXPECT_TRUE(dm->cds_zjjh->Active());
    // The dealer has four plans in the table, yet the set stays empty: opening it for the editor
    // loads none of them, and the abandoned plan is gone.
    EXPECT_TRUE(dm->cds_zjjh->IsEmpty());
}
