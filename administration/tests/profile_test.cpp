// Changing the own password, the company profile and the regions on the demo database.

#include "administration/dwgk.h"
#include "administration/qyxx.h"
#include "administration/xgmm.h"
#include "core/datam.h"
#include "core/pub.h"
#include "platform/text/passwordcipher.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/formaction.h"
#include "testing/loggedinclient.h"

#include <QLineEdit>

using namespace tarvik;
using namespace tarvik::testing;

namespace {

class ProfileTest : public LoggedInTest {
  protected:
    // The stored password in its encrypted form, for operator 000001, as whom the fixture is
    // logged in.
    QString stored() {
        return client()
            .server()
            .scalar(QStringLiteral("select czymm from czy_jxs where jxsh = '100001' and czydm = '000001'"))
            .toString();
    }
};

} // namespace

TEST_F(ProfileTest, ThePasswordChangesOnlyWithTheRightOldPasswordAndTwoEqualNewOnes) {
    Txgmmf form;
    form.show();
    EXPECT_EQ(form.UserEdit->text(), QStringLiteral("管理员"));
    const QString before = stored();

    // The new passwords are fine here, so the refusal can only come from the old one, "admni" for
    // "admin". Only the wrong entry is emptied; the new ones stay.
    form.OldEdit->setText(QStringLiteral("admni"));
    form.NewEdit->setText(QStringLiteral("n3w"));
    form.ConfirmEdit->setText(QStringLiteral("n3w"));
    dialogs().expectInfo(QStringLiteral("原密码输入错误，请重新输入！"));
    form.OkClick();
    EXPECT_TRUE(form.OldEdit->text().isEmpty());
    EXPECT_EQ(form.NewEdit->text(), QStringLiteral("n3w"));

    // ConfirmEdit still holds "n3w", so the two also differ. The message asks for a new password,
    // which shows that blanks count as empty and that this is tested before the comparison.
    form.OldEdit->setText(QStringLiteral("admin"));
    form.NewEdit->setText(QStringLiteral("  "));
    dialogs().expectInfo(QStringLiteral("请输入新密码！"));
    form.OkClick();
    form.NewEdit->setText(QStringLiteral("n3w"));
    // The two differ only in the case of one letter, so the comparison must be case-sensitive.
    // Both boxes are emptied, as either could hold the mistake.
    form.ConfirmEdit->setText(QStringLiteral("n3W"));
    dialogs().expectInfo(QStringLiteral("新密码两次输入不一致！"));
    form.OkClick();
    EXPECT_TRUE(form.NewEdit->text().isEmpty() && form.ConfirmEdit->text().isEmpty());
    EXPECT_EQ(stored(), before);

    // Both new ones are trimmed: a trailing blank makes no difference.
    form.NewEdit->setText(QStringLiteral("n3w"));
    form.ConfirmEdit->setText(QStringLiteral("n3w "));
    dialogs().expectInfo(QStringLiteral("密码修改成功！"));
    form.OkClick();
    EXPECT_EQ(stored(), EncryptToHex(QStringLiteral("n3w")));
    // The date of the change is compared with the server's sys_date(), so the clock of the
    // workstation plays no part.
    EXPECT_EQ(
        client()
            .server()
            .scalar(QStringLiteral("select mmxgrq from czy_jxs where jxsh = '100001' and czydm = '000001'"))
            .toString(),
        client().server().scalar(QStringLiteral("select sys_date()")).toString());
}

TEST_F(ProfileTest, TheCompanyProfileShowsTheDealersRowReadOnly) {
    Tdwgkf form;
    auto* name = qobject_cast<QLineEdit*>(form.control(QStringLiteral("jxsjc")));
    ASSERT_TRUE(name);
    // Both sides are trimmed, so blanks that pad the stored name make no difference.
    EXPECT_EQ(name->text().trimmed(),
              client()
                  .server()
                  .scalar(QStringLiteral("select jxsjc from jxsk where jxsh = '100001'"))
                  .toString()
                  .trimmed());
    EXPECT_TRUE(name->isReadOnly());
    // Init with false opens the form for editing, but not every field: the address dz can be
    // changed, while the name jxsmc stays read-only.
    form.Init(Qt::yellow, false);
    EXPECT_FALSE(qobject_cast<QLineEdit*>(form.control(QStringLiteral("dz")))->isReadOnly());
    EXPECT_TRUE(qobject_cast<QLineEdit*>(form.control(QStringLiteral("jxsmc")))->isReadOnly());
}

