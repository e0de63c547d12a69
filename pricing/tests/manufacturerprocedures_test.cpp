// The procedures of the manufacturer's side that the order forms call.
#include "platform/data/errors.h"
#include "testing/testparams.h"
#include "platform/text/utf8.h"

#include <gtest/gtest.h>
#include <thread>

using namespace tarvik;

namespace {

using tarvik::S;

// Every test gets its own TestServer for the backend given as parameter, and one client connection
// to it. Procedure calls go through the connection, while text() and count() ask the server object
// directly, so assertions look at the stored rows and not only at what a procedure answered.
// Several tests count whole tables or expect the first number of a month, so they depend on
// starting without rows of their own kind.
class ManufacturerProcedures : public ::testing::TestWithParam<TestBackend> {
  protected:
    DataPacket rows(const char* call) { return conn->getRecords(S("dsp_tmp"), S(call), {}); }
    void run(const char* call) { conn->execute(S("dsp_tmp"), S(call), {}); }
    QString text(const char* sql) { return ts.scalar(S(sql)).toString(); }
    int count(const char* sql) { return ts.scalar(S(sql)).toInt(); }
    // Must stay declared before conn: members are initialised in declaration order and conn is
    // made from ts. Destruction runs the other way, so the connection goes before its server.
    TestServer ts{GetParam()};
    std::unique_ptr<AppServerConnection> conn = ts.connect();
};

TARVIK_ON_EVERY_BACKEND(ManufacturerProcedures);

// Each plan has one line, and only the first plan is deleted, so the test also shows that the
// second plan's line survives.
TEST_P(ManufacturerProcedures, DeletingAPlanOrAnOrderTakesItsLinesAlong) {
    ts.exec(S("insert into dhjhml (zyh, jxsh) values ('2024050001', 'A01');"
              "insert into dhjhml (zyh, jxsh) values ('2024050002', 'A01');"
              "insert into dhjhnr (zyh, wlh) values ('2024050001', 'W1');"
              "insert into dhjhnr (zyh, wlh) values ('2024050002', 'W1');"
              "insert into ddml (xszyh, jxsh) values ('M240500001', 'A01');"
              "insert into ddnr (xszyh, wlh) values ('M240500001', 'W1');"));
    run("exec wx_deldhjh '2024050001'");
    run("exec wx_delddml 'M240500001'");
    // The tens digit counts the plans and the units digit their lines: 1 * 10 + 1 = 11. A line
    // left behind by the deleted plan would give 12.
    EXPECT_EQ(count("select count(*) from dhjhml") * 10 + count("select count(*) from dhjhnr"), 11);
    EXPECT_EQ(count("select count(*) from ddml") + count("select count(*) from ddnr"), 0);
}

// Account A01/G1 has entries of 100 and then 250, so the answer must be 250, neither the sum of
// 350 nor the 999 that belongs to company G2.
TEST_P(ManufacturerProcedures, BalancesAreTheLatestEntryOfEachAccount) {
    ts.exec(
        S("insert into wlz (jxsh, xsgsdm, bh, sj, ye) values ('A01', 'G1', '0000000001', '20240501', 100);"
          "insert into wlz (jxsh, xsgsdm, bh, sj, ye) values ('A01', 'G1', '0000000002', '20240502', 250);"
          "insert into wlz (jxsh, xsgsdm, bh, sj, ye) values ('A01', 'G2', '0000000003', '20240503', 999);"
          "insert into wlz_wlyyf (jxsh, xsgsdm, bh, sj, ye) values ('A01', 'G1', '0000000001', '20240501', "
          "7);"));
    const DataPacket p = rows("exec wx_wlzye 'A01', 'G1'");
    // The answer has seven rows although only two accounts have entries here. This is an ASSERT
    // because the lines below index up to row 6 and must not run on a shorter answer.
    ASSERT_EQ(p.rows.size(), 7);
    EXPECT_EQ(p.fields[0].name, S("wlz"));
    EXPECT_EQ(p.rows[0][0].toString(), S("车款往来账"));
    EXPECT_DOUBLE_EQ(p.rows[0][1].toDouble(), 250);
    EXPECT_DOUBLE_EQ(p.rows[1][1].toDouble(), 0) << "no entry: balance 0";
    // The last row takes its balance from wlz_wlyyf, the other table filled above.
    EXPECT_EQ(p.rows[6][0].toString(), S("网络运营费"));
    EXPECT_DOUBLE_EQ(p.rows[6][1].toDouble(), 7);

    // Without an award row the procedure still answers one row, with 0 in its first column, so a
    // caller tests that column and not the number of rows.
    const DataPacket award = rows("exec wx_Get_yjjl 'G1', 'A01', '202404'");
    ASSERT_EQ(award.rows.size(), 1);
    EXPECT_EQ(award.rows[0][0].toInt(), 0);
}

// Only a transfer in zt '1' may be shipped, and shipping moves it to '2'. That same change makes
// the second call fail, as the row is no longer in '1'. An unknown number is an error too, not a
// call without effect.
TEST_P(ManufacturerProcedures, ShippingOutsideNeedsAnApprovedTransfer) {
    ts.exec(S("insert into dbml (zyh, jxsh, yjxsh, zt) values ('2024050001', 'B02', 'A01', '0');"
              "insert into dbml (zyh, jxsh, yjxsh, zt) values ('2024050002', 'B02', 'A01', '1');"));
    EXPECT_THROW(run("exec wx_dbfy '2024050001'"), Error);
    EXPECT_THROW(run("exec wx_dbfy 'NOSUCH'"), Error);
    run("exec wx_dbfy '2024050002'");
    EXPECT_EQ(text("select zt from dbml where zyh = '2024050002'"), S("2"));
    EXPECT_THROW(run("exec wx_dbfy '2024050002'"), Error) << "shipped twice";
}

TEST_P(ManufacturerProcedures, AcceptedWaybillVehicleEntersStockOnce) {
    ts.exec(S("insert into ysxxml (jxsh, ydh, cls, yss) values ('A01', 'Y1', 2, 0);"
              "insert into clmxzk (jxsh, dph, ydh, wlh, cx, xh, ys, jj, xsj) "
              "values ('A01', 'VIN1', 'Y1', 'W1', '车系', '型号', '红', 80000, 90000);"));
    // The call names only the waybill and the vehicle, then gives the receiving time, person,
    // place, score and remark. Series and dealer of the stock row come from the clmxzk row, as the
    // next check shows.
    run("exec wx_ysrk 'Y1', 'VIN1', '20240517093015', '张三', 'K1', 5, '好'");
    // Joining the columns checks the whole stock row in one comparison; rtrim removes the padding
    // of fixed-width columns, which would otherwise show up before the separators.
    EXPECT_EQ(
        text(
            "select rtrim(jxsh) || '|' || cx || '|' || rtrim(kw) || '|' || ysr || '|' || ysrksj || '|' || zt "
            "from jxs_clkc where dph = 'VIN1'"),
        S("A01|车系|K1|张三|20240517093015|0"));
    // The vehicle's own row keeps just the date, the first eight digits of the 14-digit time.
    EXPECT_EQ(text("select rkrq || '|' || rkr from clmxzk where dph = 'VIN1'"), S("20240517|张三"));
    // yss rises from 0 to 1 with the one vehicle received. The score is cast to integer first so
    // that it reads "5" without any decimals.
    EXPECT_EQ(text("select cast(yss as varchar(5)) || '|' || cast(cast(pf as integer) as varchar(5)) || '|' "
                   "|| pfmemo "
                   "from ysxxml"),
              S("1|5|好"));
    // The vehicle is already in stock here, and VIN9 below is not on the waybill. Both calls must
    // throw, and the count afterwards proves that neither added a row.
    EXPECT_THROW(run("exec wx_ysrk 'Y1', 'VIN1', '20240517093015', '张三', 'K1', 5, ''"), Error);
    EXPECT_THROW(run("exec wx_ysrk 'Y1', 'VIN9', '20240517093015', '张三', 'K1', 5, ''"), Error);
    EXPECT_EQ(count("select count(*) from jxs_clkc"), 1);
}

// The month is the prefix of the number: after 2024050007 comes 2024050008, and 2024040099 of the
// month before has no influence. A month without numbers starts at 0001.
TEST_P(ManufacturerProcedures, ShortNumbersFollowTheHighestOfTheMonth) {
    ts.exec(S("insert into tcclml (jxsh, zyh) values ('A01', '2024050007');"
              "insert into tcclml (jxsh, zyh) values ('A01', '2024040099');"));
    EXPECT_EQ(rows("exec sp_get_shortzyh 'tcclml', '202405'").rows[0][0].toString(), S("2024050008"));
    // The test stores no row between the two calls, yet the number moves on, so a number counts as
    // taken once it has been handed out.
    EXPECT_EQ(rows("exec sp_get_shortzyh 'tcclml', '202405'").rows[0][0].toString(), S("2024050009"));
    EXPECT_EQ(rows("exec sp_get_shortzyh 'tcclml', '202406'").rows[0][0].toString(), S("2024060001"));
}

} // namespace

