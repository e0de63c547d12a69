// Objects whose final form the steps up to 1.12.0731.01 bring: the staff, vehicle record and contract
// triggers, the transfer receipt, the text message queue, the month-end stock snapshot, the year view
// of the business report and the stock and delivery pivots.
#include "appserver/schema/schemaops.h"
#include "appserver/schema/tests/queryrows.h"
#include "platform/data/errors.h"
#include "testing/testparams.h"
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {

using tarvik::S;

// A packet as text: the field names, then each row, values right-trimmed and joined with "|".
QString packetText(const DataPacket& p) {
    // Row values lose information here: a null and an empty string both print as nothing, and a
    // bar inside a field name is not escaped. A packet without rows gives just its line of names.
    QStringList out, names;
    for (const FieldDef& f : p.fields)
        names << f.name;
    out << names.join('|');
    for (const Row& r : p.rows) {
        // The null check stands before the type check because a null value may still carry the
        // type Double, and would then print as 0.00 instead of an empty field.
        QStringList v;
        for (const QVariant& x : r) {
            if (x.isNull())
                v << QString();
            else if (x.typeId() == QMetaType::Double)
                v << QString::number(x.toDouble(), 'f', 2);
            else
                v << x.toString().trimmed();
        }
        out << v.join('|');
    }
    return out.join('\n');
}

// Every test gets a server of its own for the backend under test, so rows and triggers added by
// one test do not reach the next.
class StepObjects : public ::testing::TestWithParam<TestBackend> {
  protected:
    // Reads through the server and not through the client connection, so a test sees what a call
    // left in the tables and not what it answered.
    QString rows(const char* sql) { return queryRows(ts, S(sql)); }
    DataPacket call(const QString& sql) { return conn->getRecords(S("dsp_tmp"), sql, {}); }
    TestServer ts{GetParam()};
    // Declared after ts on purpose: members are built in this order and destroyed in reverse, so
    // the connection is gone before the server it came from.
    std::unique_ptr<InProcessConnection> conn = ts.connect();
};

// Two dealers have an operator with the same code Z1. The staff row belongs to A01, so the
// operator of A02 must keep its old values through every case.
TEST_P(StepObjects, StaffChangesReachTheOperator) {
    ts.exec(S("insert into zyxx (fwzh, zydm, zymc, zw, fgsh, zt) values ('A01', 'Z1', '张伟', '销售顾问', "
              "'F1', '1');"
              "insert into czy_jxs (jxsh, czydm, czymc, czyzw, fgsh, zt) values "
              "('A01', 'Z1', '张伟', '销售顾问', 'F1', '1'), ('A02', 'Z1', '张伟', '销售顾问', 'F1', '1');"));
    // The cases build on each other: each expected text holds the changes of the cases above it,
    // so they cannot be reordered. The first writes the post with blanks around it and expects it
    // at the operator without them.
    const struct {
        const char* update;
        const char* operators;
    } cases[] = {
        {"update zyxx set zw = ' 销售经理 '", "A01|Z1|张伟|销售经理|F1|1,A02|Z1|张伟|销售顾问|F1|1"},
        {"update zyxx set fgsh = 'F2'", "A01|Z1|张伟|销售经理|F2|1,A02|Z1|张伟|销售顾问|F1|1"},
        {"update zyxx set zt = '0'", "A01|Z1|张伟|销售经理|F2|0,A02|Z1|张伟|销售顾问|F1|1"},
        {"update zyxx set zymc = '张维'", "A01|Z1|张维|销售经理|F2|0,A02|Z1|张伟|销售顾问|F1|1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.update);
        ts.exec(S(c.update));
        EXPECT_EQ(rows("select jxsh, czydm, czymc, czyzw, fgsh, zt from czy_jxs order by jxsh"),
                  S(c.operators));
    }
}

// The vehicle-record trigger as step 1.11.0824.01 makes it; step 1.13.1123.01 drops it again.
TEST_P(StepObjects, VehicleRecordChangesReachStockAndArchive) {
    // This has to run before the trigger is applied below, or the count would show the test's own
    // trigger and say nothing about the database as it was delivered.
    EXPECT_EQ(rows("select count(*) from sysobjects where lower(name) = 'update_clmxzk'"), S("0"));
    schema::apply(ts.db(), schema::triggerScript("update_clmxzk", "clmxzk", "steps/update_clmxzk"));
    // The archive first: an archive row takes its vehicle out of stock.
    ts.exec(S("insert into clmxzk (dph, jxsh, fdjh, scyt, rkrq, bfllx, zt) values ('V1', 'A01', 'E1', "
              "'家用', '20240501', 'a', '1');"
              "insert into khda (dph, jxsh, fdjh, bfllx) values ('V1', 'A01', 'E1', 'a');"
              "insert into kcclnr (dph, fdjh, scyt, rkrq) values ('V1', 'E1', '家用', '20240501');"
              "insert into jxs_clkc (dph, jxsh, fdjh) values ('V1', 'A01', 'E1');"));
    // One row runs through all cases. The engine number reaches all three tables, scyt and rkrq
    // just kcclnr, and bfllx just khda. The fourth case takes zt from 1 to 0 and the fifth from 0
    // to 8, and the warehouse row stays. The last sets 1 first and then 8, which removes the row
    // from kcclnr but leaves those in jxs_clkc and khda.
    const struct {
        const char* update;
        const char* warehouse;
        const char* stock;
        const char* archive;
    } cases[] = {
        {"update clmxzk set fdjh = 'E2'", "E2|家用|20240501", "E2", "E2|a"},
        {"update clmxzk set scyt = '营运', rkrq = '20240502'", "E2|营运|20240502", "E2", "E2|a"},
        {"update clmxzk set bfllx = 'b'", "E2|营运|20240502", "E2", "E2|b"},
        {"update clmxzk set zt = '0'", "E2|营运|20240502", "E2", "E2|b"},
        {"update clmxzk set zt = '8'", "E2|营运|20240502", "E2",
         "E2|b"}, // only "1" -> "8" clears the warehouse
        {"update clmxzk set zt = '1'; update clmxzk set zt = '8'", "", "E2", "E2|b"},
    };
    // All three tables are read after each update, so a change that spills into a table it should
    // not touch fails in the case that caused it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.update);
        ts.exec(S(c.update));
        EXPECT_EQ(rows("select fdjh, scyt, rkrq from kcclnr"), S(c.warehouse));
        EXPECT_EQ(rows("select fdjh from jxs_clkc"), S(c.stock));
        EXPECT_EQ(rows("select fdjh, bfllx from khda"), S(c.archive));
    }
}

// The contract triggers as step 1.11.0906.01 makes them; steps 1.13.0614.01 and 1.13.1228.01 drop
// them again, so a current database books no vehicle when a contract changes.
TEST_P(StepObjects, ContractsHoldTheirVehicle) {
    // Checked before the two applies, which add objects of just these names.
    EXPECT_EQ(rows("select count(*) from sysobjects where lower(name) in ('xsht_insert', 'xsht_update')"),
              S("0"));
    schema::apply(ts.db(), schema::triggerScript("xsht_insert", "xsht", "steps/xsht_insert"));
    schema::apply(ts.db(), schema::triggerScript("xsht_update", "xsht", "steps/xsht_update"));
    ts.exec(
        S("insert into jxs_clkc (dph, jxsh, zt, ywlx) values ('V1', 'A01', '0', ''), ('V2', 'A01', '0', ''),"
          "('V3', 'A01', '0', '');"));
    // Contracts pile up from case to case. H1 takes V1 (zt 1); H2, being 虚拟, marks V2 by ywlx and
    // leaves zt at 0; H3 names no vehicle and changes nothing. Moving H1 to V3 frees V1 in the
    // same update. When H2 becomes an ordinary sale, V2 gets zt 1 and its mark is emptied. Last,
    // H3 takes V1 by an update instead of an insert.
    const struct {
        const char* change;
        const char* stock;
    } cases[] = {
        {"insert into xsht (htbh, jxsh, dph, ywlx) values ('H1', 'A01', 'V1', '新车销售')",
         "V1|1|,V2|0|,V3|0|"},
        {"insert into xsht (htbh, jxsh, dph, ywlx) values ('H2', 'A01', 'V2', '虚拟')",
         "V1|1|,V2|0|虚拟,V3|0|"},
        {"insert into xsht (htbh, jxsh, dph, ywlx) values ('H3', 'A01', '', '新车销售')",
         "V1|1|,V2|0|虚拟,V3|0|"},
        {"update xsht set dph = 'V3' where htbh = 'H1'", "V1|0|,V2|0|虚拟,V3|1|"},
        {"update xsht set ywlx = '新车销售' where htbh = 'H2'", "V1|0|,V2|1|,V3|1|"},
        {"update xsht set dph = 'V1' where htbh = 'H3'", "V1|1|,V2|1|,V3|1|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        ts.exec(S(c.change));
        EXPECT_EQ(rows("select dph, zt, ywlx from jxs_clkc order by dph"), S(c.stock));
    }
}

// The transfer has two vehicles (cls 2) and starts with yss null, so the first receipt also covers
// counting up from null.
TEST_P(StepObjects, ATransferIsReceivedVehicleByVehicle) {
    ts.exec(S("insert into dbml (zyh, yjxsh, jxsh, cls, yss, zt) values ('D1', 'A01', 'B02', 2, null, '2');"
              "insert into dbnr (zyh, dph, zt) values ('D1', 'V1', '0'), ('D1', 'V2', '0');"
              "insert into clmxzk (dph, jxsh, kw) values ('V1', 'A01', 'K1'), ('V2', 'A01', 'K1');"
              "insert into jxs_clkc (dph, jxsh, fgsh, kw) values ('V1', 'A01', 'F1', 'K1'), ('V2', 'A01', "
              "'F1', 'K1');"));
    conn->execute(S("dsp_tmp"), S("exec wx_dbys 'D1', 'V1', '20240517093015', '李娜', 'N1'"), {});
    // One of two has arrived: yss goes from null to 1, while zt stays 2 and no receiver is entered
    // on the transfer itself.
    EXPECT_EQ(rows("select yss, zt, ysr from dbml"), S("1|2|"));
    // The line of V1 is closed with receiver, time and new location; V2 on the same transfer must
    // stay open.
    EXPECT_EQ(rows("select dph, zt, ysr, yssj, xkw from dbnr order by dph"),
              S("V1|1|李娜|20240517093015|N1,V2|0|||"));
    // The vehicle record changes from the sending dealer A01 to the receiving dealer B02 together
    // with its location.
    EXPECT_EQ(rows("select dph, jxsh, kw from clmxzk order by dph"), S("V1|B02|N1,V2|A01|K1"));
    EXPECT_EQ(rows("select dph, jxsh, fgsh, kw, ysr, ysrksj from jxs_clkc order by dph"),
              S("V1|B02||N1|李娜|20240517093015,V2|A01|F1|K1||"));
    // The second receipt brings yss to 2, equal to cls. That closes the transfer: zt becomes 3,
    // and the receiver and time of this last vehicle go on the head row.
    conn->execute(S("dsp_tmp"), S("exec wx_dbys 'D1', 'V2', '20240518100000', '李娜', 'N2'"), {});
    EXPECT_EQ(rows("select yss, zt, ysr, yssj from dbml"), S("2|3|李娜|20240518100000"));
}

TEST_P(StepObjects, TextMessagesAreQueuedWithTheServerTime) {
    // The short form has five arguments and passes no time; the fssj expected below is the time of
    // the test server's clock.
    conn->execute(S("dsp_tmp"), S("exec wx_fdx 'ZH1', '0001', '13800000000', '您好', '王先生'"), {});
    EXPECT_EQ(rows("select zh, czy, lxdh, fsxx, yhmc, fssj from dxjl"),
              S("ZH1|0001|13800000000|您好|王先生|20240517093015"));
    // The message dialogs name the dealer and outlet that sent it; a quote in the text stays text.
    conn->execute(S("dsp_tmp"), S("exec wx_fdx :zh, :czy, :lxdh, :fsxx, :yhmc, :jxsh, :fgsh"),
                  {{S("zh"), S("ZH1")},
                   {S("czy"), S("0002")},
                   {S("lxdh"), S("13900000000")},
                   {S("fsxx"), S("it's 10%")},
                   {S("yhmc"), S("李四")},
                   {S("jxsh"), S("A01")},
                   {S("fgsh"), S("F1")}});
    EXPECT_EQ(rows("select czy, fsxx, jxsh, fgsh from dxjl where lxdh = '13900000000'"), S("0002|it's 10%|A01|F1"));
    // Each record is numbered after the highest one.
    EXPECT_EQ(rows("select bh, lxdh from dxjl order by bh"), S("1|13800000000,2|13900000000"));
    // Number 41 leaves a gap after 2, so the next number tells the two ways of counting apart: the
    // highest plus one is 42, while the number of rows plus one would be 4.
    ts.exec(S("insert into dxjl (bh, lxdh) values (41, '13700000000')"));
    conn->execute(S("dsp_tmp"), S("exec wx_fdx 'ZH1', '0001', '13600000000', '您好', '王先生'"), {});
    EXPECT_EQ(rows("select bh from dxjl where lxdh = '13600000000'"), S("42"));
}

// Stock holds two vehicles throughout, so each month copied adds exactly two rows to the running
// count.
TEST_P(StepObjects, StockSnapshotOnceOnTheLastDayOfAMonth) {
    ts.exec(
        S("insert into jxs_clkc (jxsh, fgsh, dph, cx, ys, xh) values ('A01', 'F1', 'V1', '轿车', '红', 'X1'),"
          "('A02', '', 'V2', '越野', '白', 'X2');"));
    // The clock goes back from May to February, and February must still be copied: a snapshot of
    // one month does not stand in for another. The count runs 0, 2, 2, 2, 4, 6.
    const struct {
        const char* day;
        int snapshotRows;
    } cases[] = {
        {"2024-05-30", 0}, {"2024-05-31", 2}, {"2024-05-31", 2}, // a second call copies nothing
        {"2024-02-28", 2}, {"2024-02-29", 4},                    // a leap year's February
        {"2024-12-31", 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        // The procedure takes no date, so the day is set through the server's clock before each
        // call.
        ts.clock().set(QDateTime(QDate::fromString(S(c.day), Qt::ISODate), QTime(18, 0)));
        conn->execute(S("dsp_tmp"), S("exec SP_jxs_clkc_jc"), {});
        EXPECT_EQ(ts.scalar(S("select count(*) from jxs_clkc_jc")).toInt(), c.snapshotRows);
    }
    EXPECT_EQ(
        rows("select yd, jxsh, fgsh, dph, cx, ys, xh from jxs_clkc_jc where yd = '202405' order by dph"),
        S("202405|A01|F1|V1|轿车|红|X1,202405|A02||V2|越野|白|X2"));
}

TEST_P(StepObjects, BusinessReportYearView) {
    // The rows of 2023 (99) and of dealer A02 (7) are there to be left out; if either slipped in,
    // the January value or the total of item A would show it.
    ts.exec(S("insert into jyyb (jxsh, yf, xmbh, bysj) values ('A01', '202401', 'A', 10), ('A01', '202403', "
              "'A', 5),"
              "('A01', '202412', 'A', 1.5), ('A01', '202301', 'A', 99), ('A02', '202401', 'A', 7),"
              "('A01', '202402', 'B01', 1000);"));
    const QString text = packetText(call(S("exec SP_jyybfx 'A01', '2024'")));
    const QStringList lines = text.split('\n');
    EXPECT_EQ(lines[0], S("xmbh|xmmc|yf1|yf2|yf3|yf4|yf5|yf6|yf7|yf8|yf9|yf10|yf11|yf12|hj"));
    // The header and 63 items make 64 lines, although just two items have figures in 2024.
    EXPECT_EQ(lines.size(), 64); // one row per item of the catalogue
    // 10 + 5 + 1.5 = 16.50; a month without a row stays empty and does not turn into 0.00.
    EXPECT_EQ(lines[1], S("A|新车销售台数|10.00||5.00|||||||||1.50|16.50"));
    // After February come ten empty months and then the total. An item without any figure, such as
    // A01 below, has twelve empty months and an empty total, hence thirteen bars.
    EXPECT_TRUE(lines.contains(S("B01|新车收入||1000.00") + QString("|").repeated(10) + "|1000.00"))
        << text.toStdString();
    EXPECT_TRUE(lines.contains(S("A01|直销台数") + QString("|").repeated(13))) << text.toStdString();
}

class Pivots : public StepObjects {
  protected:
    // V1 has no outlet and counts for 总店. V2 has a trailing blank in its outlet code and must
    // still fall under F1. V5 has no supplier and forms a group of its own, and V6 belongs to
    // another dealer and must not be counted for A01.
    void SetUp() override {
        ts.exec(S(
            "insert into jxs_fgs (jxsh, fgsh, fgsjc) values ('A01', 'F1', '东城店'), ('A01', 'F2', '西城店');"
            "insert into jxs_clkc (jxsh, fgsh, dph, ghdw, cx, xh, pzlx, ys) values "
            "('A01', '', 'V1', '一汽', '轿车', 'X1', '标准', '红'),"
            "('A01', 'F1 ', 'V2', '一汽', '轿车', 'X1', '标准', '红'),"
            "('A01', 'F1', 'V3', '一汽', '轿车', 'X1', '豪华', '白'),"
            "('A01', 'F2', 'V4', '一汽', '越野', 'Y1', '标准', '黑'),"
            "('A01', 'F2', 'V5', null, '越野', 'Y1', '标准', '黑'),"
            "('A02', 'F1', 'V6', '一汽', '轿车', 'X1', '标准', '红');"));
    }
};

TEST_P(Pivots, StockByBranch) {
    // The outlet titles go in at %1, each with its own closing bar, so an empty text leaves the
    // fixed columns intact.
    const QString head = S("供货单位|车系|型号|配置类型|颜色|%1小计|合计|型号合计|车系合计|供货单位合计");
    // Wider totals repeat on each row of their group. For X1 standard red the outlets give 1 + 1 +
    // 0 = 2, model X1 has 2 + 1 = 3, and the supplier has 4 with the Y1. The filters of the second
    // call work before the totals, so its supplier total is 2.
    const struct {
        const char* call;
        QString text;
    } cases[] = {
        {"exec sp_jxs_clkc_fgs 'A01', '', '', ''",
         head.arg(S("总店|东城店|西城店|")) + S("\n"
                                                "|越野|Y1|标准|黑|0|0|1|1|1|1|1|1\n"
                                                "一汽|轿车|X1|标准|红|1|1|0|2|2|3|3|4\n"
                                                "一汽|轿车|X1|豪华|白|0|1|0|1|1|3|3|4\n"
                                                "一汽|越野|Y1|标准|黑|0|0|1|1|1|1|1|4\n"
                                                "总计|||||1|2|2|5|5|5|5|5")},
        {"exec sp_jxs_clkc_fgs 'A01', 'F1', '轿车', ''",
         head.arg(S("东城店|")) + S("\n"
                                    "一汽|轿车|X1|标准|红|1|1|1|2|2|2\n"
                                    "一汽|轿车|X1|豪华|白|1|1|1|2|2|2\n"
                                    "总计|||||2|2|2|2|2|2")},
        // No stock: the total row alone, with the fixed columns.
        {"exec sp_jxs_clkc_fgs 'A09', '', '', ''", head.arg(QString()) + S("\n总计|||||0|0|0|0|0")},
    };
    // The call for A09 must stay last: the check after the loop finds its single total row in the
    // work table, which shows that the rows of the earlier answers were cleared.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        QStringList got = packetText(call(S(c.call))).split('\n'), want = c.text.split('\n');
        // Row order follows the database's text order; compare the rows as a set.
        EXPECT_EQ(got.takeFirst(), want.takeFirst());
        // The header was taken off both lists above, so the order of the columns is still compared
        // exactly and just the rows are sorted.
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
    }
    // The work table holds the answer.
    EXPECT_EQ(ts.scalar(S("select count(*) from jxs_clkc_fgs")).toInt(), 1);
}

TEST_P(Pivots, DeliveriesByBranchAndSalesperson) {
    // K1 and K3 lie on the first and last day of the range and both count; K4, a day later, does
    // not. K2 has no salesperson, and K3 has blanks around the name.
    ts.exec(S("insert into khda (dph, jxsh, fgsh, fgsjc, jdrq, ghdw, cx, xh, clys, xsy) values "
              "('K1', 'A01', '', '', '20240501', '一汽', '轿车', 'X1', '红', '张伟'),"
              "('K2', 'A01', 'F1', '东城店', '20240510', '一汽', '轿车', 'X1', '红', null),"
              "('K3', 'A01', 'F1', '东城店', '20240531', '一汽', '轿车', 'X1', '红', ' 李娜 '),"
              "('K4', 'A01', 'F1', '东城店', '20240601', '一汽', '轿车', 'X1', '红', '李娜');"));
    const QString byBranch =
        packetText(call(S("exec sp_khda_fgs '20240501', '20240531', 'A01', '', '', ''")));
    // 西城店 delivered nothing in the range and so gets no column, though it is an outlet of the
    // dealer.
    EXPECT_EQ(byBranch, S("供货单位|车系|型号|颜色|总店|东城店|小计|型号合计|车系合计|供货单位合计\n"
                          "一汽|轿车|X1|红|1|2|3|3|3|3\n"
                          "总计||||1|2|3|3|3|3"));
    // Titles hold a vertical bar: read the packet itself.
    const DataPacket p = call(S("exec sp_khda_fgs_xsy '20240501', '20240531', 'A01', '', '', ''"));
    // One group and the total row. This has to be an assertion that stops the test, as rows[0] is
    // read below.
    ASSERT_EQ(p.rows.size(), 2u);
    QStringList titles, counts;
    // The first four fields are supplier, series, model and colour; the pivot columns start at
    // index 4.
    for (int i = 4; i < int(p.fields.size()); ++i) {
        titles << p.fields[i].name;
        counts << p.rows[0][i].toString();
    }
    // Each title joins outlet and salesperson. The name of K3 appears without its blanks, and the
    // missing one of K2 as 空.
    EXPECT_EQ(titles.join(','), S("总店|张伟,东城店|李娜,东城店|空,小计,型号合计,车系合计,供货单位合计"));
    EXPECT_EQ(counts.join(','), S("1,1,1,3,3,3,3"));
}

// Pivots inherits the fixture but not its tests, and a parameterised suite runs only where it is
// instantiated, so each class needs its own line.
TARVIK_ON_EVERY_BACKEND(StepObjects);
TARVIK_ON_EVERY_BACKEND(Pivots);

} // namespace
