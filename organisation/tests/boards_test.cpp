// The question, suggestion and upgrade-note boards: every dealer's rows, the pages' filters (a
// withdrawn "-1" row on none), the literal text filter, posting through the editors and the
// abandoned new row.
#include "core/datam.h"
#include "core/pub.h"
#include "organisation/organisationforms.h"
#include "organisation/orgsql.h"
#include "organisation/sitesql.h"
#include "organisation/zxdy.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"
#include "testing/formstest.h"
#include "testing/statementcheck.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Runs the question, suggestion and upgrade-note lists on tables refilled before each test.
// Actions and edit boxes steer the forms, while the rows are read from the data sets in dm, which
// a list and its editor share, so a row changed in the editor is the list's current row. The
// expected default dates take 20261217 as the current day. Building a list already loads it; later
// changes go through SetPage() or SearchAction.
class Boards : public FormsTest {
  protected:
    void SetUp() override {
        FormsTest::SetUp();
        // The questions cover an open row (0), an answered one (1), a withdrawn one (-1) and one
        // from November, outside the default range. The notes are inserted newest first, so a list
        // in ascending date order cannot come from insertion order.
        exec(QStringLiteral("delete from zxjd_jxs; delete from xtgj_jxs; delete from sjsm_jxs; "
                            "insert into zxjd_jxs (jxsh, jxsmc, czymc, wt, twsj, zt, jd) values "
                            "('100001', '本店', '管理员', '合同打印100%空白', '20261203', '0', null), "
                            "('200002', '别家', '王五', '库存怎么导出', '20261210', '1', '点导出'), "
                            "('100001', '本店', '管理员', '撤回的问题', '20261211', '-1', null), "
                            "('100001', '本店', '管理员', '上月的问题', '20261130', '0', null); "
                            "insert into xtgj_jxs (jxsh, jxsmc, czy, xqlx, gnmk, gjnr, tjsj, zt) values "
                            "('100001', '本店', '管理员', '新增', '潜客', '加一个导出', '20261205', '1'), "
                            "('300003', '另家', '赵六', '修改', '合同', '改打印格式', '20261206', '0'); "
                            "insert into sjsm_jxs (bbh, sj, nr) values ('1.14', '20261101', '修正打印'), "
                            "('1.13', '20260301', '新增导出'), ('1.12', '20251201', '去年的')"));
    }
    void registerForms(FormRegistry& r) override {
        SetFormRegistry(&r);
        RegisterOrganisationForms();
    }
    // Walks the set to its end and leaves the cursor there; Locate a row again before running an
    // action that works on the current one.
    static QStringList column(ClientDataSet* ds, const char* field) {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << OrgText(ds, field);
        return out;
    }
};

} // namespace

// A plain TEST without the fixture, as it needs neither a form nor the seeded rows.
TEST(SiteStatements, EveryStatementPreparesOnEveryBackend) {
    ExpectStatementsPrepare(SiteStatements());
}

TEST_F(Boards, TheQuestionPagesFilterAndTheCountsFollow) {
    Tzxdy_u list;
    EXPECT_EQ(list.FromEdit->value(), QStringLiteral("20261201"));
    EXPECT_EQ(list.ToEdit->value(), QStringLiteral("20261217"));
    ClientDataSet* ds = dm->cds_zxdy;
    // Of four seeded questions the date range drops the November one and the status drops the
    // withdrawn one, which leaves these two, from two different dealers.
    EXPECT_EQ(column(ds, "wt"), (QStringList{S("合同打印100%空白"), S("库存怎么导出")}))
        << "every dealer; never -1";
    EXPECT_EQ(list.countLabel()->text(), S("共检索到【2】条信息！"));
    // Page 0 comes last so that returning to it from page 2 is a real change and has to bring both
    // rows back. The count's wording differs too: a page change writes [ n ], a search 【n】.
    const struct {
        int page;
        QStringList questions;
        const char* count;
    } cases[] = {
        {1, {S("合同打印100%空白")}, "共检索到[ 1 ]条记录"},
        {2, {S("库存怎么导出")}, "共检索到[ 1 ]条记录"},
        {0, {S("合同打印100%空白"), S("库存怎么导出")}, "共检索到[ 2 ]条记录"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        list.SetPage(c.page);
        EXPECT_EQ(column(ds, "wt"), c.questions);
        EXPECT_EQ(list.countLabel()->text(), S(c.count));
    }
    // Starts from page 1, where one row is listed, so both the jump to page 0 and the second row
    // show that the search reset the page.
    list.SetPage(1);
    list.SearchAction->run();
    EXPECT_EQ(list.Pages->currentIndex(), 0) << "a search shows 全部";
    EXPECT_EQ(ds->RecordCount(), 2);
}

TEST_F(Boards, TheTextFilterMatchesLiterallyAnywhereAndTheDatesBound) {
    Tzxdy_u list;
    // The lone "%" and "_" decide the matter: as wildcards each would find both December
    // questions, but literally "%" is in one and "_" in none. The empty text from 20261101 finds
    // 3, the withdrawn row still left out, and a range whose start lies after its end finds 0. The
    // quoted text is looked for as it stands and occurs in no question.
    const struct {
        const char* text;
        const char* from;
        const char* to;
        int rows;
    } cases[] = {
        {"100%", "20261201", "20261217", 1}, {"0%空", "20261201", "20261217", 1},
        {"%", "20261201", "20261217", 1},    {"_", "20261201", "20261217", 0},
        {"导出", "20261201", "20261217", 1}, {"", "20261101", "20261217", 3},
        {"", "20261217", "20261201", 0},     {"' or '1'='1", "20261101", "20261217", 0},
    };
    // The list is reused, so all three boxes are set in each round; otherwise a case would inherit
    // the dates of the one before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        list.TextEdit->setText(S(c.text));
        list.FromEdit->setValue(QLatin1String(c.from));
        list.ToEdit->setValue(QLatin1String(c.to));
        list.SearchAction->run();
        EXPECT_EQ(dm->cds_zxdy->RecordCount(), c.rows);
        EXPECT_EQ(list.countLabel()->text(), S("共检索到【%1】条信息！").arg(c.rows));
    }
}

