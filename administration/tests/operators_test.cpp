// The operator list on the demo database: new operators from staff without a login, disabling,
// enabling, the initial password, deleting (never the last administrator, on the server too).

#include "administration/adminforms.h"
#include "administration/adminsql.h"
#include "administration/czy.h"
#include "administration/jcxx.h"
#include "core/datam.h"
#include "core/dispatch.h"
#include "core/pub.h"
#include "core/sharedroutines.h"
#include "platform/data/errors.h"
#include "platform/text/passwordcipher.h"
#include "platform/ui/dbcontrols.h"
#include "testing/loggedinclient.h"
#include "testing/statementcheck.h"

#include <QLineEdit>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

// The helpers query the server's database directly, so a check sees what was really stored and not
// what a form's data set still holds. The codes in the queries belong to dealer 100001 of the
// demo.
class OperatorsTest : public LoggedInTest {
  protected:
    QVariant scalar(const QString& sql) { return client().server().scalar(sql); }
    // The condition is added straight after "and", so it can't be empty: "1=1" counts all
    // operators of the dealer.
    int count(const QString& where) {
        return scalar(QStringLiteral("select count(*) from czy_jxs where jxsh = '100001' and ") + where)
            .toInt();
    }
    // A failed ASSERT returns from this helper alone, so the calling test goes on after it. The
    // helper has to return void for ASSERT to compile.
    void locate(Tczyf& form, const QString& name) {
        ASSERT_TRUE(form.dataSet()->Locate(QStringLiteral("czymc"), name)) << name.toStdString();
    }
};

} // namespace

// A plain TEST without the fixture, so this file logs nobody in for it. It checks whatever
// AdminStatements() returns, so a statement added to that list is covered without a change here.
TEST(AdminStatements, EveryStatementPreparesOnEveryBackend) {
    ExpectStatementsPrepare(AdminStatements());
}

TEST_F(OperatorsTest, TheDispatcherOpensTheListOfTheDealersOperators) {
    FormRegistry registry;
    // The registry has to be set before RegisterAdminForms, which takes no argument and can find
    // it only through this global.
    SetFormRegistry(&registry);
    RegisterAdminForms();
    std::unique_ptr<QWidget> widget(registry.create(QStringLiteral("Tczyf")));
    // The registry is a local object, so the global pointer is taken back before the first ASSERT,
    // which could leave the test early and let it dangle.
    SetFormRegistry(nullptr);
    auto* form = qobject_cast<Tczyf*>(widget.get());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->dataSet()->RecordCount(), count(QStringLiteral("1=1")));
    EXPECT_FALSE(form->SaveAction->isEnabled());

    // The family name alone finds 张伟 (800001), so the search takes part of a name.
    form->NameEdit->setText(QStringLiteral("张"));
    form->search();
    ASSERT_EQ(form->dataSet()->RecordCount(), 1);
    EXPECT_EQ(form->dataSet()->FieldByName("czydm").AsString(), QStringLiteral("800001"));
    // The quotes must reach the server as part of a name. Pasted into the statement, this text
    // would make the condition true for every row; no operator has such a name, so 0 rows is the
    // right answer.
    form->NameEdit->setText(QStringLiteral("' or '1'='1"));
    form->search();
    EXPECT_EQ(form->dataSet()->RecordCount(), 0);
    // The name is emptied first, because the filters apply together: with the quoted text still in
    // the box, the position would find nobody.
    form->NameEdit->clear();
    form->PositionBox->setCurrentText(QStringLiteral("销售经理"));
    form->search();
    ASSERT_EQ(form->dataSet()->RecordCount(), 1);
    EXPECT_EQ(form->dataSet()->FieldByName("czymc").AsString(), QStringLiteral("李娜"));
}

