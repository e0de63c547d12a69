// The market analysis reports: the month range, a new report in the server's month, 确认 only after a
// save of the same opening, a confirmed report closed to changes and deletion.
#include "core/datam.h"
#include "core/pub.h"
#include "organisation/organisationforms.h"
#include "organisation/orgsql.h"
#include "organisation/scfx.h"
#include "platform/data/clientdataset.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"
#include "testing/formstest.h"

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Fixture with three reports of dealer 100001, one a month from September to November 2026, of
// which only the first is confirmed. A fourth belongs to dealer 100002. List and editor share
// dm->cds_scfx, so the editor works on the record the list's cursor is on.
class MarketReports : public FormsTest {
  protected:
    void SetUp() override {
        FormsTest::SetUp();
        exec(QStringLiteral("delete from jxs_scfxbg"));
        // Dealer 100002's report lies in October, inside the ranges searched below, so it would
        // show up if the dealer were not part of the search.
        exec(
            QStringLiteral("insert into jxs_scfxbg (jxsh, zyh, bgyf, tbrq, czy, zt, qrr, qrrq) values "
                           "('100001', '2026090001', '202609', '20260930', '李娜', '1', '李娜', '20261001'), "
                           "('100001', '2026100001', '202610', '20261031', '李娜', '0', null, null), "
                           "('100001', '2026110001', '202611', '20261130', '李娜', '0', null, null), "
                           "('100002', '2026100002', '202610', '20261031', '别家', '0', null, null)"));
        // Closed here so that the first test can tell whether showing the list starts a search.
        dm->cds_scfx->Close();
    }
    // RegisterOrganisationForms takes no argument, so the registry it fills has to be made current
    // first.
    void registerForms(FormRegistry& r) override {
        SetFormRegistry(&r);
        RegisterOrganisationForms();
    }
    // Sorted, so the tests do not depend on the list's order. The walk leaves the cursor at the
    // end, so a caller must locate a record before opening or deleting one.
    static QStringList numbers() {
        QStringList out;
        ClientDataSet* ds = dm->cds_scfx;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << OrgText(ds, "zyh");
        out.sort();
        return out;
    }
    // Registers the script before running the action, which shows the editor modally.
    void inEditor(FormAction* action, const std::function<void(Tscfxnrf&)>& script) {
        dialogs().expectModal(QStringLiteral("scfxnrf"),
                              [&](QDialog& d) { script(static_cast<Tscfxnrf&>(d)); });
        action->run();
    }
};

} // namespace

