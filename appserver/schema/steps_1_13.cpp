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
    // The archive triggers stand in the base in the form of 1.13.0815.01.
    s << statements("1.13.0409.01", {procedure("sp_jjtz", "1.13.0409.01")});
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
    // The outbound-inspection view's later form stands in the layer.
    s << statements("1.13.0524.01", {});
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
    // The vehicle-return trigger stands in the base in the form of 1.13.0816.01.
    s << statements("1.13.0613.01", {});
    s << statements("1.13.0614.01", {dropTriggerIfExists("xsht_insert", "xsht")});
    s << statements("1.13.0615.01", {procedure("sp_jjtz", "1.13.0615.01")});
    s << statements("1.13.0616.01",
                    {data(QStringLiteral("update jxs_cssz set mc = '18:00' where bh = 'ZDSCSJ'"))});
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
         procedure("sp_klhz_lcs", "1.13.0620.01"), procedure("sp_klhz_xl", "1.13.0620.01")});
    s << statements("1.13.0815.01", {});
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
         data(QStringLiteral("update htsk set zt = '1' where zt is null or zt = ''"))});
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
    // The operator view's later form stands in the layer.
    s << guardedStep("1.13.0904.01", {addMissing("czy_jxs", col("yyhje", "float"))});
    return s;
}

} // namespace tarvik::schema
