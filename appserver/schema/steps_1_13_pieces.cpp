// What the 1.13 steps are made of: the columns, views, code tables, menus and triggers that their
// list in steps_1_13.cpp names, and the statements of its larger steps.
#include "appserver/schema/steps_1_13_pieces.h"

namespace tarvik::schema::steps113 {


// Builds the values that describe the 1.13 schema changes: each function returns one or more Op,
// Piece or Step values and keeps no state between calls. Small helpers wrap columns, guards,
// parameter rows and menu rows, and the larger step functions join their results into vectors
// whose order matters, because a table or column has to be there before a view, an insert or a
// later operation uses it. The trigger functions write the same logic twice, once for SQLite and
// once for PostgreSQL. The two triggers also work together: the one on jxs_tccl deletes from khda,
// and that delete fires khda_delete.
QVector<Op> columnsOf(const char* table, const char* type, std::initializer_list<const char*> names) {
    QVector<Column> c;
    for (const char* n : names)
        c << col(n, type);
    return addColumns(table, c);
}

// A column added only when the database lacks it.
Piece addMissing(const char* table, Column c) {
    // The guard takes its column name from the same Column that the operation adds, so the test
    // and the change can't come to name different columns.
    return Piece{Guard{CheckKind::Column, u(table), c.name, false}, {addColumn(table, c)}};
}

// A table made only when the database lacks it.
Piece createMissing(Op create) {
    // The table name is read out of the create operation itself, so a caller passes it once. It
    // works only for an operation whose table field is filled.
    return Piece{Guard{CheckKind::Table, create.table, QString(), false}, {create}};
}

// For operations that need no test of the database first: the piece carries a default guard.
// Operations that must cope with a table left by an earlier step bring their own drop, as step0917
// does for ESCCP.
Piece plain(QVector<Op> ops) {
    return Piece{Guard{}, std::move(ops)};
}

// The one version text fills both version and stores, so a step built here can't be given a stored
// version that differs from its own.
Step guardedStep(const char* version, QVector<Piece> pieces) {
    Step st;
    st.version = st.stores = u(version);
    st.pieces = std::move(pieces);
    return st;
}

// A dealer parameter for every dealer, without an outlet.
Op dealerParameter(const char* bh, const char* mc, const char* memo) {
    // The select makes one row for each row of jxsk, so with no dealers nothing is inserted. The
    // bound values follow the order of the three question marks: bh, mc, memo. Existing rows with
    // the same bh are not looked at, unlike renewedDealerParameter, which deletes them first.
    return data(QStringLiteral("insert into jxs_cssz (jxsh, bh, mc, memo) select jxsh, ?, ?, ? from jxsk"),
                {u(bh), u(mc), u(memo)});
}

Op viewOf(const char* name, const char* select) {
    return createView(name, u(select));
}

// Contracts with their stock vehicle between approval and handover, for the outbound inspection.
QString handoverView(const char* condition, bool withPayments) {
    // The condition is pasted in as SQL text after "where", so it must use the aliases x for the
    // contract and c for the stock vehicle. The inner join leaves out a contract whose dph has no
    // row in jxs_clkc. The payment columns are added at the end of the list, so the positions of
    // the other columns are the same with and without them.
    return u("select x.htbh, x.jxsh, x.xh, x.wlh, x.cpms, x.clys, x.dph, x.fdjh, c.kw, c.rq1, c.rq2, x.zt, "
             "x.yhmc, "
             "x.lxr, x.lxrdh, x.sfzh, c.ysrksj, x.yhdk, x.fkfs, x.sp, x.cph, x.spr, x.sprq, x.fgsh, x.yhqr") +
           (withPayments ? QStringLiteral(", x.yfk, x.ygzje") : QString()) +
           QStringLiteral(" from xsht x inner join jxs_clkc c on c.dph = x.dph where ") + u(condition);
}

// Every stock column with the price list's description (made again when the stock gains columns).
Op stockView() {
    // PostgreSQL expands k.* when the view is created, so a column added to jxs_clkc later shows
    // up only after the view is built again. The left join keeps vehicles whose wlh is not in
    // pzjg, with a null cpms.
    return createView(
        "view_clkc",
        QStringLiteral("select k.*, pzjg.cpms from jxs_clkc k left outer join pzjg on k.wlh = pzjg.wlh"));
}

// t_copy_mx gets twenty pairs of mb_d and mb_v columns, but they are not alike: the first ten mb_v
// columns are varchar(100) and the last ten are int, with zdlb standing between the two groups.
// Its key is id, pxh and y_zd together, while t_copy has id alone.
QVector<Op> copyMappingTables() {
    QVector<Column> mx = {col("id", "int", true), col("pxh", "int", true), col("y_zd", "varchar(200)", true),
                          col("y_zdmc", "varchar(400)")};
    static const char* const d[] = {"mb_d1",  "mb_d2",  "mb_d3",  "mb_d4",  "mb_d5",  "mb_d6",  "mb_d7",
                                    "mb_d8",  "mb_d9",  "mb_d10", "mb_d11", "mb_d12", "mb_d13", "mb_d14",
                                    "mb_d15", "mb_d16", "mb_d17", "mb_d18", "mb_d19", "mb_d20"};
    static const char* const v[] = {"mb_v1",  "mb_v2",  "mb_v3",  "mb_v4",  "mb_v5",  "mb_v6",  "mb_v7",
                                    "mb_v8",  "mb_v9",  "mb_v10", "mb_v11", "mb_v12", "mb_v13", "mb_v14",
                                    "mb_v15", "mb_v16", "mb_v17", "mb_v18", "mb_v19", "mb_v20"};
    // Index 0 to 9 covers mb_d1 to mb_d10, because the name arrays start at 1. The second loop
    // goes on at index 10, which is mb_d11, so the two limits have to stay joined or a pair is
    // lost or doubled.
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

// The key is dph with hflx, so a vehicle can have several rows as long as each has another hflx.
// These two are also the only columns here with the third argument of col set.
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

// Both tables are dropped before they are made, so rows they already held are lost when this runs.
// Neither createTable call passes a key list, so the rows are not held unique by dph, hflx, wjlx
// or bh.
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

// The operation for czy starts the vector and those for t_khgh are appended to it, so the caller
// gets one flat list across two tables.
QVector<Op> staffColumns() {
    QVector<Op> ops = columnsOf("czy", "varchar(10)", {"fwzh"});
    ops += addColumns("t_khgh",
                      {col("hdzt", "varchar(200)"), col("hdnr", "varchar(800)"), col("TXJG", "varchar(20)")});
    return ops;
}

// All 22 columns go into zyxx. Only GSYH, CLYH and XZBZ have a default, which gives rows already
// in the table the value 0; in the others, DBED included, existing rows get null.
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
                   const char* memo) {
    // The code is bound twice, first as the value to insert and last for the "not exists" test,
    // which makes seven values for seven question marks. A row that already has the code is left
    // as it is, even when its name or memo differs. Only memo, sfcd and gnpy go through
    // textOrNull, because callers may pass nullptr for those; the other arguments must be real
    // strings.
    return data(
        QStringLiteral("insert into xtgn_jxs (gndm, gnmc, memo, sfcd, gnpy, qxdm) select ?, ?, ?, ?, ?, ? "
                       "where not exists (select 1 from xtgn_jxs where gndm = ?)"),
        {u(gndm), u(gnmc), textOrNull(memo), textOrNull(sfcd), textOrNull(gnpy), u(qxdm), u(gndm)});
}

// A dealer parameter deleted and given again to every dealer, with an empty outlet.
namespace {

// The delete has to come first, since it matches on bh alone and would take the new rows away too.
// It covers every dealer and outlet, so a value that a dealer had changed goes back to the one
// given here.
QVector<Op> renewedDealerParameter(const char* bh, const char* mc, const char* memo) {
    return {data(QStringLiteral("delete from jxs_cssz where bh = ?"), {u(bh)}),
            data(QStringLiteral(
                     "insert into jxs_cssz (jxsh, fgsh, bh, mc, memo) select jxsh, '', ?, ?, ? from jxsk"),
                 {u(bh), u(mc), u(memo)})};
}

} // namespace

namespace {

// The two types are parameters because the code tables differ in width: b_xslx and b_xstj use
// varchar(10) for the code, b_dkhlx varchar(20). The code is the key, so a list that fills the
// table must not repeat one.
Op codeTable(const char* table, const char* codeType, const char* nameType) {
    return createTable(table, {col("dm", codeType, true), col("mc", nameType, true)}, {"dm"});
}

} // namespace

namespace {

// Unlike columnsOf, this returns plain columns and not finished operations, so callers can put
// them in the middle of a longer list for a new table or for addColumns. The order of the names is
// the order of the columns.
QVector<Column> numerics(const char* type, std::initializer_list<const char*> names) {
    QVector<Column> c;
    for (const char* n : names)
        c << col(n, type);
    return c;
}

} // namespace

namespace {

// Must run after b_hs has been created; step0917 puts it last in the same piece for that reason.
Op reportFunctions() {
    // The first row is written out as eight values, which is the group size that insertRows is
    // given below. The fourth is a number and not text because csgs is an int column.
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
    // Each array row holds six texts, and the two values that are the same in all of them, 3 and
    // "String", are slipped in at the fourth and fifth places. With the first row that makes 5
    // rows of 8, so 40 values. Leaving one out would shift all later values into the wrong
    // columns.
    for (const auto& r : rows)
        v << u(r[0]) << u(r[1]) << u(r[2]) << 3 << u("String") << u(r[3]) << u(r[4]) << u(r[5]);
    return insertRows("insert into b_hs (id, hszwm, hsywm, csgs, fhlx, yt, jl, memo)", 8, v);
}

} // namespace

// The pieces are listed in the order they depend on each other: code tables before their rows, the
// new jxs_clkc columns before the view that reads them, and b_hs before its contents. Keep that
// order when adding to it.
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
        // These codes overlap with the common list: 01 is 直销 there and 展厅 here. As dm is the key
        // of b_xslx, only one of the two lists may go in.
        QVariantList site = {u("01"), u("展厅"),     u("02"), u("非定点二级网店"), u("03"), u("大客"),
                             u("04"), u("电话营销"), u("05"), u("内部介绍")};
        // Both lists are turned into operations, and the choice is left to the database: the
        // common rows carry "where not" before the site test, the site rows carry the test itself.
        // One outcome gives three rows, the other five. The "not" is put straight in front of the
        // text of kSiteTest, so that text has to stay a single term; with a bare "or" in it, only
        // its first part would be negated.
        QVector<Op> ops;
        for (int i = 0; i < common.size(); i += 2)
            ops << data(QStringLiteral("insert into b_xslx (dm, mc) select ?, ? where not ") + u(kSiteTest),
                        {common[i], common[i + 1]});
        // The lists are flat, code then name, so the index moves by two and i + 1 is the name that
        // belongs to code i.
        for (int i = 0; i < site.size(); i += 2)
            ops << data(QStringLiteral("insert into b_xslx (dm, mc) select ?, ? where ") + u(kSiteTest),
                        {site[i], site[i + 1]});
        // The codes come from the position in the list: n is raised before it is formatted to two
        // digits, so 外销 gets "01" and 摇号 gets "08". Putting a name anywhere but at the end would
        // renumber those after it.
        QVariantList channels;
        int n = 0;
        for (const char* mc :
             {"外销", "报批", "本品牌置换", "非本品牌置换", "军车", "其他", "他店置换", "摇号"})
            channels << QStringLiteral("%1").arg(++n, 2, 10, QLatin1Char('0')) << u(mc);
        ops << insertRows("insert into b_xstj (dm, mc)", 2, channels);
        p << plain(ops);
    }
    // A default is given as SQL text, so a string needs its own quotes inside the C++ string, as
    // in "'否'", while a number such as "0" does not.
    p << plain(addColumns("xsht", {col("zssyx", "varchar(20)", false, "'否'"), col("xstj", "varchar(40)"),
                                   col("gzdw", "varchar(50)"), col("clsyd", "varchar(20)"),
                                   col("clybqx", "varchar(20)"), col("clybje", "float")}));
    {
        // Of the seven char(1) columns, pdirkbz is the only one without a default; the six added
        // in the loop all start at '1'.
        QVector<Column> c = {col("jxsh", "char(10)", true), col("jcxmdm", "char(4)", true),
                             col("jcxmmc", "char(40)", true), col("pdirkbz", "char(1)", true)};
        for (const char* n : {"pdircbz", "pdibz1", "pdibz3", "pdibz6", "pdibz12", "pdickbz"})
            c << col(n, "char(1)", true, "'1'");
        p << plain({createTable("jxs_pdijcxm", c, {"jxsh", "jcxmdm"})});
    }
    // The defaults also fill the stock rows that already exist, so they start with empty dates and
    // xzbz '0'. This piece must stay ahead of the next one, whose view selects these columns:
    // PostgreSQL refuses to create a view on a column that is not there.
    p << plain(addColumns(
        "jxs_clkc", {col("rq1_pdijc", "varchar(8)", true, "''"), col("rq3_pdijc", "varchar(8)", true, "''"),
                     col("rq6_pdijc", "varchar(8)", true, "''"), col("rq12_pdijc", "varchar(8)", true, "''"),
                     col("xzbz", "varchar(1)", true, "'0'")}));
    // Only stock rows with zt '1' are shown. The left join keeps a vehicle whose wlh has no row in
    // pzjg, with a null cpms, and the coalesce calls turn a null date into an empty string.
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
        // The table gets three leading columns, then rq01 to rq31 as int, then zj01 to zj31 as
        // numeric(18,2), 65 in all. All 31 of each kind exist whatever the length of the month.
        QVector<Column> zjzyk = {col("yf", "char(6)", true), col("jxsh", "char(10)", true),
                                 col("jxsjc", "varchar(20)")};
        // The number is padded to two digits, so day 1 gives rq01 and not rq1. SQL that builds
        // these names has to pad them in the same way.
        for (int d = 1; d <= 31; ++d)
            zjzyk << Column{QStringLiteral("rq%1").arg(d, 2, 10, QLatin1Char('0')), QStringLiteral("int")};
        for (int d = 1; d <= 31; ++d)
            zjzyk << Column{QStringLiteral("zj%1").arg(d, 2, 10, QLatin1Char('0')),
                            QStringLiteral("numeric(18,2)")};
        // zjzyk and the routine zjzy are each dropped before they are made again, so rows in an
        // earlier zjzyk do not survive. The other three tables are created without a drop.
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
        // All the work on jxsjxc is gathered in one vector, so that the procedure jxsjxc_sp is
        // installed after the last column has been added.
        QVector<Op> ops =
            addColumns("jxsjxc", {col("qckc", "int"), col("qckcje", "float"), col("bnjh", "int"),
                                  col("byjhje", "float"), col("bnjhje", "float"), col("bnxs", "int"),
                                  col("byxsje", "float"), col("bnxsje", "float"), col("kcje", "float")});
        // There is no where clause: every row of pzjg gets the value 国产, whatever it held before.
        ops << data(QStringLiteral("update pzjg set fl = ?"), {u("国产")});
        ops += addColumns("jxsjxc", {col("xstj1", "int"), col("xstjje1", "float")});
        // Sixteen more int columns, one operation for each. Only xstj1 above has a float column
        // beside it, xstjje1; the numbers 2 to 9 get the int column alone.
        for (const char* n : {"xstj2", "xstj3", "xstj4", "xstj5", "xstj6", "xstj7", "xstj8", "xstj9", "clyt1",
                              "clyt2", "clyt3", "xslx1", "xslx2", "xslx3", "xslx4", "xslx5"})
            ops << addColumn("jxsjxc", col(n, "int"));
        ops << procedure("jxsjxc_sp", "1.13.0917.01");
        p << plain(ops);
    }
    // Within this piece the order counts twice: the drop of ESCCP stands before its creation, and
    // reportFunctions comes after the table b_hs that it fills.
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

