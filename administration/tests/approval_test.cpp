// The approval flow settings (the dealer's switch, the steps and their choosers) and the anomaly
// records on the demo database.

#include "administration/adminforms.h"
#include "administration/shnr.h"
#include "administration/shsz.h"
#include "administration/shsz_new.h"
#include "administration/xtsz.h"
#include "administration/yccl.h"
#include "administration/zw.h"
#include "core/czlc.h"
#include "core/datam.h"
#include "core/dispatch.h"
#include "core/mainf.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/formaction.h"
#include "platform/ui/listdialog.h"
#include "testing/loggedinclient.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

class ApprovalTest : public LoggedInTest {
  protected:
    // Reads from the server directly, past the form's dataset, so a check sees what was stored and
    // not what the form holds.
    QVariant scalar(const QString& sql) { return client().server().scalar(sql); }
    // Counts the SHLC rows of dealer 100001. The default term is true for every row and so covers
    // all branches. The term is pasted into the SQL and must be a complete condition.
    int switches(const QString& branchTerm = QStringLiteral("1=1")) {
        return scalar(QStringLiteral(
                          "select count(*) from jxs_cssz where jxsh = '100001' and bh = 'SHLC' and ") +
                      branchTerm)
            .toInt();
    }
};

// Chooses a row of the chooser that the step editor shows next.
void expectChoice(ScriptedDialogs& dialogs, const QString& formName, const QString& field,
                  const QString& value) {
    // field and value are captured by value because the handler runs when the chooser opens, after
    // this function has returned. The expectation therefore has to be set before the click that
    // opens the chooser.
    dialogs.expectModal(formName, [field, value](QDialog& d) {
        auto& chooser = static_cast<ListDialog&>(d);
        ASSERT_EQ(chooser.windowTitle(), QStringLiteral("双击选中"));
        ASSERT_TRUE(chooser.dataSet()->Locate(field, value)) << value.toStdString();
        EXPECT_TRUE(chooser.choose());
    });
}

// Adds a step through the list's 增加 and the editor's choosers.
void addStep(ScriptedDialogs& dialogs, Tshszf& list, const QString& content, const QString& position) {
    // Capturing by reference works here because AddAction runs the modal editor before addStep
    // returns. The handler sets the expectation for each inner dialog just before the step that
    // shows it.
    dialogs.expectModal(QStringLiteral("shsz_new_f"), [&](QDialog& d) {
        auto& editor = static_cast<Tshsz_new_f&>(d);
        EXPECT_FALSE(editor.EditAction->isEnabled());
        EXPECT_TRUE(editor.SaveAction->isEnabled());
        expectChoice(dialogs, QStringLiteral("shnr_f"), QStringLiteral("nr"), content);
        editor.ContentButton->click();
        expectChoice(dialogs, QStringLiteral("zw_f"), QStringLiteral("zwmc"), position);
        editor.PositionButton->click();
        dialogs.expect(QStringLiteral("信息"), QStringLiteral("   审核流程保存成功！    "));
        editor.SaveAction->run();
        // Saving swaps the two actions, which returns the editor to the state of an opened step.
        // With nothing left unsaved, the close below needs no answer to a question.
        EXPECT_TRUE(editor.EditAction->isEnabled());
        EXPECT_FALSE(editor.SaveAction->isEnabled());
        editor.close();
    });
    list.AddAction->run();
}

