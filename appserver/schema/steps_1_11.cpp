// Schema steps 1.11.0721.01 to 1.12.0731.01 (see steps_1_08.cpp for how procedures and the triggers
// of later steps stand).
#include "appserver/schema/stepdata.h"

namespace tarvik::schema {

namespace {

// Builds the schema steps from 1.11.0721.01 to 1.12.0731.01 as a list of values, in running order,
// on top of tables and columns that the steps before 1.11.0721.01 bring. Two constant catalogues
// of report items become single insert statements through reportItems, and a few small helpers
// shorten ops that recur. The table jyybbzk links several steps: 1.11.0721.01 makes and fills it,
// 1.12.0110.01 empties and refills it, and 1.12.0411.01 renames three of its rows, so these must
// keep their order.
struct Item {
    // The code carries the hierarchy by prefix: B0201 lies under B02, which lies under B. Codes
    // are not stable between the two catalogues: C02 is 装潢精品成本 in the first and 保险成本 in the
    // second.
    const char* code;
    // Leading blanks are part of the stored name and indent the item in the list, so they must be
    // kept when a name is edited.
    const char* name;
    // May be a null pointer, which is why reportItems passes it through textOrNull, while code and
    // name, given for every item, go through u.
    const char* memo;
};

// The items of the monthly business report, as the first catalogue had them.
const Item kFirstReportItems[] = {
    {"A", "新车销售台数", nullptr},
    {"A01", "  直销台数", nullptr},
    {"A02", "  二网台数", nullptr},
    {"A03", "  直销率", nullptr},
    {"B", "销售总收入", "(=B01+B02+B03+B04+B05+B06+B07+B08+B09)"},
    {"B01", "  新车收入", nullptr},
    {"B02", "  厂家返利", nullptr},
    {"B0201", "    各项返利", nullptr},
    {"B0202", "    星级奖", nullptr},
    {"B0203", "    其他返利", nullptr},
    {"B03", "  保险总额", nullptr},
    {"B0301", "    保险台次", nullptr},
    {"B0302", "    总销量投保率", nullptr},
    {"B0303", "    单车保费", nullptr},
    {"B04", "  装潢精品收入", nullptr},
    {"B0401", "    装潢精品台次", nullptr},
    {"B0402", "    单车装潢额（装潢精品收入/新车销售台数)", nullptr},
    {"B05", "  上牌服务佣金", nullptr},
    {"B0501", "    上牌台次", nullptr},
    {"B0502", "    直销用户上牌率", nullptr},
    {"B0503", "    单车上牌佣金", nullptr},
    {"B06", "  二手车收入", nullptr},
    {"B0601", "    二手车购入台数", nullptr},
    {"B07", "  融资服务佣金", nullptr},
    {"B0701", "    新车融资台数", nullptr},
    {"B0702", "    新车融资率（新车融资台数/直销台次）", nullptr},
    {"B0703", "    单车融资佣金(融资服务佣金/   新车融资台数）", nullptr},
    {"B08", "  出库费收入", nullptr},
    {"B0801", "    出库费台次", nullptr},
    {"B09", "  其他收入", nullptr},
    {"C", "总成本", "(=C01+C02+C03+C04)"},
    {"C01", "  新车成本", nullptr},
    {"C02", "  装潢精品成本", nullptr},
    {"C03", "  二手车购入成本", nullptr},
    {"C04", "  其他业务成本", nullptr},
    {"D", "销售总差价", "(=D01+D02+D03+D04+D05+D06+D07+D08+D09)"},
    {"D01", "  新车销售差价", nullptr},
    {"D02", "  厂家销售返利", nullptr},
    {"D03", "  保险佣金", nullptr},
    {"D04", "  装潢精品差价", nullptr},
    {"D05", "  上牌服务收入", nullptr},
    {"D06", "  二手车销售差价", nullptr},
    {"D07", "  融资佣金收入", nullptr},
    {"D08", "  出库费收入", nullptr},
    {"D09", "  其他收入", nullptr},
    {"E", "总费用", nullptr},
    {"E01", "  营业费用", nullptr},
    {"E02", "  管理费用", nullptr},
    {"E03", "  财务费用", nullptr},
    {"F", "销售部总营业毛利=（总差价-总费用）", "(=D-E)"},
    {"G", "应收款扣减", nullptr},
    {"H", "销售部营业外收入", nullptr},
    {"I", "销售部总毛利", "(=F+G+H)"},
    {"J", "销售部税后总毛利", "(=I/1.17)"},
};

// The catalogue that replaces it (the names of B03, C02 and D03 change again in 1.12.0411.01).
const Item kReportItems[] = {
    {"A", "新车销售台数", nullptr},
    {"A01", "  直销台数", nullptr},
    {"A02", "  二网台数", nullptr},
    {"A03", "  直销率", nullptr},
    {"B", "销售总收入", nullptr},
    {"B01", "  新车收入", nullptr},
    {"B02", "  厂家返利", nullptr},
    {"B0201", "    厂家规定正常返利", nullptr},
    {"B0202", "    阶段性促销返利", nullptr},
    {"B0203", "    广告返利", nullptr},
    {"B0204", "    专项奖励", nullptr},
    {"B03", "  保险总额", nullptr},
    {"B0301", "    保险台次", nullptr},
    {"B0302", "    直销量投保率", nullptr},
    {"B0303", "    单车保费", nullptr},
    {"B04", "  装潢精品实际收入", nullptr},
    {"B0401", "    装潢精品总收入", nullptr},
    {"B0402", "    装潢精品台次", nullptr},
    {"B0403", "    单车装潢额(装潢精品收入/新车销售台数)", nullptr},
    {"B05", "  上牌服务佣金", nullptr},
    {"B0501", "    上牌台次", nullptr},
    {"B0502", "    直销用户上牌率", nullptr},
    {"B0503", "    单车上牌佣金", nullptr},
    {"B06", "  二手车收入", nullptr},
    {"B0601", "    二手车购入台数", nullptr},
    {"B07", "  融资服务佣金", nullptr},
    {"B0701", "    新车融资台数", nullptr},
    {"B0702", "    新车融资率(新车融资台数/直销台次)", nullptr},
    {"B0703", "    单车融资佣金(融资服务佣金/新车融资台数)", nullptr},
    {"B08", "  出库费收入", nullptr},
    {"B0801", "    出库费台次", nullptr},
    {"B09", "  延保收入", nullptr},
    {"B0901", "  延保台次", nullptr},
    {"B10", "    车上人员保险收入", nullptr},
    {"B1001", "    车上人员保险台次", nullptr},
    {"B11", "  其他收入", nullptr},
    {"C", "总成本", nullptr},
    {"C01", "  新车成本", nullptr},
    {"C02", "  保险成本", nullptr},
    {"C03", "  装潢精品成本", nullptr},
    {"C04", "  二手车购入成本", nullptr},
    {"C05", "  延保成本", nullptr},
    {"C06", "  车上人员保险成本", nullptr},
    {"C07", "  其他业务成本", nullptr},
    {"D", "销售总差价", nullptr},
    {"D01", "  新车销售差价", nullptr},
    {"D02", "  厂家销售返利", nullptr},
    {"D03", "  保险佣金", nullptr},
    {"D04", "  装潢精品差价", nullptr},
    {"D05", "  上牌服务收入", nullptr},
    {"D06", "  二手车销售差价", nullptr},
    {"D07", "  融资佣金收入", "代收担保额*担保佣金比率，纳入毛利核算（=B07*40%）"},
    {"D08", "  出库费收入", nullptr},
    {"D09", "  延保毛利", "代收延保费收入*35%(=B9*35%)，收入纳入毛利核算，奖励核算入销售部费用(=D09*35%)"},
    {"D10", "  车上人员保险毛利", "代收人寿保险总收入*15%(=B10*15%)"},
    {"D11", "  其他收入毛利", nullptr},
    {"E", "应收款扣减", nullptr},
    {"F", "销售部营业差价(去税)", "(销售总差价D-应收款扣减E)/1.17"},
    {"G", "总费用", nullptr},
    {"G01", "  营业费用", nullptr},
    {"G02", "  管理费用", nullptr},
    {"G03", "  财务费用", nullptr},
    {"H", "销售部总营业毛利=(销售部营业价-总费用)", nullptr},
};

// Makes one insert for a whole catalogue. N is deduced from the array, so an item can be added or
// removed without a count to keep in step. Three values are bound per item: the first catalogue
// has 54 items and binds 162, the second has 63 and binds 189. Databases limit the parameters of
// one statement, which a much longer catalogue would have to respect.
template <size_t N> Op reportItems(const Item (&items)[N]) {
    QString sql = QStringLiteral("insert into jyybbzk (xmbh, xmmc, memo) values ");
    QVariantList values;
    for (size_t i = 0; i < N; ++i) {
        // Only the groups after the first bring a comma, so two items give (?, ?, ?), (?, ?, ?)
        // with no comma left at either end.
        sql += i ? QStringLiteral(", (?, ?, ?)") : QStringLiteral("(?, ?, ?)");
        // The order must follow the column list xmbh, xmmc, memo, since the values are matched to
        // the placeholders by position alone.
        values << u(items[i].code) << u(items[i].name) << textOrNull(items[i].memo);
    }
    return data(sql, values);
}

// Makes the ops for several float columns of one table, in the order named. They are nullable and
// have no default, so an insert that leaves one out stores null, not 0. The result is a vector,
// which callers join to other ops with +.
QVector<Op> floats(const char* table, std::initializer_list<const char*> names) {
    QVector<Column> c;
    for (const char* n : names)
        c << col(n, "float");
    return addColumns(table, c);
}

// The name is bound first because set comes before where, although the code is the first
// parameter. Only xmmc changes; the memo stays, and a code that is not in the table changes
// nothing.
Op renameItem(const char* code, const char* name) {
    return data(QStringLiteral("update jyybbzk set xmmc = ? where xmbh = ?"), {u(name), u(code)});
}

// Fixes the label 导出 so that the many export entries of 1.12.0416.01 differ in their two codes
// only.
Op exportRow(const char* gndm, const char* qxdm) {
    return menu(gndm, "导出", qxdm);
}

// The three stock and delivery pivots, their work tables dropped first.
QVector<Op> pivots(const char* form) {
    // One form is recorded for the three procedures together, so a step that changes just one of
    // them should list its ops itself, as 1.12.0410.01 does. The drops pass over a table that does
    // not exist, as on a database where the procedures have not run yet.
    return {dropTableIfExists("jxs_clkc_fgs"), dropTableIfExists("khda_fgs"),
            dropTableIfExists("khda_fgs_xsy"), procedure("sp_jxs_clkc_fgs", form),
            procedure("sp_khda_fgs", form),    procedure("sp_khda_fgs_xsy", form)};
}

} // namespace

// New steps belong at the end. Many entries alter or read what an earlier one made, so moving one
// means checking the tables, columns and views it names against those before it.
QVector<Step> stepsThrough1207() {
    QVector<Step> s;
    // Dropping the table first gives jyybbzk exactly the three columns that reportItems fills,
    // whatever shape it had before; rows it held are lost. It gets no key columns, so nothing in
    // its definition keeps a code from standing twice.
    s << statements("1.11.0721.01",
                    {dropTableIfExists("jyybbzk"),
                     createTable("jyybbzk", {col("xmbh", "varchar(10)", true), col("xmmc", "varchar(100)"),
                                             col("memo", "varchar(200)")}),
                     reportItems(kFirstReportItems), dropRoutine("sp_jyyb"),
                     procedure("sp_jyyb", "1.11.0721.01")});
    // The columns lrzb and bjlrzb are added to jxszb and jxszb_xsy, which exist already, while
    // jxszb_cx is created with them in its definition. Its key allows one row for a given jxsh, cx
    // and yd.
    s << statements(
        "1.11.0725.01",
        QVector<Op>{menu("R0291", "销售任务指标", "R0291", "1", "JXSXSRW")} +
            floats("jxszb", {"lrzb", "bjlrzb"}) + floats("jxszb_xsy", {"lrzb", "bjlrzb"}) +
            QVector<Op>{createTable("jxszb_cx",
                                    {col("jxsh", "varchar(50)", true), col("gsmc", "varchar(100)"),
                                     col("cx", "varchar(100)", true), col("yd", "varchar(6)", true),
                                     col("dcmb", "int"), col("xszb", "int"), col("dkzb", "int"),
                                     col("esczb", "int"), col("bfzb", "float"), col("zhzb", "float"),
                                     col("cjzb", "float"), col("zjcjzb", "float"), col("spzb", "float"),
                                     col("lrzb", "float"), col("bjlrzb", "float")},
                                    {"jxsh", "cx", "yd"})});
    // The same four targets go to three tables, among them jxszb_cx, which the step before
    // creates. The xsht columns have the same names without the ending zb.
    s << statements("1.11.0805.01", floats("jxszb", {"bxlrzb", "zhlrzb", "splrzb", "ajlrzb"}) +
                                        floats("jxszb_cx", {"bxlrzb", "zhlrzb", "splrzb", "ajlrzb"}) +
                                        floats("jxszb_xsy", {"bxlrzb", "zhlrzb", "splrzb", "ajlrzb"}) +
                                        floats("xsht", {"bxlr", "zhlr", "splr", "ajlr"}) +
                                        QVector<Op>{menu("R0211", "销售目标达成", "R0211", "1", "XSLRTJ")});
    s << statements("1.11.0823.01", {procedure("sp_KLJGTJ", "1.11.0823.01"),
                                     menu("R0302", "库龄结构分析", "R0302", "1", "KLJG")});
    s << statements("1.11.0824.01", {dropRoutine("sp_jjtz"), procedure("sp_jjtz", "1.11.0824.01"),
                                     triggerScript("update_clmxzk", "clmxzk", "steps/update_clmxzk")});
    // The routine made by 1.11.0823.01 is dropped before it is recorded again under the newer
    // form.
    s << statements("1.11.0830.01", {dropRoutine("sp_KLJGTJ"), procedure("sp_KLJGTJ", "1.11.0830.01")});
    // The two xsht triggers stand last, so they are made on a table that already has the columns
    // this step adds. Of the columns given to jxs_clkc, fph, ydrq and ywlx are read by view_clkc
    // from 1.12.0214.01 on.
    s << statements(
        "1.11.0906.01",
        QVector<Op>{
            menu("B030108", "特殊开票", "B040108"), addColumn("xsht", col("bxcb", "float")),
            addColumn("xsht", col("bxyhr", "varchar(20)")), addColumn("xsht", col("bxyhje", "float")),
            addColumn("jxsrknr", col("fph", "varchar(40)")), addColumn("jxs_clkc", col("fph", "varchar(40)")),
            addColumn("jxs_clkc", col("ydrq", "varchar(8)")),
            addColumn("jxs_clkc", col("ywlx", "varchar(40)")), addColumn("bxdl", col("xsy", "varchar(20)")),
            addColumn("bxdl", col("bxcb", "float")), addColumn("bxdl", col("bxyhr", "varchar(20)"))} +
            floats("bxdl", {"bxyhje", "bxf", "qtx"}) +
            QVector<Op>{triggerScript("xsht_insert", "xsht", "steps/xsht_insert"),
                        triggerScript("xsht_update", "xsht", "steps/xsht_update")});
    // The names jqxfl, syxfl and qtxfl repeat those that 1.11.0702.01 gave b_bxgs, but there they
    // are numeric(18,2) and here float, so compare the two with rounding in mind.
    s << statements("1.11.0926.01", floats("xsht", {"jqxfl", "syxfl", "qtxfl", "dbfl"}) +
                                        floats("bxdl", {"jqxfl", "syxfl", "qtxfl"}) +
                                        QVector<Op>{addColumn("bxdl", col("khlx", "varchar(40)"))});
    s << statements("1.11.0927.01",
                    {addColumn("khda", col("cbgs", "varchar(30)")), procedure("wx_htjc", "1.11.0927.01")});
    s << statements("1.11.0930.01", {procedure("wx_htbx", "1.11.0930.01")});
    s << statements("1.11.1008.01", {});
    // As a float, sl can hold a part of a unit, such as 2.5.
    s << statements("1.11.1125.01",
                    {alterColumn("xszs", col("sl", "float")), alterColumn("shxm", col("sl", "float"))});
    // On b_bxgs an insert that leaves out csryxfl or ybfl stores 0, while on xsht and bxdl it
    // stores null. Code that takes the rates from all three has to treat null and 0 separately.
    s << statements("1.11.1219.01",
                    {addColumn("b_bxgs", col("csryxfl", "numeric(18,2)", false, "0")),
                     addColumn("b_bxgs", col("ybfl", "numeric(18,2)", false, "0")),
                     addColumn("xsht", col("csryxfl", "float")), addColumn("xsht", col("ybfl", "float")),
                     addColumn("xsht", col("ybsr", "numeric(18,2)", false, "0")),
                     addColumn("bxdl", col("csryxfl", "float")), addColumn("bxdl", col("ybfl", "float"))});
    // The old rows must go before the new catalogue is inserted: the table has no key, so codes in
    // both lists, such as A01, would otherwise stand twice. Some codes change their sense here: E
    // goes from 总费用 to 应收款扣减, and 总费用 moves to G.
    s << statements("1.12.0110.01", {addColumn("xsht", col("zrssx", "float", false, "0")),
                                     data(QStringLiteral("delete from jyybbzk")), reportItems(kReportItems)});
    // The view comes after the jxs_clkc column ghdw that it selects. It repeats the definition of
    // 1.11.0423.01 and puts its four new columns, fph, ydrq, ywlx and ghdw, at the end, so a
    // reader that goes by position still finds the earlier ones where they were.
    s << statements(
        "1.12.0214.01",
        {addColumn("jxs_clkc", col("ghdw", "varchar(100)")), addColumn("clmxzk", col("ghdw", "varchar(100)")),
         addColumn("xsht", col("ghdw", "varchar(100)")), addColumn("khda", col("ghdw", "varchar(100)")),
         procedure("wx_htjc", "1.12.0214.01"),
         createView(
             "view_clkc",
             QStringLiteral(
                 "select pzjg.xsj, pzjg.cpms, k.jxsh, k.xszyh, k.ydh, k.wlh, k.cx, k.xh, k.ys, k.dph, "
                 "k.fdjh, k.bsxh, k.ns, k.xzj, k.xz, k.fgsh, k.pzlx, k.bz, k.jj, k.zt, k.sfxyc, k.rq2, "
                 "k.rq1, k.ysr, k.ysrksj, k.kw, k.pch, k.hgzh, k.xsj as fgsxsj, k.scrq, k.url, k.xsy, "
                 "k.qyrq, k.yjxsh, pzjg.wddbj, pzjg.xsjlj, pzjg.zdxsj, k.fph, k.ydrq, k.ywlx, k.ghdw "
                 "from jxs_clkc k left outer join pzjg on k.wlh = pzjg.wlh"))});
    s << statements("1.12.0217.01", QVector<Op>{addColumn("jxs_clkc_jc", col("xh", "varchar(100)")),
                                                procedure("SP_jxs_clkc_jc", "1.12.0217.01")} +
                                        pivots("1.12.0217.01"));
    s << statements("1.12.0315.01", {menu("B01070112", "保存", "B010812")});
    // The column ghyy is given to jxs_gkjd and khda, and szqy to jxs_gkjd and xsht, with the same
    // type on both sides, so values can pass between them without being cut. Among the new columns
    // ghcs is the only number.
    s << statements(
        "1.12.0327.01",
        {addColumn("pzjg", col("dpht", "varchar(20)")), addColumn("jxs_gkjd", col("ghyy", "varchar(20)")),
         addColumn("jxs_gkjd", col("szqy", "varchar(20)")), addColumn("jxs_gkjd", col("xh2", "varchar(100)")),
         addColumn("khda", col("ghyy", "varchar(20)")), addColumn("khda", col("xq", "varchar(60)")),
         addColumn("khda", col("clspd", "varchar(20)")), addColumn("khda", col("ghcs", "int")),
         addColumn("khda", col("zhghsj", "varchar(14)")), addColumn("khda", col("khtsjh", "varchar(20)")),
         addColumn("xsht", col("szqy", "varchar(20)"))});
    s << statements("1.12.0329.01", {});
    s << statements("1.12.0330.01", {procedure("wx_xshtdel", "1.12.0330.01")});
    s << statements("1.12.0401.01", {procedure("SP_jxslltj", "1.12.0401.01")});
    s << statements("1.12.0409.01", {procedure("jxsjxc_sp", "1.12.0409.01")});
    // The exists test limits the update to khda rows whose fgsh is found in jxs_fgs; without it
    // the subquery would give null for the others and wipe their fgsjc. The max makes the subquery
    // return one value when several rows share an fgsh: of 'a' and 'b' it takes 'b'. Only
    // jxs_clkc_fgs is dropped here, so pivots is not used.
    s << statements(
        "1.12.0410.01",
        QVector<Op>{dropTableIfExists("jxs_clkc_fgs"), procedure("sp_jxs_clkc_fgs", "1.12.0410.01"),
                    data(QStringLiteral("update khda set fgsjc = (select max(f.fgsjc) from jxs_fgs f where "
                                        "f.fgsh = khda.fgsh) where exists (select 1 from jxs_fgs f where "
                                        "f.fgsh = khda.fgsh)")),
                    procedure("sp_khda_fgs", "1.12.0410.01"), procedure("sp_khda_fgs_xsy", "1.12.0410.01"),
                    procedure("wx_htjc", "1.12.0410.01")});
    // These names fit the second catalogue only, where C02 is the insurance cost, so the step must
    // follow 1.12.0110.01. The two leading blanks are written again because the whole name is
    // replaced.
    s << statements("1.12.0411.01", {renameItem("B03", "  商业保险总额"), renameItem("C02", "  商业保险成本"),
                                     renameItem("D03", "  商业保险佣金")});
    s << statements("1.12.0412.01", {menu("R0303", "历史库存", "R0303", "1", "LSKC")});
    // The comparison is exact, so entries whose codes merely begin with B0204 stay.
    s << statements("1.12.0413.01", {data(QStringLiteral("delete from xtgn_jxs where gndm = 'B0204'"))});
    // The pivots are recorded again under a new form, and dropping their work tables clears away
    // any that the earlier form left behind.
    s << statements("1.12.0415.01", pivots("1.12.0415.01") +
                                        floats("xsht", {"sjjqx", "sjsyx", "sjcsryzrx", "sjccs", "sjspfwf",
                                                        "sjpzf", "sjclgzs", "sjdygzf", "sjdkf"}));
    // The second code cannot be worked out from the first: B050106 goes with B011006, yet B010506
    // goes with itself. Both therefore have to be given for each entry.
    s << statements("1.12.0416.01", {exportRow("B020211", "B030111"), exportRow("B040205", "B050205"),
                                     exportRow("B04050307", "B050807"), exportRow("B010607", "B010707"),
                                     exportRow("B030306", "B040306"), exportRow("B050106", "B011006"),
                                     exportRow("B010506", "B010506"), exportRow("B020306", "B050906"),
                                     exportRow("B020121", "B010621"), exportRow("B04050105", "B050605")});
    s << statements("1.12.0417.01", pivots("1.12.0417.01"));
    s << statements("1.12.0424.01", {menu("R0304", "车辆查询", "R0304", "1", "CLCX")});
    s << statements("1.12.0618.01", floats("xsht", {"sjdydbf"}));
    s << statements("1.12.0703.01", {});
    s << statements("1.12.0720.01", floats("xsht", {"zzzf", "sjzzzf"}));
    // The types match those of the same columns on xsht, ywlx from 1.11.0430.01 and xslx from
    // 1.11.0616.01. The procedure wx_htjc is recorded here in its fourth form of this list.
    s << statements("1.12.0721.01",
                    {addColumn("khda", col("ywlx", "varchar(40)")),
                     addColumn("khda", col("xslx", "varchar(40)")), procedure("wx_htjc", "1.12.0721.01")});
    s << statements("1.12.0722.01", {addColumn("jxs_gkjd", col("xcgjrq", "char(8)")),
                                     parameter("K1", "200", "销售顾问待定潜在客户人数上限值", "1")});
    // The entry B0108 is renamed and its other fields set before B010801 is added beneath it. If
    // no row has the code B0108, the update changes nothing. The view joins on jxsh and zyh
    // together, so a zyh that occurs under two jxsh values does not mix their rows, and a jxs_gkjd
    // row without a jxs_gkjdnr row does not appear.
    s << statements(
        "1.12.0727.01",
        QVector<Op>{
            data(QStringLiteral("update xtgn_jxs set gnmc = ?, sfcd = '1', gnpy = '' where gndm = 'B0108'"),
                 {u("其他")}),
            menu("B010801", "潜在客户跟进记录", "B0113", "1", "GJJL", "")} +
            addColumns("dbnr", {col("fdjh", "varchar(50)"), col("bsxh", "varchar(50)"),
                                col("hgzh", "varchar(50)"), col("wlh", "varchar(50)")}) +
            QVector<Op>{createView(
                "v_gkjdgj",
                QStringLiteral(
                    "select n.jxsh, n.zyh, n.bh, n.fs, n.gjnr, n.gjr, n.gjsj, n.khlb, n.qrr, n.qrsj, "
                    "n.memo, n.gjmd, n.mddc, n.jhap, n.qrmemo, n.zbdx, n.zbyy, n.wjm, g.khdw, "
                    "g.lxdh, g.lxr, g.zhjg, g.czy from jxs_gkjd g inner join jxs_gkjdnr n on "
                    "g.jxsh = n.jxsh and g.zyh = n.zyh"))});
    s << statements("1.12.0728.01", {procedure("wx_gkjdgj", "1.12.0728.01")});
    // The table must exist before it is filled. Only the names are bound, in the order of the
    // codes: '01' takes 现金 and '05' takes 银行转账, so a name inserted in the middle of the list would
    // shift those after it.
    s << statements(
        "1.12.0730.01",
        QVector<Op>{addColumn("xsht", col("bxfkfs", "varchar(20)"))} +
            floats("xsht", {"hmbt", "qybt", "yajin", "jiuche"}) +
            QVector<Op>{
                createTable("b_fkfs", {col("dm", "varchar(10)", true), col("mc", "varchar(20)", true)},
                            {"dm"}),
                data(QStringLiteral("insert into b_fkfs (dm, mc) values ('01', ?), ('02', ?), ('03', ?), "
                                    "('04', ?), ('05', ?)"),
                     {u("现金"), u("刷卡"), u("支票"), u("汇款"), u("银行转账")})});
    // The first four names put sj before the columns of 1.12.0730.01, as in sjhmbt for hmbt; sjx
    // further down is no such pair but a name of its own. The columns ssx, sjx and hsjx go to xsht
    // and bxdl alike, and fklx goes to three tables with one length.
    s << statements("1.12.0731.01",
                    floats("xsht", {"sjhmbt", "sjqybt", "sjyajin", "sjjiuche", "sbyq", "sxj", "slp"}) +
                        QVector<Op>{addColumn("xsht", col("bxy", "varchar(20)")),
                                    addColumn("xsht", col("kpmc", "varchar(50)"))} +
                        floats("xsht", {"ssx", "sjx", "hsjx"}) + floats("bxdl", {"ssx", "sjx", "hsjx"}) +
                        QVector<Op>{addColumn("jxsrknr", col("fklx", "varchar(20)")),
                                    addColumn("jxs_clkc", col("fklx", "varchar(20)")),
                                    addColumn("clmxzk", col("fklx", "varchar(20)")),
                                    procedure("wx_htkp", "1.12.0731.01")});
    return s;
}

} // namespace tarvik::schema