// The pieces add columns to tables that are already there and rebuild the stock view after them.
// The delivery columns are described once and shared, so the receiving table and the stock get the
// same types.
QVector<Piece> step1220() {
    QVector<Piece> p;
    QVariantList keyAccounts;
    const char* const kinds[][2] = {{"dkhjd", "酒店航空"},   {"dkhls", "历史大用户"}, {"dkhqy", "知名企业"},
                                    {"dkhyb", "一般大客户"}, {"dkhyg", "员工购车"},   {"dkhzc", "忠诚用户"},
                                    {"dkhzf", "政府军警"},   {"dkhzl", "租赁大用户"}};
    // The pairs are flattened into sixteen values, which insertRows takes two at a time as eight
    // rows of code and name.
    for (const auto& k : kinds)
        keyAccounts << u(k[0]) << u(k[1]);
    // b_ckzz and b_cdlx are dropped first and start empty. b_dkhlx is the only table in this piece
    // that is filled, so its insert stands after its creation.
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
    // By the memo texts 0 means no and 1 means yes, so ESCZBSH starts switched off and SKFS
    // switched on for all dealers. The sums join the vectors into one piece, with each delete
    // still ahead of its own insert.
    p << plain(renewedDealerParameter("ESCZBSH", "0", "二手车需总部审核才能收购入库、销售出库(0:否1:是)") +
               renewedDealerParameter("SKFS", "1", "合同收款方式区分明细(0:否1:是)") +
               QVector<Op>{menu("S0110", "销售策略", "S0110", "1", "XSCL"),
                           addColumn("b_dbgs", col("cp", "varchar(20)"))});
    // The used-car deals stand in the base in their later form.
    p << addMissing("esc_jy", col("zgpmj", "int"));
    // These four columns go into jxsrknr as they are. The stock starts from a copy and adds four
    // of its own, which makes eight; appending to the copy leaves this list unchanged.
    const QVector<Column> delivery = {col("ddrq", "char(8)"), col("jcr", "varchar(20)"),
                                      col("jcrq", "char(8)"), col("ysfs", "varchar(20)")};
    QVector<Column> stock = delivery;
    stock << col("jyf", "numeric(18,2)", false, "0") << col("url1", "varchar(100)")
          << col("cjckr", "varchar(20)") << col("cjckrq", "char(8)");
    // The contract has its own list and does not take the delivery columns. Its jyf has no
    // default, while the one in the stock starts at 0, so existing contracts get null there.
    QVector<Column> contract = {
        col("cjckr", "varchar(20)"), col("cjckrq", "char(8)"),    col("clyb", "varchar(50)"),
        col("jyf", "numeric(18,2)"), col("shjg", "char(1)"),      col("shr", "varchar(20)"),
        col("shsj", "char(14)"),     col("shyj", "varchar(200)"), col("dkhlx", "varchar(40)")};
    // Sixteen amounts in two sets of eight, ending in 1 and 2, which brings the contract list to
    // 25 columns.
    contract += numerics("numeric(18,2)",
                         {"jbfl1", "jbflje1", "jrfl1", "jrflje1", "zhfl1", "zhflje1", "dkhfl1", "dkhflje1",
                          "jbfl2", "jbflje2", "jrfl2", "jrflje2", "zhfl2", "zhflje2", "dkhfl2", "dkhflje2"});
    p << plain(addColumns("jxsrknr", delivery) + addColumns("jxs_clkc", stock) +
               addColumns("xsht", contract));
    // Has to follow the piece that adds the stock columns: the view selects k.*, and built earlier
    // it would lack them on PostgreSQL.
    p << plain({stockView()});
    // The receiving-line triggers stand in the layer and the base in their later form.
    return p;
}

