// The head-office, upload and stock views whose form in force the steps from 1.12.0801.01 to
// 1.13.1231.01 give, read on a current database: which rows each joins in or leaves out, and the
// values it fills in.
#include "appserver/schema/tests/proceduretest.h"

#include <QStringList>

using namespace tarvik;

namespace {

class RangeViews : public ProcedureTest {
  protected:
    // A01 is authorised for sales company X; B02 has no authorisation and is inactive.
    void SetUp() override {
        given(
            "insert into jxsk (jxsh, jxsjc, cp, zt, scip) values ('A01', '一店', 'BR', '1', '9.9.9.9'),"
            " ('B02', '二店', 'BR', '0', '8.8.8.8');"
            "insert into jxssqk (jxsh, xsgsdm, fxc, swdb) values ('A01', 'X', 'EAST', 'S1');"
            "insert into jxs_fgs (jxsh, fgsh, fgsjc, zt, scip) values ('A01', 'F1', '分店', '1', '1.1.1.1'),"
            " ('A01', 'F2', '旧店', '0', '2.2.2.2');");
    }
    // Rows whose order the servers' collations could differ on, sorted here.
    QString sortedRows(const char* sql) {
        QStringList r = rows(sql).split(QLatin1Char(','));
        r.sort();
        return r.join(QLatin1Char(','));
    }
};

TEST_P(RangeViews, RowsAndValuesOfEachView) {
    given("insert into b_zbyy (zbyy) values ('价格'), ('服务');"
          "insert into jxs_gkjd (jxsh, zyh, zbyy, zhjg, htbh, jqrq) values ('A01', 'G1', '价格', '已战败', "
          "null, "
          "'20240501'),"
          " ('A01', 'G2', '', '已战败', 'H2', '20240502'), ('A01', 'G3', null, '待定', null, '20240503'),"
          " ('B02', 'G4', '配置', '已战败', null, '20240504');"
          "insert into khda (dph, jxsh, xsgsdm, yhmc, jdrq) values ('V1', 'A01', 'X', '甲', '20240510'),"
          " ('V2', 'A01', 'Y', '乙', '20240511'), ('V3', 'B02', 'X', '丙', '20240512');"
          "insert into t_khgh (jxsh, dph, TXLB) values ('A01', 'V1', '生日'), ('A01', 'V3', '保养');"
          "insert into dxk (fwzh, zh, mc) values ('A01', 'ACC1', '短信');"
          "insert into dxjl (bh, jxsh, zt, lx, lxdh) values (1, 'A01', '0', '致谢短信', '138'),"
          " (2, 'A01', '1', '交车短信', '139'), (3, 'B02', '0', '致谢短信', '137');"
          "insert into htsk (zyh, jxsh, htbh, skr, zt) values ('S1', 'A01', 'H1', 'X', '1'),"
          " ('S2', 'B02', 'H9', 'X', '0');"
          "insert into jxs_clkc (dph, jxsh, wlh, cx, xh, zt, ysrksj, rq1_pdijc, kw) values"
          " ('K1', 'A01', 'W1', 'CA', 'XA', '1', '20240101', '20240201', 'B1'),"
          " ('K2', 'A01', 'W2', 'CB', 'XB', '3', '20240102', '', 'B2'),"
          " ('K3', 'B02', 'W3', 'CC', 'XC', '1', '20240103', '', 'B3');"
          "insert into zyxx (fwzh, zydm, zymc, fgsh) values ('A01', 'Z1', '周', ''), ('B02', 'Z2', '吴', '');"
          "insert into bm (bmdm, bmmc) values ('A01', '一店部门');"
          "insert into czy (jxsh, czydm, czymc) values ('A01', 'C1', '管理员'), ('C09', 'C2', '无部门');");
    const struct {
        const char* sql;
        const char* rows;
    } cases[] = {
        // Defeat reasons of the code list and of the prospects, an empty one read as 未知.
        {"select zbyy from v_zbyy", "价格,未知,服务,配置"},
        {"select zyh, jxsjc, fxc, swdb, xsgsdm, zhjg from v_zbfx order by zyh",
         "G1|一店|EAST|S1|X|已战败,G2|一店|EAST|S1|X|已战败,G3|一店|EAST|S1|X|待定"},
        {"select zyh, htbh, jxsjc, fxc, cp from v_gkjd order by zyh",
         "G1||一店|EAST|BR,G2|H2|一店|EAST|BR,G3||一店|EAST|BR"},
        // Every archive, with the authorisation of its own sales company where there is one.
        {"select dph, fxc, swdb, coalesce(jxsjc, '-'), coalesce(cp, '-') from v_khda order by dph",
         "V1|EAST|S1|一店|BR,V2|||-|-,V3|||-|-"},
        {"select dph, TXLB, yhmc, fxc, Expr1 from v_txxx order by dph", "V1|生日|甲|EAST|X"},
        {"select bh, fwzh, zh, mc, jxsjc, lx from v_dxjl order by bh", "1|A01|ACC1|短信|一店|致谢短信"},
        {"select zyh, htbh, jxsjc, zt from v_htsk order by zyh", "S1|H1|一店|1,S2|H9|二店|0"},
        // The upload settings of active dealers and outlets.
        {"select jxsh, fgsh, scip from v_jxsfgs order by jxsh, fgsh", "A01||9.9.9.9,A01|F1|1.1.1.1"},
        {"select jxsh, wlh, jxsjc, ysrksj, cx, fxc, swdb, xh from v_jxskl order by wlh",
         "A01|W1|一店|20240101|CA|EAST|S1|XA,A01|W2|一店|20240102|CB|EAST|S1|XB"},
        {"select zydm, zymc, fxc, fwzh, jxsjc from v_zyxx order by zydm", "Z1|周|EAST|A01|一店"},
        {"select czydm, czymc, jxsjc from v_czy order by czydm", "C1|管理员|一店部门"},
        // Stock on order (state 1) with its check dates, empty for none.
        {"select jxsh, dph, rq1, rq3, rksj, kw from v_clxx_pdijc order by dph",
         "A01|K1|20240201||20240101|B1,B02|K3|||20240103|B3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        QStringList want = U(c.rows).split(QLatin1Char(','));
        want.sort();
        EXPECT_EQ(sortedRows(c.sql), want.join(QLatin1Char(',')));
    }
}

TARVIK_ON_EVERY_BACKEND(RangeViews);

} // namespace