// Steps get the next level of their content; deleting one renumbers nothing.
void StepsAndLevels(LoggedInClient& client) {
    // The client is a parameter so that the same checks can run on either database backend.
    ScriptedDialogs& dialogs = client.dialogs();
    const auto scalar = [&](const QString& sql) { return client.server().scalar(sql); };
    // The levels and totals below are exact numbers, so the table has to start empty.
    client.server().exec(QStringLiteral("delete from shszb"));
    Tshszf form;
    EXPECT_EQ(form.grid()->visibleCaptions(),
              QStringList({QStringLiteral("审核内容"), QStringLiteral("审核级别"), QStringLiteral("审核角色"),
                           QStringLiteral("备注")}));
    // The third step has another content on purpose. Levels come out as 1, 2, 1, 3 in the order of
    // adding; a level counted over the whole table would give 1, 2, 3, 4.
    addStep(dialogs, form, QStringLiteral("预收处理"), QStringLiteral("销售经理"));
    addStep(dialogs, form, QStringLiteral("预收处理"), QStringLiteral("总经理"));
    addStep(dialogs, form, QStringLiteral("订单确认"), QStringLiteral("财务"));
    addStep(dialogs, form, QStringLiteral("预收处理"), QStringLiteral("财务"));

    const auto level = [&](const QString& content, const QString& position) {
        return scalar(QStringLiteral("select shjb from shszb where nr = '%1' and shzw = '%2'")
                          .arg(content, position))
            .toInt();
    };
    EXPECT_EQ(level(QStringLiteral("预收处理"), QStringLiteral("销售经理")), 1);
    EXPECT_EQ(level(QStringLiteral("预收处理"), QStringLiteral("总经理")), 2);
    EXPECT_EQ(level(QStringLiteral("订单确认"), QStringLiteral("财务")), 1);
    EXPECT_EQ(level(QStringLiteral("预收处理"), QStringLiteral("财务")), 3);
    // The test never picks a category, yet all four steps must be stored under 销售.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from shszb where lb = '销售'")).toInt(), 4);
    // Choosing a position stores its code along with its name. The value is trimmed because the
    // column may be padded.
    EXPECT_EQ(scalar(QStringLiteral("select shjs from shszb where shzw = '总经理'")).toString().trimmed(),
              QStringLiteral("01"));
    // px is the order of the content, not of the step: 订单确认 was added third but has px 1.
    EXPECT_EQ(scalar(QStringLiteral("select px from shszb where nr = '订单确认'")).toInt(), 1);

    // Shown by content order, then level.
    ClientDataSet* ds = form.dataSet();
    // The count is asserted because the rows read and located below depend on it.
    ASSERT_EQ(ds->RecordCount(), 4);
    ds->First();
    EXPECT_EQ(ds->FieldByName("nr").AsString(), QStringLiteral("订单确认"));

    // Deleting acts on the current row, so the step is located first. It is the middle one of its
    // content, with level 2, which makes a renumbering of the later step visible.
    ASSERT_TRUE(ds->Locate(QStringLiteral("shzw"), QStringLiteral("总经理")));
    dialogs.expectAnswer(QStringLiteral("提示"), QStringLiteral("确认要删除该步审核吗？？"), true);
    dialogs.expectInfo(QStringLiteral("该步审核删除成功。"));
    form.DeleteAction->run();
    EXPECT_EQ(ds->RecordCount(), 3);
    // 财务 keeps level 3, leaving 1 and 3 with a gap between them.
    EXPECT_EQ(level(QStringLiteral("预收处理"), QStringLiteral("财务")), 3);

    // A refused question deletes nothing.
    dialogs.expectAnswer(QStringLiteral("提示"), QStringLiteral("确认要删除该步审核吗？？"), false);
    form.DeleteAction->run();
    // The total is read from the database, so a deletion that bypassed the form's dataset would be
    // noticed too.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from shszb")).toInt(), 3);
}

} // namespace

