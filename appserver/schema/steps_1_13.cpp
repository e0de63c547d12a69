// Schema steps 1.13.0406.01 to 1.13.1231.01 (see steps_1_08.cpp for how procedures and the triggers
// of later steps stand). Views whose form in force a later step gives stay in the layer.
#include "appserver/schema/steps_1_13_pieces.h"

namespace tarvik::schema {

using namespace steps113;

// Appends one entry per schema version, in ascending order, and returns the list. The order
// carries meaning: wx_htbx is issued in 0412, 0413, 0512, 0526 and 0611, and the last of these is
// the form that stays. Each procedure() call written here names the version of its own step, so a
// copied entry needs both places changed. statements() takes a flat list of operations;
// guardedStep() takes pieces, where createMissing and addMissing cover what a database may already
// have and plain wraps the rest.
QVector<Step> stepsThrough1309() {
    QVector<Step> s;
    // v_txxx gives one row per T_KHGH record, not per archive: with inner joins, an archive
    // without such a record, or whose dealer has no jxssqk row, does not appear. q.xsgsdm is
    // called Expr1 because a.xsgsdm already takes that name. The zyxx operations at the end must
    // keep their order: null outlets become '' first, or the column could not turn into a required
    // one, and it has to be required before it can join the primary key. The default then gives ''
    // to new staff entered without an outlet.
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
    // The zyxx update has no condition, so every staff row gets zygh from its zydm and zbbz '2',
    // whatever stood there before. QVector<Op> is spelled out because a bare brace list cannot be
    // an operand of +, which joins it to the operations from copyMappingTables().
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
    // b_khlb needs its jxsh column before the insert can fill it, so that piece stands ahead of
    // the plain one. The cross join pairs each dealer with each class row: 3 dealers and 4 classes
    // add 12 rows beside the 4 that were there. A second run of the insert would add copies again,
    // as nothing in the statement checks for existing ones.
    s << guardedStep(
        "1.13.0411.01",
        {createMissing(returnVisits()), addMissing("khhf", col("wjlx", "varchar(200)")),
         addMissing("b_khlb", col("jxsh", "varchar(10)")),
         // Every dealer gets its own copy of the prospect classes; the shared rows stay.
         plain({data(QStringLiteral("insert into b_khlb (jxsh, lb, ts, ms) select k.jxsh, b.lb, b.ts, b.ms "
                                    "from jxsk k cross join b_khlb b"))}),
         plain({procedure("wx_gkjdgj", "1.13.0411.01")})});
    // BFDS chooses who takes the insurance premium: 0 for direct payment, 1 for collection by the
    // dealer. It lives for this step only, since 1.13.0413.01 deletes it from jxs_cssz for all
    // dealers. The width of bdhm is not final either; 1.13.0611.01 takes it to 40.
    s << statements("1.13.0412.01",
                    {dealerParameter("BFDS", "0", "保费由4S店代收(0:直付1:代收)"),
                     alterColumn("bxdl", col("bdhm", "varchar(20)")), procedure("wx_htbx", "1.13.0412.01")});
    // The delete undoes the BFDS parameter of the step before, and wx_htbx is issued again in the
    // same step, so that the procedure and the parameters change together. K2 decides whether the
    // tree of car models opens expanded; its value 0 leaves it collapsed.
    s << statements("1.13.0413.01", {data(QStringLiteral("delete from jxs_cssz where bh = 'BFDS'")),
                                     procedure("wx_htbx", "1.13.0413.01"), dropRoutine("sp_xsht_fgs_xsy"),
                                     procedure("sp_xsht_fgs_xsy", "1.13.0413.01"),
                                     parameter("K2", "0", "车型树状结构是否展开(0:不展开1:展开)", "1")});
    s << statements("1.13.0414.01", questionnaires());
    s << statements("1.13.0428.01", {procedure("wx_del", "1.13.0428.01")});
    // The receiving-line triggers stand in the base in their later form.
    s << statements("1.13.0504.01", {});
    // columnsOf() gives one type to several columns of one table. hfwj takes fz as well, which
    // wjwh does not get.
    s << statements("1.13.0505.01",
                    columnsOf("wjwh", "int", {"qz", "bzf"}) + columnsOf("hfwj", "int", {"qz", "bzf", "fz"}));
    s << statements("1.13.0507.01", {procedure("sp_hydx", "1.13.0507.01")});
    // Each update looks for the old e_name within one mkmc, so a field of the same name in another
    // module keeps its name. Running an update again finds no old name left and changes nothing.
    s << statements(
        "1.13.0510.01",
        {data(QStringLiteral("update T_MBDYB set e_name = 'rksj' where mkmc = 'ykcl' and e_name = 'fksj'")),
         data(QStringLiteral("update T_MBDYB set e_name = 'ys' where mkmc = 'zscl' and e_name = 'clys'")),
         data(QStringLiteral("update T_MBDYB set e_name = 'szck' where mkmc = 'zscl' and e_name = 'szk'"))});
    // The value of XD holds two reminder times with a comma between them: the first is for the
    // sales consultant, the second for the sales manager. Code that reads it has to split it and
    // keep that order. The memo column of cssz is altered ahead of the new parameter and its long
    // description.
    s << statements("1.13.0511.01",
                    {alterColumn("cssz", col("memo", "varchar(200)")),
                     parameter("XD", "25,25",
                               "潜客计划行动短信提醒时间，第一个时间提醒销售顾问，第二个提醒销售经理", "1")});
    s << statements("1.13.0512.01", {procedure("wx_htbx", "1.13.0512.01")});
    // The trigger is away only until 1.13.0522.01 installs it again from its script. Updates of
    // jxsrkml made between these two steps therefore run without it.
    s << statements("1.13.0518.01", {dropTriggerIfExists("jxsrkml_update", "jxsrkml")});
    s << statements("1.13.0520.01", columnsOf("hfwj", "float", {"zzdf"}));
    s << statements("1.13.0521.01", {addColumn("jxs_gkjd", col("xslx", "varchar(50)")),
                                     dropRoutine("sp_khhf_xsy"), procedure("sp_khhf_xsy", "1.13.0521.01")});
    // Depends on 1.13.0518.01 having removed the old trigger of this name. If the two steps
    // changed places, the drop would come last and the database would end up with no such trigger.
    s << statements("1.13.0522.01", {triggerScript("jxsrkml_update", "jxsrkml", "steps/jxsrkml_update")});
    // createMissing leaves a table that is already there, with its rows, alone. Compare cqjl in
    // 1.13.1214.01, which is dropped and built anew. A column added to this list later would thus
    // not reach a database that has the table; that takes an addMissing of its own.
    s << guardedStep(
        "1.13.0523.01",
        {createMissing(createTable(
            "t_qzkhjsjl",
            {col("bh", "identity", true), col("jxsh", "varchar(20)"), col("fgsh", "varchar(20)"),
             col("khmc", "varchar(200)"), col("xsy", "varchar(200)"), col("jsr", "varchar(200)"),
             col("jssj", "varchar(14)"), col("khsj", "varchar(50)"), col("gkjdh", "varchar(100)")},
            {"bh"}))});
    // The condition shuts out the states 0, 1 and 5. A row whose zt is null is shut out too,
    // because a comparison with null is never true in SQL. The view is defined again in 0616, 0816
    // and 1228, each time with a changed condition or flag, so this form does not last.
    s << statements(
        "1.13.0524.01",
        {createView("view_ckpdi", handoverView("x.zt <> '0' and x.zt <> '1' and x.zt <> '5'", false))});
    {
        // scip and sccp go to the dealers and to the outlets alike, since v_jxsfgs at the end of
        // this step reads them from both tables. They must therefore stay ahead of the view in the
        // list.
        QVector<Op> ops = columnsOf("jxsk", "varchar(40)", {"scip", "sccp"}) +
                          columnsOf("jxs_fgs", "varchar(40)", {"scip", "sccp"});
        for (const char* t : kStamped)
            ops << addColumn(t, col("UpdateRQ", "datetime"));
        // A fixed date rather than the current one, so all databases carry the same stamp for rows
        // that predate the column, whenever the step runs. The loop above has queued all the new
        // columns by now, and each update finds its UpdateRQ in place.
        for (const char* t : kStamped)
            ops << data(QStringLiteral("update %1 set UpdateRQ = '2013-05-25 00:00:00'").arg(u(t)));
        // v_jxsfgs lists dealers and outlets in one form, a dealer being the row with an empty
        // fgsh. A dealer with two outlets, all three with zt '1', gives three rows. Entries with
        // another zt are left out, and an outlet is judged by its own zt alone: it stays in the
        // view even when its dealer drops out.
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
        // These twelve procedures move to a new form together. Several are replaced again further
        // down, such as wx_htbx in 0611, sp_jjtz in 0615, wx_htqr and wx_htkp in 0906, and wx_htxc
        // in 1010 and 1228. A lasting change to one of those belongs in its last step, not here.
        for (const char* p : {"wx_htjc", "wx_gkjdgj", "wx_gkjdgj_del", "wx_htqr", "wx_xshtzf", "wx_xshtcx",
                              "wx_xsht_td", "wx_htyckp", "wx_htkp", "wx_htbx", "sp_jjtz", "wx_htxc"})
            ops << procedure(p, "1.13.0526.01");
        s << statements("1.13.0526.01", ops);
    }
    // The receipt lines take the dealer from their header, found through zyh. The subquery has no
    // aggregate, so it counts on zyh naming a single header. Lines with no header are passed over
    // by the exists test and keep a null jxsh, which readers of the column must expect.
    s << statements(
        "1.13.0527.01",
        {addColumn("jxsrknr", col("jxsh", "varchar(10)")),
         data(QStringLiteral("update jxsrknr set jxsh = (select m.jxsh from jxsrkml m where m.zyh = "
                             "jxsrknr.zyh) where exists (select 1 from jxsrkml m where m.zyh = "
                             "jxsrknr.zyh)"))});
    s << statements("1.13.0609.01", {addColumn("jxs_gkjd", col("pgyx", "varchar(50)")),
                                     addColumn("jxs_gkjd", col("qqwx", "varchar(200)")),
                                     procedure("sp_jcdx", "1.13.0609.01")});
    // With no condition, this stamps all vehicle records alike and overwrites any UpdateRQ they
    // held.
    s << statements("1.13.0610.01",
                    {data(QStringLiteral("update clmxzk set UpdateRQ = '2013-06-10 00:00:00'"))});
    // Both policy numbers of bxdl go to 40 characters. The accident table sglp of 1.13.0905.01
    // declares its bdhm with the same width, so a number from here fits there; widen them
    // together.
    s << statements("1.13.0611.01", {alterColumn("bxdl", col("bdhm", "varchar(40)")),
                                     alterColumn("bxdl", col("sybdhm", "varchar(40)")),
                                     procedure("wx_htbx", "1.13.0611.01")});
    // v_htsk of 1.13.0905.01 selects htsk.yh, so this column has to come before that view.
    s << statements("1.13.0612.01", {addColumn("htsk", col("yh", "varchar(100)")),
                                     addColumn("bxdl", col("fph", "varchar(20)")),
                                     addColumn("bxdl", col("kprq", "varchar(8)")),
                                     addColumn("bxdl", col("xsms", "varchar(20)"))});
    // The form with both flags set lasts until 1.13.0816.01, which issues the trigger again with
    // the first flag off.
    s << statements("1.13.0613.01", {customerReturnTrigger(true, true)});
    s << statements("1.13.0614.01", {dropTriggerIfExists("xsht_insert", "xsht")});
    s << statements("1.13.0615.01", {procedure("sp_jjtz", "1.13.0615.01")});
    // The view now keeps new-car sales only (ywlx 新车销售), on top of the states shut out before. The
    // ZDSCSJ update has no dealer condition: all dealers that have this parameter get 18:00, also
    // those that had chosen another time.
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
    // The department name comes out as jxsjc, the name the dealer views use for the dealer's short
    // name, so both can be read alike. The inner join drops an operator whose jxsh matches no bmdm
    // in bm. The three remark columns are widened in the same step but do not feed this view.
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
    // v_gkjd drops a prospect whose dealer lacks a row in jxsk or jxssqk. v_khda must not lose
    // archives that way, so jxssqk and jxsk are joined in brackets first and the pair is then left
    // joined. An archive whose xsgsdm is null or differs from its dealer's still appears, with fxc
    // and swdb as '' and with jxsjc and cp null. Joining jxsk outside the brackets with an inner
    // join would remove just those archives.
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
    // Replaces the delete trigger that 1.13.0409.01 set up with the flag off.
    s << statements("1.13.0815.01", {archiveDeleteTrigger(true)});
    // Staff belong to a dealer through zyxx.fwzh, not through a jxsh column, hence the join in
    // v_zyxx. For htsk.zt the default serves receipts still to come, while the update repairs
    // those with null or an empty state; neither does the other's work. view_ckpdi shuts out state
    // 6 as well from here on, but 1.13.1228.01 issues it without that condition, so rows in state
    // 6 come back then.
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
    // Changes the JG row if there is one; an update does not create it when it is absent.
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
    // yyhje has to exist before V_Getfgsjc selects it, so it comes first. The left join keeps
    // operators without a matching outlet, with fgsjc null. The outlet is matched by dealer and
    // outlet code together; on the code alone, an operator would also pick up outlets of other
    // dealers that use the same one.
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
        // Each pair holds the old menu name first and the new one second.
        const char* const renames[][2] = {{"潜在客户跟进记录", "潜客跟进记录"},
                                          {"装潢库存管理", "装潢品库存"},
                                          {"潜在客户信息收集汇总", "潜客信息收集"},
                                          {"潜在顾客级别管控表", "潜客级别管控"},
                                          {"二级网点管理", "二级网点"}};
        // The values are bound in the order of the question marks, new name before old, which is
        // the reverse of the pairs. Only an exact match is renamed, so an entry that already
        // carries another name is left alone.
        for (const auto& r : renames)
            ops << data(QStringLiteral("update xtgn_jxs set gnmc = ? where gnmc = ?"), {u(r[1]), u(r[0])});
        // The row of B0405 itself stays; just its sfcd changes, while the codes below it are moved
        // away.
        ops << data(QStringLiteral("update xtgn_jxs set sfcd = '0' where gndm = 'B0405'"));
        // The branches of B0405 move up one level.
        auto move = [&](const QString& from, const QString& to) {
            // Queues an update for one exact code, without touching longer codes that begin with
            // it. That is why the actions under a branch need calls of their own. The target code
            // must be free, as the update does not look whether it is taken.
            ops << data(QStringLiteral("update xtgn_jxs set gndm = ? where gndm = ?"), {to, from});
        };
        // actions tells how many numbered entries below the branch move with it. An entry numbered
        // beyond that count would keep its old code and lose its parent, so the count must cover
        // the highest number in use. B040504 has none and moves alone.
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
            // The number is padded to two digits to match the stored codes: for the first branch,
            // i = 3 turns B04050103 into B040603. With actions at 0 the loop does not run.
            for (int i = 1; i <= b.actions; ++i)
                move(u(b.branch) + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')),
                     u(b.to) + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
        }
        // The table is emptied first so that it ends up with exactly these rows in this order. The
        // 2 is the number of values per row, so the eight values make four rows: order
        // confirmation 1, advance payment 2, settlement 3, invoicing 4. The list length has to
        // stay a multiple of it.
        ops << data(QStringLiteral("delete from shnrwh"))
            << insertRows("insert into shnrwh (nr, px)", 2,
                          {u("订单确认"), 1, u("预收处理"), 2, u("结帐处理"), 3, u("开票处理"), 4})
            << procedure("wx_htqr", "1.13.0906.01") << procedure("wx_htkp", "1.13.0906.01");
        s << statements("1.13.0906.01", ops);
    }
    // substr counts from 1, so position 6 is the first character after the five of B0501. B050103
    // becomes B011003, and B0501 itself becomes B0110. The whole branch moves in one statement,
    // however many entries it has, and both prefixes have the same length, which the fixed
    // position relies on.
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
    // The views above that join jxssqk go on reading fxc from there, not from this new column.
    // They name their columns with a table alias, so a second fxc in jxsk does not make them
    // ambiguous.
    s << guardedStep("1.13.1120.01", {addMissing("jxsk", col("fxc", "varchar(40)")),
                                      plain({procedure("wx_xshtzf", "1.13.1120.01")})});
    {
        // Each column is a piece of its own, so a database that has some of them receives just the
        // rest. esc_cg_ddnr is handled apart from the loop because it gets three of the five
        // columns, without qdkh and pmj.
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
    // update_clmxzk is dropped ahead of the two mass updates so that it does not fire on them. The
    // order of the updates decides a conflict: a vehicle found both in stock and in the archives
    // gets 7 first and ends with 8. hgzh is set to the same width in stock, vehicle records and
    // archives, so a value that fits one table fits the others.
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
    // The columns are tested one by one, so yhsh may have either of its two already and still
    // receive the other.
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
        // Gives r01 to r31, one column for each possible day of a month; d = 5 becomes r05. Code
        // that builds these names has to pad the same way.
        for (int d = 1; d <= 31; ++d)
            c << Column{QStringLiteral("r%1").arg(d, 2, 10, QLatin1Char('0')),
                        QStringLiteral("varchar(100)")};
        // Any cqjl already present goes with its rows, since the table is dropped before it is
        // created. The lb column is not in this list; 1.13.1226.01 adds it. S0109 is the menu for
        // staff attendance, and its four children are the actions add, change, delete and export.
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
    // Both parameters start at 1, which lets consultants pick a car and create a contract
    // directly. The update then sets them to 0 where kSiteTest holds, and it must come last
    // because it can only change rows the two calls before it have put in.
    s << statements(
        "1.13.1222.01",
        {dealerParameter("XSYXC", "1", "销售顾问是否能直接选车(0:否1:是)"),
         dealerParameter("XSHTXJ", "1", "销售合同是否能直接新建(0:否1:是)"),
         data(QStringLiteral("update jxs_cssz set mc = '0' where bh in ('XSYXC', 'XSHTXJ') and ") +
              u(kSiteTest))});
    // The question mark in the insert stands for the memo text, which is bound, not written into
    // the SQL. The added columns of klb and xsht start out null in existing rows. The three
    // defaults on swzc affect new rows only. ydh gets the same width in stock and in the vehicle
    // records; keep the two equal.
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
        // Deleting BT before adding it replaces its value and text in one go, so a database that
        // had it set otherwise falls back to 0, meaning that required fields cannot be configured.
        pieces << plain({data(QStringLiteral("delete from cssz where bh = 'BT'")),
                         parameter("BT", "0", "必填项的判断是否能够自行设定,1-可以，0-不可以", "1")});
        // numeric(18,2) stores amounts exactly to two decimals, unlike the float columns that xsht
        // received in earlier steps, such as sqyhje.
        for (const char* n : {"xsfl1", "xsflje1", "xsfl2", "xsflje2"})
            pieces << addMissing("xsht", col(n, "numeric(18,2)"));
        pieces << plain(menus1225());
        s << guardedStep("1.13.1225.01", pieces);
    }
    // Needs cqjl from 1.13.1214.01. The default on b_zscl.jxsh makes a row entered without a
    // dealer hold '' instead of null, so a test for equality with '' finds it; rows already there
    // are not changed.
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
    // Repeats the call of 1.13.1122.01 after 1227 and 1228 have added columns to jxs_clkc. Both
    // steps share the one function, so an edit to stockView() changes what each of them does.
    s << statements("1.13.1229.01", {stockView()});
    // Unlike the tables stamped in 1.13.0525.01, dhjl gets no first value for UpdateRQ here, so
    // existing rows hold null until something writes to it.
    s << statements(
        "1.13.1230.01",
        addColumns("dhjl", {col("cx", "varchar(100)"), col("xstj", "varchar(40)"), col("xxly", "varchar(40)"),
                            col("hcly", "varchar(40)"), col("jdr", "varchar(20)"), col("ldyy", "varchar(40)"),
                            col("yjldrq", "char(8)"), col("gdsj", "char(6)"), col("UpdateRQ", "datetime")}));
    // clyc comes from 1.13.1228.01. The default covers new rows and the update sets all existing
    // ones to 否 (no), with no condition. In the default the value carries its own quotes because
    // it is SQL text, while the bound value has none. The insert into xtgn selects a single row,
    // or nothing once an entry with gnpx 2005 exists, so it can run twice without a duplicate.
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
