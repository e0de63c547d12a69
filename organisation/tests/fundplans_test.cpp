// The fund-plan editor: a new plan's defaults from the login, the save's checks in order, the two
// amounts from cost and quantity, audited plans shown only, and the close question.
#include "core/datam.h"
#include "core/pub.h"
#include "core/queries.h"
#include "organisation/exchangesql.h"
#include "organisation/orgsql.h"
#include "organisation/tests/exchangefixture.h"
#include "organisation/zjjhbj.h"
#include "platform/text/utf8.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"
#include "prospects/prospectlinks.h"
#include "testing/statementcheck.h"

#include <QRadioButton>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// Fixture whose tests share one data set, dm->cds_zjjh. SetUp opens it on two plans of the dealer,
// a test moves its cursor to a plan, and open() runs a script in the editor on that record. Plan 1
// can be edited, plan 2 is audited.
class FundPlanEditor : public ExchangeTest {
  protected:
    void SetUp() override {
        ExchangeTest::SetUp();
        // Emptied first so that the table holds just the two rows below; the first test counts 2
        // to show that its refused saves wrote nothing.
        exec(S("delete from zjjh"));
        // The two rows differ in zt: '1' is shown as unaudited, '2' as audited. Both stored
        // amounts already equal cost times quantity (100 × 2 = 200, 50 × 1 = 50).
        exec(S(
            "insert into zjjh (yf, jxsh, bh, cx, xh, ys, cgcb, cgsl, cgje, czy, rq, zt, shr, shyj) values "
            "('202611', '100001', 1, '远澜S5', '', '', 100, 2, 200, '李娜', '20261105', '1', null, null), "
            "('202611', '100001', 2, '远澜E3', '', '', 50, 1, 50, '李娜', '20261106', '2', '厂家', '同意')"));
        OpenWith(*dm->cds_zjjh, ExchangeSql("fund_plans") + S(" order by bh"), {{S("jxsh"), DealerCode}});
    }
    // Opens the editor as the fund-plan list does and runs the script inside it.
    void open(const QString& mode, const std::function<void(Tzjjhbjf&)>& script) {
        // The script is registered before the form is shown, because ShowFormModal returns only
        // once the dialog has ended. The cast is unchecked, so the form opened below must really
        // be a Tzjjhbjf.
        dialogs().expectModal(S("zjjhbjf"), [&](QDialog& d) { script(static_cast<Tzjjhbjf&>(d)); });
        EXPECT_NE(ShowFormModal({.className = S("Tzjjhbjf"), .openMode = mode}), -1);
    }
    static QWidget* box(Tzjjhbjf& e, const char* field) { return e.control(QString::fromUtf8(field)); }
    // Reads the stored row by a query instead of looking at the data set, so a value that was only
    // typed and not saved does not show up here.
    QString plan(const char* column, int bh) {
        return text(
            S("select %1 from zjjh where jxsh = '100001' and bh = %2").arg(QLatin1String(column)).arg(bh));
    }
};

} // namespace

