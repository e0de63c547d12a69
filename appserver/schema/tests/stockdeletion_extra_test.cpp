// Deletion of a stock vehicle: its receipt, stock row, vehicle record and the log line.
#include "appserver/schema/tests/queryrows.h"
#include "testing/testparams.h"
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {

using tarvik::S;

class StockDeletion : public ::testing::TestWithParam<TestBackend> {
  protected:
    void SetUp() override {
        ts.exec(S("insert into jxsk (jxsh, jxsjc) values ('A01', '一店');"
                  "insert into jxsrkml (zyh, jxsh, jhy, rkrq, rks, zt) values "
                  "('2024050001', 'A01 ', '张三', '20240510', 2, '0');"));
        for (const char* dph : {"VIN001", "VIN002"})
            ts.db().exec(
                S("insert into jxsrknr (zyh, dph, wlh, kdrq, zt, fgsh) values ('2024050001', ?, 'W1', "
                  "'20240511', '3', '')"),
                {S(dph)});
        // A vehicle in stock without a receiving line.
        ts.exec(S("insert into jxs_clkc (dph, jxsh, zt) values ('VIN003', 'A01', '0');"
                  "insert into clmxzk (dph, jxsh) values ('VIN003', 'A01');"));
    }
    void remove(const char* dph) {
        conn->getRecords(S("dsp_tmp"),
                         S("exec deljxskc_jxsd_sp '%1', '管理员', '20240517093015', '录错'").arg(S(dph)), {});
    }
    QString rows(const char* sql) { return queryRows(ts, S(sql)); }
    TestServer ts{GetParam()};
    std::unique_ptr<InProcessConnection> conn = ts.connect();
};

TEST_P(StockDeletion, VehiclesLeaveReceiptStockAndRecords) {
    const struct {
        const char* dph;
        const char* receipt;
        const char* stock;
        const char* records;
    } cases[] = {
        // One of two vehicles: the receipt counts one less.
        {"VIN001", "2024050001|1", "VIN002,VIN003", "VIN002,VIN003"},
        // The last vehicle takes the receipt with it.
        {"VIN002", "", "VIN003", "VIN003"},
        // Without a receiving line the stock row and the record go directly.
        {"VIN003", "", "", ""},
        // An unknown vehicle changes nothing but is logged.
        {"VIN009", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dph);
        remove(c.dph);
        EXPECT_EQ(rows("select zyh, rks from jxsrkml"), S(c.receipt));
        EXPECT_EQ(rows("select dph from jxs_clkc order by dph"), S(c.stock));
        EXPECT_EQ(rows("select dph from clmxzk order by dph"), S(c.records));
    }
    EXPECT_EQ(rows("select dph from jxsrknr"), S(""));
    EXPECT_EQ(rows("select sj, czy, coalesce(jxsh, '~'), cznr, memo, lb from ycclb order by cznr"),
              S("20240517093015|管理员|A01|删除了底盘号为VIN001的车辆|录错|删除,"
                "20240517093015|管理员|A01|删除了底盘号为VIN002的车辆|录错|删除,"
                "20240517093015|管理员|A01|删除了底盘号为VIN003的车辆|录错|删除,"
                "20240517093015|管理员|~|删除了底盘号为VIN009的车辆|录错|删除"));
}

TARVIK_ON_EVERY_BACKEND(StockDeletion);

} // namespace
