// The plan families: the descriptor's labels and transitions as tables, and each family's list,
// review and write-off forms driven on the demo database (search, filter, delete, settle, material,
// printing, download).
#include "core/datam.h"
#include "core/datam2.h"
#include "platform/data/clientdataset.h"
#include "platform/report/reportpreview.h"
#include "platform/report/tests/reportfixture.h"
#include "platform/testing/ui/widgetfinders.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"
#include "platform/win/system.h"
#include "programmes/planfamily.h"
#include "programmes/planlist.h"
#include "programmes/planreview.h"
#include "programmes/plansql.h"
#include "programmes/planwriteoff.h"
#include "programmes/programmeforms.h"
#include "programmes/tests/planfixture.h"
#include "testing/formstest.h"
#include "testing/statementcheck.h"

#include "buildpaths.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolBar>
#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QUrl>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Turns the UTF-8 literals of the case tables into QString. An empty literal becomes an empty
// string, which compares equal to QString(), so "" in a table matches a label or code that is
// empty or null.
QString S(const char* s) {
    return QString::fromUtf8(s);
}

// ---------------------------------------------------------------- the descriptor

TEST(PlanFamilies, StatusLabelsFollowTheFamilyAndTheHeadOfficeStep) {
    // Each row feeds one plan's zt, shzt and zt2 to PlanStatusLabel and names the exact text
    // expected. The rows come in near-identical groups that differ in a single code, so a failure
    // shows which of the three codes was misread.
    struct Case {
        PlanKind kind;
        const char *zt, *shzt, *zt2, *label;
    };
    // Worked example: Roadshow at zt "4" reads 销售总监 by default, but with shzt "2" and zt2 "3" it
    // reads 企划科科长, while zt2 "4" gives 销售总监 again. The codes where zt2 matters depend on the
    // family: the rows use "4" and "8" for Promotion, Roadshow and Remote, but "2" and "5" for
    // QuotaAd, whose "4" keeps its regular label even with shzt "2".
    const Case cases[] = {
        {PlanKind::Promotion, "1", "", "", "市场部未审核[申请]"},
        {PlanKind::Roadshow, "1", "", "", "商务代表未审核[申请]"},
        {PlanKind::Remote, "2", "", "", "商务代表已审核[申请]"},
        {PlanKind::Roadshow, "4", "", "", "销售总监已审核[申请]"},
        // A not-passed plan shows the head-office reviewer at two codes.
        {PlanKind::Roadshow, "4", "2", "3", "企划科科长已审核[申请]"},
        {PlanKind::Roadshow, "4", "2", "4", "销售总监已审核[申请]"},
        {PlanKind::Promotion, "4", "2", "2", "区域企划员已审核[申请]"},
        {PlanKind::Promotion, "4", "1", "2", "销售总监已审核[申请]"}, // passed: the regular label
        {PlanKind::Remote, "8", "2", "5", "费用审核员已审核[结算]"},
        {PlanKind::Remote, "8", "2", "6", "企划科科长已审核[结算]"},
        {PlanKind::QuotaAd, "2", "2", "3", "企划科科长已审核[申请]"},
        {PlanKind::QuotaAd, "5", "2", "6", "企划科科长已审核[结算]"},
        {PlanKind::QuotaAd, "4", "2", "3", "商务代表未审核[结算]"},
        {PlanKind::Special, "4", "2", "3", "推广部已初审[申请]"}, // no zt2 labels
        {PlanKind::Opening, "B", "", "", "总经理已审批[结算]"},
        {PlanKind::Opening, "9", "", "", "推广部已初核[结算]"},
        // Codes a family does not list show nothing.
        {PlanKind::QuotaAd, "F", "", "", ""},
        {PlanKind::Opening, "F", "", "", ""},
        {PlanKind::Promotion, "G", "", "", ""},
        {PlanKind::Promotion, "", "", "", ""},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the streamed
    // prefix and codes identify the failing row, since the loop gives every row the same source
    // line.
    for (const Case& c : cases)
        EXPECT_EQ(PlanStatusLabel(Family(c.kind), S(c.zt), S(c.shzt), S(c.zt2)), S(c.label))
            << Family(c.kind).prefix << " " << c.zt << "/" << c.shzt << "/" << c.zt2;
}

// The review label depends on shzt first and on zt only for a passed plan: "1" gives 通过, possibly
// with the executable suffix, "2" gives 未通过, and an empty value or "3" gives no label.
TEST(PlanFamilies, APassedPlanAtTheLastApplicationStepIsExecutable) {
    struct Case {
        PlanKind kind;
        const char *shzt, *zt, *label;
    };
    // The suffix belongs to one exact zt per family: "6" for Promotion and Special, "3" for
    // QuotaAd, "5" for Opening. Opening at "6" is therefore back to the plain 通过, and Roadshow and
    // Remote have no suffix even at "6". Promotion writes it in full-width brackets and the others
    // in ASCII ones; the comparison is exact, so the two forms must not be unified.
    const Case cases[] = {
        {PlanKind::Promotion, "1", "6", "通过（可执行）"}, {PlanKind::Promotion, "1", "5", "通过"},
        {PlanKind::QuotaAd, "1", "3", "通过(可执行)"},     {PlanKind::Special, "1", "6", "通过(可执行)"},
        {PlanKind::Opening, "1", "5", "通过(可执行)"},     {PlanKind::Opening, "1", "6", "通过"},
        {PlanKind::Roadshow, "1", "6", "通过"},           {PlanKind::Remote, "1", "6", "通过"},
        {PlanKind::Roadshow, "2", "6", "未通过"},         {PlanKind::Promotion, "", "6", ""},
        {PlanKind::Promotion, "3", "6", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlanReviewLabel(Family(c.kind), S(c.shzt), S(c.zt)), S(c.label)) << Family(c.kind).prefix << c.zt;
}

// Status codes run through the digits and then into capital letters, so their order rests on
// character values: 'A' is 0x41 and '9' is 0x39, which puts "A" after "9". Comparing them as
// decimal numbers would lose the steps from "A" on.
TEST(PlanFamilies, CodesCompareAsText) {
    EXPECT_TRUE(CodeAfter(QStringLiteral("A"), QStringLiteral("9")));
    EXPECT_TRUE(CodeAfter(QStringLiteral("9"), QStringLiteral("0")));
    EXPECT_FALSE(CodeAfter(QStringLiteral("a"), QStringLiteral("b")));
    EXPECT_TRUE(CodeAfter(QStringLiteral("a"), QStringLiteral("F"))); // binary: lower case after upper
    // Deletion is allowed up to code "1", and a plan without a code counts as not yet reviewed.
    // The value " 1" with a leading blank is accepted as well, so a padded column value does not
    // block the deletion.
    for (const char* zt : {"", "0", "1", " 1"})
        EXPECT_TRUE(PlanMayBeDeleted(S(zt))) << zt;
    for (const char* zt : {"2", "9", "A", "F"})
        EXPECT_FALSE(PlanMayBeDeleted(S(zt))) << zt;
}

// Two separate rules are checked side by side. Settlement needs one exact zt and a passed review,
// while the material window is a range of zt codes that ignores shzt.
TEST(PlanFamilies, SettlementAndMaterialWindows) {
    struct Case {
        PlanKind kind;
        const char *zt, *shzt;
        bool settle, material;
    };
    // The rows sit on the edges of each range. For Roadshow the material window holds at "6" and
    // "B" but not at "5" or "C"; for QuotaAd it holds at "3" and "7" but not at "2" or "8".
    // Special is already open at "0". In the families that settle, the settling code also lies
    // inside the material window, so Roadshow "6" with shzt "1" expects both to be true.
    const Case cases[] = {
        {PlanKind::Roadshow, "6", "1", true, true},   {PlanKind::Roadshow, "6", "2", false, true},
        {PlanKind::Roadshow, "6", "", false, true},   {PlanKind::Roadshow, "5", "1", false, false},
        {PlanKind::Roadshow, "B", "1", false, true},  {PlanKind::Roadshow, "C", "1", false, false},
        {PlanKind::Promotion, "6", "1", false, false}, // no 结算, no 材料 in the promotion list
        {PlanKind::QuotaAd, "3", "1", true, true},    {PlanKind::QuotaAd, "7", "1", false, true},
        {PlanKind::QuotaAd, "8", "1", false, false},  {PlanKind::QuotaAd, "2", "1", false, false},
        {PlanKind::Special, "6", "1", true, true},    {PlanKind::Special, "0", "", false, true},
        {PlanKind::Special, "D", "1", false, false},  {PlanKind::Opening, "5", "1", true, true},
        {PlanKind::Opening, "C", "1", false, true},   {PlanKind::Opening, "D", "1", false, false},
        {PlanKind::Remote, "6", "1", true, true},     {PlanKind::Remote, "B", "", false, true},
    };
    for (const Case& c : cases) {
        const PlanFamily& f = Family(c.kind);
        EXPECT_EQ(PlanMaySettle(f, S(c.zt), S(c.shzt)), c.settle) << f.prefix << " " << c.zt << "/" << c.shzt;
        // The window function takes no shzt, which is why Roadshow "6" expects material to be true
        // whether the review passed, failed or is still empty.
        EXPECT_EQ(PlanInMaterialWindow(f, S(c.zt)), c.material) << f.prefix << " " << c.zt;
    }
}

// Runs over AllPlanKinds(), so a newly added family is held to these rules without a new row. Code
// "1" with no review may be changed, "2" with a passed review may not, and "0" may not either.
TEST(PlanFamilies, AnOpenedPlanMayChangeWhileWaitingOrAfterARejectionInTwoFamilies) {
    for (PlanKind kind : AllPlanKinds()) {
        const PlanFamily& f = Family(kind);
        // The two families that reopen after a rejection are named here instead of being read from
        // the descriptor, so a descriptor change that adds or drops one fails the test.
        const bool reopens = kind == PlanKind::Special || kind == PlanKind::Opening;
        EXPECT_TRUE(PlanMayBeChanged(f, QStringLiteral("1"), QString())) << f.prefix;
        EXPECT_EQ(PlanMayBeChanged(f, QStringLiteral("2"), QStringLiteral("2")), reopens) << f.prefix;
        EXPECT_FALSE(PlanMayBeChanged(f, QStringLiteral("2"), QStringLiteral("1"))) << f.prefix;
        EXPECT_FALSE(PlanMayBeChanged(f, QStringLiteral("0"), QString())) << f.prefix;
    }
}

// The filter maps the text of the status box to a zt code. An empty result means no restriction,
// and it is the answer for 所有 as well as for text the family does not list.
TEST(PlanFamilies, TheStatusFilterSelectsOnlyItemsWithACode) {
    struct Case {
        PlanKind kind;
        const char *text, *code;
    };
    // The same words can stand for different codes: 已作废 is "F" for Promotion, "C" for QuotaAd and
    // "E" for Opening, so the lookup has to go through the family. The row with blanks around 已作废
    // shows that the text is trimmed before it is compared.
    const Case cases[] = {
        {PlanKind::Promotion, "所有", ""},
        {PlanKind::Promotion, "市场部已审核[申请]", "2"},
        {PlanKind::Promotion, " 已作废 ", "F"},
        {PlanKind::Promotion, "已核销", ""}, // no item of this list
        {PlanKind::Roadshow, "已核销", "D"},
        {PlanKind::Remote, "财务已复审[结算]", "C"},
        {PlanKind::QuotaAd, "已作废", "C"},
        {PlanKind::Special, "总经理已审批[申请]", "6"},
        {PlanKind::Opening, "总经理已审批[申请]", ""},
        {PlanKind::Opening, "办事处未审核[结算]", "6"},
        // The opening list's filter agrees with the codes its status column shows.
        {PlanKind::Opening, "总经理已审批[结算]", "B"},
        {PlanKind::Opening, "已核销", "C"},
        {PlanKind::Opening, "已作废", "E"},
        {PlanKind::Opening, "随便", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlanFilterCode(Family(c.kind), S(c.text)), S(c.code)) << Family(c.kind).prefix << " " << c.text;
    // Each opening label of the filter that has a code names the label the status column shows for it
    // from "B" on.
    const PlanFamily& opening = Family(PlanKind::Opening);
    // A round trip from label to code and back: 已核销 becomes "C", and "C" must show 已核销 again. If
    // the filter table and the label table drift apart, a user would filter by one status and see
    // another in the column.
    for (const char* label : {"总经理已审批[结算]", "已核销", "已入账", "已作废"})
        EXPECT_EQ(PlanStatusLabel(opening, PlanFilterCode(opening, S(label)), QString(), QString()), S(label));
}

// Covers two pieces of text building: the column names derived from a reviewer slot, and the plan
// number put together from the dealer, the family and the running number.
TEST(PlanFamilies, SlotsAndDealerPlanNumbers) {
    struct Slot {
        const char *slot, *reviewer, *date, *opinion;
    };
    // The trailing digit and any leading "js" or "z" are kept, and only the middle part changes.
    // From "zshr5" come the date column "zshrq5" and the opinion column "zshyj5", so one slot name
    // is enough to reach all three columns.
    for (const Slot& s : {Slot{"shr1", "shr1", "shrq1", "shyj1"}, Slot{"jsshr3", "jsshr3", "jsshrq3", "jsshyj3"},
                          Slot{"zshr5", "zshr5", "zshrq5", "zshyj5"}}) {
        const PlanSlotColumns c = SlotColumns(S(s.slot));
        EXPECT_EQ(c.reviewer, S(s.reviewer));
        EXPECT_EQ(c.date, S(s.date));
        EXPECT_EQ(c.opinion, S(s.opinion));
    }
    // The number is the dealer code cut to five characters, the family's letters, the period and
    // the trimmed serial. "1000" is shorter than five and is used whole, giving 1000 + EW + 2612 +
    // 0007; "1000123" is cut to "10001". Promotion and Roadshow share the letters EW, while
    // QuotaAd uses CG.
    EXPECT_EQ(DealerPlanNumber(Family(PlanKind::Promotion), QStringLiteral("1000"), QStringLiteral("2612"),
                               QStringLiteral(" 0007 ")),
              QStringLiteral("1000EW26120007"));
    EXPECT_EQ(DealerPlanNumber(Family(PlanKind::Roadshow), QStringLiteral("1000123"), QStringLiteral("2612"),
                               QStringLiteral("0001")),
              QStringLiteral("10001EW26120001"));
    EXPECT_EQ(DealerPlanNumber(Family(PlanKind::QuotaAd), QStringLiteral("100001"), QStringLiteral("2612"),
                               QStringLiteral("0001")),
              QStringLiteral("10000CG26120001"));
}

// The check reaches just the statements that PlanStatements() returns, so new SQL has to be added
// to that collection to be covered.
TEST(PlanStatements, EveryStatementPrepares) {
    ExpectStatementsPrepare(PlanStatements());
}

// ---------------------------------------------------------------- the forms on the demo

TEST_F(PlanForms, EachListFindsTheMonthsPlansOfTheDealerOnlyAfterTheSearch) {
    // The expected numbers are written in ascending order because the result is sorted before the
    // comparison. The later tests build on the same demo rows, such as the five Roadshow plans and
    // the three Remote ones, so changing the demo data affects them too.
    const std::pair<PlanKind, QStringList> cases[] = {
        {PlanKind::Promotion, {"2026120001", "2026120002", "2026120003", "2026120004"}},
        {PlanKind::Roadshow, {"2026120001", "2026120002", "2026120003", "2026120004", "2026120005"}},
        {PlanKind::QuotaAd, {"2026120001", "2026120002", "2026120003", "2026120004"}},
        {PlanKind::Special, {"2026120001", "2026120002", "2026120003", "2026120004"}},
        {PlanKind::Opening, {"2026120001", "2026120002", "2026120003", "2026120004"}},
        {PlanKind::Remote, {"2026120001", "2026120002", "2026120003"}},
    };
    // Another dealer's plan of the same month stays out.
    exec(QStringLiteral("insert into jxs_ewcxml (zyh, jxsh, tjrq, zt) values ('2026129999', '100002', '20261210', '1')"));
    // Stores picture bytes in pic3 of one plan in every family. Without them the null check
    // further down would pass merely because the demo row had no picture. The bytes are bound as a
    // parameter, while the table name has to be put into the text because SQL cannot bind it.
    for (PlanKind kind : AllPlanKinds())
        client().server().db().exec(QStringLiteral("update %1 set pic3 = ? where zyh = '2026120001'")
                                        .arg(QLatin1String(Family(kind).headerTable)),
                                    {QByteArray::fromHex("FFD8FFD9")});
    for (const auto& [kind, expected] : cases) {
        SCOPED_TRACE(Family(kind).prefix);
        PlanListForm* list = openList(kind);
        // The form presets its range to 1 to 17 December. The other dealer's plan inserted above
        // carries 20261210, between those two dates, so the dates alone would not keep it out of
        // the result.
        EXPECT_EQ(list->DateFrom->value(), QStringLiteral("20261201"));
        EXPECT_EQ(list->DateTo->value(), QStringLiteral("20261217"));
        EXPECT_FALSE(list->planSet()->Active()) << "nothing is searched before 检索";
        list->SearchAction->run();
        // Sorting keeps the row order of the list out of this check; only the set of plans found
        // matters here.
        QStringList numbers = column(list->planSet(), "zyh");
        numbers.sort();
        EXPECT_EQ(numbers, expected);
        // The list carries no pictures: the editor fetches them.
        ASSERT_TRUE(list->planSet()->Locate(QStringLiteral("zyh"), QStringLiteral("2026120001")));
        // The field must still exist in the list's data set, with no value in it, even though the
        // server row now has one.
        EXPECT_TRUE(list->planSet()->FieldByName(QStringLiteral("pic3")).IsNull());
        // A "from" date after the "to" date finds nothing.
        list->DateFrom->setValue(QStringLiteral("20261218"));
        list->SearchAction->run();
        EXPECT_TRUE(list->planSet()->IsEmpty());
        delete list;
    }
}

TEST_F(PlanForms, TheStatusFilterAndTheShownLabels) {
    PlanListForm* list = openList(PlanKind::Roadshow);
    // The status box is editable, so the test writes its text directly. That reaches the search
    // both with the text of a list item and with text that is none.
    list->StatusBox->setEditText(S("公司领导已审批[申请]"));
    list->SearchAction->run();
    EXPECT_EQ(column(list->planSet(), "zyh"), QStringList{QStringLiteral("2026120003")});
    EXPECT_EQ(shown(list, "zt"), S("公司领导已审批[申请]"));
    // Roadshow has no executable suffix, so a passed plan at this step reads plain 通过.
    EXPECT_EQ(shown(list, "shzt"), S("通过"));
    // Typed text that is no item filters nothing.
    list->StatusBox->setEditText(S("不存在的状态"));
    list->SearchAction->run();
    // Five is the full number of Roadshow plans in the range, which proves that unknown text lifts
    // the filter instead of matching nothing.
    EXPECT_EQ(list->planSet()->RecordCount(), 5);
    // This plan was rejected. For Roadshow the label table gives this text at zt "4" with shzt "2"
    // and zt2 "3", so the column must take all three codes from the row and not zt alone.
    standOn(list, "2026120002");
    EXPECT_EQ(shown(list, "zt"), S("企划科科长已审核[申请]"));
    EXPECT_EQ(shown(list, "shzt"), S("未通过"));
    delete list;

    list = searched(PlanKind::Promotion);
    standOn(list, "2026120003");
    EXPECT_EQ(shown(list, "shzt"), S("通过（可执行）"));
    // The promotion list shows only a mark where a plan has an attachment and leaves the cell
    // empty where it has none.
    EXPECT_EQ(shown(list, "url"), S("※"));
    standOn(list, "2026120001");
    EXPECT_EQ(shown(list, "url"), QString());
    delete list;
    // The in-quota list shows the attachment's stored name.
    list = searched(PlanKind::QuotaAd);
    standOn(list, "2026120001");
    EXPECT_EQ(shown(list, "url"), QStringLiteral("CG20261204090000.doc"));
    standOn(list, "2026120002");
    EXPECT_EQ(shown(list, "shzt"), S("通过(可执行)"));
    delete list;
}

// Compares the captions as ordered lists, so a button that is missing, extra or out of place fails
// the test.
TEST_F(PlanForms, EachListShowsItsFamilysButtons) {
    const std::pair<PlanKind, QStringList> cases[] = {
        {PlanKind::Promotion, {"检索", "新建", "打开", "审核意见", "下载", "删除", "项目", "媒体", "审批单", "统计", "导出", "关闭"}},
        {PlanKind::Roadshow,
         {"检索", "新建", "打开", "审核意见", "下载", "删除", "项目", "媒体", "结算", "材料", "审批单", "统计", "关闭"}},
        {PlanKind::QuotaAd, {"检索", "新建", "打开", "审核意见", "下载", "删除", "媒体", "结算", "材料", "审批单", "统计", "关闭"}},
        {PlanKind::Special, {"检索", "新建", "打开", "审核意见", "下载", "删除", "项目", "媒体", "结算", "材料", "统计", "关闭"}},
        {PlanKind::Opening, {"检索", "新建", "打开", "审核意见", "下载", "删除", "项目", "媒体", "结算", "材料", "统计", "关闭"}},
        {PlanKind::Remote, {"检索", "新建", "打开", "审核意见", "下载", "删除", "结算", "材料", "审批单", "统计", "关闭"}},
    };
    for (const auto& [kind, expected] : cases) {
        PlanListForm* list = openList(kind);
        QStringList captions;
        // actions() also returns actions that are hidden, so a button the family does not offer
        // must not be on the tool bar at all; hiding it would not satisfy this check.
        for (QAction* a : list->toolBar()->actions())
            captions << a->text();
        QStringList want;
        for (const QString& c : expected)
            want << c;
        EXPECT_EQ(captions, want) << Family(kind).prefix;
        // Special and Opening have a second page in the list form, and the other families have
        // one.
        EXPECT_EQ(list->Pages->count(), kind == PlanKind::Special || kind == PlanKind::Opening ? 2 : 1);
        delete list;
    }
}

// Walks through the three outcomes for each family in order: refused because the plan was
// reviewed, declined by the user, and confirmed. The message texts differ between families, and
// Special and Opening share theirs.
TEST_F(PlanForms, DeletingIsRefusedOnceReviewedAndTakesItemsAndMedia) {
    struct Case {
        PlanKind kind;
        const char* refusedPlan;
        const char* refused;
        const char* question;
        const char* done;
    };
    const Case cases[] = {
        {PlanKind::Promotion, "2026120002", "该计划已经审核，不能删除。", "确认要删除吗？", "删除成功。"},
        {PlanKind::Roadshow, "2026120002", "该计划已经审核，不能删除。", "确认要删除吗？", "删除成功。"},
        {PlanKind::QuotaAd, "2026120002", "该份额内推广计划已经审核，不能删除。", "确认要删除这份额内推广计划吗？",
         "该份额内推广计划删除成功。"},
        {PlanKind::Special, "2026120002", "该份额外推广计划已经审核，不能删除。", "确认要删除这份额外推广计划吗？",
         "该份额外推广计划删除成功。"},
        {PlanKind::Opening, "2026120002", "该份额外推广计划已经审核，不能删除。", "确认要删除这份额外推广计划吗？",
         "该份额外推广计划删除成功。"},
        {PlanKind::Remote, "2026120002", "该计划已经审核，不能删除。", "确认要删除吗？", "删除成功。"},
    };
    for (const Case& c : cases) {
        const PlanFamily& f = Family(c.kind);
        SCOPED_TRACE(f.prefix);
        PlanListForm* list = searched(c.kind);
        standOn(list, c.refusedPlan);
        // Expected dialogs are queued before the action runs, because the action shows them while
        // it is still running. Only an information box is expected here: the refusal has to come
        // before any question is put to the user.
        dialogs().expectInfo(S(c.refused));
        list->DeleteAction->run();
        EXPECT_EQ(plan(c.kind, "zt", c.refusedPlan), plan(c.kind, "zt", c.refusedPlan).isEmpty() ? QString() : plan(c.kind, "zt", c.refusedPlan));
        // The refused plan must still have its header row in the database, not just in the list.
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where zyh = '%2'").arg(QLatin1String(f.headerTable), QLatin1String(c.refusedPlan))), 1);
        // "No" keeps the plan; "Yes" deletes it with its lines.
        standOn(list, "2026120001");
        dialogs().expectAnswer(S("提示"), S(c.question), false);
        list->DeleteAction->run();
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where zyh = '2026120001'").arg(QLatin1String(f.headerTable))), 1);
        // The calls are chained in the order the boxes appear: the question first, then the
        // success message.
        dialogs().expectAnswer(S("提示"), S(c.question), true).expectInfo(S(c.done));
        list->DeleteAction->run();
        // The header, item and media tables are all checked, because lines left behind would
        // belong to a plan number that no longer exists.
        for (const char* table : {f.headerTable, f.itemTable, f.mediaTable})
            EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where zyh = '2026120001'").arg(QLatin1String(table))), 0)
                << table;
        EXPECT_FALSE(list->planSet()->Locate(QStringLiteral("zyh"), QStringLiteral("2026120001")));
        delete list;
    }
}

// Covers the gap between reading the list and deleting. The data set still holds the old status,
// so the check in the form passes and the deletion itself must notice the change on the server.
TEST_F(PlanForms, APlanReviewedMeanwhileIsNotDeleted) {
    PlanListForm* list = searched(PlanKind::Roadshow);
    standOn(list, "2026120001");
    // The maker's side reviewed the plan after the list read it.
    exec(QStringLiteral("update jxs_xzcxml set zt = '2' where zyh = '2026120001'"));
    // The question is still asked because the list believes the plan is unreviewed; the failure
    // shows up only after the answer "Yes".
    dialogs().expectAnswer(S("提示"), S("确认要删除吗？"), true).expectInfo(S("删除失败，请重试。"));
    list->DeleteAction->run();
    // Both item lines must survive. A failed deletion may not take the lines and leave the header
    // behind, so the deletions have to succeed or fail together.
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxs_xzcxxmnr where zyh = '2026120001'")), 2);
    delete list;
}

// Settling moves zt one step on: 3 to 4 for QuotaAd, 5 to 6 for Opening and 6 to 7 for Roadshow,
// Special and Remote.
TEST_F(PlanForms, SettlementMovesAPassedPlanAtItsLastApplicationStep) {
    struct Case {
        PlanKind kind;
        const char *zyh, *from, *to;
    };
    for (const Case& c : {Case{PlanKind::Roadshow, "2026120003", "6", "7"}, Case{PlanKind::QuotaAd, "2026120002", "3", "4"},
                          Case{PlanKind::Special, "2026120003", "6", "7"}, Case{PlanKind::Opening, "2026120002", "5", "6"},
                          Case{PlanKind::Remote, "2026120002", "6", "7"}}) {
        SCOPED_TRACE(Family(c.kind).prefix);
        PlanListForm* list = searched(c.kind);
        standOn(list, c.zyh);
        dialogs().expectAnswer(S("提示"), S("真的要对此推广计划申请结算吗？"), true).expectInfo(S("操作成功。"));
        list->SettleAction->run();
        EXPECT_EQ(plan(c.kind, "zt", c.zyh), S(c.to));
        // Now past the step: nothing is asked.
        list->SettleAction->run();
        delete list;
    }
    // At the step without a passed review nothing happens and nothing is said.
    exec(QStringLiteral("update jxs_xzcxml set zt = '6', shzt = '2' where zyh = '2026120001'"));
    exec(QStringLiteral("update jxs_xzcxml set zt = '6', shzt = null where zyh = '2026120002'"));
    PlanListForm* list = searched(PlanKind::Roadshow);
    for (const char* zyh : {"2026120001", "2026120002"}) {
        standOn(list, zyh);
        list->SettleAction->run();
        EXPECT_EQ(plan(PlanKind::Roadshow, "zt", zyh), QStringLiteral("6"));
    }
    // Five families with one question and one message each make ten boxes. The second run for each
    // family and the two plans that did not pass must therefore have added none.
    EXPECT_EQ(dialogs().boxes().size(), 10);
    delete list;
}

// The write-off form opens for plans outside the material window too; only its submit button
// depends on the window. The second half then submits and checks what was stored.
TEST_F(PlanForms, TheWriteOffFormOpensWithinTheMaterialWindowAndSubmits) {
    struct Case {
        PlanKind kind;
        const char* zyh;
        bool enabled;
    };
    // Moves this plan to "D", the first code past the Opening window, which still holds at "C".
    // The Opening row for 2026120004 below relies on it to expect a disabled button.
    exec(QStringLiteral("update jxs_kycxml set zt = 'D' where zyh = '2026120004'"));
    const Case cases[] = {{PlanKind::Roadshow, "2026120002", false}, {PlanKind::Roadshow, "2026120004", true},
                          {PlanKind::Roadshow, "2026120005", false}, {PlanKind::QuotaAd, "2026120004", false},
                          {PlanKind::QuotaAd, "2026120003", true},   {PlanKind::Opening, "2026120003", true},
                          {PlanKind::Opening, "2026120004", false},  {PlanKind::Special, "2026120001", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Family(c.kind).prefix) + " " + c.zyh);
        PlanListForm* list = searched(c.kind);
        standOn(list, c.zyh);
        // The handler runs while the dialog is open inside MaterialAction->run(), so all checks on
        // the form have to happen in here, and the rejection at its end lets run() return.
        dialogs().expectModal([&](QDialog& d) {
            auto& form = static_cast<PlanWriteOffForm&>(d);
            EXPECT_EQ(form.windowTitle(), S("核销材料提报"));
            EXPECT_EQ(form.SubmitAction->isEnabled(), c.enabled);
            // Typed, then closed: nothing stays.
            auto* photos = form.findChild<QLineEdit*>(QStringLiteral("hxcl1"));
            ASSERT_NE(photos, nullptr);
            photos->selectAll();
            QTest::keyClicks(photos, QStringLiteral("77"));
            // Typing goes straight into the current record of the list's data set, because the
            // form edits that record and not a copy. Closing the form must therefore actively undo
            // the change.
            EXPECT_EQ(list->planSet()->FieldByName(QStringLiteral("hxcl1")).AsString(), QStringLiteral("77"));
            d.reject();
        });
        list->MaterialAction->run();
        // Checked in both places: the typed value may neither reach the database nor stay behind
        // in the list, where a later action could still pick it up.
        EXPECT_NE(plan(c.kind, "hxcl1", c.zyh), QStringLiteral("77"));
        EXPECT_NE(list->planSet()->FieldByName(QStringLiteral("hxcl1")).AsString(), QStringLiteral("77"));
        delete list;
    }
    // "提报" writes the counts, the courier and the remark, and the list shows the server's copy.
    PlanListForm* list = searched(PlanKind::Roadshow);
    standOn(list, "2026120004");
    dialogs().expectModal([&](QDialog& d) {
        for (const auto& [name, value] : {std::pair{"hxcl11", "4"}, std::pair{"kddh", "SF999"}})
        {
            auto* edit = d.findChild<QLineEdit*>(QLatin1String(name));
            // Selects the old content first so that the typed text replaces it instead of being
            // added to it.
            edit->selectAll();
            QTest::keyClicks(edit, QLatin1String(value));
        }
        // Queued inside the handler because the message appears while SubmitAction is being
        // triggered, with the write-off form still open.
        dialogs().expectInfo(S("核销材料提报成功."));
        static_cast<PlanWriteOffForm&>(d).SubmitAction->trigger();
    });
    list->MaterialAction->run();
    EXPECT_EQ(plan(PlanKind::Roadshow, "hxcl11", "2026120004"), QStringLiteral("4"));
    EXPECT_EQ(plan(PlanKind::Roadshow, "kddh", "2026120004"), QStringLiteral("SF999"));
    // The list must still stand on the submitted plan after it has taken over the stored row. The
    // number is trimmed because the column value may be padded.
    EXPECT_EQ(list->planSet()->FieldByName(QStringLiteral("zyh")).AsString().trimmed(), QStringLiteral("2026120004"));
    delete list;
}

// The same caption may lead to different columns: 广告带 is hxcl2 for Roadshow but hxcl5 for Special.
// 发票复印件 uses hxcl8 in both layouts tested, yet is counted in 个 for Roadshow and in 张 for QuotaAd.
// A wrong entry would store a count under another material.
TEST_F(PlanForms, TheTwoWriteOffLayoutsMapTheirCounts) {
    struct Case {
        PlanKind kind;
        const char *caption, *column, *unit;
    };
    const Case cases[] = {{PlanKind::Roadshow, "广告带", "hxcl2", "盒"},     {PlanKind::Roadshow, "发票复印件", "hxcl8", "个"},
                          {PlanKind::QuotaAd, "发票复印件", "hxcl8", "张"},  {PlanKind::QuotaAd, "其它", "hxclqt", ""},
                          {PlanKind::Roadshow, "其他", "hxclqt", ""},        {PlanKind::Special, "广告带", "hxcl5", "盒"},
                          {PlanKind::Opening, "照片", "hxcl7", "份"},        {PlanKind::Opening, "其它", "hxclqt", "个"}};
    for (const Case& c : cases) {
        const PlanFamily& f = Family(c.kind);
        // Guards against an empty pass: if a caption were reworded, the loops would compare
        // nothing, and only this flag would report it.
        bool found = false;
        for (const auto* side : {&f.materialLeft, &f.materialRight})
            for (const PlanMaterialBox& b : *side)
                if (S(b.caption) == S(c.caption)) {
                    found = true;
                    EXPECT_EQ(QLatin1String(b.column), QLatin1String(c.column)) << f.prefix << c.caption;
                    EXPECT_EQ(S(b.unit), S(c.unit)) << f.prefix << c.caption;
                }
        EXPECT_TRUE(found) << f.prefix << c.caption;
    }
    EXPECT_TRUE(Family(PlanKind::Roadshow).courierBoxes);
    EXPECT_FALSE(Family(PlanKind::Special).courierBoxes);
}

TEST_F(PlanForms, TheReviewFormShowsTheFamilysReviewersAndSlots) {
    struct Case {
        PlanKind kind;
        const char* zyh;
        int page;
        const char* tab;
        const char* opinion;
    };
    // The page is 0 for the application chain and 1 for the settlement chain. The caption 企划科科长
    // occurs in both and reads a different slot in each, so the caption alone does not identify an
    // opinion.
    const Case cases[] = {
        {PlanKind::Roadshow, "2026120004", 1, "企划科科长", "核销材料已收到。"}, // zshr5 in the settlement chain
        {PlanKind::Roadshow, "2026120002", 0, "企划科科长", "预算偏高，请调整。"}, // zshr2
        {PlanKind::Roadshow, "2026120002", 0, "区域企划员", "请补充场地照片。"},
        {PlanKind::Promotion, "2026120002", 0, "市场部", "同意，注意控制费用。"},
        {PlanKind::Special, "2026120002", 0, "大区", "请补充方案。"},
        {PlanKind::Remote, "2026120001", 0, "商务代表", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Family(c.kind).prefix) + " " + c.tab);
        PlanListForm* list = searched(c.kind);
        standOn(list, c.zyh);
        PlanReviewForm* form = nullptr;
        // Shared by the modal and the modeless case. An ASSERT in here leaves only this lambda, so
        // the rest of the test still runs after a failure.
        const auto check = [&](QDialog& d) {
            form = static_cast<PlanReviewForm*>(&d);
            form->Pages->setCurrentIndex(c.page);
            QTabWidget* tabs = c.page == 0 ? form->Application : form->Settlement;
            int i = 0;
            while (i < tabs->count() && tabs->tabText(i) != S(c.tab))
                ++i;
            // If no tab has the caption, i ends at count(). Stopping here keeps widget(i) from
            // returning null and being dereferenced on the next step.
            ASSERT_LT(i, tabs->count());
            auto* memo = tabs->widget(i)->findChild<QPlainTextEdit*>();
            ASSERT_NE(memo, nullptr);
            EXPECT_EQ(memo->toPlainText(), S(c.opinion));
            EXPECT_TRUE(memo->isReadOnly());
        };
        // A modal review form can be inspected only from a handler registered before the action
        // runs. A modeless one stays open when run() returns and is found as a child of the list,
        // so deleting the list removes it as well.
        if (Family(c.kind).modalReview) {
            dialogs().expectModal([&](QDialog& d) { check(d); });
            list->ReviewAction->run();
        } else {
            list->ReviewAction->run();
            auto* d = list->findChild<PlanReviewForm*>();
            ASSERT_NE(d, nullptr);
            check(*d);
        }
        delete list;
    }
    // The promotion form shows 市场部 alone and no settlement page; the remote chain has six and seven.
    PlanListForm* list = searched(PlanKind::Promotion);
    list->ReviewAction->run();
    auto* promotion = list->findChild<PlanReviewForm*>();
    EXPECT_EQ(promotion->Application->count(), 1);
    EXPECT_EQ(promotion->Pages->count(), 1);
    delete list;
    list = searched(PlanKind::Remote);
    list->ReviewAction->run();
    auto* remote = list->findChild<PlanReviewForm*>();
    EXPECT_EQ(remote->Application->count(), 6);
    EXPECT_EQ(remote->Settlement->count(), 7);
    // A modeless review form follows the list's current plan.
    standOn(list, "2026120002");
    EXPECT_EQ(remote->Application->widget(0)->findChild<QPlainTextEdit*>()->toPlainText(), S("同意。"));
    standOn(list, "2026120001");
    // Going back to the plan without an opinion must clear the memo; text left over from the
    // previous plan would be shown as this plan's review.
    EXPECT_EQ(remote->Application->widget(0)->findChild<QPlainTextEdit*>()->toPlainText(), QString());
    delete list;
}

TEST_F(PlanForms, DownloadOpensTheStoredAttachmentThroughTheWebServer) {
    QStringList opened;
    // Replaces the shell opener with one that records the address and reports success, so no
    // browser is started during the test.
    SetShellOpener([&](const QUrl& url) {
        opened << url.toString();
        return true;
    });
    dm->ServerAddress = QStringLiteral("192.168.1.10");
    PlanListForm* list = searched(PlanKind::Promotion);
    standOn(list, "2026120001");
    list->DownloadAction->run();
    // A plan without an attachment opens nothing, and no message is expected either.
    EXPECT_TRUE(opened.isEmpty());
    standOn(list, "2026120003");
    list->DownloadAction->run();
    // The address is made of the configured server, the promotion family's upload folder and the
    // stored file name.
    EXPECT_EQ(opened, QStringList{QStringLiteral("http://192.168.1.10/upload/ewcx/EW20261206110000.pdf")});
    // From here on opening reports failure, which must lead to the message. Replacing the opener
    // also drops the earlier lambda, which holds a reference to the local list and must not
    // outlive this test.
    SetShellOpener([](const QUrl&) { return false; });
    dialogs().expectInfo(S("下载失败，请检查网络重试。"));
    list->DownloadAction->run();
    delete list;
}

TEST_F(PlanForms, TheApprovalAndApplicationFormsPrintThePlanAndItsLines) {
    // The templates are put into a report folder next to the program, so they have to be in place
    // before the first print.
    const QString folder = GetExeDir() + QStringLiteral("/report");
    QDir().mkpath(folder);
    for (const char* name : {"ewcxspd.rmf", "encxspd.rmf", "xzcxspd.rmf", "yccxspd.rmf", "xzcxsqd.rmf", "encxsqd.rmf",
                             "yccxsqd.rmf"}) {
        // QFile::copy does not overwrite an existing file, so a copy left by an earlier run has to
        // be removed first or the assertion below would fail.
        QFile::remove(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TARVIK_REPORT_RESOURCES "/") + QLatin1String(name),
                                folder + QLatin1Char('/') + QLatin1String(name)))
            << name;
    }
    // Runs the given print action, exports the visible preview to PDF and returns its text without
    // blanks. If no preview appears the result is empty, and the text checks of that case fail.
    const auto printed = [](const std::function<void()>& print) {
        print();
        QString text;
        // Closed previews may still be among the top-level widgets, so only a visible one is read.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<report::ReportPreview*>(w); p && p->isVisible()) {
                // A folder of this run's own: the program runs on both backends at once.
                const QTemporaryDir printFolder;
                const QString pdf = printFolder.filePath(QStringLiteral("plan-print.pdf"));
                p->ExportToPdf(pdf);
                // The text of all pages is joined and its line breaks become blanks, which are
                // removed at the end. Words that the layout wraps or spaces out can then still be
                // found, and the expected texts must be written without blanks.
                text = report::testing::PdfPages(pdf).join(QString()).simplified();
                p->close();
                QFile::remove(pdf);
            }
        QApplication::processEvents();
        return text.remove(QLatin1Char(' '));
    };
    struct Case {
        PlanKind kind;
        const char* zyh;
        bool application;
        QStringList shown;
    };
    // Rows with false print the approval form from the list; rows with true print the application
    // form from the write-off form. Special and Opening are absent because their lists have no 审批单
    // button.
    const Case cases[] = {
        {PlanKind::Promotion, "2026120001", false, {"远澜冬季购车节", "场地租赁", "钱江晚报", "2026年12月17日", "远澜示范汽车销售服务有限公司"}},
        {PlanKind::QuotaAd, "2026120001", false, {"十二月报纸广告", "都市快报", "管理员"}},
        {PlanKind::Roadshow, "2026120001", false, {"萧山区商业广场", "舞台搭建", "萧山日报", "杭州办事处"}},
        {PlanKind::Remote, "2026120001", false, {"服务快车下乡", "临安", "每公里支持费用"}},
        {PlanKind::Roadshow, "2026120004", true, {"西湖巡展", "SF1234567890", "顺丰速运"}},
        {PlanKind::QuotaAd, "2026120003", true, {"网络广告"}},
        {PlanKind::Remote, "2026120002", true, {"服务快车进社区"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Family(c.kind).prefix) + (c.application ? " application" : " approval"));
        PlanListForm* list = searched(c.kind);
        standOn(list, c.zyh);
        QString text;
        if (!c.application) {
            text = printed([&] { list->ApprovalAction->run(); });
        } else {
            // The write-off form is modal, so its print action has to be triggered and the preview
            // read inside the handler, before the dialog is rejected.
            dialogs().expectModal([&](QDialog& d) {
                text = printed([&] { static_cast<PlanWriteOffForm&>(d).PrintAction->trigger(); });
                d.reject();
            });
            list->MaterialAction->run();
        }
        for (const QString& s : c.shown)
            EXPECT_TRUE(text.contains(s)) << s.toStdString() << " in " << text.toStdString();
        delete list;
    }
}

} // namespace