// Takes one new plan through a single opening: defaults, three refused saves, then an accepted
// one. The row is read from the database after the editor has closed.
TEST_F(FundPlanEditor, ANewPlanTakesTheLoginDayAndIsCheckedInOrderBeforeItIsSaved) {
    // Logged in on the first of the month late at night; the server's clock has passed midnight since.
    LoginServerTime = QDateTime(QDate(2026, 12, 1), QTime(23, 58));
    setToday(S("20261201"));
    // Puts the server a day ahead of the login. A date taken from this clock would be 20261202 and
    // fail the rq checks; the month is 202612 on both days, so only rq tells the two sources
    // apart.
    client().server().clock().set(QDateTime(QDate(2026, 12, 2), QTime(0, 5)));
    open(S("new"), [&](Tzjjhbjf& e) {
        ClientDataSet* plans = dm->cds_zjjh;
        EXPECT_EQ(plans->State(), dsInsert);
        EXPECT_FALSE(e.NewAction->isEnabled());
        EXPECT_FALSE(e.EditAction->isEnabled());
        EXPECT_TRUE(e.SaveAction->isEnabled());
        EXPECT_TRUE(e.UnauditedRadio->isChecked());
        EXPECT_EQ(OrgText(plans, "jxsh"), S("100001"));
        EXPECT_EQ(OrgText(plans, "zt"), S("1"));
        EXPECT_EQ(OrgText(plans, "czy"), OperatorName);
        EXPECT_EQ(OrgText(plans, "yf"), S("202612"));
        EXPECT_EQ(OrgText(plans, "rq"), S("20261201"));
        EXPECT_FALSE(qobject_cast<QLineEdit*>(box(e, "yf"))->isReadOnly());
        EXPECT_TRUE(qobject_cast<QLineEdit*>(box(e, "czy"))->isReadOnly());

        struct Case {
            const char* field; // emptied before the save ("" none)
            const char* message;
        };
        const Case cases[] = {
            {"yf", "请填写年月。"},
            {"cx", "请填写车系。"},
            {"bh", "请填写计划类别。"},
        };
        // Each pass fills all three fields again before it clears one, so the message can come
        // only from the field under test. In the second pass, for example, yf is back to 202612
        // before cx is emptied.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.field);
            plans->FieldByName(S("yf")).SetAsString(S("202612"));
            plans->FieldByName(S("cx")).SetAsString(S("远澜S5"));
            plans->FieldByName(S("bh")).SetAsInteger(3);
            plans->FieldByName(QString::fromUtf8(c.field)).Clear();
            // The message is announced before the save runs, since the dialog comes up inside
            // run().
            dialogs().expect(S("提示"), S(c.message));
            e.SaveAction->run();
        }
        EXPECT_EQ(count(S("select count(*) from zjjh")), 2) << "nothing was saved";
        // The last pass left only bh empty, so filling it makes the plan complete. Number 3 is not
        // used by the fixture rows, which lets plan(..., 3) find this plan alone.
        plans->FieldByName(S("bh")).SetAsInteger(3);
        dialogs().expect(S("提示"), S("信息已成功保存！"));
        e.SaveAction->run();
        EXPECT_FALSE(e.SaveAction->isEnabled());
        EXPECT_TRUE(e.EditAction->isEnabled());
        EXPECT_TRUE(qobject_cast<QLineEdit*>(box(e, "yf"))->isReadOnly());
        EXPECT_EQ(OrgText(plans, "bh"), S("3")) << "the editor stays on the saved plan";
        EXPECT_FALSE(OrgText(plans, "lsh").isEmpty()) << "read back with its serial number";
        e.CloseAction->run();
    });
    EXPECT_EQ(plan("rq", 3), S("20261201"));
    EXPECT_EQ(plan("yf", 3), S("202612"));
    EXPECT_EQ(plan("zt", 3), S("1"));
    EXPECT_EQ(plan("czy", 3), OperatorName);
}

TEST_F(FundPlanEditor, AmountsFollowCostAndQuantityAsTheBoxesAreLeft) {
    // Plan 1 is chosen because it is unaudited; EditAction is disabled on an audited one.
    ASSERT_TRUE(moveTo(dm->cds_zjjh, "bh", S("1")));
    open(QString(), [&](Tzjjhbjf& e) {
        ClientDataSet* plans = dm->cds_zjjh;
        // A shown plan keeps its amounts however its boxes are left.
        leave(box(e, "cgcb"));
        // Still browsing: leaving a box must not by itself put the record into edit state.
        EXPECT_EQ(plans->State(), dsBrowse);
        e.EditAction->run();
        struct Case {
            const char* box;
            const char* text;
            double purchase; // cgje afterwards
        };
        // The cases build on each other, so their order matters. The cost 12.5 from the first case
        // is still there when the quantity becomes 4, which gives 12.5 × 4 = 50, and the last two
        // cases must leave that 50 standing.
        const Case cases[] = {
            {"cgcb", "12.5", 25},  // 12.5 × 2
            {"cgsl", "", 0},       // an empty quantity makes 0
            {"cgsl", "4", 50},     //
            {"cgje", "999", 50},   // a typed amount is replaced
            {"cgcb", "1.2.3", 50}, // not a number: refused, the amount stays
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.box) + "=" + c.text);
            // Only the malformed number brings up a dialog, and it does so while type() runs, so
            // it has to be expected beforehand.
            if (std::string(c.text) == "1.2.3") dialogs().expect(S("错误"), S("“采购成本”：“1.2.3”不是有效的数值，请改正。"));
            type(box(e, c.box), S(c.text));
            EXPECT_DOUBLE_EQ(plans->FieldByName(S("cgje")).AsFloat(), c.purchase);
        }
        // Replaces the refused cost with a valid one. With the quantity 4 left by the loop the
        // purchase amount becomes 10 × 4 = 40, which is checked in the stored row below.
        type(box(e, "cgcb"), S("10"));
        // The second group of boxes follows the same rule, 30 × 3 = 90, and does not disturb the
        // purchase amount.
        type(box(e, "xscb"), S("30"));
        type(box(e, "xssl"), S("3"));
        EXPECT_DOUBLE_EQ(plans->FieldByName(S("xsje")).AsFloat(), 90);
        dialogs().expect(S("提示"), S("信息已成功保存！"));
        e.SaveAction->run();
    });
    EXPECT_EQ(plan("cgje", 1).toDouble(), 40);
    EXPECT_EQ(plan("xsje", 1).toDouble(), 90);
    // Saving an edit also replaces the operator and the date: the fixture row had 李娜 and 20261105.
    EXPECT_EQ(plan("czy", 1), OperatorName) << "the editing operator";
    EXPECT_EQ(plan("rq", 1), LoginServerTime.toString(S("yyyyMMdd")));
}

