// An application server killed in the middle of a step: the database keeps the previous step's
// version, is sound, and the next login finishes the upgrade. Two server processes upgrading one
// database at once run each step once.
#include "schemaupgrade/updb.h"
#include "schemaupgrade/tests/upgradetesting.h"

#include "appserver/backend/sqlite/sqlitedatabase.h"
#include "appserver/schema/schemaops.h"
#include "appserver/schemainstaller.h"
#include "platform/data/clientdataset.h"
#include "platform/remote/socketconnection.h"
#include "testing/testserver.h"
#include "buildpaths.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>

using namespace tarvik;

namespace {

// The appserver program on a database, listening on a free loopback port.
class ServerProcess {
  public:
    // Port 0 lets the system choose a free port, which is then read from the program's output. The
    // output is collected across reads because it can arrive in pieces. After 20 seconds without a
    // match port_ stays 0, which the tests check before connecting.
    ServerProcess(const QString& db, const QProcessEnvironment& env) {
        proc_.setProcessEnvironment(env);
        proc_.setProcessChannelMode(QProcess::MergedChannels);
        proc_.start(QStringLiteral(TARVIK_APPSERVER_EXE), {"--db", db, "--port", "0"});
        const QRegularExpression started(":(\\d+)");
        QString out;
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired() && port_ == 0) {
            proc_.waitForReadyRead(200);
            out += QString::fromUtf8(proc_.readAll());
            const auto m = started.match(out);
            if (m.hasMatch()) port_ = m.captured(1).toInt();
        }
    }
    // A server still running when a test ends, even through a failed assertion, is stopped here;
    // after killHard() there is nothing left to do.
    ~ServerProcess() {
        if (proc_.state() != QProcess::NotRunning) {
            proc_.kill();
            proc_.waitForFinished(5000);
        }
    }
    int port() const { return port_; }
    // Returns only what arrived since the last read; the constructor has already consumed the
    // start-up lines.
    QString output() { return QString::fromUtf8(proc_.readAll()); }
    // SIGKILL leaves the server no chance to roll back or close the database. The wait makes sure
    // the process is gone before the test opens the file itself.
    void killHard() {
        ::kill(pid_t(proc_.processId()), SIGKILL);
        proc_.waitForFinished(5000);
    }

  private:
    QProcess proc_;
    int port_ = 0;
};

// Every call has its own connection and dataset, so several threads can act as separate clients.
// The connection is declared first and therefore outlives the dataset that points to it.
bool upgradeOver(int port, const QString& from) {
    SocketConnection conn(QString::fromLatin1(kMainServerObject));
    conn.setAddress(QStringLiteral("127.0.0.1"));
    conn.setPort(port);
    ClientDataSet tmp;
    tmp.SetProviderName(QStringLiteral("dsp_tmp"));
    tmp.SetRemoteServer(&conn);
    UpgradeDatabaseFrom(from, tmp);
    return UpgradeOk;
}

