// Schema steps 1.13.0406.01 to 1.13.1231.01 (see steps_1_08.cpp for how procedures and the triggers
// of later steps stand). Views whose form in force a later step gives stay in the layer.
#include "appserver/schema/stepdata.h"

namespace tarvik::schema {

namespace {

QVector<Op> columnsOf(const char* table, const char* type, std::initializer_list<const char*> names) {
    QVector<Column> c;
    for (const char* n : names)
        c << col(n, type);
    return addColumns(table, c);
}

// A column added only when the database lacks it.
Piece addMissing(const char* table, Column c) {
    return Piece{Guard{CheckKind::Column, u(table), c.name, false}, {addColumn(table, c)}};
}

// A table made only when the database lacks it.
Piece createMissing(Op create) {
    return Piece{Guard{CheckKind::Table, create.table, QString(), false}, {create}};
}

Piece plain(QVector<Op> ops) {
    return Piece{Guard{}, std::move(ops)};
}

Step guardedStep(const char* version, QVector<Piece> pieces) {
    Step st;
    st.version = st.stores = u(version);
    st.pieces = std::move(pieces);
    return st;
}

// A dealer parameter for every dealer, without an outlet.
Op dealerParameter(const char* bh, const char* mc, const char* memo) {
    return data(QStringLiteral("insert into jxs_cssz (jxsh, bh, mc, memo) select jxsh, ?, ?, ? from jxsk"),
                {u(bh), u(mc), u(memo)});
}

// True at the one site whose company name the steps test for its own switches.
const char* const kSiteTest = "exists (select 1 from cssz where mc = 'Varnholt')";

Op viewOf(const char* name, const char* select) {
    return createView(name, u(select));
}

// Contracts with their stock vehicle between approval and handover, for the outbound inspection.
QString handoverView(const char* condition, bool withPayments) {
    return u("select x.htbh, x.jxsh, x.xh, x.wlh, x.cpms, x.clys, x.dph, x.fdjh, c.kw, c.rq1, c.rq2, x.zt, "
             "x.yhmc, "
             "x.lxr, x.lxrdh, x.sfzh, c.ysrksj, x.yhdk, x.fkfs, x.sp, x.cph, x.spr, x.sprq, x.fgsh, x.yhqr") +
           (withPayments ? QStringLiteral(", x.yfk, x.ygzje") : QString()) +
           QStringLiteral(" from xsht x inner join jxs_clkc c on c.dph = x.dph where ") + u(condition);
}

// Every stock column with the price list's description (made again when the stock gains columns).
Op stockView() {
    return createView(
        "view_clkc",
        QStringLiteral("select k.*, pzjg.cpms from jxs_clkc k left outer join pzjg on k.wlh = pzjg.wlh"));
}

// The change stamp that the head-office upload reads.
const char* const kStamped[] = {"klb", "jxsrkml", "xsht", "bxdl", "khda", "khhf", "clmxzk", "jxs_gkjd"};

QVector<Op> copyMappingTables() {
    QVector<Column> mx = {col("id", "int", true), col("pxh", "int", true), col("y_zd", "varchar(200)", true),
                          col("y_zdmc", "varchar(400)")};
    static const char* const d[] = {"mb_d1",  "mb_d2",  "mb_d3",  "mb_d4",  "mb_d5",  "mb_d6",  "mb_d7",
                                    "mb_d8",  "mb_d9",  "mb_d10", "mb_d11", "mb_d12", "mb_d13", "mb_d14",
                                    "mb_d15", "mb_d16", "mb_d17", "mb_d18", "mb_d19", "mb_d20"};
    static const char* const v[] = {"mb_v1",  "mb_v2",  "mb_v3",  "mb_v4",  "mb_v5",  "mb_v6",  "mb_v7",
                                    "mb_v8",  "mb_v9",  "mb_v10", "mb_v11", "mb_v12", "mb_v13", "mb_v14",
                                    "mb_v15", "mb_v16", "mb_v17", "mb_v18", "mb_v19", "mb_v20"};
    for (int i = 0; i < 10; ++i)
        mx << col(d[i], "int") << col(v[i], "varchar(100)");
    mx << col("zdlb", "int");
    for (int i = 10; i < 20; ++i)
        mx << col(d[i], "int") << col(v[i], "int");
    return {createTable("t_copy_mx", mx, {"id", "pxh", "y_zd"}),
            createTable("t_copy",
                        {col("id", "int", true), col("cp", "varchar(100)"), col("lb", "varchar(100)"),
                         col("mb_xtmc", "varchar(200)"), col("mb_threadName", "varchar(200)"),
                         col("mb_className", "varchar(200)"), col("mb_titleName", "varchar(200)"),
                         col("mb_titleOtherName", "varchar(200)")},
                        {"id"})};
}

Op returnVisits() {
    return createTable("khhf",
                       {col("yhmc", "varchar(500)"),
                        col("sj", "varchar(50)"),
                        col("lxdh", "varchar(50)"),
                        col("jtdz", "varchar(500)"),
                        col("xsy", "varchar(50)"),
                        col("khfsj", "varchar(60)"),
                        col("xh", "varchar(100)"),
                        col("dph", "varchar(17)", true),
                        col("ybkh", "varchar(500)"),
                        col("lkh", "varchar(500)"),
                        col("gcrq", "varchar(8)"),
                        col("fgbcgyy", "varchar(500)"),
                        col("hfr", "varchar(50)"),
                        col("hffs", "varchar(50)"),
                        col("hfrq", "varchar(8)"),
                        col("hfsj", "varchar(6)"),
                        col("zf", "float"),
                        col("zmyd", "varchar(50)"),
                        col("hflx", "varchar(50)", true),
                        col("sfjy", "char(1)"),
                        col("jynr", "varchar(500)"),
                        col("sfts", "char(1)"),
                        col("tsnr", "varchar(500)"),
                        col("memo", "varchar(500)"),
                        col("lywj", "varchar(100)"),
                        col("jxsh", "varchar(20)"),
                        col("wjlx", "varchar(200)")},
                       {"dph", "hflx"});
}

QVector<Op> questionnaires() {
    return {dropTableIfExists("hfwj"),
            createTable("hfwj",
                        {col("dph", "varchar(17)", true), col("hflx", "varchar(50)", true),
                         col("wjlx", "varchar(100)", true), col("bh", "varchar(50)", true),
                         col("wt", "varchar(1000)"), col("myd", "varchar(50)"), col("memo", "varchar(500)")}),
            dropTableIfExists("wjwh"),
            createTable("wjwh", {col("wjlx", "varchar(100)", true), col("bh", "varchar(50)", true),
                                 col("wt", "varchar(1000)"), col("myd", "varchar(50)"),
                                 col("memo", "varchar(500)")})};
}

QVector<Op> staffColumns() {
    QVector<Op> ops = columnsOf("czy", "varchar(10)", {"fwzh"});
    ops += addColumns("t_khgh",
                      {col("hdzt", "varchar(200)"), col("hdnr", "varchar(800)"), col("TXJG", "varchar(20)")});
    return ops;
}

QVector<Op> staffHeadOfficeColumns() {
    return addColumns("zyxx", {col("BZMC", "varchar(50)"),
                               col("QQ", "varchar(15)"),
                               col("FWPP", "varchar(20)"),
                               col("XZ", "varchar(10)"),
                               col("LLMM", "varchar(20)"),
                               col("DBED", "numeric(18,2)"),
                               col("GSYH", "numeric(18,0)", false, "0"),
                               col("CLYH", "numeric(18,0)", false, "0"),
                               col("UpdateRQ", "datetime"),
                               col("FWXJ", "varchar(1)"),
                               col("XZBZ", "smallint", false, "0"),
                               col("ZYGH", "varchar(20)"),
                               col("WSB", "char(1)"),
                               col("xspq", "varchar(20)"),
                               col("swdb", "varchar(20)"),
                               col("SSLDDM", "char(6)"),
                               col("gwlb", "varchar(100)"),
                               col("gwbh", "varchar(20)"),
                               col("gz", "varchar(20)"),
                               col("zt_kgkb", "varchar(100)"),
                               col("DDCJ", "varchar(50)"),
                               col("DDGX", "char(100)")});
}

// A catalogue row added only when its code is missing.
Op menuWhenMissing(const char* gndm, const char* gnmc, const char* qxdm, const char* sfcd, const char* gnpy,
                   const char* memo = nullptr) {
    return data(
        QStringLiteral("insert into xtgn_jxs (gndm, gnmc, memo, sfcd, gnpy, qxdm) select ?, ?, ?, ?, ?, ? "
                       "where not exists (select 1 from xtgn_jxs where gndm = ?)"),
        {u(gndm), u(gnmc), textOrNull(memo), textOrNull(sfcd), textOrNull(gnpy), u(qxdm), u(gndm)});
}

// A dealer parameter deleted and given again to every dealer, with an empty outlet.
QVector<Op> renewedDealerParameter(const char* bh, const char* mc, const char* memo) {
    return {data(QStringLiteral("delete from jxs_cssz where bh = ?"), {u(bh)}),
            data(QStringLiteral(
                     "insert into jxs_cssz (jxsh, fgsh, bh, mc, memo) select jxsh, '', ?, ?, ? from jxsk"),
                 {u(bh), u(mc), u(memo)})};
}

Op codeTable(const char* table, const char* codeType, const char* nameType) {
    return createTable(table, {col("dm", codeType, true), col("mc", nameType, true)}, {"dm"});
}

QVector<Column> numerics(const char* type, std::initializer_list<const char*> names) {
    QVector<Column> c;
    for (const char* n : names)
        c << col(n, type);
    return c;
}

Op reportFunctions() {
    QVariantList v = {u("1"), u("2"), u("3"), 4, u("5"), u("6"), u("7"), u("8")};
    const char* const rows[][6] = {{"2", "入库统计", "QIRN_VT_RK", "入库统计类",
                                    "QIRN_VT_RK(A4,20130901,20120930)", "该函数调用后返回一个入库统计的结果"},
                                   {"3", "销售统计", "QIRN_VT_SX", "销售统计类",
                                    "QIRN_VT_SX(A4,20130901,20120930)", "该函数调用后返回一个销售统计的结果"},
                                   {"4", "库存统计", "QIRN_VT_KC", "库存统计类",
                                    "QIRN_VT_KC(A4,20130901,20120930)", "该函数调用后返回一个库存统计的结果"},
                                   {"5", "库存统计2", "QIRN_VT_KC(cx,rq1,rq2)", "库存统计类2",
                                    "QIRN_VT_KC(A4,20130901,20120930)",
                                    "该函数调用后返回一个库存统计的结果"}};
    for (const auto& r : rows)
        v << u(r[0]) << u(r[1]) << u(r[2]) << 3 << u("String") << u(r[3]) << u(r[4]) << u(r[5]);
    return insertRows("insert into b_hs (id, hszwm, hsywm, csgs, fhlx, yt, jl, memo)", 8, v);
}

QVector<Piece> step0917() {
    QVector<Piece> p;
    p << plain(
        {menu("B0204", "优惠审核", "B0204", "1", "YHSH"), menu("B0410", "PDI检查", "B0410", "0", "PDIJC"),
         menu("B0411", "PDI项目维护", "B0411", "0", "PDIXMWH"),
         menu("B0604", "销售价格方案", "B0604", "1", "XSJGFA"),
         menu("R0402", "自定义报表", "R0402", "1", "ZDYBB"), menu("B0605", "资金计划", "B0605", "1", "ZJJH"),
         menu("B0412", "库间维护", "B0412", "1", "KJWH"),
         insertRows("insert into xtgn (gnpx, gndm, gnmc, memo, sfcd, pyjc)", 6,
                    {u("2002"), u("G2002"), u("返利管理"),     QVariant(), u("1"), u("FLGL"),
                     u("2003"), u("G2003"), u("资金计划"),     QVariant(), u("1"), u("ZJJH"),
                     u("0212"), u("B0212"), u("进销存月报"),   QVariant(), u("1"), u("B0402"),
                     u("2004"), u("G2004"), u("销售价格方案"), u(""),      u("1"), u("JGFA")})});
    // The rebates per vehicle stand in the base in their later form.
    p << plain({dropTableIfExists("b_xslx"), codeTable("b_xslx", "varchar(10)", "varchar(40)"),
                dropTableIfExists("b_xstj"), codeTable("b_xstj", "varchar(10)", "varchar(40)")});
    {
        // The sales types depend on the site.
        QVariantList common = {u("01"), u("直销"), u("02"), u("批发"), u("03"), u("转卖")};
        QVariantList site = {u("01"), u("展厅"),     u("02"), u("非定点二级网店"), u("03"), u("大客"),
                             u("04"), u("电话营销"), u("05"), u("内部介绍")};
        QVector<Op> ops;
        for (int i = 0; i < common.size(); i += 2)
            ops << data(QStringLiteral("insert into b_xslx (dm, mc) select ?, ? where not ") + u(kSiteTest),
                        {common[i], common[i + 1]});
        for (int i = 0; i < site.size(); i += 2)
            ops << data(QStringLiteral("insert into b_xslx (dm, mc) select ?, ? where ") + u(kSiteTest),
                        {site[i], site[i + 1]});
        QVariantList channels;
        int n = 0;
        for (const char* mc :
             {"外销", "报批", "本品牌置换", "非本品牌置换", "军车", "其他", "他店置换", "摇号"})
            channels << QStringLiteral("%1").arg(++n, 2, 10, QLatin1Char('0')) << u(mc);
        ops << insertRows("insert into b_xstj (dm, mc)", 2, channels);
        p << plain(ops);
    }
    p << plain(addColumns("xsht", {col("zssyx", "varchar(20)", false, "'否'"), col("xstj", "varchar(40)"),
                                   col("gzdw", "varchar(50)"), col("clsyd", "varchar(20)"),
                                   col("clybqx", "varchar(20)"), col("clybje", "float")}));
    {
        QVector<Column> c = {col("jxsh", "char(10)", true), col("jcxmdm", "char(4)", true),
                             col("jcxmmc", "char(40)", true), col("pdirkbz", "char(1)", true)};
        for (const char* n : {"pdircbz", "pdibz1", "pdibz3", "pdibz6", "pdibz12", "pdickbz"})
            c << col(n, "char(1)", true, "'1'");
        p << plain({createTable("jxs_pdijcxm", c, {"jxsh", "jcxmdm"})});
    }
    p << plain(addColumns(
        "jxs_clkc", {col("rq1_pdijc", "varchar(8)", true, "''"), col("rq3_pdijc", "varchar(8)", true, "''"),
                     col("rq6_pdijc", "varchar(8)", true, "''"), col("rq12_pdijc", "varchar(8)", true, "''"),
                     col("xzbz", "varchar(1)", true, "'0'")}));
    p << plain({viewOf("v_clxx_pdijc", R"(select k.jxsh, k.wlh, p.cpms, k.ys, k.dph, k.scrq,
       coalesce(k.rq1_pdijc, '') as rq1, coalesce(k.rq3_pdijc, '') as rq3,
       coalesce(k.rq6_pdijc, '') as rq6, coalesce(k.rq12_pdijc, '') as rq12,
       k.kw, k.fdjh, k.xzbz, k.zt, k.xh, k.ysrksj as rksj
from jxs_clkc k
left join pzjg p on p.wlh = k.wlh
where k.zt = '1')"),
                procedure("sp_jxs_pdjjccx", "1.13.0917.01")});
    // Discount limits, used-car costs and fund plans stand in the base in their later form.
    {
        QVector<Column> zjzyk = {col("yf", "char(6)", true), col("jxsh", "char(10)", true),
                                 col("jxsjc", "varchar(20)")};
        for (int d = 1; d <= 31; ++d)
            zjzyk << Column{QStringLiteral("rq%1").arg(d, 2, 10, QLatin1Char('0')), QStringLiteral("int")};
        for (int d = 1; d <= 31; ++d)
            zjzyk << Column{QStringLiteral("zj%1").arg(d, 2, 10, QLatin1Char('0')),
                            QStringLiteral("numeric(18,2)")};
        p << plain(
            {createTable(
                 "yhshjb",
                 {col("jxsh", "varchar(10)", true), col("shjb", "int", true), col("zw", "varchar(40)", true)},
                 {"jxsh", "shjb"}),
             createTable("yhsh",
                         {col("htbh", "varchar(10)", true), col("bh", "int", true),
                          col("jxsh", "varchar(10)"), col("lb", "varchar(20)"), col("je", "float"),
                          col("sqr", "varchar(20)"), col("sqrq", "char(8)"), col("sqnr", "varchar(200)"),
                          col("zt", "char(1)", false, "'0'"), col("shjb", "int"), col("shzw", "varchar(40)"),
                          col("shr", "varchar(20)"), col("shsj", "char(14)"), col("shyj", "varchar(500)"),
                          col("memo", "varchar(500)")},
                         {"htbh", "bh"}),
             createTable("xsjgfa",
                         {col("yf", "char(6)", true),
                          col("jxsh", "varchar(50)", true),
                          col("lb", "varchar(50)", true),
                          col("cx", "varchar(100)", true),
                          col("xh", "varchar(100)", true),
                          col("kcl", "int"),
                          col("syxl", "int"),
                          col("kcl3", "int"),
                          col("jj", "float"),
                          col("zdj", "float"),
                          col("scj", "float"),
                          col("xsj", "float"),
                          col("zsbxf", "float"),
                          col("zszhf", "float"),
                          col("zsqtf", "float"),
                          col("dczscb", "float"),
                          col("dcfl", "float"),
                          col("dcml", "float"),
                          col("rq", "varchar(8)"),
                          col("czy", "varchar(20)"),
                          col("memo", "varchar(200)"),
                          col("zt", "char(1)", false, "'0'"),
                          col("shr", "varchar(20)"),
                          col("shsj", "char(14)"),
                          col("shyj", "varchar(200)")},
                         {"yf", "jxsh", "lb", "cx", "xh"}),
             dropTableIfExists("zjzyk"), createTable("zjzyk", zjzyk), dropRoutine("zjzy"),
             procedure("zjzy", "1.13.0917.01")});
    }
    {
        QVector<Op> ops =
            addColumns("jxsjxc", {col("qckc", "int"), col("qckcje", "float"), col("bnjh", "int"),
                                  col("byjhje", "float"), col("bnjhje", "float"), col("bnxs", "int"),
                                  col("byxsje", "float"), col("bnxsje", "float"), col("kcje", "float")});
        ops << data(QStringLiteral("update pzjg set fl = ?"), {u("国产")});
        ops += addColumns("jxsjxc", {col("xstj1", "int"), col("xstjje1", "float")});
        for (const char* n : {"xstj2", "xstj3", "xstj4", "xstj5", "xstj6", "xstj7", "xstj8", "xstj9", "clyt1",
                              "clyt2", "clyt3", "xslx1", "xslx2", "xslx3", "xslx4", "xslx5"})
            ops << addColumn("jxsjxc", col(n, "int"));
        ops << procedure("jxsjxc_sp", "1.13.0917.01");
        p << plain(ops);
    }
    p << plain(
        {createTable("kjwh",
                     {col("jxsh", "varchar(10)", true), col("dph", "char(20)", true),
                      col("xmbh", "varchar(10)", true), col("cs", "char(10)", true),
                      col("whxm", "varchar(50)"), col("jhwhrq", "varchar(8)"), col("sjwhrq", "varchar(8)"),
                      col("whr", "char(10)"), col("memo", "varchar(200)"), col("xz", "char(10)")},
                     {"jxsh", "dph", "xmbh", "cs"}),
         createTable("whxm",
                     {col("jxsh", "varchar(10)", true), col("xmbh", "varchar(10)", true),
                      col("whxm", "varchar(50)"), col("jgsj", "numeric(18,2)", false, "0"),
                      col("memo", "varchar(200)")},
                     {"jxsh", "xmbh"}),
         procedure("kjwhgc", "1.13.0917.01"),
         // Step 1.10.0820.01 made a table of this name in another form: it goes first, or this step
         // could never complete.
         dropTableIfExists("ESCCP"),
         createTable("ESCCP", {col("jxsh", "varchar(10)", true), col("CPMC", "varchar(40)", true)},
                     {"jxsh", "CPMC"}),
         createTable("esc_fy_xm",
                     {col("fyname", "varchar(20)", true), col("fyje", "float", true, "0"),
                      col("memo", "varchar(200)"), col("id", "identity", true)},
                     {"id"}),
         createTable("b_hs",
                     {col("id", "varchar(10)", true), col("hszwm", "varchar(50)"),
                      col("hsywm", "varchar(50)"), col("csgs", "int"), col("fhlx", "varchar(100)"),
                      col("yt", "varchar(50)"), col("jl", "varchar(100)"), col("memo", "varchar(200)")},
                     {"id"}),
         reportFunctions()});
    return p;
}

QVector<Piece> step1220() {
    QVector<Piece> p;
    QVariantList keyAccounts;
    const char* const kinds[][2] = {{"dkhjd", "酒店航空"},   {"dkhls", "历史大用户"}, {"dkhqy", "知名企业"},
                                    {"dkhyb", "一般大客户"}, {"dkhyg", "员工购车"},   {"dkhzc", "忠诚用户"},
                                    {"dkhzf", "政府军警"},   {"dkhzl", "租赁大用户"}};
    for (const auto& k : kinds)
        keyAccounts << u(k[0]) << u(k[1]);
    p << plain({dropTableIfExists("b_ckzz"),
                createTable("b_ckzz",
                            {col("jxsh", "varchar(10)", true), col("ck", "varchar(20)", true),
                             col("kw", "varchar(10)", true), col("je", "float")},
                            {"jxsh", "ck", "kw"}),
                dropTableIfExists("b_cdlx"),
                createTable("b_cdlx",
                            {col("jxsh", "varchar(10)", true), col("cx", "varchar(100)", true),
                             col("mxts", "int"), col("lx", "float")},
                            {"jxsh", "cx"}),
                codeTable("b_dkhlx", "varchar(20)", "varchar(40)"),
                insertRows("insert into b_dkhlx (dm, mc)", 2, keyAccounts)});
    p << plain(renewedDealerParameter("ESCZBSH", "0", "二手车需总部审核才能收购入库、销售出库(0:否1:是)") +
               renewedDealerParameter("SKFS", "1", "合同收款方式区分明细(0:否1:是)") +
               QVector<Op>{menu("S0110", "销售策略", "S0110", "1", "XSCL"),
                           addColumn("b_dbgs", col("cp", "varchar(20)"))});
    // The used-car deals stand in the base in their later form.
    p << addMissing("esc_jy", col("zgpmj", "int"));
    const QVector<Column> delivery = {col("ddrq", "char(8)"), col("jcr", "varchar(20)"),
                                      col("jcrq", "char(8)"), col("ysfs", "varchar(20)")};
    QVector<Column> stock = delivery;
    stock << col("jyf", "numeric(18,2)", false, "0") << col("url1", "varchar(100)")
          << col("cjckr", "varchar(20)") << col("cjckrq", "char(8)");
    QVector<Column> contract = {
        col("cjckr", "varchar(20)"), col("cjckrq", "char(8)"),    col("clyb", "varchar(50)"),
        col("jyf", "numeric(18,2)"), col("shjg", "char(1)"),      col("shr", "varchar(20)"),
        col("shsj", "char(14)"),     col("shyj", "varchar(200)"), col("dkhlx", "varchar(40)")};
    contract += numerics("numeric(18,2)",
                         {"jbfl1", "jbflje1", "jrfl1", "jrflje1", "zhfl1", "zhflje1", "dkhfl1", "dkhflje1",
                          "jbfl2", "jbflje2", "jrfl2", "jrflje2", "zhfl2", "zhflje2", "dkhfl2", "dkhflje2"});
    p << plain(addColumns("jxsrknr", delivery) + addColumns("jxs_clkc", stock) +
               addColumns("xsht", contract));
    p << plain({stockView()});
    // The receiving-line triggers stand in the layer and the base in their later form.
    return p;
}

Op businessPolicies() {
    QVector<Column> c = {col("jxsh", "varchar(10)", true), col("fl", "varchar(100)", true),
                         col("cx", "varchar(100)", true),  col("xh", "varchar(100)", true),
                         col("ys", "varchar(100)", true),  col("ksrq", "char(8)", true),
                         col("jsrq", "char(8)", true),     col("zt", "char(1)", true, "'1'")};
    c += numerics("numeric(18,4)", {"jbfl1", "jbfl2", "jbfl3", "zpje"});
    c << col("zpnr", "varchar(100)");
    c += numerics("numeric(18,4)",
                  {"jrzk1",   "jrzk2",   "jrzk3",   "jrfqfza", "jrfq1",   "jrfq2",   "jrfq3",   "zhts1",
                   "zhts2",   "zhts3",   "zhtpp1",  "zhtpp2",  "zhtpp3",  "zhbpp1",  "zhbpp2",  "zhbpp3",
                   "zhxsrz1", "zhxsrz2", "zhxsrz3", "zhkhzj1", "zhkhzj2", "zhkhzj3", "zhqybt1", "zhqybt2",
                   "zhqybt3", "dkhzzjg", "dkhxszj", "dkhzc1",  "dkhzc2",  "dkhzc3",  "dkhzf1",  "dkhzf2",
                   "dkhzf3",  "dkhqy1",  "dkhqy2",  "dkhqy3",  "dkhls1",  "dkhls2",  "dkhls3",  "dkhyb1",
                   "dkhyb2",  "dkhyb3",  "dkhjd1",  "dkhjd2",  "dkhjd3",  "dkhzl1",  "dkhzl2",  "dkhzl3",
                   "dkhyg1",  "dkhyg2",  "dkhyg3"});
    c << col("memo", "varchar(200)");
    return createTable("swzc", c, {"jxsh", "fl", "cx", "xh", "ys", "ksrq", "jsrq"});
}

QVector<Op> step1224() {
    QVariantList kinds;
    const char* const rows[][3] = {{"0101", "金融", "整款购车"},
                                   {"0102", "金融", "分期购车"},
                                   {"0201", "大客户", "政府军警"},
                                   {"0202", "大客户", "知名企业"}};
    for (const auto& r : rows)
        kinds << u("000000") << u(r[0]) << u(r[1]) << u(r[2]);
    // Sales strategies, their contract lines and the accessory package contents stand in the base in their
    // later form; the receiving-line update trigger too.
    return {dropTableIfExists("b_gglb"),
            createTable("b_gglb",
                        {col("jxsh", "varchar(10)", true, "''"), col("fylx", "varchar(50)", true),
                         col("ms", "varchar(50)", true), col("ggmc", "varchar(50)", true, "''")},
                        {"jxsh", "fylx", "ggmc", "ms"}),
            dropTableIfExists("b_swzc"),
            createTable("b_swzc",
                        {col("jxsh", "varchar(10)", true), col("dm", "varchar(10)", true),
                         col("cllb", "varchar(40)"), col("clmc", "varchar(40)")},
                        {"dm", "jxsh"}),
            insertRows("insert into b_swzc (jxsh, dm, cllb, clmc)", 4, kinds),
            dropTableIfExists("DM_BTX"),
            createTable("DM_BTX",
                        {col("jxsh", "varchar(10)", true), col("fgsh", "varchar(20)", true),
                         col("form", "varchar(50)", true), col("lb", "varchar(50)", true),
                         col("dm", "varchar(50)", true), col("mc", "varchar(50)"), col("ZT", "char(1)")},
                        {"jxsh", "fgsh", "form", "lb", "dm"}),
            dropTableIfExists("t_jplb"),
            createTable("t_jplb",
                        {col("jxsh", "varchar(50)", true), col("fgsh", "varchar(50)", true),
                         col("lbbh", "varchar(50)", true), col("lbmc", "varchar(50)"),
                         col("cx", "varchar(200)"), col("lbje", "float")},
                        {"jxsh", "fgsh", "lbbh"})};
}

QVector<Op> menus1225() {
    // The action rows of the B07 branches stand in the layer in their later form.
    return {menuWhenMissing("S0111", "精品礼包", "S0111", "1", "JPLB", ""),
            menuWhenMissing("B010107", "删除", "B010107", nullptr, nullptr),
            menuWhenMissing("B010108", "导出", "B010108", nullptr, nullptr),
            menuWhenMissing("B010405", "导出", "B010405", nullptr, nullptr),
            menuWhenMissing("B010507", "打印", "B010507", nullptr, nullptr),
            menuWhenMissing("B010508", "删除", "B010508", nullptr, nullptr)};
}

} // namespace

namespace {

// The handed-over contract of the returned vehicle, as the return trigger reads it.
const char* const kReturnedContract =
    "select h.%1 from xsht h where h.dph = new.dph and h.jxsh = new.jxsh and h.zt = '4'";

} // namespace

Op customerReturnTrigger(bool voidReceipts, bool loseProspect) {
    const QString contract = u(kReturnedContract);
    // Each statement with the message that reports its failure. The receipts and the prospect go
    // before the contract, which is found by the state "4" that its own update changes.
    QVector<QPair<QString, QString>> body;
    body << qMakePair(u("客户档案信息删除失败！"),
                      QStringLiteral("delete from khda where dph = new.dph and jxsh = new.jxsh;"));
    if (voidReceipts)
        body << qMakePair(u("合同收款删除失败！"),
                          QStringLiteral("update htsk set zt = '0' where jxsh = new.jxsh and htbh in (%1);")
                              .arg(contract.arg(QStringLiteral("htbh"))));
    if (loseProspect)
        body << qMakePair(u("潜在客户更新失败！"),
                          u("update jxs_gkjd set zhjg = '已战败', bz = '客户退车' where jxsh = new.jxsh and "
                            "zyh in (%1 and coalesce(h.gkjdh, '') <> '');")
                              .arg(contract.arg(QStringLiteral("gkjdh"))));
    body << qMakePair(u("销售合同状态更改失败！"),
                      QStringLiteral("update xsht set zt = '5' where dph = new.dph and jxsh = new.jxsh and "
                                     "zt = '4';"));
    const QString approved = u("coalesce(old.zt, '') in ('2', '3') and new.zt = '3' and "
                               "coalesce(new.shzt, '') = '1' and rtrim(new.tclx) = '客户退车'");
    QString lite =
        QStringLiteral("create trigger jxs_tccl_update after update of zt, shzt on jxs_tccl\nwhen ") +
        approved + QStringLiteral("\nbegin\n");
    QString pg = QStringLiteral("create or replace function trg_jxs_tccl_update() returns trigger language "
                                "plpgsql as $$\ndeclare\n    v_msg varchar;\nbegin\n    if not (") +
                 approved + QStringLiteral(") then\n        return null;\n    end if;\n    begin\n");
    for (const auto& [message, statement] : body) {
        lite += QStringLiteral("    ") + statement + QLatin1Char('\n');
        pg += QStringLiteral("        v_msg := '%1';\n        %2\n").arg(message, statement);
    }
    lite += QStringLiteral("end;");
    pg += QStringLiteral("    exception\n        when raise_exception then raise;\n        when others then "
                         "raise exception '%', v_msg;\n    end;\n    return null;\nend $$;\n\n"
                         "create trigger jxs_tccl_update after update of zt, shzt on jxs_tccl for each row\n"
                         "execute function trg_jxs_tccl_update();");
    return createTrigger("jxs_tccl_update", "jxs_tccl", lite, pg);
}

namespace {

// The archive delete trigger: the vehicle goes back into the dealer's stock from its vehicle record;
// from 1.13.0815.01 on the stock row takes the price list's sales price as well.
Op archiveDeleteTrigger(bool priceFromList) {
    const QString insert = QStringLiteral(
        "insert into jxs_clkc (xszyh, ydh, dph, wlh, cx, xh, ys, fdjh, bsxh, hgzh, pch, jj, pzlx, xzj, ns, "
        "scrq, ysrksj, kw, jxsh, fgsh, yjxsh, bz)\n"
        "    select c.xszyh, c.ydh, c.dph, c.wlh, c.cx, c.xh, c.ys, c.fdjh, c.bsxh, c.hgzh, c.pch, c.jj, "
        "c.pzlx, c.xzj, c.ns, c.scrq, c.jxsysrq, c.kw, c.jxsh, coalesce(old.fgsh, ''), c.yjxsh, c.memo\n"
        "    from clmxzk c where c.dph = old.dph;");
    const QString price =
        priceFromList ? QStringLiteral("update jxs_clkc set xsj = (select p.xsj from pzjg p where p.wlh = "
                                       "jxs_clkc.wlh limit 1) where dph = old.dph and exists (select 1 from "
                                       "pzjg p where p.wlh = jxs_clkc.wlh);")
                      : QString();
    const QString record = QStringLiteral("update clmxzk set zt = '7', zzxsrq = '' where dph = old.dph;");
    // SQLite does not check column widths: a value the stock row could not hold refuses the delete, as
    // the stock insert does on a server that checks them.
    const QString lite = u("create trigger khda_delete after delete on khda\nbegin\n"
                           "    select raise(abort, '经销商库存信息增加失败！') from clmxzk c where c.dph = "
                           "old.dph and (length(rtrim(c.xszyh)) > 10 or length(rtrim(c.jxsh)) > 10 or "
                           "length(rtrim(c.bsxh)) > 10 or length(rtrim(c.memo)) > 100);\n    ") +
                         insert + QStringLiteral("\n    ") + price + QStringLiteral("\n    ") + record +
                         QStringLiteral("\nend;");
    const QString pg =
        u("create or replace function trg_khda_delete() returns trigger language plpgsql as "
          "$$\nbegin\n    begin\n        ") +
        insert + QStringLiteral("\n        ") + price +
        u("\n    exception\n        when raise_exception then raise;\n        when others then "
          "raise exception '%', '经销商库存信息增加失败！';\n    end;\n    begin\n        ") +
        record +
        u("\n    exception\n        when raise_exception then raise;\n        when others then "
          "raise exception '%', '车辆总库更新失败！';\n    end;\n    return null;\nend $$;\n\n"
          "create trigger khda_delete after delete on khda for each row execute function "
          "trg_khda_delete();");
    return createTrigger("khda_delete", "khda", lite, pg);
}

} // namespace

QVector<Step> stepsThrough1309() {
    QVector<Step> s;
    s << statements(
        "1.13.0406.01",
        staffColumns() +
            QVector<Op>{viewOf(
                "v_txxx",
                R"(select t.jxsh, t.fgsh, t.KHDM, t.dph, t.LSH, t.CQRQ, t.TXLB, t.TXRQ, t.TXFS, t.TXZT, t.TXR, t.BZ, t.ZRW,
       t.DQRQ, t.BYLC, t.UpdateRQ, t.LSH_SC, a.yhmc, a.dz, a.yb, a.szqy, a.dhqh, a.czdh, a.dwdh, a.jsy,
       a.jsydh, a.lxdh, a.lxr, a.email, a.xh, a.clyt, a.clys, a.bsxh, a.fdjh, a.jdrq, a.scrq, a.xsrq, a.xsjg,
       a.qtfy, a.lzrq, a.tcrq, a.cph, a.hgzh, a.xsy, a.xsbm, a.zzc, a.sfzh, a.xb, a.whcd, a.tbrq, a.zy,
       a.dwdm, a.memo, a.xcbz, a.gzrq, a.gzsj, a.gzr, a.gznr, a.gzmemo, a.jcr, a.wlh, a.cpms, a.cx, a.hfzt,
       a.srsp, a.llms, a.xsgsdm, a.birthday, a.zt, a.xzj, a.url1, a.url2, a.kprq, a.sheng, a.city, a.pzlx,
       a.kpdj, a.jxsjc, a.xxly, a.gzfp, a.yhdw, a.ns, a.fgsjc, a.jxsshr, a.jxsshsj, a.shjg, a.swdbshr,
       a.swdbshsj, a.xsgsshr, a.xsgsshsj, a.shmemo, a.zhxgsj, a.swdbxgsj, a.bfllx, a.jbrq, a.JSTX, t.lpmc,
       t.lppsrq, t.khqz, q.fxc, q.xsgsdm as Expr1, q.swdb, t.HDZT, t.HDNR, t.TXJG
from khda a
inner join T_KHGH t on t.dph = a.dph
inner join jxssqk q on q.jxsh = a.jxsh)")} +
            staffHeadOfficeColumns() +
            // The staff key takes the outlet: staff of one code may work at several outlets.
            QVector<Op>{data(QStringLiteral("update zyxx set fgsh = '' where fgsh is null")),
                        alterColumn("zyxx", col("fgsh", "varchar(10)", true)),
                        setDefault("zyxx", "fgsh", "''"),
                        replacePrimaryKey("zyxx", {"fwzh", "zydm", "fgsh"})});
    s << statements("1.13.0408.01",
                    QVector<Op>{addColumn("xsht", col("xxly", "varchar(10)")),
                                addColumn("pzjg", col("pl", "varchar(20)")),
                                addColumn("pzjg", col("dw", "varchar(20)")),
                                data(QStringLiteral("update zyxx set zygh = zydm, zbbz = '2'"))} +
                        copyMappingTables());
    // The archive update trigger stands in the base in this step's form.
    s << statements("1.13.0409.01", {procedure("sp_jjtz", "1.13.0409.01"),
                                     archiveInsertTrigger(ArchiveCopy::None), archiveDeleteTrigger(false)});
    s << statements("1.13.0410.01", {procedure("sp_KLJGTJ", "1.13.0410.01")});
    s << guardedStep(
        "1.13.0411.01",
        {createMissing(returnVisits()), addMissing("khhf", col("wjlx", "varchar(200)")),
         addMissing("b_khlb", col("jxsh", "varchar(10)")),
         // Every dealer gets its own copy of the prospect classes; the shared rows stay.
         plain({data(QStringLiteral("insert into b_khlb (jxsh, lb, ts, ms) select k.jxsh, b.lb, b.ts, b.ms "
                                    "from jxsk k cross join b_khlb b"))}),
         plain({procedure("wx_gkjdgj", "1.13.0411.01")})});
    s << statements("1.13.0412.01",
                    {dealerParameter("BFDS", "0", "保费由4S店代收(0:直付1:代收)"),
                     alterColumn("bxdl", col("bdhm", "varchar(20)")), procedure("wx_htbx", "1.13.0412.01")});
    s << statements("1.13.0413.01", {data(QStringLiteral("delete from jxs_cssz where bh = 'BFDS'")),
                                     procedure("wx_htbx", "1.13.0413.01"), dropRoutine("sp_xsht_fgs_xsy"),
                                     procedure("sp_xsht_fgs_xsy", "1.13.0413.01"),
                                     parameter("K2", "0", "车型树状结构是否展开(0:不展开1:展开)", "1")});
    s << statements("1.13.0414.01", questionnaires());
    s << statements("1.13.0428.01", {procedure("wx_del", "1.13.0428.01")});
    // The receiving-line triggers stand in the base in their later form.
    s << statements("1.13.0504.01", {});
    s << statements("1.13.0505.01",
                    columnsOf("wjwh", "int", {"qz", "bzf"}) + columnsOf("hfwj", "int", {"qz", "bzf", "fz"}));
    s << statements("1.13.0507.01", {procedure("sp_hydx", "1.13.0507.01")});
    s << statements(
        "1.13.0510.01",
        {data(QStringLiteral("update T_MBDYB set e_name = 'rksj' where mkmc = 'ykcl' and e_name = 'fksj'")),
         data(QStringLiteral("update T_MBDYB set e_name = 'ys' where mkmc = 'zscl' and e_name = 'clys'")),
         data(QStringLiteral("update T_MBDYB set e_name = 'szck' where mkmc = 'zscl' and e_name = 'szk'"))});
    s << statements("1.13.0511.01",
                    {alterColumn("cssz", col("memo", "varchar(200)")),
                     parameter("XD", "25,25",
                               "潜客计划行动短信提醒时间，第一个时间提醒销售顾问，第二个提醒销售经理", "1")});
    s << statements("1.13.0512.01", {procedure("wx_htbx", "1.13.0512.01")});
    s << statements("1.13.0518.01", {dropTriggerIfExists("jxsrkml_update", "jxsrkml")});
    s << statements("1.13.0520.01", columnsOf("hfwj", "float", {"zzdf"}));
    s << statements("1.13.0521.01", {addColumn("jxs_gkjd", col("xslx", "varchar(50)")),
                                     dropRoutine("sp_khhf_xsy"), procedure("sp_khhf_xsy", "1.13.0521.01")});
    s << statements("1.13.0522.01", {triggerScript("jxsrkml_update", "jxsrkml", "steps/jxsrkml_update")});
    s << guardedStep(
        "1.13.0523.01",
        {createMissing(createTable(
            "t_qzkhjsjl",
            {col("bh", "identity", true), col("jxsh", "varchar(20)"), col("fgsh", "varchar(20)"),
             col("khmc", "varchar(200)"), col("xsy", "varchar(200)"), col("jsr", "varchar(200)"),
             col("jssj", "varchar(14)"), col("khsj", "varchar(50)"), col("gkjdh", "varchar(100)")},
            {"bh"}))});
    s << statements(
        "1.13.0524.01",
        {createView("view_ckpdi", handoverView("x.zt <> '0' and x.zt <> '1' and x.zt <> '5'", false))});
    {
        QVector<Op> ops = columnsOf("jxsk", "varchar(40)", {"scip", "sccp"}) +
                          columnsOf("jxs_fgs", "varchar(40)", {"scip", "sccp"});
        for (const char* t : kStamped)
            ops << addColumn(t, col("UpdateRQ", "datetime"));
        for (const char* t : kStamped)
            ops << data(QStringLiteral("update %1 set UpdateRQ = '2013-05-25 00:00:00'").arg(u(t)));
        ops << createTable("T_SCJL_TAB",
                           {col("lsh", "identity", true), col("fwzh", "char(10)"), col("fc", "char(2)"),
                            col("tbName", "varchar(100)"), col("scsj", "datetime"), col("lb", "char(1)"),
                            col("ver", "varchar(50)")},
                           {"lsh"})
            << createTable("t_sql", {col("sql", "varchar(8000)"), col("dt", "datetime")})
            << viewOf("v_jxsfgs", R"(select jxsh, '' as fgsh, scip, sccp from jxsk where zt = '1'
union
select jxsh, fgsh, scip, sccp from jxs_fgs where zt = '1')");
        s << statements("1.13.0525.01", ops);
    }
    {
        QVector<Op> ops;
        for (const char* p : {"wx_htjc", "wx_gkjdgj", "wx_gkjdgj_del", "wx_htqr", "wx_xshtzf", "wx_xshtcx",
                              "wx_xsht_td", "wx_htyckp", "wx_htkp", "wx_htbx", "sp_jjtz", "wx_htxc"})
            ops << procedure(p, "1.13.0526.01");
        s << statements("1.13.0526.01", ops);
    }
    s << statements(
        "1.13.0527.01",
        {addColumn("jxsrknr", col("jxsh", "varchar(10)")),
         data(QStringLiteral("update jxsrknr set jxsh = (select m.jxsh from jxsrkml m where m.zyh = "
                             "jxsrknr.zyh) where exists (select 1 from jxsrkml m where m.zyh = "
                             "jxsrknr.zyh)"))});
    s << statements("1.13.0609.01", {addColumn("jxs_gkjd", col("pgyx", "varchar(50)")),
                                     addColumn("jxs_gkjd", col("qqwx", "varchar(200)")),
                                     procedure("sp_jcdx", "1.13.0609.01")});
    s << statements("1.13.0610.01",
                    {data(QStringLiteral("update clmxzk set UpdateRQ = '2013-06-10 00:00:00'"))});
    s << statements("1.13.0611.01", {alterColumn("bxdl", col("bdhm", "varchar(40)")),
                                     alterColumn("bxdl", col("sybdhm", "varchar(40)")),
                                     procedure("wx_htbx", "1.13.0611.01")});
    s << statements("1.13.0612.01", {addColumn("htsk", col("yh", "varchar(100)")),
                                     addColumn("bxdl", col("fph", "varchar(20)")),
                                     addColumn("bxdl", col("kprq", "varchar(8)")),
                                     addColumn("bxdl", col("xsms", "varchar(20)"))});
    s << statements("1.13.0613.01", {customerReturnTrigger(true, true)});
    s << statements("1.13.0614.01", {dropTriggerIfExists("xsht_insert", "xsht")});
    s << statements("1.13.0615.01", {procedure("sp_jjtz", "1.13.0615.01")});
    s << statements(
        "1.13.0616.01",
        {createView("view_ckpdi", handoverView("x.ywlx = '新车销售' and x.zt <> '0' and x.zt <> '1' and "
                                               "x.zt <> '5'",
                                               false)),
         data(QStringLiteral("update jxs_cssz set mc = '18:00' where bh = 'ZDSCSJ'"))});
    // The password date: the base has it already (the login reads it), an older database gets it here.
    s << guardedStep("1.13.0617.01",
                     {plain({menu("B0114", "热线管理", "B0114", "0", "RXGL", ""),
                             data(QStringLiteral("update xtgn_jxs set sfcd = '1' where gnpy = 'RXGL' and ") +
                                  u(kSiteTest))}),
                      addMissing("czy_jxs", col("mmxgrq", "varchar(8)")),
                      plain({parameter("MR", "0", "强制修改密码天数(0：不修改)", "1")})});
    s << statements(
        "1.13.0618.01",
        {viewOf(
             "v_czy",
             R"(select c.czydm, c.jxsh, c.czymc, c.czymm, c.rq1, c.rq2, c.czyzw, c.zt, c.czyqx, c.ssqy, c.dlzt, c.gszzc,
       c.zwdm, c.clbz, c.xsgsdm, c.fxc, c.clcx, c.szck, c.RoleId, c.RoleName, c.swdb, c.swdbbz,
       b.bmmc as jxsjc, c.zbbh, c.fwzh
from czy c
inner join bm b on b.bmdm = c.jxsh)"),
         alterColumn("jxs_clkc", col("bz", "varchar(600)")),
         alterColumn("jxs_clkc", col("xzj", "varchar(600)")),
         alterColumn("jxs_gkjd", col("bz", "varchar(600)"))});
    s << statements("1.13.0619.01",
                    {procedure("sp_jxjdgk", "1.13.0619.01"), procedure("sp_jxjdgk_xsy", "1.13.0619.01")});
    s << statements(
        "1.13.0620.01",
        {viewOf(
             "v_gkjd",
             R"(select g.jxsh, k.jxsjc, g.zyh, g.khdw, g.qh, g.dh, g.dz, g.lxr, g.sfzh, g.jqrq, g.gcyq, g.gcyt, g.xh, g.ys,
       g.lffs, g.xxly, g.gcxz, g.ysyx, g.pjyq, g.gjcs, g.zhjg, g.bz, coalesce(g.htbh, '') as htbh, g.cz, g.yb,
       g.email, g.lxdh, g.czy, g.qyrq, g.gzd, g.dzcx, g.zy, g.jtcy, g.jqsj, g.clsyd, g.khlb, g.qrr, g.qrsj,
       g.clspd, g.fgsh, g.jsr, g.jsrdh, g.dzxh, g.dzpl, g.dzjg, g.lyms, g.dzcx2, g.dzxh2, g.dzpl2, g.lyms2,
       g.dzjg2, g.xb, g.jl, g.ylxh, g.xxlymemo, g.ytjz, g.jtfs, g.stry, g.zzdb, g.khnl, g.hyqk, g.sj,
       q.xsgsdm, q.swdb, q.fxc, g.fgsjc, g.czydm, g.zhgjsj, g.cx, g.zbyy, g.xq, g.cs, g.sf, g.qrmemo, k.cp
from jxs_gkjd g
inner join jxsk k on k.jxsh = g.jxsh
inner join jxssqk q on q.jxsh = g.jxsh)"),
         viewOf(
             "v_khda",
             R"(select coalesce(q.fxc, '') as fxc, coalesce(q.swdb, '') as swdb, a.dph, a.jxsh, a.khdm, a.yhmc, a.dz, a.yb,
       a.szqy, a.dhqh, a.czdh, a.dwdh, a.jsy, a.jsydh, a.lxr, a.lxdh, a.email, a.xh, a.clyt, a.clys, a.bsxh,
       a.fdjh, a.jdrq, a.scrq, a.xsrq, a.xsjg, a.qtfy, a.lzrq, a.tcrq, a.cph, a.hgzh, a.xsy, a.xsbm, a.zzc,
       a.sfzh, a.whcd, a.xb, a.zy, a.tbrq, a.dwdm, a.memo, a.xcbz, a.gzsj, a.gzrq, a.gzr, a.gznr, a.gzmemo,
       a.jcr, a.wlh, a.cpms, a.cx, a.hfzt, a.fgsh, a.srsp, a.llms, a.birthday, a.xsgsdm, a.zt, a.xzj, a.url1,
       a.url2, a.kprq, a.sheng, a.city, a.pzlx, a.kpdj, a.xxly, a.gzfp, a.yhdw, a.ns, a.fgsjc, a.jxsshr,
       a.jxsshsj, a.shjg, a.swdbshr, a.swdbshsj, a.xsgsshr, a.bfllx, a.swdbxgsj, a.zhxgsj, a.shmemo,
       a.xsgsshsj, a.pf, a.jbrq, a.JSTX, a.nl, a.yjxsh, k.jxsjc, k.cp
from khda a
left join (jxssqk q inner join jxsk k on k.jxsh = q.jxsh)
       on q.xsgsdm = a.xsgsdm and q.jxsh = a.jxsh)"),
         createView("v_xsht", contractsView(true)), procedure("sp_klhz_lcs", "1.13.0620.01"),
         procedure("sp_klhz_xl", "1.13.0620.01")});
    s << statements("1.13.0815.01", {archiveDeleteTrigger(true)});
    s << statements(
        "1.13.0816.01",
        {viewOf(
             "v_zyxx",
             R"(select z.zydm, z.szbm, z.zymc, z.xb, z.csrq, z.tc, z.whcd, z.sfzh, z.dzrq, z.lzrq, z.jsdj, z.dnsp, z.zw,
       z.lxdh, z.sj, z.email, z.zt, z.ggrq, z.ggsm, z.memo, z.pic, z.jl, z.crzw, z.mz, z.sg, z.fgsh, z.fgsjc,
       z.ssld, z.jbgz, z.zbbz, z.BZMC, z.QQ, z.FWPP, z.XZ, z.LLMM, z.DBED, z.GSYH, z.CLYH, z.UpdateRQ, z.FWXJ,
       z.XZBZ, z.ZYGH, z.WSB, z.xspq, z.swdb, z.SSLDDM, z.gwlb, z.gwbh, z.gz, z.zt_kgkb, z.DDCJ, z.DDGX,
       q.fxc, z.fwzh, k.jxsjc
from jxsk k
inner join jxssqk q on q.jxsh = k.jxsh
inner join zyxx z on z.fwzh = k.jxsh)"),
         viewOf("v_jxskl", R"(select c.jxsh, c.wlh, k.jxsjc, c.ysrksj, c.cx, q.fxc, q.swdb, c.xh
from jxs_clkc c
inner join jxsk k on k.jxsh = c.jxsh
inner join jxssqk q on q.jxsh = c.jxsh)"),
         procedure("p_kltj_jxs", "1.13.0816.01"), procedure("p_kltj_jxs_wlh", "1.13.0816.01"),
         menu("B0305", "退款处理", "B0305", "1", "TKCL"), menu("B020307", "审核", "B050907"),
         menu("B020308", "审批", "B050908"), menu("B030110", "退款", "B030110"),
         procedure("wx_xsht_td", "1.13.0816.01"), procedure("wx_xshtzf", "1.13.0816.01"),
         // Receipts are open unless voided.
         setDefault("htsk", "zt", "'1'"),
         data(QStringLiteral("update htsk set zt = '1' where zt is null or zt = ''")),
         createView("view_ckpdi",
                    handoverView("x.ywlx = '新车销售' and x.zt <> '0' and x.zt <> '1' and x.zt <> "
                                 "'5' and x.zt <> '6'",
                                 false)),
         customerReturnTrigger(false, true)});
    s << statements("1.13.0817.01",
                    {data(QStringLiteral("update cssz set bz = '1', mc = '5' where bh = 'JG'"))});
    s << statements("1.13.0821.01", {addColumn("jxs_gkjd", col("schdzyh", "varchar(10)")),
                                     addColumn("jxs_gkjd", col("schdmc", "varchar(50)")),
                                     addColumn("jxs_gkjd", col("ecjqrq", "varchar(8)"))});
    s << statements("1.13.0822.01",
                    addColumns("khscsj", {col("cx", "varchar(100)"), col("sjlx", "varchar(50)"),
                                          col("sjxyh", "varchar(40)"), col("sjrq", "varchar(8)"),
                                          col("sjkssj", "varchar(6)"), col("sjjssj", "varchar(6)"),
                                          col("kslcs", "int"), col("jslcs", "int")}));
    s << statements("1.13.0823.01", {addColumn("klb", col("ldsj", "varchar(6)"))});
    s << statements("1.13.0824.01", {dropRoutine("sp_xsrb"), procedure("sp_xsrb", "1.13.0824.01")});
    s << guardedStep(
        "1.13.0904.01",
        {addMissing("czy_jxs", col("yyhje", "float")),
         plain({viewOf("V_Getfgsjc",
                       "select c.czydm, c.jxsh, c.czymc, c.czymm, c.rq1, c.rq2, c.czyzw, c.zt, c.czyqx, "
                       "c.dlzt, c.fgsh, c.yhje, c.yyhje, f.fgsjc from czy_jxs c left outer join jxs_fgs "
                       "f on f.jxsh = c.jxsh and f.fgsh = c.fgsh")})});
    // ---- 1.13.0905.01 to 1.13.1231.01 ----
    s << guardedStep(
        "1.13.0905.01",
        // The rebate types stand in the base in their later form (per dealer).
        {plain({menu("B0306", "返利处理", "B0306", "1", "JXSFL"),
                menu("B0307", "毛利统计", "B0307", "1", "MLTJ"),
                data(QStringLiteral(
                    "update xtgn_jxs set gndm = 'S03' || substr(gndm, 4) where gndm like 'B08%'"))}),
         addMissing("bxdl", col("ljpfje", "float")),
         plain(addColumns("xsht", {col("sqyhrq", "varchar(8)"), col("sqyhje", "float"),
                                   col("sqyhsm", "varchar(200)"), col("yhshr", "varchar(20)"),
                                   col("yhshsj", "varchar(14)"), col("yhshsm", "varchar(200)")})),
         plain(
             {dropTableIfExists("sglp"),
              createTable("sglp",
                          {col("jxsh", "varchar(10)", true), col("bdhm", "varchar(40)", true),
                           col("bh", "int", true), col("cxrq", "varchar(8)"), col("cxdd", "varchar(100)"),
                           col("cxms", "varchar(400)"), col("pfje", "float", false, "0"),
                           col("pfrq", "varchar(8)"), col("dsy", "varchar(20)"), col("czy", "varchar(20)"),
                           col("rq", "varchar(8)"), col("memo", "varchar(400)")},
                          {"jxsh", "bdhm", "bh"}),
              viewOf(
                  "v_dxjl",
                  R"(select k.fwzh, d.jxsh, k.zh, k.mc, k.mm, d.fgsh, d.fsxx, d.yhmc, d.lxdh, d.czy, d.yjfssj, d.fssj, d.zt, d.bh,
       j.jxsjc, d.lx
from dxjl d
inner join dxk k on k.fwzh = d.jxsh
inner join jxsk j on j.jxsh = d.jxsh
where d.zt = '0')"),
              viewOf(
                  "v_htsk",
                  R"(select k.jxsjc, h.zyh, h.jxsh, h.htbh, h.pzh, h.fksj, h.fklb, h.zy, h.fkfs, h.je, h.zcje, h.skr, h.czy,
       h.memo, h.bz, h.fgsh, h.fkr, h.xzbz, h.zt, h.jzr, h.jzsj, h.yh
from htsk h
inner join jxsk k on k.jxsh = h.jxsh)")})});
    {
        QVector<Op> ops;
        const char* const renames[][2] = {{"潜在客户跟进记录", "潜客跟进记录"},
                                          {"装潢库存管理", "装潢品库存"},
                                          {"潜在客户信息收集汇总", "潜客信息收集"},
                                          {"潜在顾客级别管控表", "潜客级别管控"},
                                          {"二级网点管理", "二级网点"}};
        for (const auto& r : renames)
            ops << data(QStringLiteral("update xtgn_jxs set gnmc = ? where gnmc = ?"), {u(r[1]), u(r[0])});
        ops << data(QStringLiteral("update xtgn_jxs set sfcd = '0' where gndm = 'B0405'"));
        // The branches of B0405 move up one level.
        auto move = [&](const QString& from, const QString& to) {
            ops << data(QStringLiteral("update xtgn_jxs set gndm = ? where gndm = ?"), {to, from});
        };
        const struct {
            const char* branch;
            const char* to;
            int actions;
        } branches[] = {{"B040501", "B0406", 5},
                        {"B040502", "B0407", 7},
                        {"B040503", "B0408", 7},
                        {"B040504", "B0409", 0}};
        for (const auto& b : branches) {
            move(u(b.branch), u(b.to));
            for (int i = 1; i <= b.actions; ++i)
                move(u(b.branch) + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')),
                     u(b.to) + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
        }
        ops << data(QStringLiteral("delete from shnrwh"))
            << insertRows("insert into shnrwh (nr, px)", 2,
                          {u("订单确认"), 1, u("预收处理"), 2, u("结帐处理"), 3, u("开票处理"), 4})
            << procedure("wx_htqr", "1.13.0906.01") << procedure("wx_htkp", "1.13.0906.01");
        s << statements("1.13.0906.01", ops);
    }
    s << statements("1.13.0912.01",
                    {data(QStringLiteral(
                         "update xtgn_jxs set gndm = 'B0110' || substr(gndm, 6) where gndm like 'B0501%'")),
                     parameter("WJ", "0", "是否显示未建客流、潜客", "1")});
    s << statements("1.13.0913.01", columnsOf("xsht", "float", {"qtfcb"}));
    s << guardedStep("1.13.0917.01", step0917());
    s << statements("1.13.1010.01", {procedure("wx_htxc", "1.13.1010.01")});
    // The receiving view's later form stands in the layer.
    s << statements(
        "1.13.1018.01",
        {addColumn("jxsrknr", col("pdibz", "varchar(200)")),
         viewOf(
             "view_rkcltj",
             "select m.jxsh, m.zyh, m.fgsh, m.fgsjc, m.rkrq, m.rkr, m.pch, m.jhy, n.dph, n.cx, n.xh, n.wlh, "
             "n.cpms, n.clys, n.fdjh, n.bsxh, n.hgzh, n.jj, n.scrq, n.pzlx, m.ghdw, m.ck, m.rks, m.memo, "
             "m.zt, "
             "m.ysrksj, m.ysr, m.rklx, n.kw, n.xsy, n.yjddsj, n.pdibz from jxsrkml m inner join jxsrknr n on "
             "m.zyh = n.zyh")});
    s << statements("1.13.1114.01",
                    {menu("B040108", "验收", "B050108"), menu("B040109", "全部验收", "B050109"),
                     dealerParameter("YHJE", "0", "销售优惠金额是否管控(0:否1:是)")});
    s << guardedStep("1.13.1115.01", {addMissing("gkbjml", col("glzyh", "varchar(10)"))});
    s << guardedStep("1.13.1120.01", {addMissing("jxsk", col("fxc", "varchar(40)")),
                                      plain({procedure("wx_xshtzf", "1.13.1120.01")})});
    {
        QVector<Piece> pieces;
        for (const char* t : {"esc_xs_ddnr", "esc_clkc", "esc_clmxzk"})
            pieces << addMissing(t, col("qdkh", "varchar(200)"))
                   << addMissing(t, col("pmj", "int", false, "0")) << addMissing(t, col("ifjqx", "char(1)"))
                   << addMissing(t, col("ifsyx", "char(1)")) << addMissing(t, col("sglx", "varchar(100)"));
        pieces << addMissing("esc_cg_ddnr", col("ifjqx", "char(1)"))
               << addMissing("esc_cg_ddnr", col("ifsyx", "char(1)"))
               << addMissing("esc_cg_ddnr", col("sglx", "varchar(100)"))
               << plain({dropRoutine("escqr"), procedure("escqr", "1.13.1121.01"),
                         menu("B0310", "售后结算", "B0310", "0", "SHJS")});
        s << guardedStep("1.13.1121.01", pieces);
    }
    // The stock view's later form stands in the layer.
    s << statements("1.13.1122.01", {addColumn("jxs_clkc", col("clsdsj", "varchar(14)")), stockView()});
    s << guardedStep(
        "1.13.1123.01",
        // The used-car deals stand in the base in their later form.
        {plain({procedure("sp_esc_xsht_htjc", "1.13.1123.01"), dropTriggerIfExists("update_clmxzk", "clmxzk"),
                // The vehicle records' states follow stock and archives, which no trigger keeps any more.
                data(QStringLiteral("update clmxzk set zt = '7' where dph in (select dph from jxs_clkc)")),
                data(QStringLiteral("update clmxzk set zt = '8' where dph in (select dph from khda)")),
                dropRoutine("sp_clxxgx"), procedure("sp_clxxgx", "1.13.1123.01"),
                alterColumn("jxs_clkc", col("hgzh", "varchar(20)")),
                alterColumn("clmxzk", col("hgzh", "varchar(20)")),
                alterColumn("khda", col("hgzh", "varchar(20)")), dropRoutine("sp_clxxdel"),
                dropTriggerIfExists("delete_clmxzk", "clmxzk"), procedure("sp_clxxdel", "1.13.1123.01")})});
    s << guardedStep("1.13.1127.01", {addMissing("jxsk", col("fwzlx", "varchar(50)"))});
    s << statements("1.13.1128.01",
                    addColumns("khscsj", {col("nl", "varchar(20)"), col("lxdh", "varchar(20)"),
                                          col("jjlxr", "varchar(20)"), col("jjlxrdh", "varchar(20)"),
                                          col("cph", "varchar(12)"), col("jszrq1", "char(8)"),
                                          col("jszrq2", "char(8)"), col("jscx", "varchar(10)"),
                                          col("jl", "varchar(10)"), col("dz", "varchar(100)")}));
    s << guardedStep("1.13.1208.01",
                     {addMissing("bxdl", col("jbrdm", "varchar(20)")),
                      addMissing("yhsh", col("spje", "float")), addMissing("yhsh", col("shjg", "char(1)"))});
    // The receiving-line insert trigger stands in the base in its later form.
    s << guardedStep("1.13.1209.01",
                     {addMissing("clmxzk", col("xsj", "float")),
                      plain({data(QStringLiteral(
                          "update clmxzk set xsj = (select max(p.xsj) from pzjg p where p.wlh = "
                          "clmxzk.wlh) where exists (select 1 from pzjg p where p.wlh = clmxzk.wlh)"))})});
    s << guardedStep("1.13.1212.01",
                     {addMissing("khda", col("issjc", "smallint")), addMissing("yhje", col("bfb", "float")),
                      addMissing("jxs_clkc", col("ck", "varchar(20)"))});
    s << statements("1.13.1213.01", {dropRoutine("sp_klxj"), procedure("sp_klxj", "1.13.1213.01")});
    {
        QVector<Column> c = {col("lsh", "identity", true)};
        for (const char* n : {"jxsh", "fgsh", "rq", "bm", "zydm", "zymc"})
            c << col(n, "varchar(100)");
        for (int d = 1; d <= 31; ++d)
            c << Column{QStringLiteral("r%1").arg(d, 2, 10, QLatin1Char('0')),
                        QStringLiteral("varchar(100)")};
        s << statements("1.13.1214.01",
                        {dropTableIfExists("cqjl"), createTable("cqjl", c, {"lsh"}),
                         procedure("SP_jxslltj", "1.13.1214.01"), procedure("SP_jxstjzb", "1.13.1214.01"),
                         menuWhenMissing("S0109", "员工考勤", "S0109", "1", "ZYKQ"),
                         menuWhenMissing("S010901", "新增", "S010901", "", ""),
                         menuWhenMissing("S010902", "修改", "S010902", "", ""),
                         menuWhenMissing("S010903", "删除", "S010903", "", ""),
                         menuWhenMissing("S010904", "导出", "S010904", "", "")});
    }
    s << guardedStep("1.13.1220.01", step1220());
    s << statements("1.13.1221.01", {businessPolicies(), procedure("escqr", "1.13.1221.01"),
                                     procedure("sp_esc_xsht_htjc", "1.13.1221.01"),
                                     procedure("sp_getzyh_esc", "1.13.1221.01")});
    s << statements(
        "1.13.1222.01",
        {dealerParameter("XSYXC", "1", "销售顾问是否能直接选车(0:否1:是)"),
         dealerParameter("XSHTXJ", "1", "销售合同是否能直接新建(0:否1:是)"),
         data(QStringLiteral("update jxs_cssz set mc = '0' where bh in ('XSYXC', 'XSHTXJ') and ") +
              u(kSiteTest))});
    s << statements(
        "1.13.1223.01",
        QVector<Op>{
            data(QStringLiteral(
                     "insert into jxs_cssz (jxsh, bh, mc, memo) select jxsh, 'QZKHXJ', '1', ? from jxsk "
                     "where not exists (select 1 from jxs_cssz where bh = 'QZKHXJ')"),
                 {u("潜在客户是否能直接新建(0:否1:是)")}),
            // The advertising budgets stand in the base in their later form.
            menuWhenMissing("B0504", "广告预算", "B0609", "1", "GGYS")} +
            addColumns("klb",
                       {col("khdw", "varchar(40)"), col("dh", "varchar(20)"), col("cx2", "varchar(100)"),
                        col("xstj", "varchar(40)"), col("lckl", "varchar(50)"), col("pgyx", "varchar(50)"),
                        col("zqrq", "char(8)"), col("jdsj", "char(6)"), col("lyb", "varchar(20)"),
                        col("gjsj", "char(14)"), col("lssj", "char(14)")}) +
            addColumns("xsht", {col("jhy", "varchar(20)"), col("dhzq", "varchar(20)"),
                                col("ddlx", "varchar(20)"), col("ddtsyq", "varchar(100)")}) +
            QVector<Op>{setDefault("swzc", "fl", "''"), setDefault("swzc", "xh", "''"),
                        setDefault("swzc", "ys", "''"), alterColumn("jxs_clkc", col("ydh", "varchar(40)")),
                        alterColumn("clmxzk", col("ydh", "varchar(40)"))});
    s << statements("1.13.1224.01", step1224());
    {
        QVector<Piece> pieces;
        for (const Column& c : {col("bm", "varchar(20)"), col("yslb", "varchar(20)"), col("jkrq", "char(8)"),
                                col("jkr", "varchar(20)"), col("gysmc", "varchar(50)")})
            pieces << addMissing("jxs_ewcxxmnr", c);
        pieces << plain({data(QStringLiteral("delete from cssz where bh = 'BT'")),
                         parameter("BT", "0", "必填项的判断是否能够自行设定,1-可以，0-不可以", "1")});
        for (const char* n : {"xsfl1", "xsflje1", "xsfl2", "xsflje2"})
            pieces << addMissing("xsht", col(n, "numeric(18,2)"));
        pieces << plain(menus1225());
        s << guardedStep("1.13.1225.01", pieces);
    }
    s << guardedStep("1.13.1226.01", {addMissing("cqjl", col("lb", "varchar(100)")),
                                      plain({menu("B010212", "必填项", "B010212", "", ""),
                                             setDefault("b_zscl", "jxsh", "''")})});
    s << statements("1.13.1227.01", {addColumn("jxs_clkc", col("yhmc", "varchar(40)")),
                                     addColumn("jxs_clkc", col("memo", "varchar(400)")),
                                     addColumn("jxs_clkc", col("clsq", "varchar(100)")),
                                     addColumn("xsht", col("clybyh", "numeric(18,2)"))});
    // The outbound-inspection view's later form stands in the layer.
    s << statements(
        "1.13.1228.01",
        {addColumn("jxs_clkc", col("clyx", "varchar(20)")), addColumn("jxs_clkc", col("clyc", "varchar(20)")),
         addColumn("jxs_clkc", col("tcf", "numeric(18,2)")), addColumn("xsht", col("tcf", "numeric(18,2)")),
         data(QStringLiteral(
                  "delete from czygn_jxs where gndm = 'B010618' and czydm in (select czydm from czy_jxs "
                  "where czyzw = ?) and ") +
                  u(kSiteTest),
              {u("销售顾问")}),
         menu("B040313", "隐藏", "B050313", "", ""), dropTriggerIfExists("xsht_update", "xsht"),
         dropTriggerIfExists("tr_xsht_del", "xsht"), procedure("wx_htxc", "1.13.1228.01"),
         createView(
             "view_ckpdi",
             handoverView("x.ywlx = '新车销售' and x.zt <> '0' and x.zt <> '1' and x.zt <> '5'", true)),
         procedure("wx_xsht_td", "1.13.1228.01"), procedure("wx_xshtzf", "1.13.1228.01")});
    s << statements("1.13.1229.01", {stockView()});
    s << statements(
        "1.13.1230.01",
        addColumns("dhjl", {col("cx", "varchar(100)"), col("xstj", "varchar(40)"), col("xxly", "varchar(40)"),
                            col("hcly", "varchar(40)"), col("jdr", "varchar(20)"), col("ldyy", "varchar(40)"),
                            col("yjldrq", "char(8)"), col("gdsj", "char(6)"), col("UpdateRQ", "datetime")}));
    s << statements(
        "1.13.1231.01",
        {setDefault("jxs_clkc", "clyc", "'否'"),
         data(QStringLiteral("update jxs_clkc set clyc = ?"), {u("否")}),
         data(QStringLiteral(
                  "insert into xtgn (gnpx, gndm, gnmc, sfcd, pyjc) select '2005', 'G2005', ?, '1', 'EWCX' "
                  "where not exists (select 1 from xtgn where gnpx = '2005')"),
              {u("促销活动计划")})});
    return s;
}

} // namespace tarvik::schema