// Opens the audited plan, which closes without a question, and then the unaudited one, where a
// typed change makes the editor ask before it closes.
TEST_F(FundPlanEditor, AnAuditedPlanIsShownOnlyAndTheCloseQuestionGuardsAnEdit) {
    ASSERT_TRUE(moveTo(dm->cds_zjjh, "bh", S("2")));
    open(QString(), [&](Tzjjhbjf& e) {
        EXPECT_TRUE(e.AuditedRadio->isChecked());
        EXPECT_TRUE(e.NewAction->isEnabled());
        EXPECT_FALSE(e.EditAction->isEnabled());
        EXPECT_FALSE(e.SaveAction->isEnabled());
        // The lock takes two forms: the series box is disabled, while the cost box becomes
        // read-only.
        EXPECT_FALSE(box(e, "cx")->isEnabled());
        EXPECT_TRUE(qobject_cast<QLineEdit*>(box(e, "cgcb"))->isReadOnly());
        e.CloseAction->run();
        EXPECT_FALSE(e.isVisible()) << "nothing to ask";
    });
    ASSERT_TRUE(moveTo(dm->cds_zjjh, "bh", S("1")));
    open(QString(), [&](Tzjjhbjf& e) {
        e.EditAction->run();
        // A real change is typed so that there is something to give up when the editor is closed.
        type(box(e, "memo"), S("追加"));
        dialogs().expectAnswer(S("提示"), S("您确实要放弃修改吗？"), false);
        e.CloseAction->run();
        EXPECT_TRUE(e.isVisible()) << "No keeps the editor open";
        dialogs().expectAnswer(S("提示"), S("您确实要放弃修改吗？"), true);
        e.CloseAction->run();
    });
    // A save would have put the login's operator here, as the amounts test shows, so the old name
    // proves that nothing was written.
    EXPECT_EQ(plan("czy", 1), S("李娜")) << "the edit was cancelled";
    EXPECT_EQ(dm->cds_zjjh->ChangeCount(), 0);
}

TEST_F(FundPlanEditor, TheVehicleListsComeFromTheDealersActivePrices) {
    open(S("new"), [&](Tzjjhbjf& e) {
        auto* series = static_cast<DBComboBox*>(box(e, "cx"));
        auto* model = static_cast<DBComboBox*>(box(e, "xh"));
        // The popup is opened and closed before the items are read, so that a list filled on
        // opening has its entries by then.
        series->showPopup();
        series->hidePopup();
        QStringList items;
        for (int i = 0; i < series->count(); ++i)
            items << series->itemText(i);
        // Blank entries are dropped, which leaves only the names to compare, in their order.
        items.removeAll(QString());
        EXPECT_EQ(items, (QStringList{S("远澜E3"), S("远澜S5")}));
        // The series is set before the model popup opens, because the models offered depend on it:
        // only S5 models are expected.
        dm->cds_zjjh->FieldByName(S("cx")).SetAsString(S("远澜S5"));
        model->showPopup();
        model->hidePopup();
        items.clear();
        for (int i = 0; i < model->count(); ++i)
            items << model->itemText(i);
        items.removeAll(QString());
        EXPECT_EQ(items, (QStringList{S("S5 1.5T 自动旗舰型"), S("S5 1.5T 自动豪华型")}));
        // Setting the series changed the new plan, so closing it asks the question and needs an
        // answer.
        dialogs().expectAnswer(S("提示"), S("您确实要放弃修改吗？"), true);
        e.CloseAction->run();
    });
}

// Needs no fixture rows. The statements come from ExchangeStatements() itself, so one added to
// that list is covered without a change here.
TEST(ExchangeStatements, EveryStatementPreparesOnEveryBackend) {
    ExpectStatementsPrepare(ExchangeStatements());
}