TEST_F(Boards, AQuestionIsPostedOpenAndAnAnsweredOneCannotBeSavedAgain) {
    Tzxdy_u list;
    // The callback runs inside NewAction->run(), so capturing by reference is sound and the editor
    // exists only within it.
    dialogs().expectModal(QStringLiteral("zxdy_newf"), [&](QDialog& d) {
        auto& editor = static_cast<Tzxdy_newf&>(d);
        // The new row is already current in the shared set when the editor opens, with dealer and
        // date filled in before anything is typed.
        ClientDataSet* row = dm->cds_zxdy;
        EXPECT_EQ(OrgText(row, "jxsh"), DealerCode);
        EXPECT_EQ(OrgText(row, "twsj"), QStringLiteral("20261217"));
        EXPECT_TRUE(editor.SaveAction->isEnabled());
        auto* memo = qobject_cast<QPlainTextEdit*>(editor.control(QStringLiteral("wt")));
        ASSERT_TRUE(memo);
        memo->setPlainText(S("怎么改密码"));
        // Queued from within the modal because the message appears while the editor's save is
        // running.
        dialogs().expect(S("提示"), S("信息保存成功."));
        editor.SaveAction->run();
    });
    list.NewAction->run();
    // Only the question text was typed; status 0, the operator and the dealer's short name have to
    // be supplied by the program.
    EXPECT_EQ(text(S("select zt || '|' || czymc || '|' || jxsmc from zxjd_jxs where wt = '怎么改密码'")),
              S("0|管理员|") + DealerShortName);
    EXPECT_EQ(dm->cds_zxdy->RecordCount(), 3) << "the list is read again";

    // an abandoned new row leaves nothing behind
    dialogs().expectModal(QStringLiteral("zxdy_newf"), [](QDialog& d) { d.reject(); });
    list.NewAction->run();
    EXPECT_EQ(dm->cds_zxdy->RecordCount(), 3);
    // A count of 3 alone could hide a cancelled row still waiting in the change log; zero changes
    // rules out that a later save would store it.
    EXPECT_EQ(dm->cds_zxdy->ChangeCount(), 0);

    // the answered question: 保存 off
    ASSERT_TRUE(dm->cds_zxdy->Locate(QStringLiteral("wt"), S("库存怎么导出"), {}));
    dialogs().expectModal(QStringLiteral("zxdy_newf"), [](QDialog& d) {
        EXPECT_FALSE(static_cast<Tzxdy_newf&>(d).SaveAction->isEnabled());
        d.reject();
    });
    // Opens the current row, which is why the answered question was located first.
    list.OpenAction->run();
}

TEST_F(Boards, ReSavingAnOpenSuggestionKeepsItOpenAndOpeningAnEmptyListDoesNothing) {
    Txtgj_u list;
    ClientDataSet* ds = dm->cds_xtgj;
    // This open row belongs to another dealer and author, so a save that stamped the logged-in
    // operator on it would show in czy.
    ASSERT_TRUE(ds->Locate(QStringLiteral("gjnr"), S("改打印格式"), {}));
    dialogs().expectModal(QStringLiteral("xtgj_newf"), [&](QDialog& d) {
        auto& editor = static_cast<Txtgj_newf&>(d);
        EXPECT_TRUE(editor.SaveAction->isEnabled());
        dialogs().expect(S("提示"), S("信息保存成功."));
        editor.SaveAction->run();
    });
    list.OpenAction->run();
    EXPECT_EQ(text(S("select zt from xtgj_jxs where gjnr = '改打印格式'")), QStringLiteral("0"));
    EXPECT_EQ(text(S("select czy from xtgj_jxs where gjnr = '改打印格式'")), S("赵六"))
        << "an open row keeps its author";

    list.TextEdit->setText(S("没有这样的建议"));
    list.SearchAction->run();
    list.OpenAction->run(); // no modal expected
}

// The first of January 2026 cuts off the note of 20251201, and the other two must come as
// 20260301, then 20261101.
TEST_F(Boards, TheUpgradeNotesRunFromTheFirstOfJanuaryInDateOrder) {
    Tsjsm_u list;
    EXPECT_EQ(list.FromEdit->value(), QStringLiteral("20260101"));
    EXPECT_EQ(column(dm->cds_sjsm, "nr"), (QStringList{S("新增导出"), S("修正打印")}));
    // This board has no page tabs; code shared by the lists has to check Pages for null before
    // using it.
    EXPECT_EQ(list.Pages, nullptr);
}
