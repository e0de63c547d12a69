// Write transactions of one server wait for each other at the server's gate instead of failing on
// the database's busy time-out.
#include "appserver/backend/sqlite/sqlitedatabase.h"
#include "testing/testserver.h"

#include <QThread>
#include <gtest/gtest.h>

using namespace tarvik;

TEST(WriteGate, AWriterWaitsItsTurnInsteadOfFailing) {
    TestServer ts;
    ts.exec(QStringLiteral("create table t (a integer)"));
    const std::atomic<bool> never{false};
    std::unique_ptr<Database> first = ts.server().acquireDatabase(never);
    std::unique_ptr<Database> second = ts.server().acquireDatabase(never);
    // Without the gate the second writer would give up on the lock almost at once.
    dynamic_cast<SqliteDatabase&>(*second).setBusyTimeout(10);
    first->begin(true);
    first->exec(QStringLiteral("insert into t values (1)"));
    QString failure;
    std::unique_ptr<QThread> writer(QThread::create([&] {
        try {
            Transaction txn(*second, true);
            second->exec(QStringLiteral("insert into t values (2)"));
            txn.commit();
        } catch (const Error& e) {
            failure = e.message();
        }
    }));
    writer->start();
    QThread::msleep(100);
    first->commit();
    writer->wait();
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(ts.scalar(QStringLiteral("select count(*) from t")).toInt(), 2);

    // A writer waiting at the gate gives up when it is interrupted.
    first->begin(true);
    std::unique_ptr<QThread> waiting(QThread::create([&] {
        try {
            Transaction txn(*second, true);
            txn.commit();
        } catch (const Error& e) {
            failure = e.message();
        }
    }));
    waiting->start();
    QThread::msleep(100);
    second->interrupt();
    waiting->wait();
    EXPECT_EQ(failure, QStringLiteral("操作已取消"));
    first->rollback();
    ts.server().releaseDatabase(std::move(first));
    ts.server().releaseDatabase(std::move(second));
}
