// The demo installation: it installs on a fresh dealer database, its logins work as the login reads
// them, every list a newcomer opens has rows, the rows agree with each other the way the triggers and
// the business steps leave them, and every view still selects.
#include "appserver/appserver.h"
#include "appserver/schema/tests/queryrows.h"
#include "platform/data/errors.h"
#include "testing/testparams.h"
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {

using tarvik::S;

// EncryptToHex of the demo passwords under the installation's default key.
constexpr const char* kAdminHash = "E16655EC649730A3"; // "admin"
constexpr const char* kUserHash = "C9FFD51C66C248E3";  // "123456"

class DemoInstallation : public ::testing::TestWithParam<TestBackend> {
  protected:
    void SetUp() override { ASSERT_TRUE(AppServer::installDemo(ts.databasePath())); }

    QString rows(const QString& sql) { return queryRows(ts, sql); }
    QString rows(const char* sql) { return rows(S(sql)); }
    QString text(const char* sql) { return ts.scalar(S(sql)).toString().trimmed(); }
    int count(const QString& sql) { return ts.scalar(sql).toInt(); }
    int count(const char* sql) { return count(S(sql)); }
    // Empty when the statement runs, else the database's message.
    QString tryQuery(const QString& sql) {
        try {
            auto st = ts.db().prepare(sql);
            while (st->step()) {
            }
            return {};
        } catch (const ServerError& e) {
            return e.message();
        }
    }

    TestServer ts{GetParam()};
};

TEST_P(DemoInstallation, TheLoginFindsDealerOutletsAndOperators) {
    // Dealer row (zt not "0") with its short name and brand.
    EXPECT_EQ(rows("select jxsjc, CP, zt from jxsk where jxsh = '100001' and zt <> '0'"),
              S("远澜示范店|远澜|1"));
    // The outlet box lists the active outlets.
    EXPECT_EQ(rows("select fgsh, fgsjc from jxs_fgs where jxsh = '100001' and zt = '1' order by fgsh"),
              S("10000101|城西展厅,10000102|滨江展厅"));
    // The dealer may log in, from the dealer itself and from each outlet.
    EXPECT_EQ(
        rows("select fgsh, mc from jxs_cssz where jxsh = '100001' and bh = 'SFBYXDLCJFWQ' order by fgsh"),
        S("|0,10000101|0,10000102|0"));

    // Operators of the dealer itself, active, with the passwords as the login compares them (through
    // the view the login reads).
    EXPECT_EQ(rows("select czydm, czymc, czymm, czyzw, zt from V_Getfgsjc "
                   "where jxsh = '100001' and coalesce(fgsh, '') = '' order by czydm"),
              S("000001|管理员|%1|管理员|1,800001|张伟|%2|销售顾问|1,800002|李娜|%2|销售经理|1")
                  .arg(S(kAdminHash), S(kUserHash)));
    // Position rights: the dispatcher tests positions 4 and 14 of every operator, the administrator too.
    EXPECT_EQ(
        count(
            "select count(*) from czy_jxs where jxsh = '100001' and czyqx = '1111111111111111111111111111'"),
        3);
}

TEST_P(DemoInstallation, OperatorsHoldTheirRolesRights) {
    const struct {
        const char* operatorCode;
        const char* right;
        bool held;
    } cases[] = {
        {"800001", "B0102", true},    // prospect list
        {"800001", "B010201", true},  // its search
        {"800001", "B0101", true},    // showroom traffic
        {"800001", "B0106", true},    // contracts
        {"800001", "B0108", true},    // customer archive
        {"800001", "B0503", true},    // stock
        {"800001", "B010204", false}, // deleting prospects is the manager's
        {"800001", "B01", true},      // the groups, so that his trees nest
        {"800001", "B0103", false},   // the prospect audit,
        {"800001", "B010303", false}, // its audit button,
        {"800001", "B0204", false},   // the discount approval and
        {"800001", "B0311", false},   // the profit accounts are the manager's;
        {"800001", "B0307", false},   // so is the gross profit;
        {"800001", "B010602", true},  // the rest of the sale chain is his: a new contract,
        {"800001", "B010611", true},  // contract confirmation,
        {"800001", "B0401", true},    // pre-receipts,
        {"800001", "B040106", true},  // 收清 and
        {"800001", "B040107", true},  // 结帐,
        {"800001", "B0303", true},    // invoicing,
        {"800001", "B0501", true},    // receiving,
        {"800001", "B0506", true},    // stock moves
        {"800001", "S0202", true},    // his own password
        {"800001", "S0201", false},   // operators are the administrator's
        {"800002", "B0102", true},    {"800002", "B010204", true},
        {"800002", "B010611", true}, // contract confirmation
        {"800002", "B0103", true},   {"800002", "B010303", true}, // the prospect audit
        {"800002", "B0204", true},                                // the discount approval
        {"800002", "B0307", true},   {"800002", "B0311", true},   // gross profit, profit accounts
        {"800002", "B0501", true},   // receiving
        {"000001", "B0102", false},  // the administrator needs no rows
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            count(S("select count(*) from czygn_jxs where bmdm = '100001' and czydm = '%1' and gndm = '%2'")
                      .arg(S(c.operatorCode), S(c.right))),
            c.held ? 1 : 0)
            << c.operatorCode << " " << c.right;

    // Each operator's rights are exactly those of his role.
    EXPECT_EQ(
        count(
            "select count(*) from czygn_jxs g inner join czy_jxs c on c.jxsh = g.bmdm and c.czydm = g.czydm "
            "where g.bmdm = '100001' and not exists (select 1 from t_jsqx q where q.jxsh = c.jxsh "
            "and q.jsbh = c.jsbh and q.qxdm = g.gndm)"),
        0);
    EXPECT_EQ(
        rows("select czymc, jsmc from czy_jxs where jxsh = '100001' and jsbh is not null order by czydm"),
        S("张伟|销售顾问,李娜|销售经理"));
}

TEST_P(DemoInstallation, EveryMainListHasRowsOfTheDealer) {
    const struct {
        const char* table;
        const char* where;
    } cases[] = {
        {"jxsk", "jxsh = '100001'"},
        {"jxssqk", "jxsh = '100001'"},
        {"jxs_fgs", "jxsh = '100001'"},
        {"zyxx", "fwzh = '100001' and zbbz = '2'"},
        {"jxs_xsy", "jxsh = '100001'"},
        {"czy_jxs", "jxsh = '100001'"},
        {"czygn_jxs", "bmdm = '100001'"},
        {"t_js", "JXSH = '100001'"},
        {"jxs_cssz", "jxsh = '100001' and fgsh = ''"},
        {"b_khlb", "jxsh = '100001'"},
        {"b_szqy", "jxsh = '100001'"},
        // The code lists that the forms offer, the dealer's own where they are kept per dealer.
        {"b_zy", "1 = 1"},
        {"b_cz", "1 = 1"},
        {"b_jtfs", "1 = 1"},
        {"b_ytjz", "1 = 1"},
        {"b_jtlx", "1 = 1"},
        {"b_xg", "1 = 1"},
        {"b_gzd", "1 = 1"},
        {"b_ycx", "1 = 1"},
        {"b_xxly", "1 = 1"},
        {"b_lffs", "1 = 1"},
        {"b_xslx", "1 = 1"},
        {"b_xstj", "1 = 1"},
        {"b_clyt", "1 = 1"},
        {"b_zbyy", "1 = 1"},
        {"b_yh", "1 = 1"},
        {"b_fklb", "1 = 1"},
        {"b_fkfs", "1 = 1"},
        {"b_bxgs", "1 = 1"},
        {"b_ghdw", "1 = 1"},
        {"b_ys", "memo = '远澜'"},
        {"b_jzpp", "jxsh = '100001'"},
        {"b_dbgs", "jxsh = '100001'"},
        {"b_clyb", "jxsh = '100001'"},
        {"b_swzc", "jxsh = '100001' and cllb = '金融'"},
        {"b_swzc", "jxsh = '100001' and cllb = '大客户'"},
        {"pzjg", "jxsh like '%100001%' and zt = '1'"},
        // The sales strategies, whose names the rebate editor offers, and the brands and series of cars.
        {"xscl", "jxsh = '100001' and zt = '1'"},
        {"ppcx", "pp = '大众'"},
        // The values the used-car buyer editor offers from the stored buyers.
        {"esc_jxs_gkjd", "jxsh = '100001' and coalesce(ylxh, '') <> '' and coalesce(dzcx, '') <> ''"},
        {"jxs_gkjd", "jxsh = '100001' and zhjg = '待定'"},
        {"jxs_gkjd", "jxsh = '100001' and zhjg = '已成交'"},
        {"jxs_gkjd", "jxsh = '100001' and zhjg = '已战败'"},
        {"jxs_gkjdnr", "jxsh = '100001'"},
        {"klb", "jxsh = '100001' and lb = '首次到店'"},
        {"klb", "jxsh = '100001' and lb = '首次到店' and coalesce(glzyh, '') = ''"},
        {"dhjl", "jxsh = '100001'"},
        {"xsht", "jxsh = '100001'"},
        {"htsk", "jxsh = '100001'"},
        {"jxsrkml", "jxsh = '100001'"},
        {"jxsrknr", "jxsh = '100001'"},
        {"jxs_clkc", "jxsh = '100001' and zt = '0'"},
        {"clmxzk", "jxsh = '100001'"},
        {"khda", "jxsh = '100001'"},
        // Lists that open on the current month of the demo.
        {"jxs_gkjd", "jxsh = '100001' and jqrq between '20261201' and '20261231'"},
        {"klb", "jxsh = '100001' and rq between '20261201' and '20261231'"},
        {"xsht", "jxsh = '100001' and qyrq between '20261201' and '20261231'"},
    };
    for (const auto& c : cases)
        EXPECT_GT(count(S("select count(*) from %1 where %2").arg(S(c.table), S(c.where))), 0)
            << c.table << " where " << c.where;
}

TEST_P(DemoInstallation, StockFollowsReceivingContractsAndArchive) {
    // Accepted notes put their vehicles on sale, the open note leaves them in transit, a contract
    // reserves its vehicle and the archived vehicle has left the stock; the two vehicles of the
    // November contracts stand in stock without a note, reserved; each outlet holds cars of its own
    // for sale.
    EXPECT_EQ(rows("select dph, zt, fgsh from jxs_clkc where jxsh = '100001' order by dph"),
              S("LYLE3CA26TK000201|0|,LYLE3CA26TK000202|0|10000101,LYLE3CA26TK000203|0|,LYLE3CA26TK000204|3|,"
                "LYLE3CA26TK000205|1|,LYLE3CA26TK000211|0|10000102,LYLS5CA26TK000102|1|,LYLS5CA26TK000103|0|,"
                "LYLS5CA26TK000104|3|,LYLS5CA26TK000105|1|,LYLS5CA26TK000111|0|10000101,"
                "LYLS5CA26TK000112|0|10000102"));
    for (const char* outlet : {"10000101", "10000102"})
        EXPECT_GT(count(S("select count(*) from jxs_clkc where jxsh = '100001' and fgsh = '%1' and zt = '0'")
                            .arg(QLatin1String(outlet))),
                  0)
            << outlet << " has no car to sell";
    EXPECT_EQ(
        rows("select dph, zt, coalesce(zzxsrq, '') from clmxzk where jxsh = '100001' and dph in (select dph "
             "from jxsrknr) order by dph"),
        S("LYLE3CA26TK000201|7|,LYLE3CA26TK000202|7|,LYLE3CA26TK000203|7|,LYLE3CA26TK000204|6|,"
          "LYLE3CA26TK000211|7|,LYLS5CA26TK000101|8|20261210,LYLS5CA26TK000102|7|,LYLS5CA26TK000103|7|,"
          "LYLS5CA26TK000104|6|,LYLS5CA26TK000111|7|,LYLS5CA26TK000112|7|"));
    // Records of earlier vehicles stand beside them in the states they ended in, the three vehicles
    // of the waybill on its way in transit ("3"), and the November contracts' two in stock ("7").
    EXPECT_EQ(rows("select zt from clmxzk where jxsh = '100001' and dph not in (select dph from jxsrknr) "
                   "order by zt"),
              S("2,3,3,3,3,5,7,7,8,9"));
    // The earlier sale is known to the after-sales system with its customer.
    EXPECT_EQ(
        rows("select v.khh, c.cz from t_clxx v inner join t_khxx c on c.fwzh = v.fwzh and c.fc = v.fc and "
             "c.khh = v.khh where v.dph = 'LYLE3CA26TK000199'"),
        S("100001000001|何先生"));
    // Stock rows take their prices from the price list.
    EXPECT_EQ(count("select count(*) from jxs_clkc k inner join pzjg p on p.wlh = k.wlh "
                    "where k.jxsh = '100001' and k.xsj = p.xsj and k.wddbj = p.wddbj"),
              12);
    // The reserved vehicle carries its contract's salesperson and customer.
    EXPECT_EQ(rows("select k.xsy, k.yhmc, k.qyrq from jxs_clkc k inner join xsht h on h.dph = k.dph "
                   "where h.htbh = '2612000002'"),
              S("张伟|郑先生|20261212"));
}

TEST_P(DemoInstallation, ContractsAgreeWithProspectsAndReceipts) {
    EXPECT_EQ(rows("select htbh, zt, cwzt, gclx, coalesce(dph, '') from xsht where jxsh = '100001' and "
                   "htbh not like 'D%' order by htbh"),
              S("2611000001|2|2|现车|LYLS5CA26TK000105,2611000002|3|2|现车|LYLE3CA26TK000205,"
                "2612000001|4|3|现车|LYLS5CA26TK000101,2612000002|1|2|现车|LYLS5CA26TK000102,"
                "2612000003|0|1|订车|"));
    // The order statistics' thirteen months before the current ones: twelve contracts a month, one of
    // them returned, none of them in November or December 2026.
    EXPECT_EQ(rows("select substr(qyrq, 1, 6), count(*) from xsht where jxsh = '100001' and htbh like 'D%' "
                   "group by substr(qyrq, 1, 6) having count(*) <> 12 or "
                   "sum(case when zt = '5' then 1 else 0 end) <> 1"),
              QString());
    EXPECT_EQ(rows("select min(qyrq), max(coalesce(jcrq, kprq, qyrq)), count(*) from xsht where "
                   "jxsh = '100001' and htbh like 'D%'"),
              S("20251002|20261027|156"));
    // A confirmed contract is written back into its prospect; an unconfirmed one is not yet.
    EXPECT_EQ(rows("select rtrim(x.htbh), g.zhjg, rtrim(coalesce(g.htbh, '')) from xsht x "
                   "inner join jxs_gkjd g on g.jxsh = x.jxsh and rtrim(g.zyh) = rtrim(x.gkjdh) "
                   "where x.jxsh = '100001' order by x.htbh"),
              S("2612000001|已成交|2612000001,2612000002|已成交|2612000002,2612000003|待定|"));
    // Paid so far = the net receipts; owed = estimated total - paid.
    EXPECT_EQ(count("select count(*) from xsht x where x.jxsh = '100001' and (x.yfk <> (select "
                    "coalesce(sum(h.je - coalesce(h.zcje, 0)), 0) from htsk h where h.htbh = x.htbh) "
                    "or x.qkje <> x.ygzje - x.yfk)"),
              0);
    // The handed-over contract has its archive row.
    EXPECT_EQ(rows("select a.zt, a.xsy, a.htbh from khda a inner join xsht x on rtrim(x.dph) = rtrim(a.dph) "
                   "where x.htbh = '2612000001'"),
              S("0|王芳|2612000001"));
    // Visits and calls linked to a prospect point at an existing one.
    EXPECT_EQ(
        count(
            "select count(*) from klb k where k.jxsh = '100001' and coalesce(k.glzyh, '') <> '' and "
            "not exists (select 1 from jxs_gkjd g where g.jxsh = k.jxsh and rtrim(g.zyh) = rtrim(k.glzyh))"),
        0);
    EXPECT_EQ(
        count(
            "select count(*) from dhjl d where d.jxsh = '100001' and coalesce(d.glzyh, '') <> '' and "
            "not exists (select 1 from jxs_gkjd g where g.jxsh = d.jxsh and rtrim(g.zyh) = rtrim(d.glzyh))"),
        0);
    // A call lasts its whole minutes, rounded up, from the start of the talk to the hang-up.
    const QString seconds =
        S("(cast(substr(%1, 1, 2) as integer) * 3600 + cast(substr(%1, 3, 2) as integer) * 60 "
          "+ cast(substr(%1, 5, 2) as integer))");
    const QString talked = seconds.arg(S("gdsj")) + S(" - ") + seconds.arg(S("substr(thsj, 9, 6)"));
    EXPECT_EQ(count(S("select count(*) from dhjl where jxsh = '100001' and not (thsc * 60 >= %1 and "
                      "(thsc - 1) * 60 < %1)")
                        .arg(talked)),
              0);
    // Follow-up counts agree with the follow-up rows.
    EXPECT_EQ(count("select count(*) from jxs_gkjd g where g.jxsh = '100001' and g.gjcs <> (select count(*) "
                    "from jxs_gkjdnr n where n.jxsh = g.jxsh and n.zyh = g.zyh)"),
              0);
}

TEST_P(DemoInstallation, NewDocumentNumbersContinueAfterTheDemoRows) {
    const struct {
        const char* call;
        const char* next;
    } cases[] = {
        {"exec sp_getddh 'jxs_gkjd', '2612', '100001'", "261200008"},
        {"exec sp_getddh 'klb', '2612', '100001'", "261200010"},
        {"exec sp_getddh 'htsk', '2612', '100001'", "261200003"},
        {"exec sp_getzyh 'jxsrkml', '202612', '100001'", "2026120003"},
        {"exec sp_getzyh 'dhjl', '202612', '100001'", "2026120004"},
    };
    auto conn = ts.connect();
    for (const auto& c : cases) {
        DataPacket p = conn->getRecords(S("dsp_tmp"), S(c.call), {});
        ASSERT_EQ(p.rows.size(), 1u) << c.call;
        EXPECT_EQ(p.rows[0][0].toString(), S(c.next)) << c.call;
    }
}

TEST_P(DemoInstallation, EveryViewSelectsAndTheDealerViewsShowTheDemo) {
    const QString sql = ts.db().dialect() == QLatin1String("sqlite")
                            ? S("select name from sqlite_master where type = 'view' union all select name "
                                "from sqlite_temp_master where type = 'view' order by name")
                            : S("select table_name from information_schema.views "
                                "where table_schema = current_schema() order by table_name");
    QStringList views;
    {
        auto st = ts.db().prepare(sql);
        while (st->step())
            views << st->textValue(0);
    }
    ASSERT_FALSE(views.isEmpty());
    for (const QString& view : views)
        EXPECT_EQ(tryQuery(S("select * from %1").arg(view)), QString()) << view.toStdString();

    const struct {
        const char* view;
        const char* where;
    } cases[] = {
        {"V_Getfgsjc", "jxsh = '100001'"}, {"v_gkjd", "jxsh = '100001'"},
        {"v_gkjdgj", "jxsh = '100001'"},   {"v_zbfx", "jxsh = '100001'"},
        {"v_xsht", "jxsh = '100001'"},     {"v_htsk", "jxsh = '100001'"},
        {"v_zyxx", "fwzh = '100001'"},     {"v_khda", "jxsh = '100001' and fxc <> ''"},
        {"V_JXSKC", "jxsh = '100001'"},    {"view_clkc", "jxsh = '100001'"},
        {"v_jxskl", "jxsh = '100001'"},    {"v_jxsrkml", "jxsh = '100001'"},
        {"view_klb", "jxsh = '100001'"},   {"view_cxkc", "jxsh = '100001'"},
        {"v_jxsfgs", "jxsh = '100001'"},   {"v_dxjl_all", "jxsh = '100001'"},
    };
    for (const auto& c : cases)
        EXPECT_GT(count(S("select count(*) from %1 where %2").arg(S(c.view), S(c.where))), 0)
            << c.view << " where " << c.where;
}

TARVIK_ON_EVERY_BACKEND(DemoInstallation);

} // namespace