TEST_F(OperatorsTest, ANewOperatorComesFromAStaffMemberWithoutALogin) {
    Tczyf form;
    // The handler is only registered here. It runs inside AddAction->run() further down, while the
    // dialog is open, and for the same reason each message box is queued before the click that
    // raises it.
    dialogs().expectModal(QStringLiteral("czyxjf"), [&](QDialog& d) {
        auto& dialog = static_cast<Tczyxjf&>(d);
        dialogs().expectInfo(QStringLiteral("请输入操作员姓名"));
        dialog.SpeedButton3bClick();
        dialog.NameBox->setText(QStringLiteral("刘洋"));
        dialogs().expectInfo(QStringLiteral("请输入操作员密码，请输入密码"));
        dialog.SpeedButton3bClick();
        // The blanks around the password are to be dropped and the quote inside it kept: the check
        // on czymm below expects exactly pw'1.
        dialog.PasswordEdit->setText(QStringLiteral(" pw'1 "));
        // A typed name that is no staff member has no operator code: refused, nothing stored.
        dialog.NameBox->setText(QStringLiteral("刘洋洋"));
        dialogs().expectInfo(QStringLiteral("【刘洋洋】不是本单位的职员，请从列表中选择操作员姓名！"));
        dialog.SpeedButton3bClick();
        EXPECT_EQ(count(QStringLiteral("czymc = '刘洋洋' or coalesce(czydm, '') = ''")), 0);
        // Only the name is put right. The password typed before the refusal must still be in its
        // box, as the stored one is compared with it later.
        dialog.NameBox->setText(QStringLiteral("刘洋"));
        dialogs().expectInfo(QStringLiteral(" 操作员信息保存成功！"));
        dialog.SpeedButton3bClick();
    });
    form.AddAction->run();
    // Nothing pending means that the dialog and all the boxes queued for it really appeared;
    // without this check a box that never came would go unnoticed here.
    EXPECT_EQ(dialogs().pending(), 0);
    // The staff code, the staff member's branch and position, active, no discount, no rights.
    EXPECT_EQ(count(QStringLiteral(
                  "czydm = '800004' and czymc = '刘洋' and fgsh = '10000101' and czyzw = '销售顾问' "
                  "and zt = '1' and yhje = 0 and czyqx = '1111111111111111111111111111'")),
              1);
    // Passwords are compared in their encrypted form. This works because EncryptToHex gives the
    // same text for the same password.
    EXPECT_EQ(scalar(QStringLiteral("select czymm from czy_jxs where czydm = '800004'")).toString(),
              EncryptToHex(QStringLiteral("pw'1")));
    // The function rights are rows of czygn_jxs, apart from the czyqx column checked above. A new
    // operator has none until somebody grants them.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from czygn_jxs where czydm = '800004'")).toInt(), 0);
    // The list that is already open must show the new operator, without the form being built
    // again.
    EXPECT_TRUE(form.dataSet()->Locate(QStringLiteral("czydm"), QStringLiteral("800004")));

    // Once every staff member has a login there is nobody left to add.
    client().server().exec(QStringLiteral("insert into czy_jxs (jxsh, czydm, czymc, zt) select fwzh, zydm, "
                                          "zymc, '1' from zyxx z where fwzh = '100001' "
                                          "and zbbz = '2' and not exists (select 1 from czy_jxs c where "
                                          "c.jxsh = z.fwzh and c.czymc = z.zymc)"));
    // The notice takes the place of the dialog. The single entry in modals() is still the one from
    // the first AddAction.
    dialogs().expectInfo(QStringLiteral("所有职员都已设置为操作员了，不能再新增操作员！"));
    form.AddAction->run();
    EXPECT_TRUE(dialogs().modals().size() == 1);
}

// The demo holds the initial password: 恢复 asks, gives it back, and the operator logs in with it.
TEST_F(OperatorsTest, TheDemosInitialPasswordIsRestoredAndLetsTheOperatorIn) {
    // The demo already stores 123456 for this operator, so another password is set first.
    // Otherwise the check after restoring would hold even if nothing had been written.
    client().server().exec(
        QStringLiteral("update czy_jxs set czymm = '%1' where jxsh = '100001' and czydm = '800001'")
            .arg(EncryptToHex(QStringLiteral("654321"))));
    {
        // The block closes the form before logInAgainAs changes the session to another operator.
        Tczyf form;
        locate(form, QStringLiteral("张伟"));
        // The last argument is the answer given to the question: true confirms it and false
        // declines. The notice is queued as a second box, after the question.
        dialogs().expectAnswer(QStringLiteral("提示"), QStringLiteral("您确认要恢复(张伟)默认密码？"), true);
        dialogs().expect(QStringLiteral("提示"), QStringLiteral("密码已经被恢复成初始值 [ 123456 ]."));
        form.RestoreAction->run();
        EXPECT_EQ(dialogs().pending(), 0);
    }
    EXPECT_EQ(scalar(QStringLiteral("select czymm from czy_jxs where czydm = '800001'")).toString(),
              EncryptToHex(QStringLiteral("123456")));
    LoginAs salesperson;
    salesperson.op = QStringLiteral("张伟");
    salesperson.password = QStringLiteral("123456");
    // A real login proves more than the column does: the restored text must also be one that the
    // login accepts. OperatorName then holds the new operator's name.
    client().logInAgainAs(salesperson);
    EXPECT_TRUE(client().loggedIn());
    EXPECT_EQ(OperatorName, QStringLiteral("张伟"));
}