namespace {

// A plan document as the plan editors send it.
QString planDocument(bool isNew, const char* zyh, const char* zt, const char* shjg, const char* type,
                     const char* month, const QString& lineOptions = S("全景天窗")) {
    // The outer zt and shjg are the state the plan was loaded with; the header's zt is the state
    // to store, "1" for a new plan. The month is %6 and stands before the type, %5, so the
    // argument order differs from the text. lineOptions reaches the first line only. Nothing is
    // escaped, so arguments must not contain quotes or backslashes.
    return S(R"({"new":%1,"zyh":"%2","zt":"%3","shjg":"%4","header":{"jxsh":"A01","jhyd":"%6","jhlx":"%5",)"
             R"("xsgsdm":"G1","jhr":"管理员","zt":"%7","jhs":3},"lines":[{"wlh":"W1","jhs":2,"xzj":"%8"},)"
             R"({"wlh":"W2","jhs":1}]})")
        .arg(isNew ? S("true") : S("false"), S(zyh), S(zt), S(shjg), S(type), S(month),
             isNew ? S("1") : S(zt), lineOptions);
}

} // namespace

// Whether a plan may go depends on its zt: '7' is deleted, while '2', '8' and 'A' are refused. An
// order goes in '0' and stays in '1'. Plans and orders use the same numbers here, so a delete that
// reached into the other table would spoil the counts at the end.
TEST_P(ManufacturerProcedures, ReviewedPlansAndSentOrdersStay) {
    ts.exec(S("insert into dhjhml (zyh, jxsh, jhlx, zt) values ('2024050001', 'A01', '正常订货', '2');"
              "insert into dhjhml (zyh, jxsh, jhlx, zt) values ('2024050002', 'A01', '特殊订货', '7');"
              "insert into dhjhml (zyh, jxsh, jhlx, zt) values ('2024050003', 'A01', '特殊订货', '8');"
              "insert into dhjhml (zyh, jxsh, jhlx, zt) values ('2024050004', 'A01', '正常订货', 'A');"
              "insert into ddml (xszyh, jxsh, zt) values ('2024050001', 'A01', '1');"
              "insert into ddml (xszyh, jxsh, zt) values ('2024050002', 'A01', '0');"));
    const struct {
        const char* call;
        bool refused;
    } cases[] = {{"exec wx_deldhjh '2024050001'", true}, {"exec wx_deldhjh '2024050002'", false},
                 {"exec wx_deldhjh '2024050003'", true}, {"exec wx_deldhjh '2024050004'", true},
                 {"exec wx_delddml '2024050001'", true}, {"exec wx_delddml '2024050002'", false}};
    for (const auto& c : cases) {
        if (c.refused)
            EXPECT_THROW(run(c.call), Error) << c.call;
        else
            EXPECT_NO_THROW(run(c.call)) << c.call;
    }
    // Four plans less the one allowed delete: a refused call must leave its row in place, not
    // merely throw.
    EXPECT_EQ(count("select count(*) from dhjhml"), 3);
    EXPECT_EQ(count("select count(*) from ddml"), 1);
}