TEST_F(ApprovalTest, TheSwitchShowsTheStoredStateAndChangesOnlyTheOwnBranch) {
    // Existing switch rows are removed so that exactly two remain: one with an empty branch, which
    // is the one this login changes, and one of branch 10000101.
    client().server().exec(QStringLiteral("delete from jxs_cssz where bh = 'SHLC'"));
    client().server().exec(
        QStringLiteral("insert into jxs_cssz (jxsh, fgsh, bh, mc) values ('100001', '', 'SHLC', "
                       "'审核流程'), ('100001', '10000101', 'SHLC', '审核流程')"));
    {
        // The inner block destroys this form before the second one is built, so that one has to
        // read the switch from the database.
        Tshszf form;
        EXPECT_TRUE(form.FlowBox->isChecked());
        EXPECT_EQ(switches(), 2); // showing writes nothing
        // The switch is on while its row exists. This click removes the row with the empty branch
        // and the next one inserts it again, while the row of 10000101 must survive.
        form.FlowBox->click();
        EXPECT_EQ(switches(QStringLiteral("fgsh = ''")), 0);
        EXPECT_EQ(switches(QStringLiteral("fgsh = '10000101'")), 1);
        form.FlowBox->click();
        EXPECT_EQ(switches(QStringLiteral("fgsh = ''")), 1);
        // The row inserted by the second click must carry the name as well as the key, as the
        // original one did.
        EXPECT_EQ(
            scalar(QStringLiteral("select mc from jxs_cssz where jxsh = '100001' and fgsh = '' and bh = "
                                  "'SHLC'"))
                .toString(),
            QStringLiteral("审核流程"));
    }
    Tshszf again;
    EXPECT_TRUE(again.FlowBox->isChecked());
    EXPECT_EQ(switches(QStringLiteral("fgsh = ''")), 1);
}

TEST_F(ApprovalTest, StepsGetTheNextLevelOfTheirContentAndDeletingRenumbersNothing) {
    StepsAndLevels(client());
}

// A plain test without the fixture, because it logs in a client of its own on the other backend.
TEST(ApprovalOnPostgres, StepsGetTheNextLevelOfTheirContentAndDeletingRenumbersNothing) {
    // With fewer than two backends configured there is no second one to test, so the case is
    // reported as skipped and not as passed.
    if (testBackends().size() < 2) GTEST_SKIP() << "TARVIK_TEST_PG is not set";
    LoggedInClient client(LoginAs(), TestBackend::Postgres);
    ASSERT_TRUE(client.loggedIn());
    StepsAndLevels(client);
}

TEST_F(ApprovalTest, AnOpenedStepIsEditedOnlyAfterEditAndUnsavedChangesAreAskedFor) {
    client().server().exec(QStringLiteral("delete from shszb"));
    // The step is written by SQL so that the form meets a stored record it did not create.
    client().server().exec(
        QStringLiteral("insert into shszb (lb, nr, px, shjb, shzw, shjs, memo) values ('销售', "
                       "'结帐处理', 3, 1, '财务', '05', '')"));
    Tshszf form;
    ASSERT_EQ(form.dataSet()->RecordCount(), 1);
    dialogs().expectModal(QStringLiteral("shsz_new_f"), [&](QDialog& d) {
        auto& editor = static_cast<Tshsz_new_f&>(d);
        EXPECT_EQ(editor.ContentEdit->text(), QStringLiteral("结帐处理"));
        EXPECT_TRUE(editor.ContentEdit->isReadOnly());
        EXPECT_EQ(editor.ContentEdit->toolTip(), QStringLiteral("点击右键选择"));
        EXPECT_FALSE(editor.SaveAction->isEnabled());
        EXPECT_TRUE(editor.EditAction->isEnabled());
        // The step opens for reading, and only this action makes saving possible. The two actions
        // swap their state, the reverse of what saving does.
        editor.EditAction->run();
        EXPECT_FALSE(editor.EditAction->isEnabled());
        EXPECT_TRUE(editor.SaveAction->isEnabled());
        // The editor is bound to the current row of the list's dataset, so a change made there
        // counts as a change in the editor.
        form.dataSet()->FieldByName("memo").SetAsString(QStringLiteral("月底"));
        // Closing with a change asks; No keeps the editor, Yes drops the change.
        dialogs().expectAnswer(QStringLiteral("警告信息"), QStringLiteral("确实要放弃修改吗？"), false);
        editor.close();
        EXPECT_TRUE(editor.isVisible());
        // The second close has to be answered with Yes; otherwise the modal editor would stay open
        // and OpenAction would not return.
        dialogs().expectAnswer(QStringLiteral("警告信息"), QStringLiteral("确实要放弃修改吗？"), true);
        editor.close();
    });
    form.OpenAction->run();
    // The dropped remark must not have reached the database, which still holds the empty memo.
    EXPECT_EQ(scalar(QStringLiteral("select memo from shszb")).toString(), QString());

    dialogs().expectModal(QStringLiteral("shsz_new_f"), [&](QDialog& d) {
        auto& editor = static_cast<Tshsz_new_f&>(d);
        editor.EditAction->run();
        form.dataSet()->FieldByName("memo").SetAsString(QStringLiteral("月底"));
        // This time the change is saved, so the only box expected is the success message, and
        // closing asks nothing.
        dialogs().expect(QStringLiteral("信息"), QStringLiteral("   审核流程保存成功！    "));
        editor.SaveAction->run();
        editor.close();
    });
    form.OpenAction->run();
    EXPECT_EQ(scalar(QStringLiteral("select memo from shszb")).toString(), QStringLiteral("月底"));
    // Still one row: saving an opened step updates it and does not insert a second.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from shszb")).toInt(), 1);
}