// A demo installed before it held the initial password: the administrator adds it under 参数设置,
// and 恢复 gives it back from then on.
TEST_F(OperatorsTest, AnInitialPasswordAddedUnderTheParametersIsRestored) {
    // Row 17 of cssz holds the initial password in its mc column. Removing it gives the state of a
    // database that never had one.
    client().server().exec(QStringLiteral("delete from cssz where bh = '17'"));
    {
        Tjcxx_f settings;
        ASSERT_TRUE(settings.ShowList(QStringLiteral("参数设置")));
        ASSERT_TRUE(settings.Cycle->AddAction->run());
        // The settings form works on the data module's shared data set. AddAction has just opened
        // a new row there, so the values set here land in that row.
        ClientDataSet* ds = dm->cds_pub;
        ds->FieldByName(QStringLiteral("bh")).SetAsString(QStringLiteral("17"));
        ds->FieldByName(QStringLiteral("mc")).SetAsString(QStringLiteral("246810"));
        ds->FieldByName(QStringLiteral("memo")).SetAsString(QStringLiteral("初始密码"));
        // Post only finishes the row in the data set. The question and the message that follow
        // belong to SaveAction.
        ds->Post();
        dialogs().expectAnswer(QStringLiteral("提示"), QStringLiteral("您确定要保存您所做的修改吗？"), true);
        dialogs().expect(QStringLiteral("信息"), QStringLiteral("   信息保存成功！    "));
        settings.Cycle->SaveAction->run();
    }
    Tczyf form;
    locate(form, QStringLiteral("李娜"));
    dialogs().expectAnswer(QStringLiteral("提示"), QStringLiteral("您确认要恢复(李娜)默认密码？"), true);
    // The value in the message must be the one just entered, 246810, which shows that the password
    // is read from the table and isn't a constant.
    dialogs().expect(QStringLiteral("提示"), QStringLiteral("密码已经被恢复成初始值 [ 246810 ]."));
    form.RestoreAction->run();
    EXPECT_EQ(dialogs().pending(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select czymm from czy_jxs where czydm = '800002'")).toString(),
              EncryptToHex(QStringLiteral("246810")));
}

// One form goes through all the states of 张伟, so each step starts from what the step before left
// in the database.
TEST_F(OperatorsTest, DisableEnableAndRestoreTheInitialPassword) {
    Tczyf form;
    // The question comes first; without an initial password nothing is reset to an empty one.
    client().server().exec(QStringLiteral("delete from cssz where bh = '17'"));
    locate(form, QStringLiteral("张伟"));
    // Declining must end the action at once: no second box is queued, so neither the success nor
    // the failure notice may follow.
    dialogs().expectAnswer(QStringLiteral("提示"), QStringLiteral("您确认要恢复(张伟)默认密码？"), false);
    form.RestoreAction->run();
    EXPECT_EQ(dialogs().pending(), 0);
    dialogs().expectAnswer(QStringLiteral("提示"), QStringLiteral("您确认要恢复(张伟)默认密码？"), true);
    dialogs().expect(QStringLiteral("提示"), QStringLiteral("初始密码恢复失败！请联系管理员。        "));
    form.RestoreAction->run();
    EXPECT_EQ(dialogs().pending(), 0);
    // Still 123456: with no initial password to give, the confirmed restore must leave the old one
    // in place and not store an encrypted empty text.
    EXPECT_EQ(scalar(QStringLiteral("select czymm from czy_jxs where czydm = '800001'")).toString(),
              EncryptToHex(QStringLiteral("123456")));
    // 888888 differs from the stored 123456, so the restore at the end of the test can be told
    // from one that did nothing.
    client().server().exec(QStringLiteral("insert into cssz (bh, mc) values ('17', '888888')"));
    locate(form, QStringLiteral("张伟"));
    dialogs().expect(QStringLiteral("提示"), QStringLiteral("        注销成功！       "));
    form.DisableAction->run();
    // In zt, '1' marks an active operator and '0' a disabled one. Disabling changes this mark and
    // keeps the row.
    EXPECT_EQ(count(QStringLiteral("czydm = '800001' and zt = '0'")), 1);
    locate(form, QStringLiteral("张伟"));
    dialogs().expect(QStringLiteral("注销提示"), QStringLiteral("该操作员已经注销"));
    form.DisableAction->run();
    dialogs().expect(QStringLiteral("提示"), QStringLiteral("        启用成功!                   "));
    // No new locate here: the refused second disabling must leave 张伟 as the current row.
    form.EnableAction->run();
    EXPECT_EQ(count(QStringLiteral("czydm = '800001' and zt = '1'")), 1);
    locate(form, QStringLiteral("张伟"));
    form.EnableAction->run(); // already active: nothing at all
    EXPECT_EQ(dialogs().pending(), 0);

    // The date in mmxgrq is noted before restoring and must be the same afterwards: a restored
    // password doesn't count as one changed by the operator.
    const QString changed =
        scalar(QStringLiteral("select mmxgrq from czy_jxs where czydm = '800001'")).toString();
    dialogs().expectAnswer(QStringLiteral("提示"), QStringLiteral("您确认要恢复(张伟)默认密码？"), false);
    form.RestoreAction->run();
    EXPECT_EQ(scalar(QStringLiteral("select czymm from czy_jxs where czydm = '800001'")).toString(),
              EncryptToHex(QStringLiteral("123456")));
    dialogs().expectAnswer(QStringLiteral("提示"), QStringLiteral("您确认要恢复(张伟)默认密码？"), true);
    dialogs().expect(QStringLiteral("提示"), QStringLiteral("密码已经被恢复成初始值 [ 888888 ]."));
    form.RestoreAction->run();
    EXPECT_EQ(scalar(QStringLiteral("select czymm from czy_jxs where czydm = '800001'")).toString(),
              EncryptToHex(QStringLiteral("888888")));
    EXPECT_EQ(scalar(QStringLiteral("select mmxgrq from czy_jxs where czydm = '800001'")).toString(),
              changed);
}

TEST_F(OperatorsTest, DeletingKeepsTheAdministratorAndTheRights) {
    Tczyf form;
    locate(form, QStringLiteral("管理员"));
    // No box is queued, and boxes() must be empty as well, so the action stops before it asks
    // anything.
    form.DeleteAction->run(); // nothing, not even a question
    EXPECT_TRUE(dialogs().boxes().isEmpty());
    EXPECT_EQ(count(QStringLiteral("czymc = '管理员'")), 1);

    // There must be rights to begin with. With none, the comparison after deleting would be 0 with
    // 0 and prove nothing.
    const int rights =
        scalar(QStringLiteral("select count(*) from czygn_jxs where czydm = '800002'")).toInt();
    ASSERT_GT(rights, 0);
    locate(form, QStringLiteral("李娜"));
    dialogs().expectAnswer(QStringLiteral("提示"), QStringLiteral("您确认要删除操作员(李娜)吗？"), true);
    dialogs().expect(QStringLiteral("提示"), QStringLiteral("        删除成功!                   "));
    form.DeleteAction->run();
    EXPECT_EQ(count(QStringLiteral("czydm = '800002'")), 0);
    // Only the row in czy_jxs goes. The rights of 800002 stay in czygn_jxs under a code that no
    // operator has any more.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from czygn_jxs where czydm = '800002'")).toInt(),
              rights);
    EXPECT_FALSE(form.dataSet()->Locate(QStringLiteral("czydm"), QStringLiteral("800002")));
}

