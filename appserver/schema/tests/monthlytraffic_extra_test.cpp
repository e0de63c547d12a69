// This month's traffic statistics: visits and calls by hour slot and day, registrations by way and
// class, orders and deliveries, rebuilt on every run.
#include "appserver/schema/tests/queryrows.h"
#include "testing/scopedfixedclock.h"
#include "testing/testparams.h"
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {

using tarvik::S;

class MonthlyTraffic : public ::testing::TestWithParam<TestBackend> {
  protected:
    void SetUp() override {
        ts.exec(S("insert into jxsk (jxsh, jxsjc) values ('A01', '一店'), ('B02', '二店');"
                  "insert into jxssqk (jxsh, xsgsdm, fxc, swdb) values ('A01', 'X1', '华东', '杭州'),"
                  " ('B02', 'X1', '华北', '北京');"
                  // Visits: two in one slot, one late, one before office hours, one of last month, one not
                  // a visit, one of tomorrow.
                  "insert into klb (zyh, jxsh, lb, czsj) values ('K1', 'A01', '首次到店', '20240503081500'),"
                  " ('K2', 'A01', '再次到店', '20240503085900'), ('K3', 'A01', '首次到店', '20240517193000'),"
                  " ('K4', 'A01', '首次到店', '20240517063000'), ('K5', 'A01', '首次到店', '20240430100000'),"
                  " ('K6', 'A01', '其他', '20240503100000'), ('K7', 'A01', '首次到店', '20240518100000');"
                  "insert into dhjl (zyh, jxsh, thsj) values ('D1', 'A01', '20240510170500');"
                  "insert into jxs_gkjd (jxsh, zyh, lffs, khlb, jqrq) values ('A01', 'G1', '来店', 'H级', "
                  "'20240503'),"
                  " ('A01', 'G2', '来电', 'A级', '20240503'), ('A01', 'G3', '来店', 'O级', '20240503'),"
                  " ('A01', 'G4', '网络', 'H级', '20240503');"
                  "insert into xsht (htbh, jxsh, zt, qyrq) values ('H1', 'A01', '1', '20240505'),"
                  " ('H2', 'A01', '0', '20240505'), ('H3', 'A01', '3', '20240505');"
                  "insert into khda (dph, jxsh, jdrq) values ('V1', 'A01', '20240517');"
                  "insert into jxslltj (yd, jxsh, lb, zx, hj) values ('202405', 'A01', '旧', '旧', 9),"
                  " ('202404', 'A01', '旧', '旧', 9);"));
    }
    QString rows(const char* sql) { return queryRows(ts, S(sql)); }
    // Rows in a fixed order whatever the server's collation of Chinese text.
    QString sortedRows(const char* sql) {
        QStringList r = rows(sql).split(QLatin1Char(','));
        r.sort();
        return r.join(QLatin1Char(','));
    }
    ScopedFixedClock clock{QDateTime(QDate(2024, 5, 17), QTime(20, 0))};
    TestServer ts{GetParam()};
    std::unique_ptr<InProcessConnection> conn = ts.connect();
};

// The rows with events, in code order.
const QString kExpected = QStringList{"总体|A级|1||||1",
                                      "总体|H级|1||||1",
                                      "总体|客户登记合计|2||||2",
                                      "总体|来访客户批次合计|2||1|2|5",
                                      "总体|销售订单数||2|||2",
                                      "总体|销售量||||1|1",
                                      "来店|08:00-09:00|2||||2",
                                      "来店|18:00-08:00||||2|2",
                                      "来店|来店客户批次合计|2|||2|4",
                                      "来店|来店客户登记合计|1||||1",
                                      "来电|17:00-18:00|||1||1",
                                      "来电|来电客户批次合计|||1||1",
                                      "来电|来电客户登记合计|1||||1"}
                              .join(QLatin1Char(','));

TEST_P(MonthlyTraffic, CountsEveryEventOnceInItsRows) {
    for (int run = 0; run < 2; ++run) { // a second run rebuilds the same rows
        SCOPED_TRACE(run);
        conn->execute(S("dsp_tmp"), S("exec SP_jxslltj"), {});
        EXPECT_EQ(rows("select count(*) from jxslltj where yd = '202405'"), S("84"));
        EXPECT_EQ(rows("select count(*) from jxslltj where yd = '202404'"), S("1"));
        EXPECT_EQ(
            sortedRows(
                "select lb, zx, rq03, rq05, rq10, rq17, hj from jxslltj where jxsh = 'A01' and yd = '202405' "
                "and hj is not null"),
            kExpected);
    }
}

TARVIK_ON_EVERY_BACKEND(MonthlyTraffic);

} // namespace
