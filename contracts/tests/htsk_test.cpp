// The contract receipt record: its statements, its numbers (also under two workstations saving at
// once over the socket server) and the server procedures that derive payouts and refunds.
#include "contracts/htsk.h"

#include "core/datam.h"
#include "core/queries.h"
#include "core/sharedroutines.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"
#include "testing/loggedinclient.h"
#include "testing/statementcheck.h"

#include <QSet>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

namespace tarvik::testing {
namespace {


TEST(HtskStatements, EveryStatementPreparesOnEveryBackend) {
    ExpectStatementsPrepare(HtskStatements());
}

// Fixture that works from two sides: run sends a receipt statement through the client's scratch
// dataset, while scalar and exec go straight to the server, so the checks see what was really
// stored and not what a client dataset still holds.
class ReceiptRecord : public LoggedInTest {
  protected:
    void SetUp() override {
        LoggedInTest::SetUp();
        // A fatal failure in SetUp makes the framework skip the test body, so no test goes on
        // without a session.
        ASSERT_TRUE(client().loggedIn());
    }
    // Moves the server clock to ten o'clock on the given day. Receipt numbers take their month
    // from it: 20270305 leads to numbers with 2703 after the letter.
    void setToday(const QString& yyyymmdd) {
        client().server().clock().set(
            QDateTime(QDate::fromString(yyyymmdd, QStringLiteral("yyyyMMdd")), QTime(10, 0)));
        QString date, time;
        // Both strings are discarded; the call matters only for its side effect and has to follow
        // the clock change.
        GetServerDate(&date, &time, true);
    }
    QVariant scalar(const QString& sql) { return client().server().scalar(sql); }
    void exec(const QString& sql) { client().server().exec(sql); }
    // Runs a statement of the receipt record on the scratch dataset.
    void run(const char* statement, const Params& params) {
        // A statement the server refuses comes out of here as an Error, which the refund test
        // relies on.
        ExecuteWith(*dm->cds_tmp, HtskSql(statement), params);
    }
};

TEST_F(ReceiptRecord, TheFirstNumberOfAMonthAndTheNextOfAnyPrefixShareOneSerial) {
    setToday(QStringLiteral("20270305"));
    EXPECT_EQ(DrawReceiptNo(u'S'), "S270300001");
    EXPECT_EQ(DrawReceiptNo(u'H'), "H270300002");
    // The month passed in overrides the clock's. 2704 has a serial of its own, so it starts at 1
    // although 2703 already stands at 2.
    EXPECT_EQ(DrawReceiptNo(u'T', QStringLiteral("2704")), "T270400001");
    // Numbers already stored count, whatever their prefix letter.
    exec(QStringLiteral("insert into htsk (zyh, jxsh, htbh, skr) values ('H270300041', '100001', 'X', 'a')"));
    // The stored 41 is higher than the 2 drawn so far, so the serial jumps to 42 instead of going
    // on with 3.
    EXPECT_EQ(DrawReceiptNo(u'S'), "S270300042");
}

TEST_F(ReceiptRecord, TheLinesOfOneSaveAreNumberedFromTheFirstThatIsWritten) {
    setToday(QStringLiteral("20270305"));
    SetUpReceiptRecord();
    // The condition matches no row: the dataset gets its columns and stays empty, so the later
    // ApplyUpdates sends just the appended lines.
    OpenWith(*dm->cds_htsk, QStringLiteral("select * from htsk where 1=0"));
    const ReceiptCommon common{QStringLiteral("2703000001"),
                               S("摘要"),
                               QStringLiteral("20270305100000"),
                               S("李娜"),
                               S("付款人"),
                               QString()};
    // A zero amount gives no line: of 0, 1000, 0 and -500 two are written, and that count is
    // returned. The two carry the serials 2 and 3 in list order; 1 is on neither, so a gap in the
    // serial is accepted.
    EXPECT_EQ(AppendReceiptLines(dm->cds_htsk, u'S', common,
                                 {{S("车款-预收"), 0, S("现金"), {}},
                                  {S("保险费-预收"), 1000, S("现金"), {}},
                                  {S("装潢费-预收"), 0, S("现金"), {}},
                                  {S("贷款手续费-预收"), -500, S("现金"), {}}}),
              2);
    // The reads below query the server table, so they need the lines applied first.
    ASSERT_EQ(dm->cds_htsk->ApplyUpdates(0), 0);
    EXPECT_EQ(scalar(S("select zyh from htsk where fklb = '保险费-预收'")).toString().trimmed(),
              "S270300002");
    EXPECT_EQ(scalar(S("select zyh from htsk where fklb = '贷款手续费-预收'")).toString().trimmed(),
              "S270300003");
    // The sign picks the column: -500 leaves je null and is stored as a positive 500 in zcje.
    EXPECT_TRUE(scalar(S("select je from htsk where fklb = '贷款手续费-预收'")).isNull());
    EXPECT_EQ(scalar(S("select zcje from htsk where fklb = '贷款手续费-预收'")).toDouble(), 500);
    EXPECT_EQ(scalar(S("select bz || zt from htsk where fklb = '保险费-预收'")).toString(), "11");
    // czy is not among the values handed over in common, which names 李娜 and 付款人; it is filled in
    // on the way to the table.
    EXPECT_EQ(scalar(S("select trim(czy) from htsk where fklb = '保险费-预收'")).toString(), S("管理员"));
}

// Two workstations, each on its own socket connection, saving receipts at the same moment: every
// number they write is different.
TEST_F(ReceiptRecord, TwoWorkstationsSavingAtOnceGetDistinctNumbers) {
    setToday(QStringLiteral("20270305"));
    constexpr int kPerWorkstation = 15;
    // Both threads count here, hence the atomic.
    std::atomic<int> failures{0};
    auto workstation = [&](const QString& who) {
        try {
            // The connection and both datasets are created inside the thread that uses them, so
            // the two workstations share just the server and the failure counter. The datasets
            // hold a raw pointer to the connection and are declared after it, so they are
            // destroyed before it.
            auto connection = client().server().connectSocket();
            TestServer::logIn(*connection);
            ClientDataSet number;
            number.SetRemoteServer(connection.get());
            number.SetProviderName(QStringLiteral("dsp_tmp"));
            ClientDataSet receipts;
            receipts.SetRemoteServer(connection.get());
            receipts.SetProviderName(QStringLiteral("dsp_htsk"));
            OpenWith(receipts, QStringLiteral("select * from htsk where 1=0"));
            for (int i = 0; i < kPerWorkstation; ++i) {
                // A save of two rows: the first number and the next one, both reserved on the server.
                for (int row = 0; row < 2; ++row) {
                    OpenWith(number, HtskSql("number"),
                             {{QStringLiteral("yymm"), QStringLiteral("2703")},
                              {QStringLiteral("jxsh"), QStringLiteral("100001")}});
                    receipts.Append();
                    receipts.FieldByName("zyh").SetAsString(QStringLiteral("S") +
                                                            number.FieldByName("ddh").AsString().trimmed());
                    receipts.FieldByName("jxsh").SetAsString(QStringLiteral("100001"));
                    receipts.FieldByName("htbh").SetAsString(QStringLiteral("2703000001"));
                    receipts.FieldByName("skr").SetAsString(who);
                    receipts.FieldByName("je").SetAsFloat(100);
                    receipts.Post();
                }
                // Neither row of a save is stored before this point. The second number can
                // therefore differ from the first only if drawing a number already reserves it.
                if (receipts.ApplyUpdates(0) != 0) ++failures;
            }
        } catch (const Error& e) {
            // An exception must not leave the thread function, as that would end the whole test
            // program; it is turned into a test failure here.
            ADD_FAILURE() << e.message().toStdString();
            ++failures;
        }
    };
    client().server().net(); // the listener runs before either workstation connects
    std::unique_ptr<QThread> a(QThread::create(workstation, QStringLiteral("A")));
    std::unique_ptr<QThread> b(QThread::create(workstation, QStringLiteral("B")));
    a->start();
    b->start();
    // Both waits come before the counter and the table are read, and before the QThread objects
    // are destroyed, which must not happen while they run. The lambda also refers to locals of
    // this test.
    a->wait();
    b->wait();
    EXPECT_EQ(failures.load(), 0);
    // Two workstations times 15 saves times 2 rows makes 60. The plain count shows that no row was
    // lost, the distinct count that no number was used twice; neither check covers the other.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from htsk where htbh = '2703000001'")).toInt(),
              4 * kPerWorkstation);
    EXPECT_EQ(
        scalar(QStringLiteral("select count(distinct zyh) from htsk where htbh = '2703000001'")).toInt(),
        4 * kPerWorkstation);
}

TEST_F(ReceiptRecord, TheRefundProcedureRefusesNothingToRefundAndWritesNothing) {
    // The first contract has totals of 0 and so nothing to refund; the second has 900 in yszje and
    // 700 in sjzje, different on purpose so that the check can tell which one is paid back.
    exec(S("insert into xsht (htbh, jxsh, zt, yszje, sjzje, yhmc, dph) values "
           "('2612800001', '100001', '5', 0, 0, '客户', 'LX1'), ('2612800002', '100001', '5', 900, 700, "
           "'客户', 'LX2')"));
    const auto refund = [this](const char* htbh, const char* zyh) {
        run("refund", {{"jxsh", QStringLiteral("100001")},
                       {"htbh", QString::fromLatin1(htbh)},
                       {"zyh", QString::fromLatin1(zyh)},
                       {"fksj", QStringLiteral("20261217100000")},
                       {"zy", S("退车")},
                       {"memo", QString()},
                       {"czymc", S("管理员")}});
    };
    // The refusal has to leave no trace: no receipt row, and the contract still in status 5.
    EXPECT_THROW(refund("2612800001", "T261280001"), Error);
    EXPECT_EQ(scalar(S("select count(*) from htsk where htbh = '2612800001'")).toInt(), 0);
    EXPECT_EQ(scalar(S("select zt from xsht where htbh = '2612800001'")).toString(), "5");
    refund("2612800002", "T261280002");
    EXPECT_EQ(scalar(S("select zcje from htsk where htbh = '2612800002'")).toDouble(), 700)
        << "the actual total";
    // Neither pzh nor fkfs is passed in: the procedure takes the first from the contract's dph and
    // sets the second to 转账 itself.
    EXPECT_EQ(scalar(S("select pzh from htsk where htbh = '2612800002'")).toString().trimmed(), "LX2");
    EXPECT_EQ(scalar(S("select fkfs from htsk where htbh = '2612800002'")).toString(), S("转账"));
    EXPECT_EQ(scalar(S("select zt from xsht where htbh = '2612800002'")).toString(), "6");
}

TEST_F(ReceiptRecord, PayoutsOfAnotherDealerAreNeitherReadNorReplaced) {
    // Dealer 100002 owns record 81 and its payout. The procedure is then run for dealer 100001
    // with the same 81, so only the dealer number keeps the two apart.
    exec(S(
        "insert into bxdl (bh, jxsh, htbh, dph, bxfh, tbr) values (81, '100002', 'X1', 'VX1', 400, '他人')"));
    exec(S("insert into htsk (zyh, jxsh, htbh, pzh, fklb, zcje, skr) values "
           "('S261200099', '100002', 'X1', '81', '保险返还', 400, '他人')"));
    run("rebate", {{"jxsh", QStringLiteral("100001")},
                   {"bh", QStringLiteral("81")},
                   {"yymm", QStringLiteral("2612")},
                   {"czymc", S("管理员")},
                   {"fksj", QStringLiteral("20261217100000")}});
    EXPECT_EQ(scalar(S("select count(*) from htsk where fklb = '保险返还'")).toInt(), 1);
    // The count alone would also be 1 if the payout had been replaced by one of dealer 100001, so
    // the owner is checked too.
    EXPECT_EQ(scalar(S("select jxsh from htsk where fklb = '保险返还'")).toString().trimmed(), "100002");
}

} // namespace
} // namespace tarvik::testing