TEST_F(ProfileTest, RegionsAreSavedWithTheDealersNumber) {
    auto regions = [&](const QString& where) {
        return client().server().scalar(QStringLiteral("select count(*) from b_szqy where ") + where).toInt();
    };
    // The regions already there are counted first, so the test doesn't depend on how many the demo
    // holds.
    const int before = regions(QStringLiteral("jxsh = '100001'"));
    Tqyxxf form;
    ClientDataSet* ds = dm->cds_pub;
    EXPECT_EQ(ds->RecordCount(), before);
    EXPECT_FALSE(form.Cycle->SaveAction->isEnabled());
    const QStringList names{QStringLiteral("城东"), QStringLiteral("城南")};
    for (int i = 0; i < names.size(); ++i) {
        form.Cycle->AddAction->run();
        // A wrong dealer number is put in on purpose. Saving must replace it with 100001, so no
        // row with 999999 may exist afterwards.
        ds->FieldByName("jxsh").SetAsString(QStringLiteral("999999"));
        // Gives the codes 90 and 91, one for each new region.
        ds->FieldByName("bh").SetAsString(QStringLiteral("9%1").arg(i));
        ds->FieldByName("qy").SetAsString(names[i]);
        ds->Post();
    }
    EXPECT_TRUE(form.Cycle->SaveAction->isEnabled());
    // While rows wait to be saved, deleting is locked. It is used further down, after the save.
    EXPECT_FALSE(form.Cycle->DeleteAction->isEnabled());
    dialogs().expectAnswer(QStringLiteral("提示"), QStringLiteral("您确定要保存您所做的修改吗？"), true);
    dialogs().expect(QStringLiteral("信息"), QStringLiteral("   信息保存成功！    "));
    form.Cycle->SaveAction->run();
    EXPECT_EQ(regions(QStringLiteral("jxsh = '100001' and qy in ('城东', '城南')")), 2);
    EXPECT_EQ(regions(QStringLiteral("jxsh = '999999'")), 0);
    EXPECT_FALSE(form.Cycle->SaveAction->isEnabled());

    ASSERT_TRUE(ds->Locate("qy", QStringLiteral("城南")));
    dialogs().expectAnswer(QStringLiteral("提示"), QStringLiteral("您确定要删除该记录吗？"), true);
    dialogs().expect(QStringLiteral("信息"), QStringLiteral("   信息删除成功！    "));
    form.Cycle->DeleteAction->run();
    EXPECT_EQ(regions(QStringLiteral("qy = '城南'")), 0);
    // Two regions were added and one deleted, which leaves one more than before. The deletion
    // reached the server without a separate save.
    EXPECT_EQ(ds->RecordCount(), before + 1);
}

TEST_F(ProfileTest, AnOperatorWithoutTheRightCannotAddRegions) {
    // 王芳 gets a login but no row in czygn_jxs, so she holds no right to any function.
    client().server().exec(
        QStringLiteral("insert into czy_jxs (jxsh, fgsh, czydm, czymc, czymm, czyzw, zt) values "
                       "('100001', '', '800003', '王芳', '%1', '销售顾问', '1')")
            .arg(EncryptToHex(QStringLiteral("pw"))));
    // The session is turned over to her by setting the globals, without a login. This comes before
    // the form is built, so that it belongs to her from the start.
    OperatorCode = QStringLiteral("800003");
    OperatorName = QStringLiteral("王芳");
    OperatorPosition = QStringLiteral("销售顾问");
    Tqyxxf form;
    dialogs().expectError(QStringLiteral("对不起，您没有该功能的操作权限。   "));
    // The refused action answers false, and no new row may be left open for editing.
    EXPECT_FALSE(form.Cycle->AddAction->run());
    EXPECT_FALSE(form.Cycle->editing());
}