// Company, dealer and month together select the row. The answer starts with the found flag 1,
// followed by yjjlf and yjjlbl; for the month before, the flag is 0 again.
TEST_P(ManufacturerProcedures, TheAwardIsTheManufacturersRowOfTheMonth) {
    ts.exec(S("insert into jxs_yjjl (xsgsdm, jxsh, khyd, yjjlf, yjjlbl) values ('G1', 'A01', '202404', 800, 0.5)"));
    const DataPacket award = rows("exec wx_Get_yjjl 'G1', 'A01', '202404'");
    ASSERT_EQ(award.rows.size(), 1);
    EXPECT_EQ(award.rows[0][0].toInt(), 1);
    EXPECT_DOUBLE_EQ(award.rows[0][1].toDouble(), 800);
    EXPECT_DOUBLE_EQ(award.rows[0][2].toDouble(), 0.5);
    EXPECT_EQ(rows("exec wx_Get_yjjl 'G1', 'A01', '202403'").rows[0][0].toInt(), 0);
}

TEST_P(ManufacturerProcedures, APlanIsSavedWholeWhileItsMonthAndStateAllow) {
    // Gives "refusal|number". Business refusals come back as a word in the second column, which is
    // empty on success; only a failed write throws. The number is trimmed because its column may
    // be padded.
    const auto save = [this](const QString& doc) {
        const DataPacket p = conn->getRecords(S("dsp_tmp"), S("exec sp_savedhjh :doc"), {{S("doc"), doc}});
        return p.rows[0][1].toString() + S("|") + p.rows[0][0].toString().trimmed();
    };
    // The number carries the month the plan is made in (the server's), not its assessment month.
    EXPECT_EQ(save(planDocument(true, "", "", "", "正常订货", "202407")), S("|2024050001"));
    EXPECT_EQ(count("select count(*) from dhjhnr where zyh = '2024050001'"), 2);
    EXPECT_EQ(text("select xzj from dhjhnr where zyh = '2024050001' and wlh = 'W1'"), S("全景天窗"));
    // One plan per month and company, whatever its type; two special plans besides.
    EXPECT_EQ(save(planDocument(true, "", "", "", "正常订货", "202407")), S("exists|"));
    // The plan refused just before used up no number: this one follows 2024050001 directly.
    EXPECT_EQ(save(planDocument(true, "", "", "", "特殊订货", "202407")), S("|2024050002"));
    EXPECT_EQ(save(planDocument(true, "", "", "", "特殊订货", "202407")), S("|2024050003"));
    EXPECT_EQ(save(planDocument(true, "", "", "", "特殊订货", "202407")), S("special|"));
    // A loaded plan is written only in the state and review result it was loaded with.
    ts.exec(S("update dhjhml set zt = '2', shjg = '1' where zyh = '2024050001'"));
    // The document claims state "1" while the row is now in "2" with review result "1", so nothing
    // is written. The next call names both values correctly and passes.
    EXPECT_EQ(save(planDocument(false, "2024050001", "1", "", "正常订货", "202407")), S("stale|2024050001"));
    EXPECT_EQ(save(planDocument(false, "2024050001", "2", "1", "正常订货", "202407")), S("|2024050001"));
    EXPECT_EQ(count("select count(*) from dhjhnr where zyh = '2024050001'"), 2) << "lines replaced";
    // A line the table refuses leaves header and lines as they were; the next new plan draws on.
    const QString tooLong(60, QLatin1Char('X'));
    EXPECT_THROW(save(planDocument(true, "", "", "", "正常订货", "202408", tooLong)), Error);
    // The document carries month 202409, so the check for 202407 below shows that the header
    // change was undone together with the replaced lines.
    EXPECT_THROW(save(planDocument(false, "2024050001", "2", "1", "正常订货", "202409", tooLong)), Error);
    EXPECT_EQ(count("select count(*) from dhjhml where jhyd = '202408'"), 0);
    EXPECT_EQ(text("select jhyd from dhjhml where zyh = '2024050001'"), S("202407"));
    EXPECT_EQ(count("select count(*) from dhjhnr where zyh = '2024050001'"), 2);
    // Numbers 0001 to 0003 are stored, so 0004 shows that neither the refused third special plan
    // nor the failed save left a gap.
    EXPECT_EQ(save(planDocument(true, "", "", "", "正常订货", "202408")), S("|2024050004"));
}

