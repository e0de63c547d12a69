// Steps 1.14.0302.03 to 1.14.0502.01: the used-car deals in depth (receipts and payments, channels,
// fee names, purchase statistics, monthly gross profit), strategy rebates per vehicle and per contract,
// the stock-flow reports with their daily snapshot, the profit tables of new and used cars, the fund
// plan and the advertising budget. Every one is a batch step: the client keeps a guarded piece only
// when its check finds what the piece needs.
#include "appserver/schema/stepdata.h"

namespace tarvik::schema {

using namespace pieces;

namespace {

// A table dropped when present, then made anew (its rows are lost).
QVector<Piece> remade(Op create) {
    // The UTF-8 copy of the table name is held in a local because constData points into it and
    // must stay valid until dropTableIfExists has read it.
    const QByteArray name = create.table.toUtf8();
    // The drop stands in a guarded piece of its own, so it is kept only where the table exists,
    // while the create follows in a plain piece in either case. The braces evaluate from left to
    // right, so create.table is read for the guard before create is moved away; swapping the two
    // pieces would break both the SQL order and that read.
    return {Piece{Guard{CheckKind::Table, create.table, QString(), true}, {dropTableIfExists(name.constData())}},
            plain({std::move(create)})};
}

// A procedure created or altered: both heads bring the same form.
Piece routine(const char* name, const char* version) {
    // Each call in this file passes the version of its own step, so a procedure that comes back,
    // such as sp_xscltz at 1.14.0315.01 and 1.14.0405.01, is told apart by name and version
    // together. Copying a line to a new step means changing both version strings.
    return plain({procedure(name, version)});
}

// A dealer function-catalogue row, inserted only when its code is missing (or always).
Op dealerMenu(const char* gndm, const char* gnmc, const char* sfcd, const char* gnpy, const char* qxdm,
              bool whenMissing = true) {
    // The insert selects bound values instead of using a values clause, so that a where condition
    // can be hung on the end. The memo column is a fixed null and takes no placeholder, which
    // leaves five to bind.
    QString sql = QStringLiteral("insert into xtgn_jxs (gndm, gnmc, memo, sfcd, gnpy, qxdm) select ?, ?, null, ?, ?, ?");
    // The values stand in the order of the placeholders above, not in an order of their own;
    // moving a column in the SQL means moving its value here too.
    QVariantList v = {u(gndm), u(gnmc), u(sfcd), u(gnpy), u(qxdm)};
    if (whenMissing) {
        sql += QStringLiteral(" where not exists (select 1 from xtgn_jxs where gndm = ?)");
        // The condition has a placeholder of its own, so the code is bound a second time as the
        // sixth value. Without this line the statement would have one placeholder more than it has
        // values.
        v << u(gndm);
    }
    return data(sql, v);
}

// An action row of a dealer function: no menu flag, no function key, its own code as the right.
Op dealerAction(const char* gndm, const char* gnmc) {
    // The code goes in twice, as gndm and as qxdm, so S011001 needs the right S011001. The check
    // for a missing code stays on by default, and a repeated run leaves an existing row as it is.
    return dealerMenu(gndm, gnmc, "", "", gndm);
}

// A head-office function-catalogue row, inserted only when no row has its order number.
Op headOfficeMenu(const char* gnpx, const char* gnmc, const char* pyjc) {
    // The order number is bound three times: as gnpx, behind a G as gndm, and in the check. For
    // 2008 the row gets gnpx 2008 and gndm G2008. A row already holding 2008 blocks the insert
    // whatever its name is, so a new entry needs a free number.
    return data(QStringLiteral("insert into xtgn (gnpx, gndm, gnmc, memo, sfcd, pyjc) select ?, ?, ?, null, "
                               "'1', ? where not exists (select 1 from xtgn where gnpx = ?)"),
                {u(gnpx), u("G") + u(gnpx), u(gnmc), u(pyjc), u(gnpx)});
}

// A default constraint whose name is not DF_<table>_<column>.
Op defaultNamed(const char* table, const char* column, const char* name) {
    // The rename is a plain update on the catalogue row of type D found by table and column,
    // compared without regard to case. The default must already exist, so this has to follow the
    // create of its table; run earlier, it would match no row and change nothing.
    return data(QStringLiteral("update sys_objects set name = ? where xtype = 'D' and lower(parent) = lower(?) "
                               "and lower(col) = lower(?)"),
                {u(name), u(table), u(column)});
}

// A dealer code list keyed by dealer and code.
Op dealerCodeList(const char* table, bool dealerDefault, const char* codeType, const char* nameType) {
    // The default, when asked for, is the SQL literal of an empty string, two quote characters,
    // and not an empty C++ string; nullptr stands for no default. With the key on both columns,
    // two dealers can use the same code with different names.
    return createTable(table,
                       {col("jxsh", "varchar(10)", true, dealerDefault ? "''" : nullptr),
                        col("dm", codeType, true), col("mc", nameType, true)},
                       {"jxsh", "dm"});
}

// Used-car vehicle description columns that deals, prospects, stock and master rows share.
QVector<Column> usedCarDescription(bool withPurchaseDates) {
    QVector<Column> c = {col("cx1", "varchar(50)"), col("sdrq", "char(8)"),    col("zzs", "varchar(200)"),
                         col("scrq", "char(8)"),    col("nsys", "varchar(20)"), col("syxz", "varchar(50)"),
                         col("sg", "varchar(200)")};
    // The five dates go in between sg and ssdq, so the columns around them keep the same order in
    // both forms: nine columns without the dates, fourteen with them.
    if (withPurchaseDates) c += typed("char(8)", {"kcrq", "scpgrq", "mcpgrq", "jhgcrq", "jhscrq"});
    c << col("ssdq", "varchar(50)") << col("cqzl", "varchar(50)");
    return c;
}

// One batch step is gathered here from four tables and the menu rows. A list of columns yields
// several pieces and is joined with +=, while a single column yields one piece and is appended
// with <<.
QVector<Piece> usedCarDealColumns() {
    QVector<Piece> p;
    // The columns peculiar to esc_jy stand around the shared description: six before it and cwzt
    // after it, which makes twenty-one with the fourteen of the dated form.
    QVector<Column> deal = {col("yfk", "int", false, "0"), col("fklx", "char(10)"), col("fkfs", "char(10)"),
                            col("sksxf", "float"), col("ysck", "int", false, "0"), col("yjk", "int", false, "0")};
    deal += usedCarDescription(true);
    deal << col("cwzt", "char(2)");
    p += addMissing("esc_jy", deal);
    p << addMissing("esc_fy", col("zyh", "char(10)"));
    QVector<Column> prospect = usedCarDescription(false);
    prospect << col("pl", "varchar(20)");
    p += addMissing("esc_jxs_gkjd_sg", prospect);
    p += addMissing("esc_clkc", usedCarDescription(false));
    p += addMissing("esc_clmxzk", usedCarDescription(false));
    // These four rows are inserted without looking for their codes first, since the last argument
    // is false. The right differs from the function code here: B0707 asks for B0907, and B070701
    // for B090701.
    p << plain({dealerMenu("B0707", "款项处理", "1", "ESC_CW", "B0907", false),
                dealerMenu("B070701", "检索", "", "", "B090701", false),
                dealerMenu("B070702", "款项", "", "", "B090702", false),
                dealerMenu("B070703", "导出", "", "", "B090703", false)});
    return p;
}

// A payment row is identified by zyh within a jxsh, so the same zyh may occur under another jxsh.
// A row written without zt starts at '1' and one without bz at '0'. The step that uses this table
// also renames the default of zt, so that column must keep its default.
Op usedCarPayments() {
    return createTable("escsfk",
                       {col("zyh", "char(10)", true),       col("jxsh", "char(10)", true),
                        col("htbh", "char(10)", false, "''"), col("pzh", "varchar(40)"),
                        col("fksj", "char(14)", true),      col("fklb", "char(20)", true),
                        col("zy", "varchar(50)", false, "''"), col("fkfs", "varchar(20)"),
                        col("je", "float"),                 col("zcje", "float"),
                        col("skr", "varchar(100)", true),   col("czy", "char(10)"),
                        col("memo", "varchar(100)", false, "''"), col("bz", "char(1)", true, "'0'"),
                        col("fgsh", "char(10)"),            col("fkr", "varchar(100)"),
                        col("xzbz", "varchar(5)"),          col("zt", "char(1)", false, "'1'"),
                        col("jzr", "varchar(20)"),          col("jzsj", "varchar(14)"),
                        col("yh", "varchar(100)")},
                       {"zyh", "jxsh"});
}

// The six key columns come first. Of these xh and ys default to an empty string, so a line that
// gives neither still has a value in each part of the key.
QVector<Column> fundPlanColumns() {
    return {col("yf", "varchar(6)", true),  col("jxsh", "varchar(10)", true),
            col("bh", "int", true),         col("cx", "varchar(100)", true),
            col("xh", "varchar(100)", true, "''"), col("ys", "varchar(100)", true, "''"),
            col("qckccb", "float"),         col("qcrq", "varchar(80)"),
            col("cgcb", "float"),           col("cgsl", "int"),
            col("cgje", "float"),           col("cgrq", "varchar(8)"),
            col("xscb", "float"),           col("xssl", "int"),
            col("xsje", "float"),           col("xsrq", "varchar(40)"),
            col("qmkccb", "float"),         col("czy", "varchar(20)"),
            col("rq", "varchar(8)"),        col("memo", "varchar(200)"),
            col("zt", "char(1)", false, "'0'"), col("shr", "varchar(20)"),
            col("shsj", "varchar(14)"),     col("shyj", "varchar(200)")};
}

// The key takes in cx, xh and ys besides yf, jxsh and bh, so lines that agree in the first three
// can stand side by side when only ys differs. Two lines equal in all six are refused.
Op fundPlan() {
    return createTable("zjjh", fundPlanColumns(), {"yf", "jxsh", "bh", "cx", "xh", "ys"});
}

// One type for the amounts of the profit and gross profit tables: two decimals and at most
// thirteen digits before the point. A change here reaches eschslr, xshslr, xsywmlhsml and
// xsywmlhsnr at once, and also the columns that the later form adds to eschslr.
QVector<Column> costLines(std::initializer_list<const char*> names) {
    return typed("numeric(15,2)", names);
}

// The key allows one row for each yf, jxsh and cp, so new figures for the same three must update
// the row or replace it. Nineteen amounts follow the key; none is given a default, so an omitted
// one is null and not zero.
Op usedCarProfit() {
    QVector<Column> c = {col("yf", "char(6)", true), col("jxsh", "varchar(50)", true),
                         col("cp", "varchar(50)", true)};
    c += costLines({"escywml", "mltz", "dyhsxsml", "rl", "sc", "xc", "bmdlfy_dyhs", "cw", "misry", "js", "xz",
                    "xj", "gtfy_xshsbl", "gtfy_dyhs", "ndz", "dz_xshsbl", "dz_dyhs", "fyhj", "eschstjlr"});
    return createTable("eschslr", c, {"yf", "jxsh", "cp"});
}

// Unlike eschslr, this table has an identity column at the head of its key. Each insert gets a new
// id, so the key by itself does not hold yf, jxsh and cp to a single row.
Op newCarProfit() {
    QVector<Column> c = {col("id", "identity", true), col("yf", "char(6)", true),
                         col("jxsh", "varchar(50)", true), col("cp", "varchar(50)", true)};
    c += costLines({"yxsml", "cjfjs", "sksxf", "btml", "hsml", "dyhsxsml", "rl", "sc", "xc", "cwlx",
                    "bmdlfy_dyhs", "cw", "misry", "js", "xz", "xj", "gtfy_xshsbl", "gtfy_dyhs", "ndz",
                    "dz_xshsbl", "dz_dyhs", "fyhj", "xshstjlr", "tzz", "tzhxshstjlr"});
    return createTable("xshslr", c, {"id", "yf", "jxsh", "cp"});
}

// One row is kept for each pair of lx and sj. The first loop adds six whole-number columns and the
// second five amounts, all starting at 0, so a row may be inserted with its key alone and filled
// in later.
Op purchaseStatistics() {
    QVector<Column> c = {col("lx", "varchar(50)", true), col("sj", "varchar(8)", true)};
    for (const char* n : {"zjsg", "zh", "qdkh", "hxjsp", "cjzdpm", "zzkh"})
        c << col(n, "numeric(18,0)", false, "0");
    for (const char* n : {"sgje", "xcje", "xsclgjj", "xsfy", "gdzccz"})
        c << col(n, "float", false, "0");
    return createTable("esc_tj_sgc", c, {"lx", "sj"});
}

// The branch column fgsh is part of the key and defaults to an empty string, so a budget line
// without a branch can still be stored. Lines for one year and dealer must differ in fgsh, gglx or
// bm.
Op advertisingBudget() {
    return createTable("ggys",
                       {col("nf", "varchar(10)", true), col("jxsh", "varchar(10)", true),
                        col("fgsh", "varchar(10)", true, "''"), col("bm", "varchar(20)", true),
                        col("gglx", "varchar(50)", true), col("je", "numeric(18,2)"),
                        col("czymc", "varchar(20)"), col("rq", "char(8)"), col("memo", "varchar(200)")},
                       {"nf", "jxsh", "fgsh", "gglx", "bm"});
}

// The day rq is part of the key, so the same dph can be kept once per day for a jxsh and fgsh. A
// second write for the same day collides with the first unless the earlier rows are removed or
// updated.
Op stockSnapshot() {
    return createTable("jxs_clkc_day",
                       {col("jxsh", "varchar(10)", true), col("fgsh", "varchar(10)", true, "''"),
                        col("rq", "char(8)", true), col("dph", "varchar(20)", true),
                        col("cx", "varchar(100)", true, "''"), col("xh", "varchar(100)", true, "''"),
                        col("ys", "varchar(100)", true, "''"), col("zt", "varchar(10)", true), col("sl", "int"),
                        col("jj", "numeric(18,2)", true, "0"), col("rkrq", "char(8)", true, "''"),
                        col("ddrq", "char(8)", true, "''")},
                       {"jxsh", "fgsh", "rq", "dph"});
}

// Both htbh and dph belong to the key and default to an empty string, so a line without a contract
// or without a dph still has a full key. The memo and bz columns are not made here; step
// 1.14.0412.01 adds them.
Op rebateLines() {
    QVector<Column> c = {col("htbh", "varchar(10)", true, "''"), col("jxsh", "varchar(10)", true),
                         col("zcbh", "varchar(40)", true),       col("clmc", "varchar(40)", true),
                         col("dph", "varchar(20)", true, "''"),  col("cllb", "varchar(40)"),
                         col("lb", "varchar(20)"),               col("rqlx", "varchar(20)", true, "''"),
                         col("xsj", "numeric(18,2)", false, "0"), col("jj", "numeric(18,2)", false, "0")};
    // The outer loop runs over the stems, so zc1 to zc6 all come before zcje1 to zcje6, twelve
    // columns in all.
    for (const char* stem : {"zc", "zcje"})
        for (int i = 1; i <= 6; ++i) {
            // The number is joined to the stem, so the first round gives zc1 and the last zcje6.
            // The array lives for one round only, and its pointer may not be used after the round
            // ends.
            const QByteArray n = QByteArray(stem) + QByteArray::number(i);
            c << col(n.constData(), "numeric(18,2)", false, "0");
        }
    return createTable("htxscl", c, {"htbh", "jxsh", "zcbh", "clmc", "dph"});
}

// The amounts are added in two calls so that the text column zjclcb_memo can stand directly after
// the zjclcb group. The identity column comes last and is left out of the key, so zyh, yf, jxsh
// and cp still hold the table to one row per combination.
Op grossProfitHeader() {
    QVector<Column> c = {col("zyh", "varchar(50)", true), col("yf", "char(6)", true),
                         col("jxsh", "varchar(50)", true), col("cp", "varchar(50)", true, "''")};
    c += costLines({"zjclcb_xj", "zjclcb_clcgjzh", "zjclcb_yj", "zjclcb_zjcfl_zr_sj", "zjclcb_zjcfl_zr_zrtz",
                    "zjclcb_jwf", "zjclcb_yunFei", "zjclcb_qt"});
    c << col("zjclcb_memo", "text");
    c += costLines({"wxzrcb_xj", "wxzrcb_pdi", "wxzrcb_zsycjp", "wxzrcb_zsqtjp", "wxzrcb_zsyk", "wxzrcb_zswxby",
                    "wxzrcb_xcjy", "qtfy_xj", "qtfy_zsbx", "qtfy_sksxf", "qtfy_cwlx", "qtfy_qt_wkzzpdyj",
                    "qtfy_stfy", "qtfy_qt", "tjml_xj", "tjml_cgxcbc", "tjml_qt", "khml", "mll"});
    c << col("id", "identity", true);
    return createTable("xsywmlhsml", c, {"zyh", "yf", "jxsh", "cp"});
}

// The lines carry the zyh, yf and jxsh of the header table but no cp. Since id is in the key,
// several lines may share those three values. No foreign key is declared here, so deleting a
// header does not remove its lines by itself.
Op grossProfitLines() {
    QVector<Column> c = {col("id", "identity", true), col("zyh", "varchar(50)", true),
                         col("yf", "char(6)", true), col("jxsh", "varchar(50)", true),
                         col("srbf", "varchar(20)")};
    c += costLines({"xssl", "zcxssr", "dyckcb", "hscb", "xxs", "fjs", "jxs"});
    return createTable("xsywmlhsnr", c, {"id", "zyh", "yf", "jxsh"});
}

// The create must stay first in this list: the step takes the first operation off, guards it, and
// puts the two renames behind it. The renames look the defaults up by column, so dyz and ljz have
// to keep theirs.
QVector<Op> usedCarGrossProfit() {
    return {createTable("escywmlhs",
                        {col("jxsh", "varchar(50)", true), col("yf", "varchar(10)", true),
                         col("xmbh", "varchar(50)", true), col("xmmc", "varchar(50)"),
                         col("dyz", "numeric(18,2)", false, "0"), col("ljz", "numeric(18,2)", false, "0"),
                         col("memo", "text"), col("jxsjc", "varchar(50)")},
                        {"jxsh", "yf", "xmbh"}),
            defaultNamed("escywmlhs", "dyz", "DF__escywmlhs__dyz__7B07E33E"),
            defaultNamed("escywmlhs", "ljz", "DF__escywmlhs__ljz__7BFC0777")};
}

// The items of the used-car gross profit report; the leading blank of a sub-item is its indentation.
Op usedCarGrossProfitItems() {
    // Each pair is an item code and its name. The fifteen letters A to O, the eight sub-items of D
    // and the ten of E make thirty-three rows.
    const char* const items[][2] = {
        {"A", "营业收入"},       {"B", "销售价"},           {"C", "对应购入成本"},      {"D", "代缴费"},
        {"D01", " 过户费用"},    {"D02", " 汽油费用"},      {"D03", " 停车费"},         {"D04", " 拓号费"},
        {"D05", " 登记证费"},    {"D06", " 号牌费"},        {"D07", " 复印费"},         {"D08", " 其他"},
        {"E", "销售费用"},       {"E01", " 过户费用"},      {"E02", " 汽油费用"},       {"E03", " 停车费"},
        {"E04", " 拓号费"},      {"E05", " 登记证费"},      {"E06", " 复印费"},         {"E07", " 验车费"},
        {"E08", " 高速费"},      {"E09", " 维修费"},        {"E10", " 其他"},           {"F", "税前毛利"},
        {"G", "营业税及附加（-）"}, {"H", "税后毛利"},      {"I", "收入调加（+）"},     {"J", "收入调减（-）"},
        {"K", "赠送（-）"},      {"L", "食堂（-）"},        {"M", "库房转（-）"},       {"N", "折让回款（+）"},
        {"O", "本月毛利"}};
    // The pairs are flattened into one list, code before name, and insertRows is told that two
    // values make a row: A and its name are values 0 and 1, B and its name 2 and 3. The order must
    // match the column list in the insert.
    QVariantList v;
    for (const auto& i : items)
        v << u(i[0]) << u(i[1]);
    return insertRows("insert into escywmlhs_bzk (xmbh, xmmc)", 2, v);
}

} // namespace

// What later steps make of tables of this range: the purchase statistics as their procedure makes
// them anew on every call, and the used-car accounting profit with the columns its form shares with
// the new-car one.
QVector<Op> laterFormsOfThe1405Tables() {
    // The columns of the statistics now bear Chinese names, and the table is given no key. Code
    // that reads lx, sj or zjsg from the earlier form finds no such column here.
    QVector<Column> statistics = {col("统计类型", "varchar(50)"), col("统计时间", "varchar(8)"),
                                  col("直接收购", "numeric(18,0)", false, "0"), col("置换", "numeric(18,0)", false, "0")};
    for (const char* n : {"收购金额", "销车金额", "销售车辆购进价", "销售费用", "固定资产处置"})
        statistics << col(n, "float", false, "0");
    // The result is bare operations without guards, so the caller must know that eschslr exists
    // and lacks these nine columns. The drop comes before the create because the name is the same,
    // and the old rows go with it. With the nine added, eschslr has all twenty-five amounts of
    // xshslr besides three of its own.
    return QVector<Op>{dropTableIfExists("esc_tj_sgc"), createTable("esc_tj_sgc", statistics)} +
           addColumns("eschslr", costLines({"yxsml", "cjfjs", "sksxf", "btml", "hsml", "cwlx", "xshstjlr", "tzz",
                                            "tzhxshstjlr"}));
}

// The steps are listed in rising version order, and later ones lean on earlier ones: htxscl is
// made in 1.14.0403.07 and widened in 1.14.0412.01, jxs_clkc_day is made in 1.14.0403.04 and
// widened in 1.14.0422.01. A new step belongs where the tables it touches already exist.
QVector<Step> stepsThrough1405() {
    QVector<Step> s;
    s << batchStep("1.14.0302.03", {routine("sp_clxxdel", "1.14.0302.03")});
    s << batchStep("1.14.0302.04", {routine("sp_jyyb", "1.14.0302.04")});
    s << batchStep("1.14.0302.05", {routine("wx_del", "1.14.0302.05")});
    // The view gives one row per detail row of jxsrknr, with the header values repeated on each.
    // The join needs both zyh and jxsh to match, and a header without details does not appear.
    s << batchStep(
        "1.14.0302.06",
        {plain({createView("v_jxsrkml",
                           u("select m.zyh, m.jxsh, m.fgsh, m.pch, m.ysrksj, m.ysr, n.dph, n.cx, n.xh, n.wlh, "
                             "n.cpms, n.clys, n.fdjh, n.bsxh, n.hgzh, n.jj, n.memo, n.scrq, n.kw, n.pzlx, m.rkrq "
                             "from jxsrkml m inner join jxsrknr n on n.zyh = m.zyh and n.jxsh = m.jxsh"))})});
    // This form takes fgsh, fgsjc and zt from the header; step 1.14.0406.01 makes the view again
    // with other sources.
    s << batchStep(
        "1.14.0302.07",
        {plain({createView(
            "view_rkcltj",
            u("select m.jxsh, m.zyh, m.fgsh, m.fgsjc, m.rkrq, m.rkr, m.pch, m.jhy, n.dph, n.cx, n.xh, n.wlh, "
              "n.cpms, n.clys, n.fdjh, n.bsxh, n.hgzh, n.jj, n.scrq, n.pzlx, m.ghdw, m.ck, m.rks, m.memo, m.zt, "
              "m.ysrksj, m.ysr, m.rklx, n.kw, n.xsy, n.yjddsj, n.pdibz "
              "from jxsrkml m inner join jxsrknr n on n.zyh = m.zyh and n.jxsh = m.jxsh"))})});
    s << batchStep("1.14.0303.01", {addMissing("jxs_gkjd", col("gmxg", "varchar(40)")),
                                    addMissing("khda", col("gmxg", "varchar(40)")),
                                    addMissing("khda", col("dzcx", "varchar(20)")),
                                    addMissing("khda", col("nld", "varchar(100)"))});
    s << batchStep("1.14.0304.01", {routine("wx_htjc", "1.14.0304.01")});
    // Both joins are inner ones, so a contract shows up only when its jxsh is found in jxsk and in
    // jxssqk. Several matching rows in either table would repeat the contract.
    s << batchStep("1.14.0305.01", {plain({createView("v_xsht", u("select k.jxsjc, q.xsgsdm, q.swdb, q.fxc, k.cp, x.* "
                                                                  "from xsht x inner join jxsk k on k.jxsh = x.jxsh "
                                                                  "inner join jxssqk q on q.jxsh = x.jxsh"))})});
    // An existing b_clyb is left as it stands, rows and all; compare b_fllx in 1.14.0308.01, which
    // is dropped and made anew.
    s << batchStep("1.14.0306.01",
                   {createMissing(dealerCodeList("b_clyb", true, "varchar(10)", "varchar(50)"))});
    {
        QVector<Piece> p = addMissing("xsht", typed("numeric(18,2)", {"wxysk", "sjwxysk"}));
        p << plain({alterColumn("bxdl", col("tbr", "varchar(100)")), alterColumn("bxdl", col("sbr", "varchar(100)"))});
        s << batchStep("1.14.0307.01", p);
    }
    s << batchStep("1.14.0308.01", remade(dealerCodeList("b_fllx", false, "varchar(50)", "varchar(40)")));
    s << batchStep("1.14.0309.01",
                   addMissing("xscl", {col("bm", "varchar(40)"), col("lhzc", "varchar(40)"),
                                       col("clyt", "varchar(20)"), col("rqlx", "varchar(20)"),
                                       col("jglx", "varchar(20)"), col("bxgs", "varchar(100)")}));
    s << batchStep("1.14.0313.01", usedCarDealColumns());
    {
        // The last piece is the one that creates the table, so the rename is added to that piece
        // and runs after the create. Put in the first piece it would be tied to the drop.
        QVector<Piece> p = remade(usedCarPayments());
        p.last().ops << defaultNamed("escsfk", "zt", "DF_escsfk_content");
        s << batchStep("1.14.0313.02", p);
    }
    s << batchStep("1.14.0313.03", {routine("escqr", "1.14.0313.03")});
    s << batchStep("1.14.0314.01",
                   addMissing("xsht", typed("numeric(18,2)",
                                            {"bxfl1", "bxflje1", "bxfl2", "bxflje2", "bxfl3", "bxflje3"})));
    s << batchStep("1.14.0315.01", {routine("sp_xscltz", "1.14.0315.01")});
    s << batchStep("1.14.0315.02",
                   {createMissing(dealerCodeList("b_escfy", true, "varchar(50)", "varchar(40)"))});
    s << batchStep("1.14.0316.01",
                   addMissing("jxsfl", {col("tcje", "numeric(18,2)"), col("tcmemo", "varchar(200)")}));
    // The key is jxsh alone, so a dealer has at most one lxcb value here. The next step gives xsht
    // an lxcb of the same type, so a value fits both without rounding.
    s << batchStep(
        "1.14.0317.01",
        {createMissing(createTable(
            "b_lxcb", {col("jxsh", "varchar(10)", true), col("lxcb", "numeric(18,2)", true)}, {"jxsh"}))});
    s << batchStep("1.14.0317.02", {addMissing("xsht", col("lxcb", "numeric(18,2)"))});
    s << batchStep("1.14.0317.03", {plain({headOfficeMenu("2008", "销售策略", "XSCL")})});
    s << batchStep("1.14.0318.01", {routine("jxsjxc_sp", "1.14.0318.01")});
    s << batchStep("1.14.0319.01", remade(fundPlan()));
    s << batchStep("1.14.0324.01", {addMissing("klb", col("szqy", "varchar(20)"))});
    // The column szqy is asked for once more; where 1.14.0324.01 has already added it, the check
    // leaves that piece out. The change to fdjh sits in a piece of its own and does not depend on
    // that check.
    s << batchStep("1.14.0325.01", {addMissing("klb", col("szqy", "varchar(20)")),
                                    plain({alterColumn("bxdl", col("fdjh", "varchar(21)"))})});
    // The inner query looks for the code HTTOBX under any dealer, so the statement works as a
    // whole: with no such row it adds one for each row of jxsk, with the value 0, and otherwise it
    // adds none.
    s << batchStep("1.14.0325.02",
                   {plain({data(QStringLiteral("insert into jxs_cssz (jxsh, bh, mc, memo) select jxsh, 'HTTOBX', ?, ? "
                                               "from jxsk where not exists (select 1 from jxs_cssz where bh = "
                                               "'HTTOBX')"),
                                {u("0"), u("合同保险数据自动生成到保险代理模块")})})});
    s << batchStep("1.14.0325.03", {routine("wx_htjc", "1.14.0325.03")});
    s << batchStep("1.14.0326.01",
                   addMissing("schdml", {col("shr6", "varchar(20)"), col("shsj6", "varchar(14)"),
                                         col("shyj6", "varchar(400)")}));
    {
        // Each action is checked by its own code, so a catalogue that already holds some of the
        // six gets only the others.
        QVector<Op> ops;
        const char* const actions[][2] = {{"S011001", "检索"}, {"S011002", "打开"}, {"S011003", "新建"},
                                          {"S011004", "删除"}, {"S011005", "导出"}, {"S011006", "调整"}};
        for (const auto& a : actions)
            ops << dealerAction(a[0], a[1]);
        s << batchStep("1.14.0327.01", {plain(ops)});
    }
    // Insurance-agency rows without a policy number are set aside in a copy of their own.
    s << batchStep("1.14.0328.01",
                   {plain({data(QStringLiteral("create table bxdl20140328 as select * from bxdl where bdhm is null or "
                                               "bdhm = ''")),
                           data(QStringLiteral("delete from bxdl where bdhm is null or bdhm = ''"))})});
    s << batchStep("1.14.0329.01",
                   {createMissing(dealerCodeList("b_escqd", true, "varchar(50)", "varchar(40)"))});
    s << batchStep("1.14.0330.01", {plain({headOfficeMenu("2009", "销售核算利润", "HSLR")})});
    s << batchStep("1.14.0401.01", {createMissing(usedCarProfit())});
    s << batchStep("1.14.0402.01", {createMissing(newCarProfit())});
    s << batchStep("1.14.0402.02", {createMissing(purchaseStatistics())});
    // The false in the guard asks for the procedure to be absent, so an esc_sgc already in the
    // database is kept. The other procedures of this range go through routine, which has no such
    // guard.
    s << batchStep("1.14.0402.03",
                   {Piece{Guard{CheckKind::Procedure, u("esc_sgc"), QString(), false},
                          {procedure("esc_sgc", "1.14.0402.03")}}});
    // The dealer catalogue gets both profit pages, the head-office one only the used-car page,
    // because its new-car entry 2009 came with 1.14.0330.01.
    s << batchStep("1.14.0403.01", {plain({dealerMenu("B0311", "销售核算利润", "0", "XSLR", "B0311"),
                                           dealerMenu("B0312", "二手车核算利润", "0", "ESLR", "B0312"),
                                           headOfficeMenu("2010", "二手车核算利润", "ESLR")})});
    s << batchStep("1.14.0403.02", {routine("sp_jxsjxcrb", "1.14.0403.02")});
    s << batchStep("1.14.0403.03", remade(advertisingBudget()));
    s << batchStep("1.14.0403.04", remade(stockSnapshot()));
    s << batchStep("1.14.0403.05", {routine("sp_jxsjxcrb", "1.14.0403.05")});
    s << batchStep("1.14.0403.06", {routine("wx_jxskcjc", "1.14.0403.06")});
    s << batchStep("1.14.0403.07", remade(rebateLines()));
    s << batchStep("1.14.0404.01", {addMissing("xscl", col("zdzc1", "numeric(18,2)")),
                                    addMissing("xsht", col("yjxsh", "varchar(10)"))});
    s << batchStep("1.14.0405.01", {routine("sp_xscltz", "1.14.0405.01")});
    // Now fgsh and zt come from the detail row instead of the header, and fgsjc is gone. Code that
    // filters this view on zt therefore sees the state of the single vehicle row.
    s << batchStep(
        "1.14.0406.01",
        {plain({createView(
            "view_rkcltj",
            u("select m.jxsh, m.zyh, m.rkrq, m.rkr, m.pch, m.jhy, n.dph, n.cx, n.xh, n.wlh, n.cpms, n.clys, "
              "n.fdjh, n.bsxh, n.hgzh, n.jj, n.scrq, n.pzlx, m.ghdw, m.ck, m.rks, m.memo, m.ysrksj, m.ysr, "
              "m.rklx, n.kw, n.xsy, n.yjddsj, n.pdibz, n.yjxsh, n.ddrq, m.ydh, n.xzj, n.ns, n.kdrq, n.sfxyc, "
              "n.fph, n.fklx, n.jcr, n.jcrq, n.ysfs, n.sch, n.bsh, n.jkgd, n.jksjd, n.xsj, n.fgsh, n.zt "
              "from jxsrkml m inner join jxsrknr n on n.zyh = m.zyh and n.jxsh = m.jxsh"))})});
    s << batchStep("1.14.0407.01", {plain({dealerMenu("B0313", "销售业务毛利核算", "0", "YWML", "B0313"),
                                           headOfficeMenu("2011", "销售业务毛利核算", "YWML"),
                                           dealerAction("B020505", "审核"), dealerAction("B020506", "撤销")})});
    s << batchStep("1.14.0408.01", addMissing("xshtzh", {col("shr", "varchar(20)"),
                                                         col("shsj", "varchar(14)"), col("zt", "char(1)")}));
    s << batchStep("1.14.0409.01", {routine("sp_getddh", "1.14.0409.01")});
    s << batchStep("1.14.0409.02", {createMissing(grossProfitHeader())});
    s << batchStep("1.14.0409.03", {createMissing(grossProfitLines())});
    s << batchStep("1.14.0410.01", {routine("sp_clxxgx", "1.14.0410.01")});
    s << batchStep("1.14.0411.01", {routine("sp_jxsjxcrb", "1.14.0411.01")});
    s << batchStep("1.14.0412.01",
                   addMissing("htxscl", {col("memo", "varchar(200)"), col("bz", "varchar(100)")}));
    s << batchStep("1.14.0412.02", {plain({headOfficeMenu("2012", "大客户申请", "DKH"),
                                           dealerMenu("B0606", "大客户申请", "1", "DKHSQ", "B0606")})});
    s << batchStep("1.14.0413.01", {routine("sp_xscltz", "1.14.0413.01")});
    // The match is on the whole value, so ESCL and DKHS are not touched again and a second run
    // changes nothing. The row 2012, inserted with DKH in 1.14.0412.02, becomes DKHS here.
    s << batchStep("1.14.0414.01",
                   {plain({data(QStringLiteral("update xtgn set pyjc = 'ESCL' where pyjc = 'ESC'")),
                           data(QStringLiteral("update xtgn set pyjc = 'DKHS' where pyjc = 'DKH'"))})});
    s << batchStep("1.14.0414.02", {plain({alterColumn("bxdl", col("clys", "varchar(100)"))}),
                                    addMissing("esc_fy", col("cph", "varchar(20)"))});
    s << batchStep("1.14.0415.01", {plain({headOfficeMenu("2203", "购销存报表", "ESJX"),
                                           headOfficeMenu("2204", "日报表", "ESRB")})});
    s << batchStep("1.14.0415.02",
                   addMissing("b_escqd", {col("lxr", "varchar(20)"), col("sfzh", "varchar(20)"),
                                          col("lxdh", "varchar(100)"), col("dz", "varchar(100)")}));
    s << batchStep("1.14.0415.03", {plain({dealerMenu("B0314", "二手车毛利核算", "0", "ESML", "B0314")})});
    s << batchStep("1.14.0415.04", {routine("SP_khdaXStoWX", "1.14.0415.04")});
    {
        // The create is split off so that createMissing can guard it, and the two renames then
        // join the same piece. All three share one check: where escywmlhs already exists, its
        // defaults keep their names.
        QVector<Op> ops = usedCarGrossProfit();
        Op create = ops.takeFirst();
        Piece p = createMissing(create);
        p.ops += ops;
        s << batchStep("1.14.0415.05", {p});
    }
    // This table has to come before the next step, which fills it.
    s << batchStep(
        "1.14.0415.06",
        {createMissing(createTable(
            "escywmlhs_bzk", {col("xmbh", "varchar(50)", true), col("xmmc", "varchar(100)")}, {"xmbh"}))});
    // The insert has no check of its own, and xmbh is the key, so running it over a filled table
    // would fail on the first code already there.
    s << batchStep("1.14.0415.07", {plain({usedCarGrossProfitItems()})});
    s << batchStep("1.14.0415.08", {routine("sp_escywmlhs", "1.14.0415.08")});
    s << batchStep("1.14.0416.01", {routine("SP_escywmlhsfx", "1.14.0416.01")});
    // The join is on dph alone, and contracts without a stock row are left out. The status is
    // compared as text: among single digits '2', '3' and '4' pass, '0', '1' and '5' do not, and a
    // null status drops out as well.
    s << batchStep(
        "1.14.0417.01",
        {plain({createView(
            "view_ckpdi",
            u("select x.htbh, x.jxsh, x.xh, x.wlh, x.cpms, x.clys, x.dph, x.fdjh, c.kw, c.rq1, c.rq2, x.zt, "
              "x.yhmc, x.lxr, x.lxrdh, x.sfzh, c.ysrksj, x.yhdk, x.fkfs, x.sp, x.cph, x.spr, x.sprq, x.fgsh, "
              "x.yhqr, x.yfk, x.ygzje, x.kprq, x.xsy from xsht x inner join jxs_clkc c on c.dph = x.dph "
              "where x.ywlx = '新车销售' and x.zt <> '0' and x.zt <> '1' and x.zt < '5'"))})});
    // Values longer than four characters are cut before the column is narrowed, so no stored value
    // is too long for the new width. A ldsj of '2014-04' has seven characters and becomes '2014';
    // one of four or fewer is not touched.
    s << batchStep(
        "1.14.0421.01",
        {addMissing("jxs_gkjd", col("ldsj", "varchar(4)")),
         plain({data(QStringLiteral("update klb set ldsj = substr(ldsj, 1, 4) where length(ldsj) > 4")),
                alterColumn("klb", col("ldsj", "varchar(4)"))})});
    // Snapshot rows taken before this step have null in htzt, as the new column has no default.
    s << batchStep("1.14.0422.01", {addMissing("jxs_clkc_day", col("htzt", "varchar(10)"))});
    s << batchStep("1.14.0422.02", {routine("wx_jxskcjc", "1.14.0422.02")});
    s << batchStep("1.14.0422.04", {routine("sp_jxsjxcrb", "1.14.0422.04")});
    // The existence check looks at B020122 only; the right B010622 is a separate code and may
    // already be in use by another row.
    s << batchStep("1.14.0423.01", {plain({dealerMenu("B020122", "策略", "", "", "B010622")})});
    s << batchStep("1.14.0428.01", {addMissing("esc_fy", col("fylb", "varchar(50)"))});
    s << batchStep("1.14.0501.01", {routine("sp_gxpzjg", "1.14.0501.01")});
    s << batchStep("1.14.0502.01", {routine("sp_xscltz", "1.14.0502.01")});
    return s;
}

} // namespace tarvik::schema