TEST_F(ApprovalTest, AStepTheDatabaseRefusesIsReported) {
    // The SQLite trigger aborts every insert into shszb, which gives a reliable refusal by the
    // database. Reading and choosing still work.
    client().server().exec(QStringLiteral("create trigger refuse_step before insert on shszb begin select "
                                          "raise(abort, 'refused by test'); end"));
    Tshszf form;
    // This test does not empty the table, so it compares with the count found at the start.
    const int before = form.dataSet()->RecordCount();
    dialogs().expectModal(QStringLiteral("shsz_new_f"), [&](QDialog& d) {
        auto& editor = static_cast<Tshsz_new_f&>(d);
        expectChoice(dialogs(), QStringLiteral("shnr_f"), QStringLiteral("nr"), QStringLiteral("开票处理"));
        editor.ChooseContent();
        // Two boxes appear in this order: first the database's own message, then the form's report
        // that saving failed.
        dialogs().answer(mbOk); // the database's message
        dialogs().expect(QStringLiteral("信息"), QStringLiteral("    审核流程保存失败！    "));
        editor.SaveAction->run();
        // After a failed save the editor stays in editing mode, so the user can try again. The new
        // row is still pending, which is why closing asks.
        EXPECT_TRUE(editor.SaveAction->isEnabled());
        dialogs().expectAnswer(QStringLiteral("警告信息"), QStringLiteral("确实要放弃修改吗？"), true);
        editor.close();
    });
    form.AddAction->run();
    // Giving up must also take the unsaved row out of the list.
    EXPECT_EQ(form.dataSet()->RecordCount(), before);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from shszb where nr = '开票处理'")).toInt(), 0);
}