// An empty box leaves that side open and a filled one counts its own month: 202610 in both boxes
// finds just the October report.
TEST_F(MarketReports, TheMonthBoxesBoundTheDealersReports) {
    Tscfxf list;
    EXPECT_FALSE(dm->cds_scfx->Active()) << "no search when shown";
    const struct {
        const char* from;
        const char* to;
        QStringList expected;
    } cases[] = {
        {"", "", {"2026090001", "2026100001", "2026110001"}},
        {"", "202610", {"2026090001", "2026100001"}},
        {"202610", "", {"2026100001", "2026110001"}},
        {"202610", "202610", {"2026100001"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + "-" + c.to);
        list.FromMonth->setValue(QLatin1String(c.from));
        list.ToMonth->setValue(QLatin1String(c.to));
        list.SearchAction->run();
        EXPECT_EQ(numbers(), c.expected);
    }
}

// Saves and confirms in one opening, because confirming is offered only after a save made there.
TEST_F(MarketReports, ANewReportIsConfirmedOnlyAfterItsSave) {
    Tscfxf list;
    inEditor(list.NewAction, [&](Tscfxnrf& editor) {
        ClientDataSet* ds = dm->cds_scfx;
        EXPECT_EQ(OrgText(ds, "bgyf"), QStringLiteral("202612")) << "the server's month";
        EXPECT_EQ(OrgText(ds, "tbrq"), QStringLiteral("20261217"));
        EXPECT_EQ(OrgText(ds, "czy"), OperatorName);
        EXPECT_FALSE(editor.ConfirmAction->isEnabled());
        // Moves the report to another month than the server's, so the checks below can tell the
        // report's month from the month in its number.
        ds->FieldByName(QStringLiteral("bgyf")).SetAsString(QStringLiteral("202611"));
        ds->FieldByName(QStringLiteral("ddsc")).SetAsString(S("广宣效果良好"));
        dialogs().expectInfo(S("分析报告保存成功。"));
        editor.SaveAction->run();
        EXPECT_FALSE(editor.SaveAction->isEnabled());
        EXPECT_TRUE(editor.ConfirmAction->isEnabled());
        dialogs().expectInfo(S("分析报告确认成功。"));
        editor.ConfirmAction->run();
        // Confirming also closes the editor with Accepted.
        EXPECT_EQ(editor.result(), QDialog::Accepted);
    });
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxs_scfxbg where ddsc = '广宣效果良好'")), 1);
    // The number is given at the save, so the row is found by the text typed above. It starts with
    // 202612 although the report is for 202611, so it follows the server's month.
    const QString zyh = text(QStringLiteral("select zyh from jxs_scfxbg where ddsc = '广宣效果良好'"));
    EXPECT_TRUE(zyh.startsWith(QStringLiteral("202612"))) << zyh.toStdString();
    EXPECT_EQ(text(QStringLiteral("select bgyf from jxs_scfxbg where zyh = '%1'").arg(zyh)),
              QStringLiteral("202611"));
    EXPECT_EQ(text(QStringLiteral("select zt from jxs_scfxbg where zyh = '%1'").arg(zyh)),
              QStringLiteral("1"));
    EXPECT_EQ(text(QStringLiteral("select qrr from jxs_scfxbg where zyh = '%1'").arg(zyh)), OperatorName);
    EXPECT_EQ(text(QStringLiteral("select qrrq from jxs_scfxbg where zyh = '%1'").arg(zyh)),
              QStringLiteral("20261217"));
    EXPECT_EQ(text(QStringLiteral("select jxsh from jxs_scfxbg where zyh = '%1'").arg(zyh)), DealerCode);
}

// Opens a confirmed and an open report, tries to delete each, and ends with a change that is given
// up.
TEST_F(MarketReports, AConfirmedReportCannotChangeNorGo) {
    Tscfxf list;
    list.SearchAction->run();
    const struct {
        const char* zyh;
        bool confirmed;
    } cases[] = {{"2026090001", true}, {"2026100001", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zyh);
        // OpenAction works on the current record, so the cursor must be on the report first.
        ASSERT_TRUE(dm->cds_scfx->Locate(QStringLiteral("zyh"), QLatin1String(c.zyh), {}));
        inEditor(list.OpenAction, [&](Tscfxnrf& editor) {
            EXPECT_EQ(editor.SaveAction->isEnabled(), !c.confirmed);
            EXPECT_FALSE(editor.ConfirmAction->isEnabled()) << "not before a save of this opening";
            // Nothing was changed, so the editor closes without a question.
            editor.reject();
        });
    }
    ASSERT_TRUE(dm->cds_scfx->Locate(QStringLiteral("zyh"), QStringLiteral("2026090001"), {}));
    // Refused at once: only this message is expected, with no question before it.
    dialogs().expectInfo(S("该市场分析报告已经确认不能删除。"));
    list.DeleteAction->run();
    ASSERT_TRUE(dm->cds_scfx->Locate(QStringLiteral("zyh"), QStringLiteral("2026100001"), {}));
    // Question and result are both expected before the action runs, because both appear within it.
    dialogs().expectAnswer(S("提示"), S("确认要删除这份市场分析报告吗？"), true);
    dialogs().expectInfo(S("该份市场分析报告删除成功。"));
    list.DeleteAction->run();
    // Three reports less the one deleted; the confirmed one is still among them.
    EXPECT_EQ(count(QStringLiteral("select count(*) from jxs_scfxbg where jxsh = '100001'")), 2);
    // A change typed into the editor and dropped at the close question leaves the row as it was.
    ASSERT_TRUE(dm->cds_scfx->Locate(QStringLiteral("zyh"), QStringLiteral("2026110001"), {}));
    inEditor(list.OpenAction, [&](Tscfxnrf& editor) {
        dm->cds_scfx->FieldByName(QStringLiteral("qtxx")).SetAsString(S("要求"));
        dialogs().expectAnswer(S("警告信息"), S("确实要放弃修改吗？"), true);
        editor.reject();
    });
    // The field was not set by the fixture, so empty is its original value, and the shared data
    // set must be back to it.
    EXPECT_EQ(OrgText(dm->cds_scfx, "qtxx"), QString());
}