// Each thread has its own socket connection, so the two calls can overlap. The check for an
// existing plan and the insert must act as one step, or both clients would find the month free.
TEST_P(ManufacturerProcedures, TwoClientsSavingOneMonthAtOnceStoreOnePlan) {
    auto first = ts.connectSocket();
    auto second = ts.connectSocket();
    QString answers[2];
    const QString doc = planDocument(true, "", "", "", "正常订货", "202407");
    // Each thread writes only its own element of answers, and the test reads them after both
    // joins, so no lock is needed. Expectations stay in the main thread.
    auto saving = [&doc](AppServerConnection* c, QString* answer) {
        const DataPacket p = c->getRecords(S("dsp_tmp"), S("exec sp_savedhjh :doc"), {{S("doc"), doc}});
        *answer = p.rows[0][1].toString();
    };
    std::thread a(saving, first.get(), &answers[0]);
    std::thread b(saving, second.get(), &answers[1]);
    a.join();
    b.join();
    EXPECT_EQ(count("select count(*) from dhjhml where jhyd = '202407'"), 1);
    EXPECT_EQ(count("select count(*) from dhjhnr"), 2);
    QStringList sorted{answers[0], answers[1]};
    sorted.sort();
    // Which client wins is open, so the answers are sorted; the winner's empty answer comes before
    // "exists". Qt treats a null and an empty QString as equal here.
    EXPECT_EQ(sorted, (QStringList{QString(), S("exists")}));
}

