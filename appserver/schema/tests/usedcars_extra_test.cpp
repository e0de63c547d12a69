// Used-car handover and used-car document numbers.
#include "appserver/schema/tests/proceduretest.h"

using namespace tarvik;

namespace {

// Runs the used-car procedures as exec texts and compares the tables, the answer or the refusal
// text afterwards. The first fixture covers handing over a sold car and reserving document
// numbers; the second covers a purchase from its first state through approval, stock-in and
// cancellation, together with listing numbers and sheet imports. Both fixtures place similar
// deals, cars and dealers side by side, so a procedure that reaches too far shows up in a
// neighbour's row. Cases in a table run in order on the same data and may build on earlier ones.
class UsedCars : public ProcedureTest {
  protected:
    void SetUp() override {
        // J1 is confirmed (zt1 '3') with its car in stock, J2 has a car in stock but is not
        // confirmed, and J3 is confirmed without a stock row. kh_zyh1 ties each deal to its
        // prospect.
        given(
            "insert into esc_jy (jxsh, zyh, zyh1, dph, zt1, kh_zyh1) values"
            " ('A01', 'J1', 'J1', 'U1', '3', 'K1'), ('A01', 'J2', 'J2', 'U2', '2', 'K2'),"
            " ('A01', 'J3', 'J3', 'U3', '3', 'K3');"
            "insert into esc_jxs_gkjd (jxsh, zyh, zhjg) values ('A01', 'K1', '待定'), ('A01', 'K2', '待定'),"
            " ('A01', 'K3', '待定');"
            "insert into esc_clkc (jxsh, dph, zt) values ('A01', 'U1', '1'), ('A01', 'U2', '1');"
            "insert into esc_clmxzk (jxsh, dph, zt) values ('A01', 'U1', '1'), ('A01', 'U2', '1');");
    }
};

// One call changes four tables: the prospect linked by kh_zyh1 is closed, the deal goes from '3'
// to '5', the stock row is deleted and the vehicle record is set to '3'.
TEST_P(UsedCars, AConfirmedDealHandsItsCarOver) {
    call("exec sp_esc_xsht_htjc 'A01', 'J1', '张三', '20240517', '093000'");
    EXPECT_EQ(rows("select zyh, zhjg from esc_jxs_gkjd order by zyh"), U("K1|已成交,K2|待定,K3|待定"));
    EXPECT_EQ(rows("select zyh, zt1 from esc_jy order by zyh"), U("J1|5,J2|2,J3|3"));
    EXPECT_EQ(rows("select dph from esc_clkc"), U("U2"));
    EXPECT_EQ(rows("select dph, zt from esc_clmxzk order by dph"), U("U1|3,U2|1"));
}

TEST_P(UsedCars, AnUnconfirmedDealOrACarOutOfStockIsRefused) {
    // An unknown deal and another dealer's deal get the same message as an unconfirmed one, so the
    // lookup combines dealer, number and state. The missing car is reported for J3, which has
    // passed that check.
    const struct {
        const char* call;
        const char* message;
    } cases[] = {
        {"exec sp_esc_xsht_htjc 'A01', 'J2', '', '', ''", "此销售单未处理已确认状态！"},
        {"exec sp_esc_xsht_htjc 'A01', 'J9', '', '', ''", "此销售单未处理已确认状态！"},
        {"exec sp_esc_xsht_htjc 'B02', 'J1', '', '', ''", "此销售单未处理已确认状态！"},
        {"exec sp_esc_xsht_htjc 'A01', 'J3', '', '', ''", "库存中不存在此车辆！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_TRUE(refusal(c.call).contains(U(c.message)));
    }
    // The refusals leave the deals as SetUp wrote them, and J3's prospect is not closed ahead of
    // the failed stock check.
    EXPECT_EQ(rows("select zt1 from esc_jy order by zyh"), U("3,2,3"));
    EXPECT_EQ(rows("select zhjg from esc_jxs_gkjd where zyh = 'K3'"), U("待定"));
}

TEST_P(UsedCars, DocumentNumbersFollowTheHighestOfTheDealerAndAreReserved) {
    given("insert into esc_jy (jxsh, zyh, zyh1, dph) values ('A01', '2024050007', 'x', 'U7'),"
          " ('B02', '2024050042', 'y', 'U8');"
          "insert into esc_jxs_gkjd_sg (jxsh, zyh) values ('A01', 'G240509999');"
          "insert into esc_jxs_gkjd (jxsh, zyh) values ('A01', 'G240400012');");
    // With flag '0' the number is the month and four digits, counted per dealer whatever the table
    // name: after 2024050007 comes 2024050008. With flag '1' it is G, the short month and five
    // digits, so G240509999 is followed by G240510000. There the name selects the source:
    // esc_gkjd_cg continues esc_jxs_gkjd_sg and esc_gkjd_xs continues esc_jxs_gkjd. A longer date
    // is cut to its month; another name with flag '1', or flag '2', yields an empty number.
    const struct {
        const char* call;
        const char* number;
    } cases[] = {
        {"exec sp_getzyh_esc 'esc_jy', '202405', 'A01', '0'", "2024050008"},
        {"exec sp_getzyh_esc 'esc_jy', '202405', 'A01', '0'", "2024050009"}, // the last one is reserved
        {"exec sp_getzyh_esc 'anything', '202406', 'A01', '0'", "2024060001"},
        {"exec sp_getzyh_esc 'esc_cg_ddml', '20240517', 'B02'", "2024050043"}, // a date; flag "0" by default
        {"exec sp_getzyh_esc 'esc_gkjd_cg', '202405', 'A01', '1'", "G240510000"},
        {"exec sp_getzyh_esc 'esc_gkjd_xs', '20240517', 'A01', '1'", "G240500001"},
        {"exec sp_getzyh_esc 'esc_gkjd_xs', '202404', 'A01', '1'", "G240400013"},
        {"exec sp_getzyh_esc 'esc_jy', '202405', 'A01', '1'", ""},
        {"exec sp_getzyh_esc 'esc_jy', '202405', 'A01', '2'", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // No document is inserted between the calls, so the step from 2024050008 to 2024050009
        // comes from the reservation alone.
        EXPECT_EQ(answer(c.call), U("zyh\n") + U(c.number));
    }
}

TARVIK_ON_EVERY_BACKEND(UsedCars);

// The purchase states that are not plain edits: each step only from its own state, in one
// transaction with the stock rows it takes back.
class UsedCarDeals : public ProcedureTest {
  protected:
    void SetUp() override {
        // D1 to D5 stand at the state of their digit; D6 is also at '5' but is a trade-in, where
        // D5 is a consignment. V3 and V5 are in stock at two dealers, and V5 carries deal number
        // D5 at both, so a delete has to match the dealer as well.
        given("insert into esc_jy (jxsh, zyh, zyh1, dph, zt, sglx) values"
              " ('A01', 'D1', '000000', 'V1', '1', '置换-新车'), ('A01', 'D2', '000000', 'V2', '2', '寄售'),"
              " ('A01', 'D3', '000000', 'V3', '3', '寄售'), ('A01', 'D5', '000000', 'V5', '5', '寄售'),"
              " ('A01', 'D6', '000000', 'V6', '5', '置换-新车'), ('A01', 'D4', '000000', 'V4', '4', '置换-新车');"
              "insert into esc_clkc (jxsh, dph, dd_zyh, zt) values ('A01', 'V3', 'D3', '0'), ('B02', 'V3', 'OLD', '1'),"
              " ('A01', 'V5', 'D5', '1'), ('B02', 'V5', 'D5', '1'), ('A01', 'V4', 'OLD', '1');"
              "insert into esc_clmxzk (jxsh, dph, sg_zyh, zt) values ('A01', 'V5', 'D5', '1'), ('A01', 'V5', 'OLD', '3'),"
              " ('A01', 'V3', 'OLD', '1'), ('A01', 'V3', 'OLD', '3'), ('B02', 'V3', 'OLD', '1');");
    }
    // Reads one deal's state. The number goes into the statement as Latin-1 text, which suits the
    // plain numbers used here.
    QString state(const char* zyh) {
        return rows(QStringLiteral("select zt from esc_jy where zyh = '%1'").arg(QLatin1String(zyh)).toUtf8().constData());
    }
};

TEST_P(UsedCarDeals, EachStepMovesOnlyFromItsOwnState) {
    // The third argument is the state the caller believes in, the fourth the state wanted. The
    // first case claims '2' while D1 stands at '1' and is refused. D1 then goes to '2', refuses
    // the repeated call, and returns to '1' and on to '0'. The step from '2' to '3' is refused
    // here because approval belongs to escqr.
    const struct {
        const char* call;
        const char* zyh;
        const char* after;   // the deal's state afterwards
        const char* refusal; // empty: done
    } cases[] = {
        {"exec wx_esc_cg_zt 'A01', 'D1', '2', '1'", "D1", "1", "该收购单的状态已经改变，请重新检索！"},
        {"exec wx_esc_cg_zt 'A01', 'D1', '1', '2'", "D1", "2", ""},
        {"exec wx_esc_cg_zt 'A01', 'D1', '1', '2'", "D1", "2", "该收购单的状态已经改变，请重新检索！"},
        {"exec wx_esc_cg_zt 'A01', 'D1', '2', '1'", "D1", "1", ""},
        {"exec wx_esc_cg_zt 'A01', 'D1', '1', '0'", "D1", "0", ""},
        {"exec wx_esc_cg_zt 'A01', 'D2', '2', '4'", "D2", "4", ""},
        {"exec wx_esc_cg_zt 'A01', 'D2', '4', '2'", "D2", "2", ""},
        {"exec wx_esc_cg_zt 'A01', 'D2', '2', '3'", "D2", "2", "收购单状态不能从“2”改为“3”！"},
        {"exec wx_esc_cg_zt 'A01', 'D5', '5', '2'", "D5", "5", "车辆已入库，请先撤销入库！"},
        {"exec wx_esc_cg_zt 'A01', 'D6', '5', '6'", "D6", "5", "该收购单的状态已经改变，请重新检索！"},
        {"exec wx_esc_cg_zt 'B02', 'D2', '2', '1'", "D2", "2", "该收购单的状态已经改变，请重新检索！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        if (*c.refusal)
            EXPECT_EQ(refusal(c.call), U(c.refusal));
        else
            call(c.call);
        // The state is read after refusals too, so a refused step must leave the deal where it
        // was.
        EXPECT_EQ(state(c.zyh), U(c.after));
    }
}

TEST_P(UsedCarDeals, RevokingAnApprovalKeepsTheWaitingStockRowAndTakesBackTheCarInStock) {
    call("exec wx_esc_cg_zt 'A01', 'D3', '3', '2'");
    // Of the A01 records for V3 the one at '1' is taken back, although its sg_zyh is OLD; the one
    // at '3' stays.
    EXPECT_EQ(state("D3"), U("2"));
    // The approval's row waits for stock-in and stays; the dealer's vehicle record in stock goes;
    // another dealer's stock of the same VIN is not the deal's.
    EXPECT_EQ(rows("select jxsh, dd_zyh, zt from esc_clkc where dph = 'V3' order by jxsh"), U("A01|D3|0,B02|OLD|1"));
    EXPECT_EQ(rows("select jxsh, zt from esc_clmxzk where dph = 'V3' order by jxsh, zt"), U("A01|3,B02|1"));
    // Approved again, the waiting row is found: no second row is added.
    call("exec escqr 'A01', 'D3', '李娜'");
    EXPECT_EQ(rows("select zt, qrr from esc_jy where zyh = 'D3'"), U("3|李娜"));
    // The two rows are the waiting one of A01 and the stock of B02.
    EXPECT_EQ(rows("select count(*) from esc_clkc where dph = 'V3'"), U("2"));
    // A refused approval revoked: the dealer's stock row of the VIN in stock goes.
    call("exec wx_esc_cg_zt 'A01', 'D4', '4', '2'");
    // V4's row carries OLD and not D4, so this step finds it by dealer and chassis number, not by
    // deal number.
    EXPECT_EQ(rows("select count(*) from esc_clkc where dph = 'V4'"), U("0"));
}

TEST_P(UsedCarDeals, CancellingAConsignmentTakesBackOnlyItsOwnStockRowAndRecord) {
    call("exec wx_esc_cg_zt 'A01', 'D5', '5', '6'");
    EXPECT_EQ(state("D5"), U("6"));
    // B02's row has the same chassis and deal number; it remains because the dealer is part of the
    // condition.
    EXPECT_EQ(rows("select jxsh from esc_clkc where dph = 'V5'"), U("B02"));
    // Unlike a revoked approval, cancelling matches the record's own deal number, so the older
    // purchase of V5 keeps its record.
    EXPECT_EQ(rows("select sg_zyh, zt from esc_clmxzk where dph = 'V5'"), U("OLD|3"));
}

TEST_P(UsedCarDeals, ARevokeWhoseStockDeleteFailsChangesNothing) {
    // The trigger makes the delete from the vehicle records fail. It fires per row, so it needs
    // the A01 record of V3 at '1' from SetUp; without a row to delete, the revoke would go
    // through. The two databases need different trigger syntax.
    if (GetParam() == TestBackend::Postgres)
        given("create function t_fail() returns trigger language plpgsql as $$ begin perform 1 / 0; return null; "
              "end $$; create trigger t_fail before delete on esc_clmxzk for each row execute function t_fail();");
    else
        given("create trigger t_fail before delete on esc_clmxzk begin select raise(abort, 'injected failure'); end;");
    EXPECT_FALSE(refusal("exec wx_esc_cg_zt 'A01', 'D3', '3', '2'").isEmpty());
    // State, stock and records are all as before, so the steps share one transaction that is
    // rolled back as a whole.
    EXPECT_EQ(state("D3"), U("3"));
    EXPECT_EQ(rows("select count(*) from esc_clkc where dph = 'V3'"), U("2"));
    EXPECT_EQ(rows("select count(*) from esc_clmxzk where dph = 'V3'"), U("3"));
}

TEST_P(UsedCarDeals, OnlyAConfirmedDealIsApprovedSoTheSecondApprovalIsRefused) {
    call("exec escqr 'A01', 'D2', '李娜'");
    EXPECT_EQ(refusal("exec escqr 'A01', 'D2', '王芳'"), U("该收购单不是已确认状态，不能审核！"));
    EXPECT_EQ(refusal("exec escqr 'A01', 'D1', '王芳'"), U("该收购单不是已确认状态，不能审核！"));
    // The first approver stays in qrr, and D1, refused at '1', has neither moved nor gained a
    // name.
    EXPECT_EQ(rows("select zt, qrr from esc_jy where zyh in ('D1', 'D2') order by zyh"), U("1|,3|李娜"));
    // Approval adds one stock row at '0', waiting for stock-in; the refused second call added no
    // other.
    EXPECT_EQ(rows("select dd_zyh, zt from esc_clkc where dph = 'V2'"), U("D2|0"));
}

TEST_P(UsedCarDeals, ListingNumbersFollowTheHighestNumberOfDigitsOverEveryDealer) {
    EXPECT_EQ(answer("exec sp_escxx_nbh"), U("nbh\n00001"));
    given("insert into escxx (nbh, jxsh) values ('99999', 'A01'), ('ABC12', 'B02'), ('   ', 'A01'), ('00042', 'B02')");
    // The highest number is 99999, and the next one grows to six digits instead of starting over.
    // ABC12 and the blank entry are passed over because they are not made of digits alone.
    EXPECT_EQ(answer("exec sp_escxx_nbh"), U("nbh\n100000"));
    EXPECT_EQ(answer("exec sp_escxx_nbh"), U("nbh\n100001")); // the last one is reserved
}

TEST_P(UsedCarDeals, AnImportIsNumberedPerRowOrRefusedWholeNamingItsRow) {
    // Row numbers follow the sheet, whose first line holds the headings: the second entry is row
    // 3. V2 has no stock row here, so its existing purchase D2 is enough to block it.
    EXPECT_EQ(refusal("exec sp_esc_cg_import '{\"jxsh\": \"A01\", \"czy\": \"张三\", \"rows\": [{\"dph\": \"N1\", \"bj\": \"100\"}, "
                      "{\"dph\": \"V2\"}]}'"),
              U("第3行：该底盘号对应车辆已在仓库，不能再次购入！"));
    // N1 was valid but came in with the refused sheet, so it is not written either.
    EXPECT_EQ(rows("select count(*) from esc_jy where dph = 'N1'"), U("0"));
    EXPECT_EQ(answer("exec sp_esc_cg_import '{\"jxsh\": \"A01\", \"czy\": \"张三\", \"rows\": [{\"dph\": \"N1\", \"bj\": \"100\"}, "
                     "{\"dph\": \"N2\", \"kh_mc\": \"李四\"}]}'")
                  .count(QLatin1Char('\n')),
              2);
    // The procedure fills in state '1', the operator, zyh1 and sfdy itself. N2 named no bj, which
    // is stored as null and shown as 0.
    EXPECT_EQ(rows("select jxsh, zt, xjrmc, zyh1, sfdy, coalesce(bj, 0) from esc_jy where dph in ('N1', 'N2') order by zyh"),
              U("A01|1|张三|000000|0|100,A01|1|张三|000000|0|0"));
}

// A sheet's empty cells in columns of numbers are no value on both backends; a cell that is no number
// refuses the sheet with the row and the column named, before either database sees it.
TEST_P(UsedCarDeals, AnImportTakesEmptyNumberCellsAsNoValueAndRefusesOtherTexts) {
    EXPECT_EQ(answer("exec sp_esc_cg_import '{\"jxsh\": \"A01\", \"czy\": \"张三\", \"rows\": ["
                     "{\"dph\": \"E1\", \"bj\": \"\", \"xslc\": \" \", \"pgj\": \"85000\", \"dj\": \"2000.0\"}, "
                     "{\"dph\": \"E2\", \"bj\": \"\", \"xslc\": 12000, \"pgj\": \"\", \"dj\": \"\"}]}'")
                  .count(QLatin1Char('\n')),
              2);
    // The -1 stands for null, which keeps an empty cell apart from a stored 0. A blank counts as
    // empty, and numbers are taken both as text and as JSON numbers.
    EXPECT_EQ(rows("select dph, coalesce(bj, -1), coalesce(xslc, -1), coalesce(pgj, -1), coalesce(dj, -1) from esc_jy"
                   " where dph in ('E1', 'E2') order by dph"),
              U("E1|-1|-1|85000|2000,E2|-1|12000|-1|-1"));
    // A thousands comma makes a text no number. A fraction in bj is refused with a message of its
    // own, whether the cell came as text or as a JSON number.
    const struct {
        const char* cell;
        const char* refusal;
    } cases[] = {
        {"\"bj\": \"十万\"", "第2行：字段 esc_jy.bj 的值“十万”不是数字，未写入。"},
        {"\"bj\": \"1,000\"", "第2行：字段 esc_jy.bj 的值“1,000”不是数字，未写入。"},
        {"\"bj\": \"100.5\"", "第2行：字段 esc_jy.bj 的值“100.5”不是整数，未写入。"},
        {"\"bj\": 100.5", "第2行：字段 esc_jy.bj 的值“100.5”不是整数，未写入。"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(refusal(QStringLiteral("exec sp_esc_cg_import '{\"jxsh\": \"A01\", \"rows\": [{\"dph\": \"E3\", %1}]}'")
                              .arg(QString::fromUtf8(c.cell))
                              .toUtf8()
                              .constData()),
                  U(c.refusal))
            << c.cell;
    }
    EXPECT_EQ(rows("select count(*) from esc_jy where dph = 'E3'"), U("0"));
}

TARVIK_ON_EVERY_BACKEND(UsedCarDeals);

} // namespace
