// The used-car sale's save: numbering only a deal without a number, the states it starts from, one
// sale per car, and a change of car that releases the old deal only together with the new one.
#include "appserver/schema/tests/proceduretest.h"

using namespace tarvik;

namespace {

// Runs the used-car procedures for saving a sale, stock-in, cost lines, payment lines and direct
// entry, and reads the tables back after successes and refusals. The sale's tests send a JSON
// document built by save() and watch the deals in esc_jy. The second fixture follows a purchase
// whose deal, stock row and sums have to change together. Its stock-in cases run in order on the
// same rows, each starting from what the one before left behind.
class UsedSales : public ProcedureTest {
  protected:
    void SetUp() override {
        // The four deals cover the states a save can meet: '1' is an open sale, null is no sale
        // yet, '2' is confirmed and '0' is voided. A deal with a sale also has xs '1'.
        given("insert into esc_jy (jxsh, zyh, zyh1, dph, zt1, xs, kh_mc1, xsy1, sglx) values"
              " ('A01', '2024050001', '000000', 'U1', '1', '1', '周先生', '张伟', '置换'),"
              " ('A01', '2024050002', '000000', 'U2', null, null, null, null, '寄售'),"
              " ('A01', '2024050003', '000000', 'U3', '2', '1', '钱女士', '王芳', null),"
              " ('A01', '2024050004', '000000', 'U4', '0', '1', '孙先生', '张伟', null);");
    }
    // The save's document: a deal (empty: a new one), its car, the action, the deal left, the row.
    static QByteArray save(const char* zyh, const char* dph, const char* action, const char* release,
                           const char* row) {
        // The row argument must already be JSON members such as "memo1":"ok", because it is placed
        // between the braces as it is. All five values are filled in by one call, so a percent
        // sign in one of them is not taken for a further placeholder.
        return QStringLiteral("exec sp_esc_xs_bc '{\"jxsh\":\"A01\",\"zyh\":\"%1\",\"dph\":\"%2\",\"action\":\"%3\","
                              "\"release\":\"%4\",\"row\":{%5}}'")
            .arg(U(zyh), U(dph), U(action), U(release), U(row))
            .toUtf8();
    }
    QString deals() {
        // Nulls are shown as empty texts, so a deal without sale data reads 2024050001:::: with
        // its number alone.
        return rows("select rtrim(zyh) || ':' || coalesce(rtrim(zt1), '') || ':' || coalesce(rtrim(xs), '') || ':' ||"
                    " coalesce(kh_mc1, '') || ':' || coalesce(sglx, '') from esc_jy order by zyh");
    }
};

TEST_P(UsedSales, ASaleIsSavedAndConfirmedFromTheStatesItStartsFrom) {
    const struct {
        const char* call;
        const char* refusal; // empty: saved
    } cases[] = {
        {"2024050002|U2|save", ""},              // a deal without a sale
        {"2024050001|U1|save", ""},              // an unconfirmed sale
        {"2024050001|U1|confirm", ""},           // confirmed from "1"
        {"2024050003|U3|save", "该销售单的状态已经改变"}, // confirmed meanwhile
        {"2024050003|U3|confirm", "该销售单的状态已经改变"},
        {"2024050002|U2|confirm", ""},           // now "1" from the first case
        {"2024050009|U9|save", "找不到二手车销售单"},
        {"2024050004|U4|save", "该销售单的状态已经改变"}, // voided
        {"2024050002||save", "请输入底盘号！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // The split keeps empty parts, so 2024050002||save still has three and passes an empty
        // chassis number.
        const QStringList p = U(c.call).split(QLatin1Char('|'));
        const QByteArray text = save(p[0].toUtf8().constData(), p[1].toUtf8().constData(),
                                     p[2].toUtf8().constData(), "", "\"memo1\":\"ok\"");
        EXPECT_TRUE(refusal(text.constData()).contains(U(c.refusal))) << refusal(text.constData()).toStdString();
    }
    // The first two deals end confirmed with the new memo. The third was already confirmed, and
    // its empty memo1 shows that the refused saves wrote nothing.
    EXPECT_EQ(rows("select rtrim(zyh) || ':' || zt1 || ':' || xs || ':' || coalesce(memo1, '') from esc_jy "
                   "where zyh in ('2024050001', '2024050002', '2024050003') order by zyh"),
              U("2024050001:2:1:ok,2024050002:2:1:ok,2024050003:2:1:"));
}

TEST_P(UsedSales, ADealWithoutANumberIsNumberedAndACarHeldByASaleIsRefused) {
    call(save("", "U7", "save", "", "\"kh_mc1\":\"吴先生\",\"zyh1\":\"000000\"").constData());
    // The highest number of the dealer is 2024050004, so the new deal gets 2024050005. zt1 and xs
    // are not in the row sent; the procedure sets them to '1'.
    EXPECT_EQ(rows("select rtrim(zyh) || ':' || zt1 || ':' || xs || ':' || kh_mc1 || ':' || zyh1 from esc_jy "
                   "where dph = 'U7'"),
              U("2024050005:1:1:吴先生:000000"));
    // The car of a voided sale is still held; so is one just sold.
    for (const char* dph : {"U4", "U7", "U1"})
        EXPECT_EQ(refusal(save("2024050002", dph, "save", "", "\"kh_mc1\":\"冯先生\"").constData()),
                  U("此车辆已有销售合同，不能重复销售！"))
            << dph;
    // Four deals from SetUp and the new one: the refused saves added no row.
    EXPECT_EQ(rows("select count(*) from esc_jy"), U("5"));
}

TEST_P(UsedSales, AChangeOfCarReleasesTheOldDealOnlyWithTheNewOneSaved) {
    // The sale of 2024050001 moves to the car of 2024050002.
    call(save("2024050002", "U2", "save", "2024050001",
              "\"kh_mc1\":\"周先生\",\"xsy1\":\"张伟\",\"sglx\":\"置换\"")
             .constData());
    // The deal left loses its state, xs, customer and kind; the new one takes them from the row
    // sent, where 置换 replaces its former 寄售.
    EXPECT_EQ(deals(), U("2024050001::::,2024050002:1:1:周先生:置换,2024050003:2:1:钱女士:,2024050004:0:1:孙先生:"));
    // A new deal that cannot be written (a name wider than its column) leaves both as they were.
    given("update esc_jy set zt1 = '1', xs = '1', kh_mc1 = '周先生' where zyh = '2024050001';"
          "update esc_jy set zt1 = null, xs = null, kh_mc1 = null where zyh = '2024050002';");
    // The picture is taken after the reset because sglx is not put back, so the deals are no
    // longer quite those of SetUp.
    const QString before = deals();
    EXPECT_FALSE(refusal(save("2024050002", "U2", "save", "2024050001",
                              "\"kh_mc1\":\"一个远远超过二十个字符宽度的客户名称会被服务器拒绝写入数据库\"")
                             .constData())
                     .isEmpty());
    // 2024050001 still has its customer although it was named for release, so releasing the old
    // deal and writing the new one succeed or fail together.
    EXPECT_EQ(deals(), before);
    // The deal left must still stand unconfirmed.
    EXPECT_EQ(refusal(save("2024050002", "U2", "save", "2024050003", "").constData()),
              U("该销售单的状态已经改变，请重新检索。"));
    // 2024050003 stands at '2' and may not be released; the refusal also stops the save of
    // 2024050002, which would have been possible by itself.
    EXPECT_EQ(deals(), before);
}

TARVIK_ON_EVERY_BACKEND(UsedSales);

} // namespace

namespace {

class UsedStockProcedures : public ProcedureTest {
  protected:
    void SetUp() override {
        // U1 is approved ('3') and waits for stock-in with a stock row at '0'; U2 is in stock with
        // its deal at '5'. U2 also has a cost line of 700 from an earlier deal number, which the
        // current sum must leave out.
        given("insert into esc_jy (jxsh, zyh, zyh1, dph, zt, zt1, cwzt, bj) values"
              " ('A01', '2024050001', '000000', 'U1', '3', null, null, 1000),"
              " ('A01', '2024050002', '000000', 'U2', '5', '1', null, 2000);"
              "insert into esc_clkc (jxsh, dph, zt, rksj, dd_zyh) values ('A01', 'U1', '0', '20240516080000', '2024050001'),"
              " ('A01', 'U2', '1', '20240510080000', '2024050002');"
              "insert into esc_fy (jxsh, dph, fyxm, je, zyh) values ('A01', 'U2', 'old', 700, '2023010001'),"
              " ('A01', 'U2', 'wash', 100, '2024050002');");
    }
    QString stock() {
        // Each entry gives the car, its stock state, the deal's state, kcrq and the number of
        // vehicle records. The join by deal number puts stock and deal side by side, so a step
        // that moved just one of them would show.
        return rows("select k.dph || ':' || k.zt || ':' || j.zt || ':' || coalesce(j.kcrq, '') || ':' || (select count(*) "
                    "from esc_clmxzk m where m.dph = k.dph) from esc_clkc k join esc_jy j on j.zyh = k.dd_zyh order by k.dph");
    }
};

TEST_P(UsedStockProcedures, StockInAndItsRevocationMoveTheStockRowTheDealAndTheRecordsTogether) {
    // Stock-in takes the stock row from '0' to '1' and the deal from '3' to '5', and kcrq becomes
    // the day part of rksj, 20240516. Revoking sets both states back and clears kcrq, but the
    // vehicle record remains, so the count stays at 1. A second stock-in is refused by the state.
    const struct {
        const char* doc;
        const char* refusal; // empty: done
        const char* after;
    } cases[] = {
        {R"({"jxsh":"A01","dph":"U1","action":"in","rksj":"2024-5-16","row":{}})", "入库日期格式错误！",
         "U1:0:3::0,U2:1:5::0"},
        {R"({"jxsh":"A01","dph":"U1","action":"in","rksj":"20240516080000","row":{"cm":"X"}})", "",
         "U1:1:5:20240516:1,U2:1:5::1"},
        {R"({"jxsh":"A01","dph":"U1","action":"in","rksj":"20240516080000","row":{}})", "该车辆的库存状态已经改变",
         "U1:1:5:20240516:1,U2:1:5::1"},
        {R"({"jxsh":"A01","dph":"U1","action":"out","row":{}})", "", "U1:0:3::1,U2:1:5::1"},
        {R"({"jxsh":"A01","dph":"U9","action":"in","rksj":"20240516","row":{}})", "库存中不存在此车辆！",
         "U1:0:3::1,U2:1:5::1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.doc);
        const QByteArray text = QByteArray("exec sp_esc_rk '") + c.doc + "'";
        EXPECT_TRUE(refusal(text.constData()).contains(U(c.refusal)));
        EXPECT_EQ(stock(), U(c.after));
    }
    // cm came with the row of the stock-in and is still there after the revocation.
    EXPECT_EQ(rows("select cm from esc_clkc where dph = 'U1'"), U("X"));
}

TEST_P(UsedStockProcedures, CostLinesAreWrittenWithTheCurrentDealsSum) {
    // The sum is the new 250.5 plus the wash line raised from 100 to 150, which makes 400.5. The
    // old line is changed in the same save, but its 700 belongs to deal 2023010001 and does not
    // count.
    EXPECT_EQ(answer(R"(exec sp_esc_fy_bc '{"jxsh":"A01","dph":"U2","zyh":"2024050002","changes":[
        {"kind":"insert","row":{"jxsh":"A01","dph":"U2","fyxm":"fee","je":250.5,"zyh":"2024050002"}},
        {"kind":"update","key":{"jxsh":"A01","dph":"U2","fyxm":"wash"},"row":{"je":150}},
        {"kind":"update","key":{"jxsh":"A01","dph":"U2","fyxm":"old"},"row":{"memo":"x"}}]}')"),
              U("fy\n400.5"));
    // A line changed or deleted meanwhile refuses the whole save.
    EXPECT_TRUE(refusal(R"(exec sp_esc_fy_bc '{"jxsh":"A01","dph":"U2","zyh":"2024050002","changes":[
        {"kind":"delete","key":{"jxsh":"A01","dph":"U2","fyxm":"fee"}},
        {"kind":"delete","key":{"jxsh":"A01","dph":"U2","fyxm":"gone"}}]}')")
                    .contains(U("记录已被其他用户修改或删除")));
    // The fee line's delete came before the one that found no line, yet fee is still here: the
    // whole list of changes is undone.
    EXPECT_EQ(rows("select fyxm from esc_fy order by fyxm"), U("fee,old,wash"));
    EXPECT_EQ(rows("select fy from esc_jy where zyh = '2024050002'"), U("400.5"));
}

TEST_P(UsedStockProcedures, PaymentLinesAreNumberedPerDealerAndKeepTheSideTotal) {
    // The highest number of A01 is 9 and that of B02 is 42. The next line of A01 gets 0000000010,
    // so the other dealer's numbers play no part.
    given("insert into escsfk (zyh, jxsh, htbh, fksj, fklb, skr, xzbz, je, zcje) values"
          " ('0000000009', 'A01', 'x', '20240101000000', 'k', 's', '0', 0, 0),"
          " ('0000000042', 'B02', 'y', '20240101000000', 'k', 's', '0', 0, 0);");
    const char* pay = R"(exec sp_esc_sfk '{"jxsh":"A01","htbh":"2024050001","xzbz":"0","fksj":"20240517093015","fklb":"k","skr":"s","je":0,"zcje":600}')";
    EXPECT_EQ(answer(pay), U("zyh|total\n0000000010|600"));
    // The total is what stands in zcje less what stands in je over the deal's lines: 600 from the
    // first line less 100 from this one gives 500.
    EXPECT_EQ(answer(R"(exec sp_esc_sfk '{"jxsh":"A01","htbh":"2024050001","xzbz":"0","fksj":"20240517093015","fklb":"k","skr":"s","je":100,"zcje":0}')"),
              U("zyh|total\n0000000011|500"));
    call("exec sp_esc_sfk_sc 'A01', '0000000010', '2024050001', '0'");
    // With the first line deleted, just the 100 in je is left, so the total written to yfk falls
    // below zero to -100.
    EXPECT_EQ(rows("select yfk from esc_jy where zyh = '2024050001'"), U("-100"));
    // A settled purchase takes no line and loses none.
    given("update esc_jy set cwzt = '1' where zyh = '2024050001';");
    EXPECT_TRUE(refusal(pay).contains(U("该车辆款项已经结账")));
    EXPECT_TRUE(refusal("exec sp_esc_sfk_sc 'A01', '0000000011', '2024050001', '0'").contains(U("该车辆款项已经结账")));
    EXPECT_EQ(rows("select count(*) from escsfk where jxsh = 'A01'"), U("2"));
}

TEST_P(UsedStockProcedures, ADirectEntryIsApprovedWithItsStockRowOrRefusedWhole) {
    // The cases run in order: U2 is refused because it is in stock, U7 is new, and the second U7
    // is refused because of the first.
    const struct {
        const char* dph;
        const char* refusal;
    } cases[] = {{"U2", "该底盘号对应车辆已在仓库，不能再次购入！"}, {"U7", ""}, {"U7", "不能再次购入"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dph);
        const QByteArray text = QByteArray(R"(exec sp_esc_zjrk '{"jxsh":"A01","operator":"op","row":{"dph":")") + c.dph +
                                R"(","kcrq":"20240517","cm":"Y"}}')";
        EXPECT_TRUE(refusal(text.constData()).contains(U(c.refusal)));
    }
    // The entry is numbered after 2024050002 and stands approved at '3' with the operator in qrr.
    // Its stock row is at '0' with kcrq as rksj, so stock-in is still to come. A single line also
    // shows that the repeated U7 added nothing.
    EXPECT_EQ(rows("select j.zyh || ':' || j.zt || ':' || j.qrr || ':' || k.zt || ':' || k.rksj from esc_jy j join esc_clkc k "
                   "on k.dd_zyh = j.zyh where j.dph = 'U7'"),
              U("2024050003:3:op:0:20240517"));
}

TARVIK_ON_EVERY_BACKEND(UsedStockProcedures);

} // namespace