TEST_F(ApprovalTest, TheAnomalyRecordsOpenOnThisYearOldestFirst) {
    // The date comes from the server, so the test does not depend on the day it runs or on the
    // local clock.
    const QString today = scalar(QStringLiteral("select sys_date()")).toString();
    const QString year = today.left(4);
    const QString lastYear = QString::number(year.toInt() - 1);
    client().server().exec(QStringLiteral("delete from ycclb"));
    const QString insert =
        QStringLiteral("insert into ycclb (jxsh, bh, sj, czy, cznr, lb) values ('%1', %2, '%3', "
                       "'管理员', '%4', '删除')");
    // Of these four records only the first two belong to the dealer and to this year. The newer
    // one is inserted first, so insertion order cannot pass for the sort. Even on January 1 the
    // second is older, with 080000 against 101010.
    client().server().exec(insert.arg("100001", "1", today + "101010", "删除库存车 LVIN2"));
    client().server().exec(insert.arg("100001", "2", year + "0101080000", "删除库存车 LVIN1"));
    // The doubled quote is SQL escaping; the stored text is O'Neil. The search for it below shows
    // that a quote typed by the user is treated as text.
    client().server().exec(insert.arg("100001", "3", lastYear + "1231235959", "去年 O''Neil"));
    client().server().exec(insert.arg("100002", "4", today + "090000", "别家"));
    Tycclf form;
    EXPECT_EQ(form.FromDate->value(), year + QStringLiteral("0101"));
    EXPECT_EQ(form.ToDate->value(), today);
    ClientDataSet* ds = form.dataSet();
    ASSERT_EQ(ds->RecordCount(), 2);
    ds->First();
    EXPECT_EQ(ds->FieldByName("cznr").AsString(), QStringLiteral("删除库存车 LVIN1"));
    EXPECT_EQ(form.countLabel()->text(), QStringLiteral("共检索到【2】条信息！"));

    // The range now reaches back to last year, so all three of the dealer's records qualify by
    // date and the content alone decides: O'Neil finds record 3, LVIN the other two.
    form.FromDate->setValue(lastYear + QStringLiteral("0101"));
    form.ContentEdit->setText(QStringLiteral("O'Neil"));
    form.SearchAction->run();
    ASSERT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(ds->FieldByName("bh").AsInteger(), 3);
    form.ContentEdit->setText(QStringLiteral("LVIN"));
    form.SearchAction->run();
    EXPECT_EQ(ds->RecordCount(), 2);
    EXPECT_EQ(form.countLabel()->text(), QStringLiteral("共检索到【2】条信息！"));
}

// ---------------------------------------------------------------- from the system tree

namespace {

class AdminTreeTest : public LoggedInTest {
  protected:
    // The registry is set before RegisterAdminForms, which takes no argument and so needs the
    // current one to fill. The frame comes after it, when the forms can be found.
    void SetUp() override {
        LoggedInTest::SetUp();
        SetFormRegistry(&registry_);
        RegisterAdminForms();
        registry_.add(QStringLiteral("Tczlcf"), [] { return new Tczlcf; });
        frame_ = new Tmainf;
        frame_->show();
    }
    void TearDown() override {
        frame_->UpgradeStarted = QStringLiteral("1");
        delete frame_;
        // The system settings are a top-level window that deleting the frame does not remove. Left
        // alive, it would be counted by a later test.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<Txtszf*>(w)) delete w;
        // The global pointer is reset before registry_ is destroyed with the fixture, so it cannot
        // dangle.
        SetFormRegistry(nullptr);
        LoggedInTest::TearDown();
    }
    FormRegistry registry_;
    Tmainf* frame_ = nullptr;
};

} // namespace

TEST_F(AdminTreeTest, TheAdministratorOpensEachSettingsFormFromItsFunctionCode) {
    const QList<QPair<QString, QString>> work{{"JCXXWH", "Tjcxx_f"}, {"SHSZ", "Tshszf"}, {"YCCL", "Tycclf"}};
    for (const auto& [code, cls] : work) {
        // Names the function code in a failure message, since all three forms pass through the
        // same lines.
        SCOPED_TRACE(code.toStdString());
        frame_->dispatcher().OpenChild(code);
        ASSERT_TRUE(frame_->activeForm());
        EXPECT_EQ(FormClassName(frame_->activeForm()), cls);
    }
    // The system settings are one window outside the work area, shown again when asked twice.
    frame_->dispatcher().OpenChild(QStringLiteral("XTSZ"));
    frame_->dispatcher().OpenChild(QStringLiteral("XTSZ"));
    int shown = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<Txtszf*>(w) && w->isVisible()) ++shown;
    EXPECT_EQ(shown, 1);
    // Opening the forms must raise no message box; if one appeared, its text is printed with the
    // failure.
    EXPECT_TRUE(dialogs().boxes().isEmpty()) << dialogs().texts().join(QLatin1Char('|')).toStdString();
}