TEST_P(ManufacturerProcedures, AnOrderIsSavedWholeWithNumbersSharedByBothLetters) {
    // Here the answer is "work number|order number", and a refusal throws instead of returning a
    // word as saving a plan does.
    const auto save = [this](bool isNew, const char* xszyh, const char* letter, const QString& option) {
        const QString doc = S(R"({"new":%1,"xszyh":"%2","letter":"%3","header":{"jxsh":"A01","dhlx":"正常订货",)"
                              R"("zt":"0","dhs":2},"lines":[{"wlh":"W1","dhs":2,"xzj":"%4"}]})")
                                .arg(isNew ? S("true") : S("false"), S(xszyh), S(letter), option);
        const DataPacket p = conn->getRecords(S("dsp_tmp"), S("exec sp_saveddml :doc"), {{S("doc"), doc}});
        return p.rows[0][0].toString().trimmed() + S("|") + p.rows[0][1].toString().trimmed();
    };
    // The highest work number is B02's 2024050004, so the next is 2024050005. The highest order
    // number of A01 ends in 00004, so the next ends in 00005; B02's 00009 does not count.
    ts.exec(S("insert into ddml (xszyh, jxsh, ddh, zt) values ('2024050003', 'A01', 'T240500004', '1');"
              "insert into ddml (xszyh, jxsh, ddh, zt) values ('2024050004', 'B02', 'M240500009', '0')"));
    // The work number over all dealers; the order number over this dealer's, whatever the letter.
    EXPECT_EQ(save(true, "", "M", S("全景天窗")), S("2024050005|M240500005"));
    EXPECT_EQ(save(true, "", "T", QString()), S("2024050006|T240500006"));
    EXPECT_EQ(count("select count(*) from ddnr where xszyh = '2024050005'"), 1);
    // A sent normal order stays; a special order in "1" may still change.
    EXPECT_THROW(save(false, "2024050003", "M", QString()), Error);
    // The same stored row was refused with letter M, and the order type in the document is the
    // same both times, so the letter decides. A changed order keeps its order number.
    EXPECT_EQ(save(false, "2024050003", "T", QString()), S("2024050003|T240500004"));
    // A line the table refuses leaves everything as it was.
    EXPECT_THROW(save(true, "", "M", QString(60, QLatin1Char('X'))), Error);
    EXPECT_THROW(save(false, "2024050005", "M", QString(60, QLatin1Char('X'))), Error);
    // Two orders inserted above and two saved; the failed new order left no header.
    EXPECT_EQ(count("select count(*) from ddml"), 4);
    EXPECT_EQ(text("select xzj from ddnr where xszyh = '2024050005'"), S("全景天窗"));
}

TEST_P(ManufacturerProcedures, TwoClientsSavingNewOrdersAtOnceGetTheirOwnNumbers) {
    auto first = ts.connectSocket();
    auto second = ts.connectSocket();
    QString answers[2];
    // The letter is cut off with mid(1), because either thread may come first and so either letter
    // may carry either number.
    auto saving = [](AppServerConnection* c, const char* letter, QString* answer) {
        const QString doc = S(R"({"new":true,"letter":"%1","header":{"jxsh":"A01","zt":"0","dhs":1},)"
                              R"("lines":[{"wlh":"W1","dhs":1}]})")
                                .arg(S(letter));
        const DataPacket p = c->getRecords(S("dsp_tmp"), S("exec sp_saveddml :doc"), {{S("doc"), doc}});
        *answer = p.rows[0][0].toString().trimmed() + S("|") + p.rows[0][1].toString().trimmed().mid(1);
    };
    std::thread a(saving, first.get(), "M", &answers[0]);
    std::thread b(saving, second.get(), "T", &answers[1]);
    a.join();
    b.join();
    QStringList sorted{answers[0], answers[1]};
    sorted.sort();
    // Both numbers must advance together: whoever is first gets 0001 with 00001, the other 0002
    // with 00002. A repeated or mixed pair would mean that the two saves interleaved.
    EXPECT_EQ(sorted, (QStringList{S("2024050001|240500001"), S("2024050002|240500002")}));
    EXPECT_EQ(count("select count(*) from ddnr"), 2);
}
