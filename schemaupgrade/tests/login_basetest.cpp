// The login runs the upgrade on a database at the base version, before the password check, and the
// next login finds nothing to do.
#include "appserver/schemainstaller.h"
#include "core/tests/loginfixture.h"
#include "schemaupgrade/updb.h"

using namespace tarvik;

namespace {

class LoginUpgrade : public tarvik::testing::LoginFixture {
  protected:
    void SetUp() override {
        SchemaInstaller::installBase(ts_.db()); // before the fixture's dealer, outlets and operators
        LoginFixture::SetUp();
        SetSchemaUpgradeRoutine([this] {
            ++upgrades;
            UpgradeDatabase();
        });
    }
    QString stored() { return ts_.scalar("select mc from cssz where bh = 'DB'").toString(); }
};

TEST_F(LoginUpgrade, TheLoginBringsABaseDatabaseToTheCurrentVersion) {
    ASSERT_EQ(stored(), "");
    login("D001", "", "管理员", tarvik::testing::kPassword);
    ASSERT_TRUE(form_->LoggedIn);
    EXPECT_EQ(upgrades, 1);
    EXPECT_EQ(form_->LoginDatabaseVersion, ""); // the version as read at login
    EXPECT_TRUE(UpgradeOk);
    EXPECT_EQ(stored(), dm->DatabaseVersion);
    // The steps' rows are there: the payment types of the last step of the second range.
    EXPECT_EQ(ts_.scalar("select count(*) from b_fkfs").toInt(), 5);
}

} // namespace