// The key takes seven of the first eight columns and leaves out zt, so two rows that differ only
// in zt can't stand side by side. Rows inserted without a zt get '1'.
Op businessPolicies() {
    QVector<Column> c = {col("jxsh", "varchar(10)", true), col("fl", "varchar(100)", true),
                         col("cx", "varchar(100)", true),  col("xh", "varchar(100)", true),
                         col("ys", "varchar(100)", true),  col("ksrq", "char(8)", true),
                         col("jsrq", "char(8)", true),     col("zt", "char(1)", true, "'1'")};
    c += numerics("numeric(18,4)", {"jbfl1", "jbfl2", "jbfl3", "zpje"});
    c << col("zpnr", "varchar(100)");
    // Eight of the groups here are the codes that step1220 writes into b_dkhlx with 1 to 3 added,
    // for example dkhjd with dkhjd1, dkhjd2 and dkhjd3. A new code there has no columns here until
    // they are added.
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

// Each of the four tables is dropped and made again, so earlier contents are lost; only b_swzc
// gets rows here. Its insert must stay behind its creation.
QVector<Op> step1224() {
    QVariantList kinds;
    const char* const rows[][3] = {{"0101", "金融", "整款购车"},
                                   {"0102", "金融", "分期购车"},
                                   {"0201", "大客户", "政府军警"},
                                   {"0202", "大客户", "知名企业"}};
    // Every row is given "000000" in jxsh, ahead of its own three texts, to make the four values
    // that insertRows expects. The key of b_swzc is dm with jxsh, so the same codes can be entered
    // again under another jxsh.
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

// Each row is tested by itself, so a database that has some of these codes gets just the others.
// In each call the gndm and the qxdm are the same text. The five B01 rows pass nullptr for sfcd
// and gnpy.
QVector<Op> menus1225() {
    // The action rows of the B07 branches stand in the layer in their later form.
    return {menuWhenMissing("S0111", "精品礼包", "S0111", "1", "JPLB", ""),
            menuWhenMissing("B010107", "删除", "B010107", nullptr, nullptr),
            menuWhenMissing("B010108", "导出", "B010108", nullptr, nullptr),
            menuWhenMissing("B010405", "导出", "B010405", nullptr, nullptr),
            menuWhenMissing("B010507", "打印", "B010507", nullptr, nullptr),
            menuWhenMissing("B010508", "删除", "B010508", nullptr, nullptr)};
}

// The archive delete trigger: the vehicle goes back into the dealer's stock from its vehicle record;
// from 1.13.0815.01 on the stock row takes the price list's sales price as well.
Op archiveDeleteTrigger(bool priceFromList) {
    // Shared by both databases, since each knows the deleted row as "old". The two column lists
    // match by position, and some names differ: ysrksj is filled from jxsysrq, bz from memo, and
    // fgsh from the deleted archive row and not from the vehicle record. When clmxzk has no row
    // for the dph, nothing is inserted and the delete still goes through.
    const QString insert = QStringLiteral(
        "insert into jxs_clkc (xszyh, ydh, dph, wlh, cx, xh, ys, fdjh, bsxh, hgzh, pch, jj, pzlx, xzj, ns, "
        "scrq, ysrksj, kw, jxsh, fgsh, yjxsh, bz)\n"
        "    select c.xszyh, c.ydh, c.dph, c.wlh, c.cx, c.xh, c.ys, c.fdjh, c.bsxh, c.hgzh, c.pch, c.jj, "
        "c.pzlx, c.xzj, c.ns, c.scrq, c.jxsysrq, c.kw, c.jxsh, coalesce(old.fgsh, ''), c.yjxsh, c.memo\n"
        "    from clmxzk c where c.dph = old.dph;");
    // Runs after the insert, because it updates the row that the insert made. The exists test
    // leaves xsj alone when the price list lacks the wlh; without it the empty subselect would set
    // xsj to null. The "limit 1" keeps PostgreSQL from failing when pzjg has several rows for one
    // wlh. With priceFromList false the text is empty and the triggers just have a blank line
    // there.
    const QString price =
        priceFromList ? QStringLiteral("update jxs_clkc set xsj = (select p.xsj from pzjg p where p.wlh = "
                                       "jxs_clkc.wlh limit 1) where dph = old.dph and exists (select 1 from "
                                       "pzjg p where p.wlh = jxs_clkc.wlh);")
                      : QString();
    // The vehicle record itself stays: only its state is set to '7' and its zzxsrq emptied.
    const QString record = QStringLiteral("update clmxzk set zt = '7', zzxsrq = '' where dph = old.dph;");
    // SQLite does not check column widths: a value the stock row could not hold refuses the delete, as
    // the stock insert does on a server that checks them.
    const QString lite = u("create trigger khda_delete after delete on khda\nbegin\n"
                           "    select raise(abort, '经销商库存信息增加失败！') from clmxzk c where c.dph = "
                           "old.dph and (length(rtrim(c.xszyh)) > 10 or length(rtrim(c.jxsh)) > 10 or "
                           "length(rtrim(c.bsxh)) > 10 or length(rtrim(c.memo)) > 100);\n    ") +
                         insert + QStringLiteral("\n    ") + price + QStringLiteral("\n    ") + record +
                         QStringLiteral("\nend;");
    // Each of the two blocks has its own handler, so a failure is reported as either the stock or
    // the vehicle record. An error that was raised on purpose with a message is passed on
    // unchanged, and any other error is replaced by the block's text. Both ways the delete is
    // undone. The null returned at the end has no effect, since PostgreSQL ignores the result of
    // an "after" row trigger.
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

} // namespace tarvik::schema::steps113

namespace tarvik::schema {

namespace {

// The handed-over contract of the returned vehicle, as the return trigger reads it.
const char* const kReturnedContract =
    "select h.%1 from xsht h where h.dph = new.dph and h.jxsh = new.jxsh and h.zt = '4'";

} // namespace

// The trigger undoes a sale once a return is approved. The two flags choose which extra statements
// are built into its text, so they are settled when the trigger is created and not when it fires.
Op customerReturnTrigger(bool voidReceipts, bool loseProspect) {
    // A template with %1 in place of the wanted column. Each arg call returns a new string, so the
    // same template serves for htbh and for gkjdh below.
    const QString contract = u(kReturnedContract);
    // Each statement with the message that reports its failure. The receipts and the prospect go
    // before the contract, which is found by the state "4" that its own update changes.
    QVector<QPair<QString, QString>> body;
    // Where khda_delete is installed, this delete fires it, and that trigger puts the vehicle back
    // into stock.
    body << qMakePair(u("客户档案信息删除失败！"),
                      QStringLiteral("delete from khda where dph = new.dph and jxsh = new.jxsh;"));
    // The receipts are kept and only marked with zt '0'. They are found through the htbh of the
    // contract, which must still have the state '4' at this point.
    if (voidReceipts)
        body << qMakePair(u("合同收款删除失败！"),
                          QStringLiteral("update htsk set zt = '0' where jxsh = new.jxsh and htbh in (%1);")
                              .arg(contract.arg(QStringLiteral("htbh"))));
    // The extra condition is appended to the template's where clause, which works because that
    // clause is a plain chain of "and". It passes over contracts with a null or empty gkjdh, so
    // that a prospect with an empty zyh is not matched by them.
    if (loseProspect)
        body << qMakePair(u("潜在客户更新失败！"),
                          u("update jxs_gkjd set zhjg = '已战败', bz = '客户退车' where jxsh = new.jxsh and "
                            "zyh in (%1 and coalesce(h.gkjdh, '') <> '');")
                              .arg(contract.arg(QStringLiteral("gkjdh"))));
    // The test on '4' limits the change to the handed-over contract; other contracts for the same
    // dph and dealer keep their state.
    body << qMakePair(u("销售合同状态更改失败！"),
                      QStringLiteral("update xsht set zt = '5' where dph = new.dph and jxsh = new.jxsh and "
                                     "zt = '4';"));
    // Going from '2' to '3' with shzt '1' passes, and so does setting shzt to '1' while zt stays
    // '3'; going from '1' straight to '3' does not. The coalesce calls make a null old state or a
    // null shzt count as an empty string, which fails the test. The rtrim takes off the padding
    // that a fixed-width column would add.
    const QString approved = u("coalesce(old.zt, '') in ('2', '3') and new.zt = '3' and "
                               "coalesce(new.shzt, '') = '1' and rtrim(new.tclx) = '客户退车'");
    // "Update of" limits the trigger to updates that set zt or shzt. SQLite tests the condition in
    // the "when" clause, while PostgreSQL tests it at the start of the function; both use the same
    // text.
    QString lite =
        QStringLiteral("create trigger jxs_tccl_update after update of zt, shzt on jxs_tccl\nwhen ") +
        approved + QStringLiteral("\nbegin\n");
    QString pg = QStringLiteral("create or replace function trg_jxs_tccl_update() returns trigger language "
                                "plpgsql as $$\ndeclare\n    v_msg varchar;\nbegin\n    if not (") +
                 approved + QStringLiteral(") then\n        return null;\n    end if;\n    begin\n");
    // Both bodies are filled from one list, so the statements and their order are the same in
    // each. The messages go only into the PostgreSQL text; on SQLite a failing statement reports
    // the database's own error.
    for (const auto& [message, statement] : body) {
        lite += QStringLiteral("    ") + statement + QLatin1Char('\n');
        // The message is stored in v_msg before its statement runs, so the single handler at the
        // end can name the one that failed. If the update of htsk fails, for example, v_msg holds
        // 合同收款删除失败！. The message is put between single quotes and so must not contain one itself.
        pg += QStringLiteral("        v_msg := '%1';\n        %2\n").arg(message, statement);
    }
    lite += QStringLiteral("end;");
    // Passing raise_exception on unchanged matters because of the delete from khda: a message
    // raised inside khda_delete, such as the one about the stock, reaches the user and is not
    // covered by the text in v_msg.
    pg += QStringLiteral("    exception\n        when raise_exception then raise;\n        when others then "
                         "raise exception '%', v_msg;\n    end;\n    return null;\nend $$;\n\n"
                         "create trigger jxs_tccl_update after update of zt, shzt on jxs_tccl for each row\n"
                         "execute function trg_jxs_tccl_update();");
    return createTrigger("jxs_tccl_update", "jxs_tccl", lite, pg);
}

} // namespace tarvik::schema
