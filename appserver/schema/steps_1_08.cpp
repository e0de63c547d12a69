// Schema steps 1.08.1225.01 to 1.11.0708.01.
//
// Procedures are the server's own code (appserver/procedures), by name, in their final form; a step
// that creates or replaces one records it with the form it brings. Triggers whose final form a
// later step brings stand in the base scripts (60_triggers) in that form until that step is written.
#include "appserver/schema/stepdata.h"

namespace tarvik::schema {

namespace {

// Builds the schema steps from 1.08.1225.01 to 1.11.0708.01 as a list of values, a version paired
// with the ops that belong to it. No database is handed in, so an op takes effect only once a
// runner such as OpRunner gets it. The two helpers make parameterised statements on b_khlb, which
// one step fills and a much later one extends; stepsThrough1107 sets them among columns, tables,
// views, menu entries and triggers. Later steps use tables and columns that earlier ones bring, so
// the order of the list matters as much as its contents.
Op prospectClass(const char* lb, const char* ms) {
    return data(QStringLiteral("insert into b_khlb (lb, ms) values (?, ?)"), {u(lb), u(ms)});
}

// Changes only a row that is already there: for a class that b_khlb lacks, the statement matches
// nothing and creates nothing. The values are bound in the order of the placeholders, days first
// and class second, which is the reverse of the parameters.
Op classInterval(const char* lb, int days) {
    return data(QStringLiteral("update b_khlb set ts = ? where lb = ?"), {days, u(lb)});
}

} // namespace

// Position in the list, not the version number, gives the running order, so the list must not be
// sorted by version: 1.11.0106.01 stands ahead of 1.10.1015.01. A step with no ops still keeps its
// version and its place.
QVector<Step> stepsThrough1107() {
    QVector<Step> s;
    // There is no condition, so the table loses its rows but stays in the schema with its columns.
    s << statements("1.08.1225.01", {data(QStringLiteral("delete from cx"))});

    // The delete comes first so that the five classes inserted after it are the whole content of
    // b_khlb; without it they would stand beside whatever rows were there. Anything a site had
    // entered in that table is lost here.
    s << statementsStoring(
        "1.09.0302.01", "1.09.0408.01",
        {data(QStringLiteral("delete from b_khlb")), prospectClass("O级", "现场成交"),
         prospectClass("H级", "7天成交"), prospectClass("A级", "15天成交"), prospectClass("B级", "1月成交"),
         prospectClass("C级", "3月成交"), addColumn("jxs_gkjd", col("jpgzd1", "varchar(100)")),
         addColumn("jxs_gkjd", col("jpgzd2", "varchar(100)")), addColumn("jxs_gkjd", col("escbz", "char(1)")),
         addColumn("xsht", col("xstc", "float")), addColumn("xsht", col("xstcbz", "char(1)"))});

    {
        // The columns are gathered in one vector so that sjhf gets its 19 new columns through a
        // single addColumns call: two here, twelve from the loop and five after it.
        QVector<Column> c = {col("sbyy", "varchar(40)"), col("xhfx", "varchar(40)")};
        // These twelve differ in name only, so the type stands once; a column of another type
        // belongs outside the loop.
        for (const char* n : {"yb_fwgl", "yb_zyzs", "yb_sxbl", "yb_xczl", "yb_shgz", "yb_hjss", "yb_qt",
                              "zh_fwtd", "zh_zhzl", "zh_jcsj", "gmac_zyx", "gmac_gfx"})
            c << col(n, "varchar(20)");
        c << col("khdf", "numeric(2,0)") << col("fyyj", "varchar(400)") << col("clbdh", "varchar(20)")
          << col("jsr", "varchar(20)") << col("jarq", "char(8)");
        s << statements("1.10.0127.01", addColumns("sjhf", c));
    }

    // Both tables get wddbj and xsjlj under the same names and type. The view view_clkc of
    // 1.11.0423.01 reads those of pzjg, so this step has to precede it.
    s << statements("1.10.0528.01", addColumns("pzjg", {col("wddbj", "float"), col("xsjlj", "float")}) +
                                        addColumns("xsht", {col("jj", "float"), col("wddbj", "float"),
                                                            col("xsjlj", "float")}));

    s << statements("1.10.0613.01", {procedure("sp_esc_xsht_htjc", "1.10.0613.01")});

    // The inner join on zyh leaves out a jxsrkml row that has no jxsrknr row, and repeats its m
    // columns for several: one header with three lines gives three rows. Columns are listed one by
    // one, so those added to either table by later steps do not appear in the view.
    s << statements(
        "1.10.0715.01",
        {createView("view_rkcltj",
                    QStringLiteral(
                        "select m.jxsh, m.zyh, m.fgsh, m.fgsjc, m.rkrq, m.rkr, m.pch, m.jhy, n.dph, n.cx, "
                        "n.xh, n.wlh, n.cpms, n.clys, n.fdjh, n.bsxh, n.hgzh, n.jj, n.scrq, n.pzlx, m.ghdw, "
                        "m.ck, m.rks, m.memo, m.zt, m.ysrksj, m.ysr, m.rklx, n.kw, n.xsy, n.yjddsj "
                        "from jxsrkml m inner join jxsrknr n on m.zyh = n.zyh")),
         setDefault("xsht", "gkjdh", "''")});

    s << statements("1.10.0804.01", {menu("B040311", "库存资金", "B050311")});

    // No key columns are given for this table, unlike b_dxtx or jyyb further down, where the last
    // argument names them.
    s << statements("1.10.0820.01",
                    {createTable("ESCCP", {col("JXSH", "varchar(20)", true), col("FGSH", "varchar(50)", true),
                                           col("CPMC", "varchar(50)", true)})});

    // Runs before 1.10.1015.01.
    s << statements("1.11.0106.01",
                    {addColumn("pzjg", col("zdxsj", "float")), addColumn("xsht", col("yhr", "varchar(20)"))});

    // The return trigger's later form stands in the base.
    s << statements("1.10.1015.01", {});

    // The braces are typed as QVector<Op> because a bare list cannot be joined with + to the
    // vector that addColumns returns. The same yjxsh column goes to four tables here, jxsrknr,
    // jxs_clkc, clmxzk and khda; view_clkc later reads that of jxs_clkc.
    s << statements(
        "1.11.0214.01",
        QVector<Op>{menu("B04050104 ", "审核", "B050604"), addColumn("ykjl", col("shr", "varchar(20)")),
                    addColumn("ykjl", col("shsj", "varchar(20)")), dropTriggerIfExists("ykjl_update", "ykjl"),
                    addColumn("jxsrkml", col("ydh", "varchar(40)"))} +
            addColumns("jxsrknr", {col("xzj", "varchar(100)"), col("ns", "varchar(100)"),
                                   col("kdrq", "char(8)"), col("yjxsh", "varchar(10)")}) +
            QVector<Op>{alterColumn("jxs_clkc", col("bz", "varchar(100)")),
                        addColumn("jxs_clkc", col("yjxsh", "varchar(10)")),
                        addColumn("clmxzk", col("yjxsh", "varchar(10)")),
                        addColumn("khda", col("yjxsh", "varchar(10)")),
                        alterColumn("pzjg", col("jxsh", "varchar(200)"))});

    s << statements("1.11.0217.01", {procedure("wx_del", "1.11.0217.01")});
    s << statements("1.11.0302.01", {menu("B040312", "修改", "B050312")});
    // From here on both jxsrkml and jxsrknr have an fgsh. The view view_rkcltj is not disturbed,
    // because it names its columns with m or n and takes m.fgsh; a query that joins the two
    // without such a prefix would be ambiguous.
    s << statements("1.11.0303.01", {addColumn("jxsrknr", col("fgsh", "varchar(10)"))});
    s << statements("1.11.0306.01", {triggerScript("zyxx_update", "zyxx", "steps/zyxx_update")});
    // The receipt-header trigger's later form stands in the base.
    s << statements("1.11.0310.01",
                    {parameter("X1", "1", "经销商调拨车辆后是否有接受经销商(0:无1:有)", nullptr),
                     procedure("wx_dbys", "1.11.0310.01")});
    s << statements("1.11.0314.01", {dropTriggerIfExists("tr_xsht", "xsht")});
    // The column is added on two tables but altered on jxs_clkc, where it exists already. There
    // the old default is dropped before the new one is set, since a column can hold only one
    // default.
    s << statements("1.11.0317.01",
                    {addColumn("jxsrknr", col("sfxyc", "char(2)", false, "'否'")),
                     addColumn("clmxzk", col("sfxyc", "char(2)", false, "'否'")),
                     alterColumn("jxs_clkc", col("sfxyc", "char(2)")), dropDefault("jxs_clkc", "sfxyc"),
                     setDefault("jxs_clkc", "sfxyc", "'否'")});
    s << statements("1.11.0318.01", {});
    s << statements("1.11.0321.01",
                    {addColumn("xsht", col("kpcj", "float")), addColumn("xsht", col("kpcjr", "varchar(20)")),
                     menu("B020111", "确认", "B010611"), menu("B020112", "撤消", "B010612")});
    // Continues the numbering of 1.11.0321.01, where both codes end in 11 and 12: here they run
    // together from 13 to 20, as in B020113 with B010613.
    s << statements("1.11.0406.01", {menu("B020113", "银行", "B010613"), menu("B020114", "装潢", "B010614"),
                                     menu("B020115", "其它", "B010615"), menu("B020116", "保险", "B010616"),
                                     menu("B020117", "上牌", "B010617"), menu("B020118", "选车", "B010618"),
                                     menu("B020119", "换车", "B010619"), menu("B020120", "审核", "B010620")});
    s << statements("1.11.0409.01", {alterColumn("khda", col("tcrq", "varchar(14)"))});
    // The column must exist before the updates that fill it. Its default of 1 stands for classes
    // that no update names: of the rows inserted by 1.09.0302.01, O级 ends with 0, A级 with 3, B级
    // with 7 and C级 with 15, while H级 keeps 1.
    s << statements("1.11.0414.01",
                    {addColumn("xsht", col("email", "varchar(40)")),
                     addColumn("b_khlb", col("ts", "int", true, "1")), classInterval("O级", 0),
                     classInterval("A级", 3), classInterval("B级", 7), classInterval("C级", 15),
                     classInterval("F级", 30)});
    // The left join keeps a jxs_clkc row whose wlh has no match in pzjg; its pzjg columns are then
    // null. Both tables have an xsj, so that of jxs_clkc goes out as fgsxsj, because a view cannot
    // have two columns of one name. It relies on columns of earlier steps, such as zdxsj from
    // 1.11.0106.01 and yjxsh from 1.11.0214.01.
    s << statements(
        "1.11.0423.01",
        {createView(
            "view_clkc",
            QStringLiteral(
                "select pzjg.xsj, pzjg.cpms, k.jxsh, k.xszyh, k.ydh, k.wlh, k.cx, k.xh, k.ys, k.dph, "
                "k.fdjh, k.bsxh, k.ns, k.xzj, k.xz, k.fgsh, k.pzlx, k.bz, k.jj, k.zt, k.sfxyc, k.rq2, "
                "k.rq1, k.ysr, k.ysrksj, k.kw, k.pch, k.hgzh, k.xsj as fgsxsj, k.scrq, k.url, k.xsy, "
                "k.qyrq, k.yjxsh, pzjg.wddbj, pzjg.xsjlj, pzjg.zdxsj "
                "from jxs_clkc k left outer join pzjg on k.wlh = pzjg.wlh"))});
    // The gss column goes to b_zscl, shxm and xszs here, and to xsht only in the next step.
    s << statements(
        "1.11.0425.01",
        addColumns("xsht", {col("dksxfhj", "float"), col("zsfhjcb", "float"), col("dygzf", "float"),
                            col("dydbf", "float"), col("bank", "varchar(30)"), col("cbgs", "varchar(30)")}) +
            QVector<Op>{addColumn("gkbjcl", col("bank", "varchar(30)")),
                        addColumn("b_zscl", col("gss", "float")), addColumn("shxm", col("gss", "float")),
                        addColumn("xszs", col("gss", "float"))});
    s << statements("1.11.0428.01", {addColumn("xsht", col("gss", "float")),
                                     parameter("L1", "0.1", "商业险利润率(默认0)", "1"),
                                     parameter("L2", "0.25", "其它险利润率(默认0)", "1")});
    // The dxjl columns come before v_dxjl, which selects five of them and filters on zt. The new
    // zt has no default, so a dxjl row whose zt is null fails the test zt = '0' and stays out of
    // the view, as does a row whose jxsh matches no fwzh in dxk.
    s << statements(
        "1.11.0429.01",
        QVector<Op>{menu("S0214", "短信简报", "S0213", nullptr, "DXTX")} +
            addColumns("dxjl",
                       {col("czy", "varchar(50)"), col("lx", "varchar(100)"), col("zt", "char(1)"),
                        col("yjfssj", "char(12)"), col("jxsh", "varchar(20)"), col("fgsh", "varchar(20)")}) +
            QVector<Op>{
                alterColumn("jxs_gkjd", col("dz", "varchar(50)")), procedure("wx_fdx", "1.11.0429.01"),
                createTable("b_dxtx",
                            {col("lb", "varchar(200)", true), col("dm", "varchar(20)", true),
                             col("jsr", "varchar(50)"), col("memo", "varchar(5000)"),
                             col("jxsh", "varchar(20)")},
                            {"lb", "dm"}),
                procedure("sp_hydx", "1.11.0429.01"),
                createView("v_dxjl",
                           QStringLiteral("select dxk.fwzh, dxjl.jxsh, dxk.zh, dxk.mc, dxk.mm, dxjl.fgsh, "
                                          "dxjl.fsxx, dxjl.yhmc, dxjl.lxdh, dxjl.czy, dxjl.yjfssj, "
                                          "dxjl.fssj, dxjl.zt, dxjl.bh from dxjl inner join dxk on "
                                          "dxjl.jxsh = dxk.fwzh where dxjl.zt = '0'"))});
    s << statements(
        "1.11.0430.01",
        addColumns("xsht", {col("qtf", "float"), col("sf", "varchar(20)"), col("cs", "varchar(30)"),
                            col("xq", "varchar(50)"), col("mhq", "varchar(20)"), col("ty", "varchar(20)"),
                            col("ywlx", "varchar(40)")}) +
            QVector<Op>{createTable("b_dbgs", {col("dm", "char(10)", true), col("mc", "varchar(100)", true)},
                                    {"dm"})});
    s << statements(
        "1.11.0431.01",
        {addColumn("shxm", col("zslb", "varchar(20)")), addColumn("xszs", col("zslb", "varchar(20)")),
         addColumn("b_zscl", col("gg", "varchar(50)")), addColumn("shxm", col("gg", "varchar(50)")),
         addColumn("xszs", col("gg", "varchar(50)")), setDefault("xsht", "wlh", "''")});
    // The archive triggers' later forms stand in the base.
    s << statements("1.11.0501.01",
                    {parameter("CK", "1", "销售合同是否允许修改车款(0不允许,1允许)", "1"),
                     parameter("D9", "0", "客户档案是否允许上传到维修系统(0不允许,1允许)", "1")});
    // The length is the same on both tables, so a bsxh that fits one also fits the other.
    s << statements("1.11.0503.01", {alterColumn("jxsrknr", col("bsxh", "varchar(20)")),
                                     addColumn("xsht", col("bsxh", "varchar(20)"))});
    s << statements("1.11.0506.01", {addColumn("khda", col("gcxz", "varchar(50)")),
                                     addColumn("khda", col("grah", "varchar(100)"))});
    s << statements("1.11.0510.01", {addColumn("xsht", col("fgsjc", "varchar(40)"))});
    s << statements("1.11.0513.01", {});
    s << statements("1.11.0601.01", {});
    // The key allows one jyyb row for a given jxsh, yf and xmbh. The four amounts start at 0 when
    // an insert leaves them out, but they may still be null when null is written, so sums over
    // them have to allow for it.
    s << statements(
        "1.11.0610.01",
        {menu("B040504", "装潢库存管理", "B040504", "1", "ZHKCGL", ""),
         menu("R0210", "经营月报", "R0210", nullptr, "JYYB"),
         createTable("jyyb",
                     {col("jxsh", "varchar(10)", true), col("yf", "char(6)", true),
                      col("xmbh", "varchar(10)", true), col("xmmc", "varchar(100)"),
                      col("bysj", "numeric(18,2)", false, "0"), col("byys", "numeric(18,2)", false, "0"),
                      col("bnsj", "numeric(18,2)", false, "0"), col("bnys", "numeric(18,2)", false, "0")},
                     {"jxsh", "yf", "xmbh"}),
         procedure("SP_jyybfx", "1.11.0610.01")});
    // The key of khda_jtcy is dph with jtcyxm, so the same jtcyxm can stand under two different
    // dph values but not twice under one.
    s << statements(
        "1.11.0616.01",
        addColumns("xsht", {col("xslx", "varchar(40)"), col("ckf", "float"), col("pzfcb", "float")}) +
            QVector<Op>{addColumn("b_zscl", col("gysmc", "varchar(40)")),
                        addColumn("jxs_cssz", col("cp", "varchar(40)"))} +
            addColumns("khda", {col("jsr", "varchar(20)"), col("jsrdh", "varchar(40)"),
                                col("jsrcph", "varchar(20)"), col("jsrdph", "varchar(20)")}) +
            QVector<Op>{createTable("khda_jtcy",
                                    {col("dph", "varchar(20)", true), col("jtcyxm", "varchar(20)", true),
                                     col("jtcycw", "varchar(20)"), col("jtcysr", "char(8)"),
                                     col("jtcyzy", "varchar(40)")},
                                    {"dph", "jtcyxm"})});
    s << statements("1.11.0622.01", {menu("B020209", "到期", "B030109", "", "", ""),
                                     menu("B020210", "确认", "B030110", "", "", ""),
                                     menu("B01070109", "导入", "B010809", "", "", ""),
                                     menu("B01070110", "审核", "B010810", "", "", ""),
                                     menu("B01070111", "撤消", "B010811", "", "", "")});
    // Extends the table that 1.11.0430.01 creates, so it cannot move ahead of that step. On a
    // SQLite run that follows reach, OpRunner may still be holding b_dbgs and then folds both
    // columns into its definition.
    s << statements("1.11.0623.01", {addColumn("b_dbgs", col("flbl", "numeric(18,2)")),
                                     addColumn("b_dbgs", col("flf", "numeric(18,2)"))});
    s << statements("1.11.0629.01", {parameter("99", "0", "短信发送开关,1代表开启,0代表关闭", nullptr)});
    s << statements("1.11.0702.01",
                    addColumns("b_bxgs", {col("jqxfl", "numeric(18,2)"), col("syxfl", "numeric(18,2)"),
                                          col("qtxfl", "numeric(18,2)")}));
    // The columns cbj, hbbt and tx go to pzjg and xsht alike. Of the columns added in this step
    // only flzt has a default, so an insert into xsht that leaves it out stores '0', while the
    // others stay null.
    s << statements(
        "1.11.0708.01",
        QVector<Op>{procedure("SP_jxs_clkc_jc", "1.11.0708.01"), procedure("wx_htqr", "1.11.0708.01")} +
            addColumns("pzjg", {col("cbj", "float"), col("hbbt", "float"), col("tx", "float")}) +
            addColumns("xsht", {col("cbj", "float"), col("hbbt", "float"), col("tx", "float"),
                                col("flzt", "char(1)", false, "'0'")}) +
            QVector<Op>{addColumn("xszs", col("gysmc", "varchar(40)")),
                        addColumn("shxm", col("gysmc", "varchar(40)"))});

    return s;
}

} // namespace tarvik::schema
