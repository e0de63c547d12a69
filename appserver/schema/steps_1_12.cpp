// Schema steps 1.12.0801.01 to 1.13.0405.01 (see steps_1_08.cpp for how procedures and the triggers
// of later steps stand).
#include "appserver/schema/stepdata.h"

namespace tarvik::schema {

namespace {

// Every column gets the type float and no further attributes, so steps that add amounts need only
// the names. The result is a plain vector of operations, which lets a step join several calls, or
// a call and other operations, with +.
QVector<Op> floats(const char* table, std::initializer_list<const char*> names) {
    QVector<Column> c;
    for (const char* n : names)
        c << col(n, "float");
    return addColumns(table, c);
}

// The receiving-line columns that the vehicle-settlement steps add to stock and vehicle master alike.
QVector<Op> settlementColumns(const char* table) {
    // Called for jxs_clkc and clmxzk in 1.12.1009.01. The view_clkc of 1.12.1022.01 selects all
    // six columns from the stock row, so that step has to come later. The dates are text of eight
    // characters, not a date type.
    return addColumns(table,
                      {col("sffph", "varchar(40)"), col("sffprq", "varchar(8)"), col("sfcpzq", "varchar(20)"),
                       col("sfzt", "varchar(20)"), col("sfszrq", "varchar(8)"), col("sfjsrq", "varchar(8)")});
}

// A column added only when the database lacks it.
Piece addMissing(const char* table, Column c) {
    // The last guard argument is the answer the check must give: false means the column is not
    // there. Each call makes a piece of its own, so one column that already exists does not hold
    // back the others of the same step.
    return Piece{Guard{CheckKind::Column, u(table), c.name, false}, {addColumn(table, c)}};
}

// The fields stand in the order of the column list in headOfficeFunctions(), which binds them by
// position. A field added or moved here has to be added or moved there too.
struct HeadOfficeFunction {
    // Builds the tree: a group has two digits and its entries start with them, so 0101 to 0111
    // belong to 01. It is unique in the table, and gaps such as the one between 0105 and 0107 do
    // no harm.
    const char* gnpx;
    // Not a key: 品牌信息, 部门信息, 职务信息 and 职员信息 share S0103. Its digits need not follow gnpx either;
    // 0712, for one, carries B0702.
    const char* gndm;
    const char* pyjc;
    const char* gnmc;
    // "0" for 事业部, 品牌信息, 部门信息 and 职务信息, "1" for the other rows. It is bound as text, not as a
    // number.
    const char* sfcd;
};

// The head-office function catalogue; codes of groups are written padded to the column width.
const HeadOfficeFunction kHeadOfficeFunctions[] = {
    {"01        ", "B01       ", "B03       ", "客户分析", "1"},
    {"0101      ", "B0101     ", "KHXX", "客户信息", "1"},
    {"0102      ", "B0102     ", "KHCL", "客户车辆", "1"},
    {"0103      ", "B0103     ", "XSHF", "销售回访", "1"},
    {"0104      ", "B0104     ", "KHHF", "维修回访", "1"},
    {"0105      ", "B0105     ", "ZBHF", "总部回访", "1"},
    {"0107      ", "B0107     ", "KHGH", "客户关怀", "1"},
    {"0108      ", "B0108     ", "KHYJ", "客户意见", "1"},
    {"0109      ", "B0109     ", "TSKH", "特殊客户", "1"},
    {"0110      ", "B0110     ", "HYGL", "会员管理", "1"},
    {"0111      ", "B0111     ", "CLCX", "车辆查询", "1"},
    {"02        ", "B02       ", "B02       ", "销售分析", "1"},
    {"0200      ", "B0201     ", "B0601", "客流统计", "1"},
    {"0201      ", "B0202     ", "B2305", "客流汇总", "1"},
    {"0203      ", "B0203     ", "B0201", "潜客统计", "1"},
    {"0204      ", "B0204     ", "B2306", "潜客月报", "1"},
    {"0205      ", "B0205     ", "B0202", "合同统计", "1"},
    {"0206      ", "B0206     ", "B0204", "客户档案", "1"},
    {"0207      ", "B0207     ", "B0603", "综合分析", "1"},
    {"0208      ", "B0208     ", "B0602", "战败分析", "1"},
    {"0209      ", "B0209     ", "B2304", "光荣榜", "1"},
    {"0210      ", "B0210     ", "B2307", "KPI达成状态", "1"},
    {"0211      ", "B0211     ", "G0303", "库存分析", "1"},
    {"07        ", "B07       ", "B07       ", "售后分析", "1"},
    {"0701      ", "B0706     ", "JYTJ", "经营统计", "1"},
    {"0702      ", "B0701     ", "WXCX", "维修统计", "1"},
    {"0704      ", "B0704     ", "KXCL", "款项统计", "1"},
    {"0705      ", "B0705     ", "QZCL", "欠账统计", "1"},
    {"0708      ", "B0708     ", "PJYB", "配件月报", "1"},
    {"0712      ", "B0702     ", "CGGL", "入库统计", "1"},
    {"0713      ", "B0703     ", "CKCX", "出库统计", "1"},
    {"0714      ", "B0709     ", "KCFX", "库存结构", "1"},
    {"0715      ", "B0710     ", "LSKH", "流失客户", "1"},
    {"31        ", "S31       ", "S31       ", "公司信息", "1"},
    {"3101      ", "S0101     ", "JBXX", "基本信息", "1"},
    {"3102      ", "S0102     ", "SYXX", "事业部", "0"},
    {"3103      ", "S0103     ", "CPXX", "品牌信息", "0"},
    {"3111      ", "S0103     ", "BMXX", "部门信息", "0"},
    {"3112      ", "S0103     ", "ZWXX", "职务信息", "0"},
    {"3113      ", "S0103     ", "ZBZY", "职员信息", "1"},
    {"3114      ", "S3104     ", "4SXX", "4S店信息", "1"},
    {"32        ", "S01       ", "S01       ", "基础设置", "1"},
    {"3201      ", "S3201     ", "JBDM", "基础代码", "1"},
    {"3202      ", "S3202     ", "XTCS", "系统参数", "1"},
    {"3204      ", "S3204     ", "ZCZY", "操作员", "1"},
    {"3210      ", "S3210     ", "SRSZ", "输入法设置", "1"},
    {"33        ", "S33       ", "S33       ", "其它", "1"},
    {"3301      ", "S3401     ", "DXJL", "短信记录", "1"},
    {"3302      ", "S3402     ", "DLRZ", "登录日志", "1"},
    {"3303      ", "S3403     ", "XTGJ", "系统改进建议", "1"},
};

// One row of js_gn. The code shows the level: a group has two digits and its entries add a dot and
// two more, as in 01 and 01.01.
struct RoleFunction {
    const char* code;
    const char* name;
    // The position is given outright and follows neither the code nor the array. 23.03 has 50 and
    // 23.02 has 51, so sorting by pos puts 系统改进建议 before 短信记录. The value 46 is not used, so do not
    // derive pos from a running count.
    int pos;
};

// The names match those of kHeadOfficeFunctions but the codes do not: 售后分析 is 03 here and 07
// there, 公司信息 is 21 here and 31 there. An entry renamed in one table should be renamed in the
// other. 在线消息 and BBS stand only in this one.
const RoleFunction kRoleFunctions[] = {
    {"01", "客户分析", 1},     {"01.01", "客户信息", 2},
    {"01.02", "客户车辆", 3},  {"01.03", "销售回访", 4},
    {"01.04", "维修回访", 5},  {"01.05", "总部回访", 6},
    {"01.06", "客户关怀", 7},  {"01.07", "客户意见", 8},
    {"01.08", "特殊客户", 9},  {"01.09", "会员管理", 10},
    {"01.10", "车辆查询", 11}, {"02", "销售分析", 12},
    {"02.01", "客流统计", 13}, {"02.02", "客流汇总", 14},
    {"02.03", "潜客统计", 15}, {"02.04", "潜客月报", 16},
    {"02.05", "合同统计", 17}, {"02.06", "客户档案", 18},
    {"02.07", "综合分析", 19}, {"02.08", "战败分析", 20},
    {"02.09", "光荣榜", 21},   {"02.10", "KPI达成状态", 22},
    {"02.11", "库存分析", 23}, {"03", "售后分析", 24},
    {"03.02", "经营统计", 25}, {"03.03", "维修统计", 26},
    {"03.04", "款项统计", 27}, {"03.05", "欠账统计", 28},
    {"03.06", "配件月报", 29}, {"03.07", "入库统计", 30},
    {"03.08", "出库统计", 31}, {"03.09", "库存结构", 32},
    {"03.10", "流失客户", 33}, {"21", "公司信息", 34},
    {"21.01", "基本信息", 35}, {"21.03", "事业部", 36},
    {"21.04", "品牌信息", 37}, {"21.05", "部门信息", 38},
    {"21.06", "职务信息", 39}, {"21.07", "职员信息", 40},
    {"21.08", "4S店信息", 41}, {"22", "基础设置", 42},
    {"22.01", "基础代码", 43}, {"22.02", "系统参数", 44},
    {"22.03", "操作员", 45},   {"22.05", "输入法设置", 47},
    {"23", "其它", 48},        {"23.01", "登录日志", 49},
    {"23.02", "短信记录", 51}, {"23.03", "系统改进建议", 50},
    {"23.04", "在线消息", 52}, {"23.05", "BBS", 53},
};

// Flattens the catalogue into one list, five values after another, row by row. The 5 passed to
// insertRows must equal both the number of columns named and the number of values appended per
// row, or values slide into neighbouring columns.
Op headOfficeFunctions() {
    QVariantList values;
    for (const HeadOfficeFunction& f : kHeadOfficeFunctions)
        values << u(f.gnpx) << u(f.gndm) << u(f.pyjc) << u(f.gnmc) << u(f.sfcd);
    return insertRows("insert into xtgn (gnpx, gndm, pyjc, gnmc, sfcd)", 5, values);
}

// Works like headOfficeFunctions() with three values a row. The position is bound as an integer,
// the other two as text.
Op roleFunctions() {
    QVariantList values;
    for (const RoleFunction& f : kRoleFunctions)
        values << u(f.code) << u(f.name) << f.pos;
    return insertRows("insert into js_gn (code, name, pos)", 3, values);
}

// The place in this array is the code stored in b_lffs: 来店 becomes 01, 其他 07 and 展览 13. Add new
// ways at the end only, since an entry put in the middle gives every later one a different code.
const char* const kVisitWays[] = {"来店",           "来电",     "客户介绍", "活动",   "外拓",
                                  "网络",           "其他",     "二级网点", "来信函", "电子邮件",
                                  "经销商上门推销", "总部热线", "展览"};

Op visitWays() {
    QVariantList values;
    // The counter is raised before use, so codes start at 1, and they are padded with a zero to
    // two digits: the ninth entry gives 09, the tenth 10. The key column dm is char(2), which
    // leaves room for codes up to 99.
    int n = 0;
    for (const char* mc : kVisitWays)
        values << QStringLiteral("%1").arg(++n, 2, 10, QLatin1Char('0')) << u(mc);
    return insertRows("insert into b_lffs (dm, mc)", 2, values);
}

} // namespace

// The text of a view over the contracts, shared by callers that differ only in the brand column.
// Both joins are inner, so a contract shows only if its dealer has a row in jxsk and one in
// jxssqk. With withBrand the view also reads jxsk.cp, which an older database gets in
// 1.13.0316.01. The brand comes last, so the columns before it keep their places.
QString contractsView(bool withBrand) {
    return QStringLiteral("select x.jxsh, k.jxsjc, x.gkjdh, x.sfzh, x.lxr, x.lxrdh, x.qyrq, x.dj, x.sfje, "
                          "x.dkje, x.bxf, x.ylf, "
                          "x.ck, x.zsf, x.dbf, x.spfwf, x.pzf, x.dksxf, x.clgzs, x.yhje, x.yfk, x.sjzsf, "
                          "x.sjbxf, x.tkje, x.jcr, "
                          "x.xsy, x.cx, x.xh, x.wlh, x.cpms, x.clys, x.dph, x.fdjh, x.memo, x.zt, x.fklx, "
                          "x.fkfs, x.tkr, x.tkrq, "
                          "x.bx, x.bxrq, x.sp, x.spr, x.sprq, x.yhqr, x.yhqrr, x.yhdk, x.yhdkr, x.yhdksj, "
                          "x.qrr, x.qrsj, x.dz, "
                          "x.yhmc, x.gclx, x.yb, x.dh, x.cz, x.qydz, x.czy, x.qtyd, x.jcdd, x.jcrq, x.htbh, "
                          "x.jcsj, x.ygzje, "
                          "x.khjcr, x.khjcrzjh, x.yjjcrq, x.hgzh, x.cph, x.yhqrsj, x.kprq, x.fph, x.fplx, "
                          "x.kpr, x.fgsh, x.gcyt, "
                          "q.xsgsdm, q.swdb, q.fxc") +
           (withBrand ? QStringLiteral(", k.cp") : QString()) +
           QStringLiteral(
               " from xsht x inner join jxsk k on k.jxsh = x.jxsh inner join jxssqk q on q.jxsh = x.jxsh");
}

namespace {

// Archive columns as the after-sales tables take them ("$F", "$C": the dealer's or outlet's station and
// factory codes there; "$K": the new customer number; "$V": the new vehicle code).
using Mapping = QVector<QPair<const char*, const char*>>;

// Used for inserts only. The sources p.xhsh and p.cxsh need a from clause that supplies a pzjg row
// under the alias p. Both khh and khdah take the new customer number, which ties the vehicle to
// its customer. Fixed texts such as '在用' carry their own SQL quotes.
const Mapping kAfterSalesVehicle = {{"fwzh", "$F"},
                                    {"fc", "$C"},
                                    {"khh", "$K"},
                                    {"khdah", "$K"},
                                    {"xsgw", "new.xsy"},
                                    {"cph", "new.cph"},
                                    {"xh", "p.xhsh"},
                                    {"cx", "p.cxsh"},
                                    {"clys", "new.clys"},
                                    {"dph", "$D"},
                                    {"fdjh", "new.fdjh"},
                                    {"bsxh", "new.bsxh"},
                                    {"scrq", "new.scrq"},
                                    {"gcrq", "new.jdrq"},
                                    {"lzrq", "new.lzrq"},
                                    {"clyt", "new.clyt"},
                                    {"szdq", "new.szqy"},
                                    {"szxs", "new.city"},
                                    {"cq_sf", "new.sheng"},
                                    {"tbrq2", "new.tbrq"},
                                    {"czsr", "new.birthday"},
                                    {"CL_DM", "$V"},
                                    {"vsn", "new.wlh"},
                                    {"sjxm", "new.lxr"},
                                    {"sjxb", "new.xb"},
                                    {"sj_sfzh", "new.sfzh"},
                                    {"sj_sjhm", "new.lxdh"},
                                    {"sj_bgdh", "new.dwdh"},
                                    {"sj_dz", "new.dz"},
                                    {"gcdw", "new.yhdw"},
                                    {"jxsh", "new.jxsh"},
                                    {"jxsfgsh", "new.fgsh"},
                                    {"clzt", "'在用'"}};

const Mapping kAfterSalesCustomer = {{"FWZH", "$F"},          {"fc", "$C"},          {"KHH", "$K"},
                                     {"KHDAH", "$K"},         {"KHSBH", "new.sfzh"}, {"CSRQ", "new.birthday"},
                                     {"CZ", "new.yhmc"},      {"DWJC", "new.yhmc"},  {"DZ", "new.dz"},
                                     {"YB", "new.yb"},        {"SJ", "new.lxdh"},    {"BGDH", "new.dwdh"},
                                     {"JTDH", "new.lxdh"},    {"SZHY", "new.zy"},    {"EMAIL", "new.email"},
                                     {"SZXQ", "new.szqy"},    {"SZDQ", "new.city"},  {"SZSF", "new.sheng"},
                                     {"lxr", "new.lxr"},      {"lxrdh", "new.lxdh"}, {"lxrdz", "new.dz"},
                                     {"bz", "'销售系统转入'"}};

// Written over a vehicle the after-sales tables already hold. Station, factory, customer number,
// vehicle code and dph are left out on purpose of identity: the vehicle stays tied to the customer
// and station it had. No source here is a placeholder or needs the alias p, so the same text
// serves both databases.
const Mapping kVehicleChanges = {
    {"xsgw", "new.xsy"},     {"cph", "new.cph"},      {"gcrq", "new.kprq"},     {"sj_dz", "new.dz"},
    {"sj_sfzh", "new.sfzh"}, {"sj_sjhm", "new.lxdh"}, {"gcdw", "new.yhdw"},     {"sjxm", "new.lxr"},
    {"lzrq", "new.jdrq"},    {"clyt", "new.clyt"},    {"szdq", "new.szqy"},     {"szxs", "new.city"},
    {"cq_sf", "new.sheng"},  {"tbrq2", "new.tbrq"},   {"czsr", "new.birthday"}, {"sjxb", "new.xb"},
    {"tbrq", "new.tbrq"},    {"bxdq", "new.jbrq"},    {"sj_bgdh", "new.dwdh"}};

// The counterpart for the customer of a known vehicle. It leaves out khh, fwzh, fc and the remark
// bz, so an existing customer keeps its number, its station and whatever was noted about it.
const Mapping kCustomerChanges = {
    {"cz", "new.yhmc"},   {"KHSBH", "new.sfzh"}, {"CSRQ", "new.birthday"}, {"DWJC", "new.yhmc"},
    {"DZ", "new.dz"},     {"YB", "new.yb"},      {"SJ", "new.lxdh"},       {"BGDH", "new.dwdh"},
    {"JTDH", "new.lxdh"}, {"SZHY", "new.zy"},    {"EMAIL", "new.email"},   {"szsf", "new.sheng"},
    {"szdq", "new.city"}, {"lxr", "new.lxr"},    {"lxrdh", "new.lxdh"},    {"lxrdz", "new.dz"}};

// The members hold SQL text, not values. For SQLite they name columns of the subselect s, for
// PostgreSQL the variables declared in the trigger function, so one mapping yields both dialects.
struct Placeholders {
    QString station, factory, customer, vehicle, dph;
};

// Turns "$K" into s.khh for SQLite and v_khh for PostgreSQL; a source without a placeholder, such
// as new.cph, comes back unchanged. The replacements run one after another over the same string,
// so a replacement text must not itself contain one of the later markers.
QString expr(const char* source, const Placeholders& ph) {
    QString e = u(source);
    e.replace(QStringLiteral("$F"), ph.station).replace(QStringLiteral("$C"), ph.factory);
    e.replace(QStringLiteral("$K"), ph.customer).replace(QStringLiteral("$V"), ph.vehicle);
    return e.replace(QStringLiteral("$D"), ph.dph);
}

// "(a, b) select x, y" of an insert, or "a = x, b = y" of an update.
QString columnsAndValues(const Mapping& m, const Placeholders& ph, bool update) {
    // Both lists grow by one entry per pair, so target and source keep the same position. For the
    // pairs cph from new.cph and khh from $K, PostgreSQL gets "(cph, khh) select new.cph, v_khh"
    // as an insert and "cph = new.cph, khh = v_khh" as an update.
    QStringList cols, vals;
    for (const auto& [target, source] : m) {
        cols << u(target);
        vals << expr(source, ph);
        if (update) cols.last() += QStringLiteral(" = ") + vals.last();
    }
    if (update) return cols.join(QStringLiteral(", "));
    // The insert text stops after the select list, so the caller can add a from clause and
    // conditions. Both texts are passed in a single arg call, which fills the markers in one pass.
    return QStringLiteral("(%1) select %2")
        .arg(cols.join(QStringLiteral(", ")), vals.join(QStringLiteral(", ")));
}

// Works on a copy, so the shared list stays without the class. Only new customers get khlb;
// kCustomerChanges does not name it, and an existing customer keeps its class.
Mapping customerOf(ArchiveCopy copy) {
    Mapping m = kAfterSalesCustomer;
    if (copy == ArchiveCopy::AfterSalesWithClass) m << qMakePair("khlb", "'一般客户'");
    return m;
}

// This is SQL placed inside the trigger and evaluated each time it fires. Changing setting D9
// therefore switches the copying on or off without creating the trigger again.
const char* const kArchivesGoToAfterSales = "exists (select 1 from cssz where bh = 'D9' and mc = '1')";

// The next number of a column of an after-sales table for a station and factory: one past the
// highest all-digit number there (the after-sales system numbers its customers and vehicles so).
QString nextNumber(bool lite, const char* table, const char* column, const QString& station,
                   const QString& factory) {
    const QString c = QStringLiteral("t.") + u(column);
    // SQLite has no built-in regular expression matching, so the test is turned round: no
    // character outside 0 to 9. An empty string passes that test too and has to be excluded
    // separately, while the + in the PostgreSQL pattern already demands one digit.
    const QString digits = lite ? QStringLiteral("%1 <> '' and %1 not glob '*[^0-9]*'").arg(c)
                                : QStringLiteral("%1 ~ '^[0-9]+$'").arg(c);
    // Yields an expression to embed, not a number. Other values become null inside the case, which
    // max ignores and which keeps them away from the cast. Comparing as numbers matters because as
    // text '9' is above '10'. With 7, 0012 and A9 present the result is 13; with no number at all
    // the coalesce gives 0 and the result is 1. Leading zeros are not kept.
    return QStringLiteral(
               "cast(coalesce((select max(case when %1 then cast(%2 as numeric(20,0)) end) from %3 t "
               "where t.fwzh = %4 and t.fc = %5), 0) + 1 as varchar(20))")
        .arg(digits, c, u(table), station, factory);
}

// The station or factory code of the archive's dealer, or of its outlet when it has one.
QString stationCode(const char* column) {
    // A null and an empty new.fgsh both mean the dealer itself. When an outlet is named, only
    // jxs_fgs is asked, with no fallback to the dealer's code. The outer coalesce turns a missing
    // row or a null code into '', so comparisons in nextNumber() do not meet a null.
    return QStringLiteral("coalesce(case when coalesce(new.fgsh, '') = '' then (select k.%1 from jxsk k "
                          "where k.jxsh = new.jxsh limit 1) else (select f.%1 from jxs_fgs f where f.jxsh = "
                          "new.jxsh and f.fgsh = new.fgsh limit 1) end, '')")
        .arg(u(column));
}

} // namespace

// Builds the khda insert trigger for both databases in one of three forms: sale bookkeeping only,
// with the copy to the after-sales tables, or with the copy and a customer class. The two dialects
// reach the same rows by different routes, so a change to one has to be thought through for the
// other.
Op archiveInsertTrigger(ArchiveCopy copy) {
    // Common to all forms and placed ahead of the D9 test, so a sold vehicle gets its sale date
    // and leaves the stock even when nothing is copied. The rtrim removes blanks that pad new.dph,
    // which would otherwise keep it from matching.
    const QString sold = QStringLiteral("update clmxzk set zzxsrq = new.jdrq where dph = rtrim(new.dph);\n"
                                        "    delete from jxs_clkc where dph = rtrim(new.dph);");
    // This form names no after-sales table and returns without reachingStore. SQLite keeps the
    // body inside the trigger, whereas PostgreSQL needs a function first and then a trigger that
    // calls it.
    if (copy == ArchiveCopy::None)
        return createTrigger("khda_insert", "khda",
                             QStringLiteral("create trigger khda_insert after insert on khda\nbegin\n    ") +
                                 sold + QStringLiteral("\nend;"),
                             QStringLiteral("create or replace function trg_khda_insert() returns trigger "
                                            "language plpgsql as $$\nbegin\n    ") +
                                 sold +
                                 QStringLiteral("\n    return null;\nend $$;\n\ncreate trigger khda_insert "
                                                "after insert on khda for each row execute function "
                                                "trg_khda_insert();"));
    const QString toAfterSales = u(kArchivesGoToAfterSales);
    // Gives null when the vehicle is not known there. A comparison with null matches no row, so
    // the customer update then changes nothing and needs no extra test in the SQLite text.
    const QString customerOfVehicle =
        QStringLiteral("(select v.khh from t_clxx v where v.dph = rtrim(new.dph) "
                       "limit 1)");
    const Mapping customer = customerOf(copy);

    // SQLite: the vehicle known there is changed first, so that a vehicle copied by this insert is not
    // changed again; the customer goes in before the vehicle, which takes the customer's number.
    Placeholders lp{QStringLiteral("s.fwzh"), QStringLiteral("s.fc"), QStringLiteral("s.khh"),
                    QStringLiteral("s.cldm"), QStringLiteral("rtrim(new.dph)")};
    // A subselect of exactly one row that works out both codes under the alias a. The number
    // expressions can then refer to a.fwzh and a.fc instead of repeating the long lookups.
    const QString station =
        QStringLiteral("(select %1 as fwzh, %2 as fc) a").arg(stationCode("fwzh"), stationCode("fc"));
    // Tested by both SQLite inserts. It still holds for the second one because the vehicle is
    // inserted last; were the vehicle to go in first, the customer insert would find it known and
    // add nothing.
    const QString unknown =
        QStringLiteral("not exists (select 1 from t_clxx v where v.dph = rtrim(new.dph))");
    QString lite = QStringLiteral("create trigger khda_insert after insert on khda\nbegin\n    ") + sold;
    // SQLite triggers have neither variables nor an if statement, so every statement that touches
    // the after-sales tables carries the D9 condition itself.
    lite += QStringLiteral("\n    update t_clxx set %1 where dph = rtrim(new.dph) and %2;")
                .arg(columnsAndValues(kVehicleChanges, lp, true), toAfterSales);
    lite += QStringLiteral("\n    update t_khxx set %1 where khh = %2 and %3;")
                .arg(columnsAndValues(kCustomerChanges, lp, true), customerOfVehicle, toAfterSales);
    // The subselect s wraps a and adds the new number as khh, which is where the placeholders
    // s.fwzh, s.fc and s.khh find their values.
    lite +=
        QStringLiteral("\n    insert into t_khxx %1 from (select a.fwzh, a.fc, %2 as khh from %3) s where %4 "
                       "and %5;")
            .arg(columnsAndValues(customer, lp, false),
                 nextNumber(true, "t_khxx", "khh", QStringLiteral("a.fwzh"), QStringLiteral("a.fc")), station,
                 toAfterSales, unknown);
    // The customer just numbered is the highest of its station and factory.
    const QString lastCustomer =
        QStringLiteral("cast(cast(%1 as numeric(20,0)) - 1 as varchar(20))")
            .arg(nextNumber(true, "t_khxx", "khh", QStringLiteral("a.fwzh"), QStringLiteral("a.fc")));
    // By now the customer is in t_khxx, so the next number is one too high: if the highest was 41,
    // the customer got 42, nextNumber now says 43, and subtracting one gives 42 again. The join on
    // 1 = 1 merely places the pzjg row beside s; when no row has the vehicle's wlh, no vehicle is
    // inserted.
    lite += QStringLiteral(
                "\n    insert into t_clxx %1 from (select a.fwzh, a.fc, %2 as khh, %3 as cldm from %4) s "
                "inner join (select xhsh, cxsh from pzjg where wlh = new.wlh limit 1) p on 1 = 1 "
                "where %5 and %6;")
                .arg(columnsAndValues(kAfterSalesVehicle, lp, false), lastCustomer,
                     nextNumber(true, "t_clxx", "CL_DM", QStringLiteral("a.fwzh"), QStringLiteral("a.fc")),
                     station, toAfterSales, unknown);
    lite += QStringLiteral("\nend;");

    // These names must match the variables in the declare section below, since expr() writes them
    // straight into the function body.
    Placeholders pp{QStringLiteral("v_fwzh"), QStringLiteral("v_fc"), QStringLiteral("v_khh"),
                    QStringLiteral("v_cldm"), QStringLiteral("rtrim(new.dph)")};
    QString pg =
        QStringLiteral("create or replace function trg_khda_insert() returns trigger language plpgsql as "
                       "$$\ndeclare\n    v_fwzh varchar;\n    v_fc varchar;\n    v_khh varchar;\n"
                       "    v_cldm varchar;\nbegin\n    ") +
        sold;
    // Leaves the function early, after the sale bookkeeping above has run. The null is harmless
    // because PostgreSQL ignores what an after-row trigger returns.
    pg += QStringLiteral("\n    if not %1 then\n        return null;\n    end if;").arg(toAfterSales);
    // A known vehicle is updated together with its customer and the function ends there, so the
    // numbering and inserts below run only for an unknown one. This branch takes the place of the
    // exists conditions in the SQLite text.
    pg += QStringLiteral("\n    if exists (select 1 from t_clxx v where v.dph = rtrim(new.dph)) then");
    pg += QStringLiteral("\n        update t_clxx set %1 where dph = rtrim(new.dph);")
              .arg(columnsAndValues(kVehicleChanges, pp, true));
    pg += QStringLiteral("\n        update t_khxx set %1 where khh = %2;")
              .arg(columnsAndValues(kCustomerChanges, pp, true), customerOfVehicle);
    pg += QStringLiteral("\n        return null;\n    end if;");
    // Has to come before the numbers, whose expressions count within v_fwzh and v_fc. Unset
    // variables would be null there, no row would match, and the numbering would start again at 1.
    pg += QStringLiteral("\n    v_fwzh := %1;\n    v_fc := %2;").arg(stationCode("fwzh"), stationCode("fc"));
    // Both numbers are fixed before either insert. That is why the customer number needs no
    // correction here and the vehicle may go in before the customer, unlike in SQLite.
    pg += QStringLiteral("\n    v_khh := %1;\n    v_cldm := %2;")
              .arg(nextNumber(false, "t_khxx", "khh", QStringLiteral("v_fwzh"), QStringLiteral("v_fc")),
                   nextNumber(false, "t_clxx", "CL_DM", QStringLiteral("v_fwzh"), QStringLiteral("v_fc")));
    // The subselect p supplies xhsh and cxsh for the mapping. It has one row at most, so one
    // archive row never produces two vehicles.
    pg += QStringLiteral(
              "\n    insert into t_clxx %1 from (select xhsh, cxsh from pzjg where wlh = new.wlh limit 1) "
              "p;")
              .arg(columnsAndValues(kAfterSalesVehicle, pp, false));
    pg += QStringLiteral("\n    insert into t_khxx %1;").arg(columnsAndValues(customer, pp, false));
    // The function is closed before the trigger is created, because create trigger requires the
    // function to exist.
    pg += QStringLiteral(
        "\n    return null;\nend $$;\n\ncreate trigger khda_insert after insert on khda for each "
        "row execute function trg_khda_insert();");
    return reachingStore(createTrigger("khda_insert", "khda", lite, pg));
}

// Returns the steps in ascending version order, and that order carries meaning: later steps use
// what earlier ones add. For example, 1.12.1204.01 adds the prices to jxs_clkc and fills them from
// pzjg before 1.12.1218.01 makes view_clkc read them there. A new step belongs after the steps
// whose columns it names.
QVector<Step> stepsThrough1304() {
    QVector<Step> s;
    // Adds the setting once for each distinct pair of dealer and outlet that already has settings,
    // switched on ('1'). A pair without a row in jxs_cssz gets none. The Chinese memo text is
    // bound as a parameter rather than written into the SQL.
    s << statements(
        "1.12.0801.01",
        QVector<Op>{
            data(QStringLiteral("insert into jxs_cssz (jxsh, fgsh, bh, mc, memo) select p.jxsh, p.fgsh, "
                                "'QKSHGX', '1', ? from (select distinct jxsh, fgsh from jxs_cssz) p"),
                 {u("潜在客户审核共享客户(0:不共享;1:共享)")})} +
            floats("xsht", {"dszsf", "sksxf"}));
    s << statements("1.12.0806.01", addColumns("xsht", {col("jbrq", "char(8)"), col("kqbzj", "float"),
                                                        col("sjkqbzj", "float")}));
    s << statements("1.12.0807.01", {addColumn("xsht", col("pzlx", "varchar(100)"))});
    // The first five columns each have a twin with the prefix sj. The same pairing returns in
    // later steps on xsht, so a column added to one half usually concerns the other.
    s << statements("1.12.0809.01", floats("xsht", {"dkdcf", "dkgps", "dklgj", "dkzlf", "dkdyf", "sjdkdcf",
                                                    "sjdkgps", "sjdklgj", "sjdkzlf", "sjdkdyf"}));
    s << statements("1.12.0823.01", {addColumn("htsk", col("xzbz", "varchar(5)"))});
    s << statements("1.12.0825.01", floats("xsht", {"ycf", "sjycf"}) +
                                        QVector<Op>{menu("R0292", "收支一条龙明细", "R0292", "1", "YTLMX"),
                                                    menu("R0293", "车单报表", "R0293", "1", "CDBB")});
    // The column goes first because the trigger reads pzjg.cxsh when it copies a vehicle; without
    // it the insert into khda would fail at that point.
    s << statements("1.12.0917.01", {addColumn("pzjg", col("cxsh", "varchar(10)")),
                                     archiveInsertTrigger(ArchiveCopy::AfterSales)});
    s << statements("1.12.1009.01", settlementColumns("jxs_clkc") + settlementColumns("clmxzk"));
    // Also read by view_clkc from the next step on, so xzf must be on jxs_clkc before then.
    s << statements("1.12.1010.01", floats("jxs_clkc", {"xzf"}) + floats("clmxzk", {"xzf"}));
    // The left outer join keeps stock rows whose wlh has no match in pzjg; their xsj and cpms read
    // null. Two sale prices meet here: the one from pzjg keeps the name xsj, and the stock row's
    // own is renamed fgsxsj.
    s << statements(
        "1.12.1022.01",
        addColumns("xsht", {col("xzj", "varchar(100)"), col("xzf", "float"), col("xzfbh", "varchar(20)"),
                            col("ns", "varchar(100)"), col("yfdj", "float"), col("bxbzj", "float")}) +
            floats("xsht", {"spjjf", "spgbf", "spjyf", "sptyf", "spzcf", "spfyf", "splqf", "sjspjjf",
                            "sjspgbf", "sjspjyf", "sjsptyf", "sjspzcf", "sjspfyf", "sjsplqf"}) +
            QVector<Op>{createView(
                "view_clkc",
                QStringLiteral(
                    "select pzjg.xsj, pzjg.cpms, k.jxsh, k.xszyh, k.ydh, k.wlh, k.cx, k.xh, k.ys, k.dph, "
                    "k.fdjh, k.bsxh, k.ns, k.xzj, k.xz, k.fgsh, k.pzlx, k.bz, k.jj, k.zt, k.sfxyc, k.rq2, "
                    "k.rq1, k.ysr, k.ysrksj, k.kw, k.pch, k.hgzh, k.xsj as fgsxsj, k.scrq, k.url, k.xsy, "
                    "k.qyrq, k.yjxsh, pzjg.wddbj, pzjg.xsjlj, pzjg.zdxsj, k.fph, k.ydrq, k.ywlx, k.ghdw, "
                    "k.fklx, k.sffph, k.sffprq, k.sfzt, k.sfszrq, k.sfjsrq, k.sfcpzq, k.xzf "
                    "from jxs_clkc k left outer join pzjg on k.wlh = pzjg.wlh"))});
    // The column xzjms has to be on the stock table before 1.12.1218.01, whose view selects it.
    s << statements("1.12.1025.01",
                    {addColumn("jxs_clkc", col("xzjms", "varchar(200)")),
                     addColumn("xsht", col("rq", "varchar(8)")), addColumn("xsht", col("spysf", "float"))});
    s << statements("1.12.1026.01", {alterColumn("khda", col("szqy", "varchar(20)"))});
    s << statements(
        "1.12.1102.01",
        addColumns("bxdl", {col("qyrq", "varchar(8)"), col("jcrq", "varchar(8)"), col("bxfh", "float")}) +
            addColumns("khda",
                       {col("jsrgcrq", "varchar(8)"), col("jsfy", "float"), col("htbh", "varchar(10)")}) +
            QVector<Op>{procedure("wx_htjc", "1.12.1102.01")});
    s << statements("1.12.1106.01", floats("xsht", {"fgmf", "sjfgmf"}));
    s << statements("1.12.1107.01", {addColumn("khda", col("jscs", "int"))});
    s << statements("1.12.1108.01",
                    {addColumn("xsht", col("sjqtx", "float")), addColumn("htsk", col("zt", "char(1)")),
                     addColumn("htsk", col("jzr", "varchar(20)")),
                     addColumn("htsk", col("jzsj", "varchar(14)")), procedure("wx_htbx", "1.12.1108.01")});
    // The reviewer is as wide as the other pieces have it (the layer widens it).
    s << statements("1.12.1109.01",
                    addColumns("bxdl", {col("shr", "varchar(20)"), col("shsj", "varchar(14)")}));
    s << statements("1.12.1111.01",
                    floats("xszs", {"zdxsj"}) + floats("xsht", {"zsfhjcj"}) + floats("b_zscl", {"zdxsj"}));
    s << statements("1.12.1112.01", floats("xsht", {"sppzf", "sjsppzf", "spfyz", "spfbx"}) +
                                        QVector<Op>{addColumn("khda", col("wqzh", "varchar(200)"))});
    // The insert trigger's later form stands in the base.
    s << statements(
        "1.12.1204.01",
        floats("jxs_clkc", {"zdxsj", "xsjlj", "wddbj"}) +
            QVector<Op>{
                data(QStringLiteral(
                    "update jxs_clkc set xsj = (select max(p.xsj) from pzjg p where p.wlh = jxs_clkc.wlh), "
                    "zdxsj = (select max(p.zdxsj) from pzjg p where p.wlh = jxs_clkc.wlh), "
                    "xsjlj = (select max(p.xsjlj) from pzjg p where p.wlh = jxs_clkc.wlh), "
                    "wddbj = (select max(p.wddbj) from pzjg p where p.wlh = jxs_clkc.wlh) "
                    "where exists (select 1 from pzjg p where p.wlh = jxs_clkc.wlh)")),
                triggerScript("del_jxsrknr", "jxsrknr", "steps/del_jxsrknr")});
    s << statements("1.12.1211.01", {procedure("deljxskc_jxsd_sp", "1.12.1211.01")});
    // The default '' means rows already present read as empty rather than null, so a comparison
    // with '' finds them. The two columns share a name but not a width: 200 in pzjg, 10 in clmxzk.
    s << statements("1.12.1212.01", {menu("S0100", "基本信息", "S0100", "1", "JCXXWH"),
                                     addColumn("pzjg", col("fgsh", "varchar(200)", false, "''")),
                                     addColumn("clmxzk", col("fgsh", "varchar(10)", false, "''"))});
    // The stock view takes its prices from the stock row.
    s << statements(
        "1.12.1218.01",
        {createView(
            "view_clkc",
            QStringLiteral(
                "select pzjg.cpms, k.jxsh, k.xszyh, k.ydh, k.wlh, k.cx, k.xh, k.ys, k.dph, k.fdjh, k.bsxh, "
                "k.ns, "
                "k.xzj, k.xz, k.fgsh, k.pzlx, k.bz, k.jj, k.zt, k.sfxyc, k.rq2, k.rq1, k.ysr, k.ysrksj, "
                "k.kw, "
                "k.pch, k.hgzh, k.scrq, k.url, k.xsy, k.qyrq, k.yjxsh, k.fph, k.ydrq, k.ywlx, k.ghdw, "
                "k.fklx, "
                "k.sffph, k.sffprq, k.sfzt, k.sfszrq, k.sfjsrq, k.sfcpzq, k.xzf, k.xzjms, k.zdxsj, k.xsjlj, "
                "k.wddbj, k.xsj from jxs_clkc k left outer join pzjg on k.wlh = pzjg.wlh"))});
    // Defines khda_insert again under the same name as in 1.12.0917.01. The one difference is that
    // a newly copied customer also gets the class '一般客户'.
    s << statements("1.12.1231.01", {archiveInsertTrigger(ArchiveCopy::AfterSalesWithClass)});
    s << statements("1.13.0108.01",
                    {dropRoutine("UP_GetRecordByPage"), procedure("UP_GetRecordByPage", "1.13.0108.01"),
                     procedure("wx_htbx", "1.13.0108.01")});
    s << statements("1.13.0112.01", floats("xsht", {"sjck"}));
    s << statements("1.13.0113.01", floats("xsht", {"sjbxbzj"}) + floats("bxdl", {"bxbzj"}) +
                                        QVector<Op>{procedure("wx_htbx", "1.13.0113.01")});
    // Fills the column that 1.13.0112.01 added, which starts as null in existing rows. A zero
    // counts as not entered: with ygck at 300, a sjck of 0 becomes 300, while a sjck of 250 stays.
    s << statements("1.13.0117.01",
                    {data(QStringLiteral("update xsht set sjck = ygck where sjck is null or sjck = 0"))});
    s << statements("1.13.0124.01", {customerReturnTrigger(true, false)});
    s << statements("1.13.0125.01", {menu("B030109", "结审", "B040109")});
    s << statements("1.13.0131.01", {addColumn("bxdl", col("memo", "varchar(400)"))});
    // The policy number is as wide as the other pieces have it (the layer widens it).
    s << statements("1.13.0201.01", {addColumn("bxdl", col("sybdhm", "varchar(20)"))});
    {
        // Put together by hand because each of the five columns carries its own guard. A database
        // that has some of them already receives just the rest.
        Step st;
        st.version = st.stores = QStringLiteral("1.13.0308.01");
        st.pieces << addMissing("xsht", col("sjybsr", "float")) << addMissing("bxdl", col("ybsr", "float"))
                  << addMissing("klb", col("cx", "varchar(100)"))
                  << addMissing("klb", col("xxly", "varchar(10)"))
                  << addMissing("klb", col("lffs", "varchar(10)"));
        s << st;
    }
    {
        Step st;
        st.version = st.stores = QStringLiteral("1.13.0315.01");
        // The order matters: defaults on pzh are dealt with before the column changes its type,
        // and the procedure is replaced after the column has its new width.
        st.pieces << dropDefaultsPiece("htsk", "pzh")
                  << Piece{Guard{}, {alterColumn("htsk", col("pzh", "varchar(40)"))}}
                  << Piece{Guard{}, {procedure("wx_htbx", "1.13.0315.01")}};
        s << st;
    }
    // The dealer's brand: the base has it already (the login reads it), as wide as the other pieces
    // have it; an older database gets it here, and the layer widens it.
    {
        Step st;
        st.version = st.stores = QStringLiteral("1.13.0316.01");
        st.pieces << addMissing("jxsk", col("cp", "varchar(20)"));
        s << st;
    }
    // The order inside this step counts. PYJC must exist before headOfficeFunctions() fills it,
    // and each catalogue is emptied before its rows go in. Both tables are replaced whole, so rows
    // added to them by other means do not survive this step.
    s << statements(
        "1.13.0401.01",
        {addColumn("xtgn", col("PYJC", "varchar(50)")),
         createTable("b_cp", {col("cp", "varchar(40)", true)}, {"cp"}),
         createTable("gsxx",
                     {col("gsmc", "varchar(50)", true), col("dz", "varchar(100)"), col("yb", "char(6)"),
                      col("lxr", "char(10)"), col("lxdh", "char(20)"), col("cz", "char(13)"),
                      col("wz", "char(30)"), col("email", "char(30)"), col("memo", "varchar(300)")},
                     {"gsmc"}),
         data(QStringLiteral("delete from xtgn")), headOfficeFunctions(),
         data(QStringLiteral("delete from js_gn")), roleFunctions(),
         addColumn("zyxx", col("fxc", "varchar(40)")), addColumn("jxsk", col("fxc", "varchar(40)")),
         procedure("sp_KLJGTJ_ZB", "1.13.0401.01"), procedure("sp_KLJGTJ_FXC", "1.13.0401.01"),
         procedure("SP_jxszbfx_jxs", "1.13.0401.01"), procedure("SP_jxszbfx_fxc", "1.13.0401.01"),
         procedure("sp_klhz_xl", "1.13.0401.01"), procedure("sp_klhz_lcs", "1.13.0401.01"),
         procedure("sp_klhz_cjl", "1.13.0401.01"), function("f_klhz_xl", "1.13.0401.01"),
         function("f_klhz_xl_hj", "1.13.0401.01"), function("f_klhz_lcs", "1.13.0401.01"),
         function("f_klhz_lcs_hj", "1.13.0401.01"), function("f_klhz_cjl", "1.13.0401.01"),
         function("f_klhz_cjl_hj", "1.13.0401.01"), script("steps/f_klhz"),
         // Defeat reasons: the code list and those the prospects use (an empty one reads 未知).
         createView("v_zbyy", u(R"(select distinct zbyy from b_zbyy
union
select distinct case when coalesce(zbyy, '') = '' then '未知' else zbyy end from jxs_gkjd)")),
         // Prospects with their defeat reason, for the defeat analysis.
         createView("v_xsht", contractsView(false)),
         createView(
             "v_zbfx",
             u(R"(select g.jxsh, g.zyh, g.htbh, g.czy, g.zbyy, k.jxsjc, g.khlb, g.jqrq, g.zhjg, g.xh, g.ys, g.xxly, g.fgsjc,
       g.cx, g.fgsh, q.xsgsdm, q.fxc, q.swdb
from jxs_gkjd g
inner join jxsk k on k.jxsh = g.jxsh
inner join jxssqk q on q.jxsh = g.jxsh)"))});
    // The halves of the union are matched by position and named by the first, so FWZH serves as
    // jxsh and FC as fgsh. An after-sales message therefore appears only if its FWZH equals the
    // jxsh of a dealer. The last value '' fills lx for that half. As union drops duplicates, rows
    // equal in all nine columns show once.
    s << statements(
        "1.13.0402.01",
        {dropViewIfExists("v_dxjl_all"),
         // All text messages: the dealer's and those the after-sales system sent.
         reachingStore(createView(
             "v_dxjl_all",
             u(R"(select u.bh, u.jxsh, u.fgsh, u.fsxx, u.yhmc, u.lxdh, u.czy, u.fssj, u.lx, j.jxsjc, q.fxc, q.swdb
from (select bh, jxsh, fgsh, fsxx, yhmc, lxdh, czy, fssj, lx
      from dxjl
      union
      select LSH, FWZH, FC, FSNR, JSR, JSR_SJ, FSR, FSRQ, ''
      from T_DXZLK) u
inner join jxsk j on j.jxsh = u.jxsh
inner join jxssqk q on q.jxsh = u.jxsh)")))});
    // The two renamings do not touch each other, since neither new label is the other's old one,
    // and may run in either order. The table b_lffs has to be created before visitWays() fills it.
    s << statements(
        "1.13.0405.01",
        // The dealer's division stays: the head-office stock views and procedures select on it.
        {addColumn("jxsk", col("syb", "varchar(40)")),
         data(QStringLiteral("update klb set lb = ? where lb = ?"), {u("首次到店"), u("客户")}),
         data(QStringLiteral("update klb set lb = ? where lb = ?"), {u("再次到店"), u("重复")}),
         createTable("b_lffs", {col("dm", "char(2)", true), col("mc", "varchar(20)", true)}, {"dm"}),
         visitWays(), procedure("SP_jxslltj", "1.13.0405.01")});
    return s;
}

} // namespace tarvik::schema