// No form takes part here, so the refusal has to come from the server. ExecServerSql reports it as
// false, while a statement run directly on the server throws.
TEST_F(OperatorsTest, TheServerRefusesToDeleteTheLastAdministrator) {
    // Whatever a client sends: a statement of its own, or a whole dealer's operators at once.
    EXPECT_FALSE(ExecServerSql(QStringLiteral("delete from czy_jxs where jxsh = :j and czymc = '管理员'"),
                               {{QStringLiteral("j"), QStringLiteral("100001")}}));
    EXPECT_THROW(client().server().exec(QStringLiteral("delete from czy_jxs where jxsh = '100001'")),
                 std::exception);
    // The demo has three operators. The refused statement would have removed the other two as
    // well, so finding all three shows that it was undone as a whole.
    EXPECT_EQ(count(QStringLiteral("1=1")), 3);
    // With a second administrator, one of them may go.
    client().server().exec(QStringLiteral("insert into czy_jxs (jxsh, czydm, czymc, czyzw, zt) values "
                                          "('100001', '000002', '王芳', '管理员', '1')"));
    // 000001 may go because 王芳 remains. She counts as an administrator through her position in
    // czyzw, as her name is not 管理员.
    EXPECT_TRUE(ExecServerSql(QStringLiteral("delete from czy_jxs where jxsh = :j and czydm = '000001'"),
                              {{QStringLiteral("j"), QStringLiteral("100001")}}));
    // Now 000002 is the last one, and the rule protects her just as it did 000001 before.
    EXPECT_FALSE(ExecServerSql(QStringLiteral("delete from czy_jxs where jxsh = :j and czydm = '000002'"),
                               {{QStringLiteral("j"), QStringLiteral("100001")}}));
}