TEST(UpgradeFault, KilledInAStepLeavesThePreviousVersion) {
    QTemporaryDir dir;
    const QString path = dir.filePath("dealer.db");
    AppServer::initDatabase(path, false);
    {
        // The inner scope closes the test's own connection before the server opens the file.
        SqliteDatabase db(path);
        SchemaInstaller::installBase(db, QStringLiteral("1.11.0214.01"));
    }
    const QString marker = dir.filePath("paused");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The server stops inside this step and creates the marker file, so the kill lands in the
    // middle of the step and not at a random moment.
    env.insert("TARVIK_UPGRADE_PAUSE_AT", "1.11.0303.01");
    env.insert("TARVIK_UPGRADE_PAUSE_FILE", marker);
    {
        ServerProcess server(path, env);
        ASSERT_GT(server.port(), 0);
        // Starts as true so that the later check for false proves the client really saw the
        // upgrade fail.
        bool ok = true;
        // The call blocks while the server is paused, so it runs on its own thread and leaves this
        // one free to kill the server.
        std::thread client([&] { ok = upgradeOver(server.port(), "1.11.0214.01"); });
        QDeadlineTimer deadline(60000);
        while (!QFile::exists(marker) && !deadline.hasExpired())
            QThread::msleep(50);
        const bool paused = QFile::exists(marker);
        // A missing pause is only recorded here. Leaving the test now would destroy a thread not
        // yet joined, which ends the whole program, so the assertion waits until after the kill
        // and the join.
        if (!paused) {
            SqliteDatabase db(path);
            ADD_FAILURE() << "stored "
                          << db.scalar("select mc from cssz where bh = 'DB'").toString().toStdString()
                          << " port " << server.port();
        }
        server.killHard();
        client.join();
        ASSERT_TRUE(paused) << server.output().toStdString();
        EXPECT_FALSE(ok);
    }
    {
        SqliteDatabase db(path);
        EXPECT_EQ(db.scalar("pragma integrity_check").toString(), "ok");
        // The steps from 1.11.0214.01 up to 1.11.0302.01 were completed and stay; only the paused
        // 1.11.0303.01 is undone.
        EXPECT_EQ(db.scalar("select mc from cssz where bh = 'DB'").toString(), "1.11.0302.01");
        // Nothing of the interrupted step stayed.
        EXPECT_FALSE(db.columns("jxsrknr").isEmpty());
        // The column fgsh would be the trace of the interrupted step. The check above for a
        // non-empty list keeps this loop from passing merely because the table is missing.
        for (const ColumnInfo& c : db.columns("jxsrknr"))
            EXPECT_NE(c.name.toLower(), "fgsh");
    }
    // With the variable still set, the new server would pause at the same step again.
    env.remove("TARVIK_UPGRADE_PAUSE_AT");
    ServerProcess server(path, env);
    ASSERT_GT(server.port(), 0);
    EXPECT_TRUE(upgradeOver(server.port(), "1.11.0302.01"));
    SqliteDatabase db(path);
    EXPECT_EQ(db.scalar("select mc from cssz where bh = 'DB'").toString(), schema::kCurrentVersion);
    EXPECT_EQ(db.scalar("pragma integrity_check").toString(), "ok");
}

// Two server processes on one database, two clients on each, all upgrading at once: every step runs
// once (a second run of most steps fails), whichever process and pooled connection serves it, and
// nothing stays locked: a later login on either process finds the upgrade done.
TEST(UpgradeFault, TwoServerProcessesUpgradeOneDatabaseOnce) {
    for (TestBackend backend : testBackends()) {
        SCOPED_TRACE(backendName(backend));
        const QString from = QStringLiteral("1.14.0101.01");
        TestServer ts(backend);
        SchemaInstaller::installBase(ts.db(), from);
        const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Both processes open the same database, so a lock held inside one process could not keep
        // the steps apart.
        ServerProcess first(ts.databasePath(), env), second(ts.databasePath(), env);
        ASSERT_GT(first.port(), 0);
        ASSERT_GT(second.port(), 0);
        bool ok[4] = {false, false, false, false};
        std::vector<std::thread> clients;
        // Clients 0 and 2 go to the first server, 1 and 3 to the second. Each thread writes only
        // its own element of ok, which is read after all have joined.
        for (int i = 0; i < 4; ++i)
            clients.emplace_back([&, i] { ok[i] = upgradeOver((i % 2 ? second : first).port(), from); });
        for (std::thread& t : clients)
            t.join();
        for (bool b : ok)
            EXPECT_TRUE(b);
        EXPECT_EQ(StoredVersion(ts), schema::kCurrentVersion);
        EXPECT_TRUE(schema::catalogue(ts.db()) == InstalledCatalogue(backend));
        // These logins still pass the old version although the database is current, as a client
        // that read it before the upgrade would; they must succeed without repeating a step.
        EXPECT_TRUE(upgradeOver(first.port(), from));
        EXPECT_TRUE(upgradeOver(second.port(), from));
        EXPECT_EQ(StoredVersion(ts), schema::kCurrentVersion);
    }
}

} // namespace
