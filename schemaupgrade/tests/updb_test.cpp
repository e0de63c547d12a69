#include "schemaupgrade/updb.h"

#include "core/datam.h"
#include "core/localmachine.h"
#include "core/login.h"
#include "core/pub.h"
#include "platform/testing/testserver.h"
#include "platform/testing/ui/scripteddialogs.h"
#include "platform/win/system.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

class UpgradeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetPubState();
        SetExeDir(dir_.path());
        QFile ini(dir_.path() + "/configure.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[ip]\ncomputerserver1=127.0.0.1/\n[dlxx]\nwl=电信\n[lwlx]\nlwlx=1\n");
        ini.close();
        module_ = std::make_unique<Tdm>(QStringList{}, [this](const QString&, const QString& object) {
            return std::unique_ptr<AppServerConnection>(ts_.connect(object));
        });
        ts_.exec("create table upg_a (a integer); ");
    }
    void TearDown() override {
        module_.reset();
        SetExeDir(QString());
    }

    QString dbVersion() { return ts_.scalar("select mc from cssz where bh = 'DB'").toString(); }
    QString log() {
        QFile f(ErrorLogPath(QDate::currentDate()));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir dir_;
    TestServer ts_;
    tarvik::testing::ScriptedDialogs dialogs_; // the upgrade shows nothing: any box fails the test
    std::unique_ptr<Tdm> module_;
};

const QVector<UpgradeStep> kSteps = {
    {"1.10.0101.01", {"insert into upg_a (a) values (1)"}},
    {"1.12.0101.01", {"insert into upg_a (a) values (2)", "insert into upg_a (a) values (3)"}},
    {"1.14.0809.01", {"insert into upg_a (a) values (4)"}},
};

} // namespace

TEST_F(UpgradeTest, RunsTheStepsNewerThanTheDatabase) {
    const struct {
        const char* from;
        int rows;
        const char* stored;
    } cases[] = {
        {"", 4, "1.14.0809.01"},
        {"1.10.0101.01", 3, "1.14.0809.01"},
        {"1.11.0101.01", 3, "1.14.0809.01"},
        {"1.14.0809.01", 0, "unchanged"},
        {"1.15.0101.01", 0, "unchanged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        ts_.exec("delete from upg_a; update cssz set mc = 'unchanged' where bh = 'DB'");
        EXPECT_TRUE(RunUpgradeSteps(kSteps, c.from, *dm->cds_tmp));
        EXPECT_EQ(ts_.scalar("select count(*) from upg_a").toInt(), c.rows);
        EXPECT_EQ(dbVersion(), c.stored);
    }
}

TEST_F(UpgradeTest, FailedStepStopsAndIsLogged) {
    const QVector<UpgradeStep> steps = {
        {"1.10.0101.01", {"insert into upg_a (a) values (1)"}},
        {"1.12.0101.01", {"insert into no_such_table (a) values (2)"}},
        {"1.14.0809.01", {"insert into upg_a (a) values (4)"}},
    };
    EXPECT_FALSE(RunUpgradeSteps(steps, "1.09", *dm->cds_tmp));
    EXPECT_EQ(ts_.scalar("select count(*) from upg_a").toInt(), 1);
    EXPECT_EQ(dbVersion(), "1.10.0101.01"); // the last step that succeeded
    EXPECT_TRUE(log().contains("1.12.0101.01"));
    EXPECT_TRUE(log().contains("no_such_table"));
}

TEST_F(UpgradeTest, StoresTheVersionWhenTheParameterIsMissing) {
    ts_.exec("delete from cssz where bh = 'DB'");
    EXPECT_TRUE(RunUpgradeSteps({{"1.10.0101.01", {}}}, "", *dm->cds_tmp));
    EXPECT_EQ(dbVersion(), "1.10.0101.01");
}

TEST_F(UpgradeTest, LoginUpgradeHasNoStepsYet) {
    EXPECT_TRUE(UpgradeSteps().isEmpty());
    Tloginf form;
    form.LoginDatabaseVersion = "";
    UpgradeDatabase(); // nothing to run, nothing shown
    EXPECT_EQ(dbVersion(), "1.14.0809.01");
}
