// Seed rows of a fresh dealer database: parameters, catalogues, code lists and report item lists.
#include "platform/testing/testparams.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {

QString S(const char* utf8) {
    return QString::fromUtf8(utf8);
}

class SeedRows : public ::testing::TestWithParam<TestBackend> {
  protected:
    // Rows of a query: values right-trimmed (char columns come padded from some servers) and joined
    // with "|", rows with ",".
    QString rows(const char* sql) {
        QStringList out;
        auto st = ts.db().prepare(S(sql));
        while (st->step()) {
            QStringList vals;
            for (int i = 0; i < st->columnCount(); ++i) {
                QString v = st->value(i).toString();
                while (v.endsWith(QLatin1Char(' ')))
                    v.chop(1);
                vals << v;
            }
            out << vals.join(QLatin1Char('|'));
        }
        return out.join(QLatin1Char(','));
    }
    QString text(const char* sql) { return ts.scalar(S(sql)).toString(); }
    int count(const QString& sql) { return ts.scalar(sql).toInt(); }
    TestServer ts{GetParam()};
};

TEST_P(SeedRows, DatabaseIsAtTheCurrentSchemaVersion) {
    EXPECT_EQ(text("select mc from cssz where bh = 'DB'"), S("1.14.0809.01"));
    EXPECT_EQ(count(S("select count(*) from cssz where bh = 'DB'")), 1);
}

TEST_P(SeedRows, CountsPerTable) {
    struct Case {
        const char* table;
        const char* where;
        int rows;
    };
    const Case cases[] = {
        {"cssz", "1=1", 16},
        {"jxs_cssz", "jxsh = '888888' and fgsh = ''", 15},
        {"jxs_cssz", "jxsh <> '888888'", 0},
        {"xtgn_jxs", "1=1", 178},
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
    };
    for (const Case& c : cases) {
        const QString sql =
            QStringLiteral(
                "select coalesce(gnmc, '~') || '|' || coalesce(sfcd, '~') || '|' || "
                "coalesce(gnpy, '~') || '|' || coalesce(qxdm, '~') from xtgn_jxs where gndm = '%1'")
                .arg(S(c.gndm));
        EXPECT_EQ(ts.scalar(sql).toString(), S(c.row)) << c.gndm;
    }
    EXPECT_EQ(count(S("select count(*) from xtgn_jxs where gndm like '% '")), 0);
    EXPECT_EQ(
        count(S("select count(*) from (select gndm from xtgn_jxs group by gndm having count(*) > 1) d")), 0);
    EXPECT_EQ(count(S("select count(*) from xtgn_jxs where memo = ''")), 9);
    EXPECT_EQ(count(S("select count(*) from xtgn_jxs where memo is null")), 169);
}

TARVIK_ON_EVERY_BACKEND(SeedRows);

} // namespace
