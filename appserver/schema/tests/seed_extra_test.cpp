// Seed rows of a fresh dealer database: parameters, catalogues, code lists and report item lists.
#include "appserver/schema/tests/queryrows.h"
#include "testing/testparams.h"
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {

using tarvik::S;

class SeedRows : public ::testing::TestWithParam<TestBackend> {
  protected:
    QString rows(const char* sql) { return queryRows(ts, S(sql)); }
    QString text(const char* sql) { return ts.scalar(S(sql)).toString(); }
    int count(const QString& sql) { return ts.scalar(sql).toInt(); }
    // The function catalogue row of a code as caption|menu|key|right, "~" for a null column; empty
    // when the code has no row.
    QString functionRow(const char* gndm) {
        return ts
            .scalar(QStringLiteral(
                        "select coalesce(gnmc, '~') || '|' || coalesce(sfcd, '~') || '|' || "
                        "coalesce(gnpy, '~') || '|' || coalesce(qxdm, '~') from xtgn_jxs where gndm = '%1'")
                        .arg(S(gndm)))
            .toString();
    }
    TestServer ts{GetParam()};
};

TEST_P(SeedRows, DatabaseIsAtTheCurrentSchemaVersion) {
    EXPECT_EQ(text("select mc from cssz where bh = 'DB'"), S("1.14.0814.01"));
    EXPECT_EQ(count(S("select count(*) from cssz where bh = 'DB'")), 1);
}

TEST_P(SeedRows, CountsPerTable) {
    struct Case {
        const char* table;
        const char* where;
        int rows;
    };
    const Case cases[] = {
        {"cssz", "1=1", 17},
        {"jxs_cssz", "jxsh = '888888' and fgsh = ''", 15},
        {"jxs_cssz", "jxsh <> '888888'", 0},
        {"xtgn_jxs", "1=1", 590},
        {"xtgn", "1=1", 82},
        {"js_gn", "1=1", 52},
        {"b_khlb", "jxsh is null", 5},
        {"b_khlb", "jxsh = '888888'", 5},
        {"b_lffs", "1=1", 13},
        {"b_fkfs", "1=1", 5},
        {"b_hs", "1=1", 5},
        {"b_dkhlx", "1=1", 8},
        {"b_swzc", "jxsh = '000000'", 4},
        {"b_xslx", "1=1", 3},
        {"b_xstj", "1=1", 8},
        {"shnrwh", "1=1", 4},
        {"jyybbzk", "1=1", 63},
        {"escywmlhs_bzk", "1=1", 33},
        {"xsrgk_bzk", "1=1", 33},
    };
    for (const Case& c : cases) {
        const QString sql = QStringLiteral("select count(*) from %1 where %2").arg(S(c.table), S(c.where));
        EXPECT_EQ(count(sql), c.rows) << sql.toStdString();
    }
}

// Exact rows, nulls shown as "~"; blanks inside the values are part of them.
TEST_P(SeedRows, ExactRows) {
    struct Case {
        const char* sql;
        const char* row;
    };
    const Case cases[] = {
        {"select mc || '|' || memo || '|' || bz from cssz where bh = 'XD'",
         "25,25|潜客计划行动短信提醒时间，第一个时间提醒销售顾问，第二个提醒销售经理|1"},
        {"select mc || '|' || memo || '|' || coalesce(bz, '~') from cssz where bh = 'X1'",
         "1|经销商调拨车辆后是否有接受经销商(0:无1:有)|~"},
        {"select mc || '|' || bz from cssz where bh = 'JG'", "5|1"},
        {"select mc || '|' || memo from cssz where bh = 'DK'", "80|系统升级端口号"},
        {"select mc || '|' || memo from jxs_cssz where jxsh = '888888' and bh = 'BXFKFS'",
         "自付|合同保险默认付款方式(自付,代收)"},
        {"select '[' || mc || ']' from jxs_cssz where jxsh = '888888' and bh = 'ZBIPDX'", "[]"},
        {"select mc from jxs_cssz where jxsh = '888888' and bh = 'ESCRK'", "0"},
        {"select ms || '|' || ts from b_khlb where lb = 'C级' and jxsh = '888888'", "3月成交|15"},
        {"select mc from b_lffs where dm = '11'", "经销商上门推销"},
        {"select mc from b_fkfs where dm = '05'", "银行转账"},
        {"select hsywm || '|' || csgs || '|' || jl from b_hs where id = '5'",
         "QIRN_VT_KC(cx,rq1,rq2)|3|QIRN_VT_KC(A4,20130901,20120930)"},
        {"select hszwm || hsywm || csgs || fhlx || yt || jl || memo from b_hs where id = '1'", "2345678"},
        {"select mc from b_dkhlx where dm = 'dkhzl'", "租赁大用户"},
        {"select cllb || '|' || clmc from b_swzc where dm = '0202'", "大客户|知名企业"},
        {"select mc from b_xstj where dm = '08'", "摇号"},
        {"select nr from shnrwh where px = 4", "开票处理"},
        {"select '[' || xmmc || ']' from jyybbzk where xmbh = 'B03'", "[  商业保险总额]"},
        {"select '[' || xmmc || ']' from jyybbzk where xmbh = 'B0901'", "[  延保台次]"},
        {"select '[' || xmmc || ']' from jyybbzk where xmbh = 'B10'", "[    车上人员保险收入]"},
        {"select '[' || xmmc || ']' from jyybbzk where xmbh = 'H'",
         "[销售部总营业毛利=(销售部营业价-总费用)]"},
        {"select memo from jyybbzk where xmbh = 'F'", "(销售总差价D-应收款扣减E)/1.17"},
        {"select '[' || xmmc || ']' from escywmlhs_bzk where xmbh = 'E07'", "[ 验车费]"},
        {"select '[' || kpi_desc || ']' from xsrgk_bzk where kpi_code = 'D01'", "[ ]"},
        {"select '[' || kpi_desc || ']' from xsrgk_bzk where kpi_code = 'A02'",
         "[数据来源于主管审核后的统计数据 ]"},
        {"select trim(kpi_code_father) || '|' || kpi from xsrgk_bzk where kpi_code = 'C05'",
         "C|展厅下定率(g/(e+f))"},
        {"select name || '|' || pos from js_gn where code = '23.05'", "BBS|53"},
        {"select '[' || gnpx || '|' || gndm || '|' || pyjc || ']' from xtgn where gnmc = '客户分析'",
         "[01        |B01       |B03       ]"},
        {"select pyjc from xtgn where gndm = 'G2012'", "DKHS"},
        {"select count(*) from xtgn where gndm = 'S0103     '", "4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(c.sql), S(c.row)) << c.sql;
    EXPECT_EQ(rows("select lb from b_khlb where jxsh is null order by id"), S("O级,H级,A级,B级,C级"));
    EXPECT_EQ(rows("select mc from b_xslx order by dm"), S("直销,批发,转卖"));
}

// The catalogue after the steps' moves, renames and deletes.
TEST_P(SeedRows, FunctionCatalogueAfterMovesAndRenames) {
    struct Case {
        const char* gndm;
        const char* row; // caption|menu|key|right, "~" for null; empty when the code must not exist
    };
    const Case cases[] = {
        {"B0409", "装潢品库存|1|ZHKCGL|B040504"}, // moved from B040504, renamed
        {"B040504", ""},
        {"B040604", "审核|~|~|B050604"}, // the code written with a trailing blank, moved
        {"B04050104", ""},
        {"B040605", "导出|~|~|B050605"},
        {"B040807", "导出|~|~|B050807"},
        {"B011006", "导出|~|~|B011006"}, // B0501.. moved to B0110..
        {"B050106", ""},
        {"B010007", "导出|~|~|B010707"}, // B0106.. moved to B0100..
        {"B010607", ""},
        {"B010801", "潜客跟进记录|1|GJJL|B0113"},
        {"B0204", "优惠审核|1|YHSH|B0204"}, // deleted, then added again
        {"B0114", "热线管理|0|RXGL|B0114"},
        {"B0701", "收购潜在客户|1|ESC_QZKHSG|B0901"},
        {"B070107", "审核|||B090107"},
        {"B070108", ""}, // the older used-car tree is gone
        {"B070208", "打印|||B090208"},
        {"B070401", "检索|||B090401"},
        {"B070411", "撤销|||B090411"},
        {"B0707", "款项处理|1|ESC_CW|B0907"},
        {"B010)", "网络客流|1|WLKL|B010)"},
        {"B010)05", "删除|||B010)05"},
        {"B020123", "用品部确认|~|~|B010623"},
        {"B0206", "延保处理|1|YBCL|B0206"},
        {"B020606", "撤销|||B020606"},
        {"S0111", "精品礼包|1|JPLB|S0111"},
        {"B0504", "广告预算|1|GGYS|B0609"},
        // Base rows that the steps rename, move or hide.
        {"B0100", "来电客流|1|DHJL|B0107"}, // B0106 电话记录, renamed and moved
        {"B0106", ""},
        {"B0101", "到店客流|1|DDKL|B0101"},
        {"B0108", "其他|1||B0113"},         // became a group over the follow-up records
        {"B0110", "客户关怀|1|KHGH|B0110"}, // moved from B0501
        {"B0501", ""},
        {"B0405", "库存处理|0||B040500"}, // emptied group, hidden
        {"B0406", "移库管理|1|YKCL|B0506"},
        {"B0408", "调拨处理|1|DBCL|B0508"},
        {"S03", "信息交流|1||B08"}, // B08.. moved to the system tree
        {"S0301", "通知公告|1|TZGG|B0801"},
        {"S030102", "下载|||B080102"},
        {"B08", ""},
        {"B0801", ""},
        {"R0111", "潜客级别管控|1|JXSJBGK|R0111"},
        {"R0201", "潜客信息收集|1|QZKHHZ|R0201"},
        {"S0209", "二级网点|1|EJWD|S0209"},
        {"R0203", "销售部KPI达成状况|0|XSBKPI|R0203"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(functionRow(c.gndm), S(c.row)) << c.gndm;
    EXPECT_EQ(count(S("select count(*) from xtgn_jxs where gndm like '% '")), 0);
    EXPECT_EQ(
        count(S("select count(*) from (select gndm from xtgn_jxs group by gndm having count(*) > 1) d")), 0);
    EXPECT_EQ(count(S("select count(*) from xtgn_jxs where memo = ''")), 9);
    // The rights of every form's checks added by 1.14.0813.01 (seventy entries) and the entries of the
    // forms the function codes open added by 1.14.0814.01 (seventeen) carry no memo either.
    EXPECT_EQ(count(S("select count(*) from xtgn_jxs where memo is null")), 581);
}

// The main entries of the three trees, each with its function code, caption and right.
TEST_P(SeedRows, FunctionCatalogueHoldsTheMainEntries) {
    struct Case {
        const char* gndm;
        const char* row; // caption|menu|key|right
    };
    const Case cases[] = {
        {"B01", "客户管理|1||B01"},
        {"B0102", "潜在客户管理|1|GKJD|B0102"},
        {"B010701", "客户档案|1|KHDA|B0108"},
        {"B0201", "销售合同|1|XSHT|B0106"},
        {"B0301", "预收处理|1|YSCL|B0401"},
        {"B0401", "车辆入库|1|RKCL|B0501"},
        {"B0403", "库存管理|1|KCGL|B0503"},
        {"B0903", "月确认计划|1|YQRJH|B0203"},
        {"B1101", "员工管理|1|YGGL|B0701"},
        {"R0101", "来访流量统计|1|JXSLLTJ|R0101"},
        {"R0107", "流失客户分析|1|JXSZBFX|R0105"},
        {"S0201", "操作员管理|1|CZY|S0201"},
        {"S0211", "审核流程设置|1|SHSZ|S0211"},
        // action rows under their function, with the right the button checks
        {"B020101", "检索|||B010601"},
        {"B030108", "特殊开票|~|~|B040108"},
        {"B040313", "隐藏|||B050313"},
        {"B091005", "发送|||B020405"},
        {"R04020402", "运行|||R04020402"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(functionRow(c.gndm), S(c.row)) << c.gndm;
    EXPECT_EQ(rows("select gndm from xtgn_jxs where length(gndm) = 3 order by gndm"),
              S("B01,B02,B03,B04,B05,B06,B07,B09,B10,B11,R01,R02,R03,R04,S01,S02,S03"));
}

// The trees are built by code length: every node needs its parent, and a node shown in a tree needs a
// shown parent, or it would hang under the wrong node.
TEST_P(SeedRows, FunctionCatalogueNodesHaveTheirParents) {
    EXPECT_EQ(rows("select a.gndm from xtgn_jxs a where length(a.gndm) > 3 and not exists "
                   "(select 1 from xtgn_jxs b where b.gndm = substr(a.gndm, 1, length(a.gndm) - 2))"),
              QString());
    EXPECT_EQ(rows("select a.gndm from xtgn_jxs a where length(a.gndm) > 3 and a.sfcd = '1' and not exists "
                   "(select 1 from xtgn_jxs b where b.gndm = substr(a.gndm, 1, length(a.gndm) - 2) "
                   "and b.sfcd = '1')"),
              QString());
    EXPECT_EQ(rows("select gndm from xtgn_jxs where length(gndm) not in (3, 5, 7, 9) or qxdm is null or "
                   "qxdm = '' or substr(gndm, 1, 1) not in ('B', 'R', 'S')"),
              QString());
}

// Every right code that the dispatcher checks can be granted: a catalogue row carries it.
TEST_P(SeedRows, FunctionCatalogueCarriesEveryDispatcherRight) {
    const char* const rights[] = {
        "B0101", "B0102", "B0103", "B0104", "B0105", "B0106", "B0107", "B0108", "B0109", "B010)",   "B0110",
        "B0111", "B0112", "B0113", "B0114", "B0115", "B0116", "B0201", "B0202", "B0203", "B0204",   "B0205",
        "B0206", "B0207", "B0209", "B0210", "B0301", "B0302", "B0303", "B0305", "B0306", "B0310",   "B0311",
        "B0312", "B0313", "B0314", "B0315", "B0401", "B0402", "B0403", "B0404", "B0405", "B040504", "B0410",
        "B0411", "B0501", "B0502", "B0503", "B0504", "B0505", "B0506", "B0507", "B0508", "B0509",   "B0601",
        "B0602", "B0603", "B0604", "B0605", "B0606", "B0607", "B0608", "B0609", "B0610", "B0701",   "B0702",
        "B0703", "B0704", "B0705", "B0706", "B0707", "B0708", "B0709", "B0801", "B0802", "B0803",   "B1002",
        "B1003", "R0101", "R0102", "R0103", "R0104", "R0105", "R0106", "R0108", "R0111", "R0210",   "R0211",
        "R0291", "R0292", "R0293", "R0294", "R0306", "R0401", "R0402", "S0100", "S0101", "S0102",   "S0103",
        "S0109", "S0110", "S0111", "S0201", "S0202", "S0204", "S0206", "S0209", "S0211",
    };
    for (const char* r : rights)
        EXPECT_GE(count(QStringLiteral("select count(*) from xtgn_jxs where qxdm = '%1'").arg(S(r))), 1) << r;
}

TARVIK_ON_EVERY_BACKEND(SeedRows);

} // namespace
