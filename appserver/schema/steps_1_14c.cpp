// Steps 1.14.0503.01 to 1.14.0809.01: the sales daily control, brands on the stock and sales tables,
// online traffic, customer opinions, used-car stock columns and pictures, return visits per vehicle
// and number, questionnaires per dealer, purchase-price adjustments and invoice changes, and the
// current forms of the handover, invoicing and void procedures. Every step is a batch step; the last
// one also carries the layer of the current schema (steps_layer.cpp).
#include "appserver/schema/stepdata.h"

namespace tarvik::schema {

using namespace pieces;

// Both functions supply the last step, 1.14.0809.01. The pieces for early tables are appended as
// they come, with whatever conditions they carry, while the plain list of operations is wrapped in
// an unconditional piece and placed after them.
QVector<Op> currentSchemaLayer();                 // steps_layer.cpp
QVector<Piece> currentSchemaLayerOfEarlyTables(); // steps_layer.cpp

namespace {

// A step that installs one procedure in the form of that step.
Step procedureStep(const char* version, const char* name) {
    // The version is used twice, once as the number of the step and once to select the form of the
    // procedure. One name can therefore recur in later steps, as wx_htjc does in 1.14.0615.03,
    // 1.14.0725.01 and 1.14.0801.02, with each step asking for its own form.
    return batchStep(version, {plain({procedure(name, version)})});
}

// A catalogue row added only when its code is missing (memo, menu flag and key may stay unset).
Op menuWhenMissing(const char* gndm, const char* gnmc, const char* qxdm, const char* sfcd = "",
                   const char* gnpy = "") {
    // The first six values fill the select list in the order of the column list, and the code is
    // bound a seventh time for the existence test. Only gndm is compared, so a row that already
    // has the code keeps its name, flag and key even when they differ from the arguments.
    return data(
        QStringLiteral("insert into xtgn_jxs (gndm, gnmc, memo, sfcd, gnpy, qxdm) select ?, ?, ?, ?, ?, ? "
                       "where not exists (select 1 from xtgn_jxs where gndm = ?)"),
        {u(gndm), u(gnmc), QVariant(), textOrNull(sfcd), textOrNull(gnpy), u(qxdm), u(gndm)});
}

// A function with its actions one level below, each added when missing.
QVector<Op> menuWithActions(const char* gndm, const char* gnmc, const char* gnpy,
                            std::initializer_list<const char*> actions) {
    // The function's own row uses its code as qxdm too and carries the flag "1". It goes in ahead
    // of its actions, which leave sfcd and gnpy at their defaults.
    QVector<Op> ops{menuWhenMissing(gndm, gnmc, gndm, "1", gnpy)};
    int i = 0;
    for (const char* a : actions) {
        // The position in the list makes the code: the third action of B0315 becomes B031503.
        // Putting a new action in the middle would shift the codes after it, and since existing
        // codes are skipped, a database that has the old rows would keep the old names under them.
        // New actions belong at the end.
        const QByteArray code = QByteArray(gndm) + QByteArray::number(++i).rightJustified(2, '0');
        ops << menuWhenMissing(code.constData(), a, code.constData());
    }
    return ops;
}

// A system parameter added only when no row of that code exists.
Op parameterWhenMissing(const char* bh, const char* mc, const char* memo) {
    // The code is bound first and last, for the new row and for the existence test. An existing
    // row keeps the value set at the site, so changing a default here reaches only databases
    // without that code.
    return data(QStringLiteral("insert into cssz (bh, mc, memo, bz) select ?, ?, ?, '1' where not exists "
                               "(select 1 from cssz where bh = ?)"),
                {u(bh), u(mc), u(memo), u(bh)});
}

// True at the one site whose company name the steps test for its own switches.
const char* const kSiteTest = "exists (select 1 from cssz where mc = 'Varnholt')";

// A dealer parameter for every dealer, added only when no dealer has a row of that code yet. `value`
// is an SQL expression with positional values `values`.
Op dealerParameterWhenMissing(const char* bh, const QString& value, QVariantList values, const char* memo) {
    // The bound values must follow the order of the placeholders in the finished statement: the
    // code for the select list, then those inside `value`, then the memo and the code again for
    // the existence test. With "?" and one value that gives code, value, memo, code; an expression
    // without placeholders gives code, memo, code.
    QVariantList v = std::move(values);
    v.prepend(u(bh));
    v << u(memo) << u(bh);
    // The existence test is not tied to the dealer being read. With three dealers and no row of
    // the code, three rows go in; if one of them already has a row, the other two get none.
    // `value` becomes part of the SQL text, so variable content belongs in `values`.
    return data(QStringLiteral("insert into jxs_cssz (jxsh, bh, mc, memo) select jxsh, ?, ") + value +
                    QStringLiteral(", ? from jxsk where not exists (select 1 from jxs_cssz where bh = ?)"),
                v);
}

// Overload for a fixed value: the text is bound as a value rather than written into the statement,
// so it needs no SQL quotes, unlike the expressions given to the other overload.
Op dealerParameterWhenMissing(const char* bh, const char* mc, const char* memo) {
    return dealerParameterWhenMissing(bh, QStringLiteral("?"), {u(mc)}, memo);
}

// The group head office's server address, which the head office's own site receives as a dealer
// parameter; an installation setting of the application server.
QString headOfficeAddress() {
    // The variable is read while the list of steps is being built, not when the statement runs. If
    // it is unset or blank, the ZBIPDX row is still inserted, without an address, and setting the
    // variable later does not change a row that exists.
    return qEnvironmentVariable("TARVIK_HEAD_OFFICE_ADDRESS").trimmed();
}

// One row holds the figures of one dealer, one yf and one kpi_code, with the days laid out side by
// side as columns. A new day therefore means updating a row, not adding one.
Op dailyControl() {
    QVector<Column> c = {col("jxsh", "varchar(10)", true), col("yf", "varchar(10)", true),
                         col("kpi_code", "varchar(50)", true), col("kpi", "varchar(100)"),
                         col("kpi_desc", "varchar(255)")};
    c += typed("numeric(18,2)", {"mbz", "sjz", "jd"}, "0");
    // The number is padded to two digits, giving rq01 to rq31, so day 7 is rq07. All 31 columns
    // exist whatever the length of the month, and unused ones stay at the default 0.
    for (int d = 1; d <= 31; ++d)
        c << Column{QStringLiteral("rq%1").arg(d, 2, 10, QLatin1Char('0')), QStringLiteral("numeric(18,2)"),
                    false, QStringLiteral("0")};
    c << col("hj", "numeric(18,2)", false, "0");
    return createTable("xsrgk", c, {"jxsh", "yf", "kpi_code"});
}

// The letters in the labels link the figures: f is A02, e is B04, d is B08, a is C01, b is C02 and
// g is C04. C05 is g/(e+f), so 12 new orders against 10 returning prospects and 30 new files give
// 12/40, or 30 percent. Rewording one label can break the reading of another. The codes must be
// unique, because kpi_code is the key of xsrgk_bzk, which step 1.14.0508.01 creates before these
// rows go in.
Op dailyControlKpis() {
    static const char* const rows[][4] = {
        {"A", "A01", "接待量（首次来店/电）", "数据来源于市场部统计"},
        {"A", "A02", "留档数（建A卡数）(f)", "数据来源于主管审核后的统计数据 "},
        {"A", "A03", "留档率（建档率）", "指留档数/接待量"},
        {"A", "A04", "回访数（潜客跟进记录手机号码的数量）",
         "指本月建档客户的一次邀约覆盖率，同一客户二次及以上此处仅计一次"},
        {"A", "A05", "回访率（邀约率）", "指回访数/留档数"},
        {"A", "A06", "邀约成功到店数（再次接待数）", "本月建档客户的二次来店数，同一客户二次及以上来店仅计入一次"},
        {"A", "A07", "邀约成功到店率", "指到店数/回访邀约数"},
        {"A", "A08", "试驾数", "本月建档客户的试驾数，包括邀约二次来店、首次到店的试驾客户，仅计一次"},
        {"A", "A09", "试驾率", "试驾数/当月留档数"},
        {"A", "A10", "新增客户订单数(本月客户的订单数C)", "当月建档客户订单数"},
        {"A", "A11", "新增客户订单率", "当月新增客户订单数/当月建档客户"},
        {"A", "A12", "当月交车", "当月订单当月交车数"},
        {"A", "A13", "订单转化率", "当月交车数/当月新增客户订单数"},
        {"B", "B01", "上月潜客余留（H）", "销售主管统计上月数据"},
        {"B", "B02", "回访数（邀约数）", "指上月遗留潜客客户的一次邀约覆盖率，同一客户二次及以上此处仅计一次"},
        {"B", "B03", "回访率（邀约率）", "指回访数/上月遗留潜客数"},
        {"B", "B04", "邀约成功到店数(e)", "上月遗留潜客客户的二次来店数，同一客户二次及以上来店仅计入一次"},
        {"B", "B05", "邀约成功到店率", "指到店数/回访邀约数"},
        {"B", "B06", "试驾数", "邀约到店客户的试驾数，包括邀约二次来店及多次到店试驾客户，仅计一次"},
        {"B", "B07", "试驾率", "试驾数/成功到店数"},
        {"B", "B08", "上月潜客到店订单数(d)", "上月潜客产生的订单"},
        {"B", "B09", "到店订单率", "上月潜客产生的订单/邀约成功到店数"},
        {"B", "B10", "当月交车", "当月订单当月交车数"},
        {"B", "B11", "订单转化率", "当月交车数/当月新增客户订单数"},
        {"C", "C01", "上月残留订单数（a）", "销售主管统计上月数据 ,签约日期是本月之前的所有订单数合计"},
        {"C", "C02", "残留订单本月交车数(b)", "签约日期在本月之前，开票日期在本月交车的数据合计"},
        {"C", "C03", "订单转化率", "上月残留订单在本月实现交车数(b)/总残留订单数(a)"},
        {"C", "C04", "本月合计新增订单数(g)", "本月新增留档客户产生定单数+上月潜客在本月产生订单数"},
        {"C", "C05", "展厅下定率(g/(e+f))", "本月合计新增订单数/（本月留档客户数+上月潜客本月成功邀约到店数）"},
        {"C", "C06", "本月合计交车数", "本月实现交车总数"},
        {"C", "C07", "成交率（本月交车数/F）", "指本月交车总数/本月新增建档总数"},
        {"D", "D01", "本月战败数", " "},
        {"D", "D02", "累计有效建档数", "上月残留+本月新建-本月已成交-本月战败"},
    };
    // The table is flattened row by row, in the order of the column list below: group, code,
    // label, description. The 4 passed on is the number of values per row, so the 33 rows give 132
    // values; a new column needs a change in all three places.
    QVariantList v;
    for (const auto& r : rows)
        v << u(r[0]) << u(r[1]) << u(r[2]) << u(r[3]);
    return insertRows("insert into xsrgk_bzk (kpi_code_father, kpi_code, kpi, kpi_desc)", 4, v);
}

// The key pairs zyh with jxsh, so two dealers may use the same zyh without colliding. Step
// 1.14.0624.01 adds xstj to this table and to jxs_gkjd alike.
Op onlineTraffic() {
    return createTable(
        "wlklb",
        {col("zyh", "varchar(50)", true), col("jxsh", "varchar(50)", true), col("jxsjc", "varchar(200)"),
         col("fgsh", "varchar(50)"), col("rq", "varchar(8)"), col("sj", "varchar(6)"),
         col("czymc", "varchar(100)"), col("xsy", "varchar(100)"), col("glzyh", "varchar(100)"),
         col("cx", "varchar(200)"), col("xh", "varchar(200)"), col("szsf", "varchar(200)"),
         col("szcs", "varchar(200)"), col("khmc", "varchar(200)"), col("khxb", "varchar(50)"),
         col("khsj", "varchar(50)"), col("memo", "varchar(500)"), col("lywz", "varchar(200)"),
         col("UpdateRQ", "datetime")},
        {"zyh", "jxsh"});
}

// Defaults are written as SQL expressions, which is why an empty text is given as two quotes
// inside the string and the flag SFYSC as a quoted 0. Columns without a default stay null until
// they are filled, so readers meet both empty text and null.
Op customerOpinions() {
    return createTable(
        "T_KHYJ",
        {col("FWZH", "varchar(10)", true),   col("YJDH", "varchar(20)", true),
         col("KHH", "char(20)"),             col("CL_DM", "char(10)"),
         col("WTSH", "char(10)"),            col("DW_CZ", "varchar(100)"),
         col("SJ", "varchar(50)"),           col("BGDH", "varchar(50)"),
         col("JTDH", "varchar(50)"),         col("XH", "varchar(80)"),
         col("CPH", "varchar(12)"),          col("CCRQ", "varchar(8)", false, "''"),
         col("KHYJ", "varchar(1000)"),       col("TCRQ", "varchar(8)", false, "''"),
         col("TCSJ", "varchar(8)", false, "''"), col("ZRR", "varchar(20)"),
         col("ZT", "varchar(10)"),           col("CLJG", "varchar(200)"),
         col("CLWBRQ", "varchar(8)", false, "''"), col("CLWBSJ", "varchar(8)", false, "''"),
         col("CLFA", "varchar(1000)"),       col("CLRQ", "varchar(8)", false, "''"),
         col("CLSJ", "varchar(8)", false, "''"), col("CLR", "varchar(20)"),
         col("XXLY", "varchar(20)"),         col("SFYSC", "char(1)", false, "'0'"),
         col("UpdateRQ", "datetime"),        col("LB", "varchar(10)"),
         col("PFLX", "varchar(20)"),         col("hfdh", "varchar(50)"),
         col("dph", "varchar(20)"),          col("jsr", "varchar(20)"),
         col("hfqx", "varchar(8)"),          col("cjsj", "varchar(8)"),
         col("cjr", "varchar(20)"),          col("cjrq", "varchar(8)"),
         col("FWGW", "varchar(20)")},
        {"FWZH", "YJDH"});
}

// The key is cx alone, so a cx belongs to exactly one pp across the whole database; jxsh is an
// ordinary column and does not allow a second row for another dealer.
Op brandsOfModels() {
    return createTable("ppcx",
                       {col("cx", "varchar(100)", true), col("pp", "varchar(40)", true),
                        col("mc", "varchar(40)", false, "''"), col("dm", "char(3)", false, "''"),
                        col("px", "char(1)", false, "'1'"), col("zzjddm", "char(10)"), col("xsgsdm", "char(10)"),
                        col("bjts", "int"), col("jxsh", "char(10)")},
                       {"cx"});
}

// The six pictures are columns of one row, so a deal vehicle has at most six, and replacing one is
// an update. A seventh would need a new column.
Op dealPictures() {
    return createTable("esc_jy_tp",
                       {col("jxsh", "char(10)", true), col("zyh", "char(10)", true), col("dph", "char(20)", true),
                        col("pic1", "image"), col("pic2", "image"), col("pic3", "image"), col("pic4", "image"),
                        col("pic5", "image"), col("pic6", "image")},
                       {"jxsh", "zyh", "dph"});
}

// The number bh is part of the key so that one vehicle can have several adjustments. Its default
// of 1 serves the first; a second row for the same jxsh and dph has to bring another number or it
// collides with the key.
Op priceAdjustments() {
    return createTable("cljjtz",
                       {col("jxsh", "varchar(10)", true), col("dph", "varchar(20)", true),
                        col("bh", "int", true, "1"), col("jj", "numeric(18,2)"), col("rkrq", "char(8)"),
                        col("tzjj", "numeric(18,2)"), col("tzrq", "char(8)"), col("rq", "char(8)"),
                        col("czymc", "varchar(20)"), col("memo", "varchar(200)")},
                       {"jxsh", "dph", "bh"});
}

// Each changed invoice field is held twice, the old value under its plain name and the new one
// with _new, for date, type, name, amount and number. A further field needs both columns. Unlike
// in cljjtz, bh has no default, so whoever writes a row must number it within the contract.
Op invoiceChanges() {
    return createTable(
        "fpxg",
        {col("jxsh", "varchar(10)", true), col("htbh", "char(10)", true), col("bh", "int", true),
         col("yhmc", "varchar(40)"), col("dph", "char(20)", true), col("cx", "varchar(100)"),
         col("xh", "varchar(100)"), col("clys", "varchar(100)"), col("kprq", "char(8)"),
         col("fplx", "varchar(10)"), col("kpmc", "varchar(50)"), col("kpje", "numeric(18,2)"),
         col("fph", "varchar(20)"), col("kprq_new", "varchar(8)"), col("fplx_new", "varchar(10)"),
         col("kpmc_new", "varchar(50)"), col("kpje_new", "numeric(18,2)"), col("fph_new", "varchar(20)"),
         col("czymc", "varchar(20)"), col("rq", "char(8)"), col("zt", "char(1)", false, "1"),
         col("shr", "varchar(20)"), col("shrq", "char(8)"), col("memo", "varchar(100)")},
        {"jxsh", "htbh", "bh"});
}

// New-car contracts between approval and handover with their stock row, for the outbound
// inspection.
Op handoverView() {
    // The inner join leaves out contracts whose dph has no stock row. The zt tests compare text:
    // among the single digits, 2, 3 and 4 pass while 0, 1 and 5 upwards do not, and a null zt is
    // left out as well. The view reads kw from the stock, which is why steps 1.14.0727.01 to
    // 1.14.0730.01 take it away and restore it around the widening of that column.
    return createView(
        "view_ckpdi",
        u("select x.htbh, x.jxsh, x.xh, x.wlh, x.cpms, x.clys, x.dph, x.fdjh, c.kw, c.rq1, c.rq2, x.zt, "
          "x.yhmc, x.lxr, x.lxrdh, x.sfzh, c.ysrksj, x.yhdk, x.fkfs, x.sp, x.cph, x.spr, x.sprq, x.fgsh, "
          "x.yhqr, x.yfk, x.ygzje, x.kprq, x.xsy from xsht x inner join jxs_clkc c on c.dph = x.dph where "
          "x.ywlx = '新车销售' and x.zt <> '0' and x.zt <> '1' and x.zt < '5'"));
}

// Name and type of each column, shared by esc_clkc and esc_clmxzk in step 1.14.0704.01 so that
// both tables get the same definitions.
const char* const kUsedCarStockColumns[][2] = {
    {"cx1", "varchar(50)"},  {"sdrq", "char(8)"},    {"zzs", "varchar(200)"},  {"scrq", "char(8)"},
    {"nsys", "varchar(20)"}, {"syxz", "varchar(50)"}, {"sg", "varchar(200)"},   {"kcrq", "char(8)"},
    {"scpgrq", "char(8)"},   {"mcpgrq", "char(8)"},   {"jhgcrq", "char(8)"},    {"jhscrq", "char(8)"},
    {"ssdq", "varchar(50)"}, {"cqzl", "varchar(50)"}};

// Steps are listed in rising version order, and later ones rely on earlier ones: a table must
// exist before it is filled, and a column before it is copied or read by a view.
QVector<Step> stepsMayToJune() {
    QVector<Step> s;
    s << batchStep("1.14.0503.01", {addMissing("xsht", col("fgsbxyj", "numeric(18,2)", false, "0")),
                                    addMissing("xsht", col("sjbxyhjezjc", "numeric(18,2)", false, "0")),
                                    addMissing("xsht", col("sjdktxzjc", "numeric(18,2)", false, "0"))});
    // Both joins are inner, so a contract appears only if its dealer has a row in jxsk and in
    // jxssqk. The contract columns come through x.*, after the dealer columns named first.
    s << batchStep("1.14.0505.01",
                   {plain({createView("v_xsht",
                                      QStringLiteral("select k.jxsjc, q.xsgsdm, q.swdb, q.fxc, k.cp, x.* from xsht "
                                                     "x inner join jxsk k on k.jxsh = x.jxsh inner join jxssqk "
                                                     "q on q.jxsh = x.jxsh"))})});
    s << batchStep("1.14.0507.01", {createMissing(dailyControl())});
    // Has to come before 1.14.0509.01, which fills this table. The key on kpi_code alone means a
    // code cannot be reused under another kpi_code_father.
    s << batchStep("1.14.0508.01",
                   {createMissing(createTable("xsrgk_bzk",
                                              {col("kpi_code_father", "char(10)"), col("kpi_code", "varchar(50)", true),
                                               col("kpi", "varchar(100)"), col("kpi_desc", "varchar(255)")},
                                              {"kpi_code"}))});
    s << batchStep("1.14.0509.01", {plain({dailyControlKpis()})});
    s << batchStep("1.14.0510.01", {plain({menuWhenMissing("R0294", "销售日管控", "R0294", "1", "XSRGK")})});
    s << procedureStep("1.14.0521.01", "escqr");
    s << procedureStep("1.14.0522.01", "sp_jyyb");
    s << procedureStep("1.14.0523.01", "SP_xsrgk_insert");
    s << procedureStep("1.14.0524.01", "SP_xsrgk");
    {
        QVector<Piece> p;
        // The two menu rows carry a qxdm that differs from their gndm: B020123 goes with B010623
        // and B020124 with B010624. The rows of menuWithActions use one code for both, so that
        // helper cannot produce these. The parameter starts at 0, which leaves the confirmation
        // off until a site turns it on.
        p << addMissing("xsht", col("tjzt", "varchar(1)")) << addMissing("xsht", col("ypqrzt", "varchar(1)"))
          << addMissing("xsht", col("ypqrr", "varchar(20)")) << addMissing("xsht", col("ypqrrq", "varchar(8)"))
          << plain({parameterWhenMissing("ZS", "0", "销售合同中的装潢是否需要用品部确认(0不需要,1需要)"),
                    menuWhenMissing("B020123", "用品部确认", "B010623", nullptr, nullptr),
                    menuWhenMissing("B020124", "用品部撤销确认", "B010624", nullptr, nullptr)});
        s << batchStep("1.14.0525.01", p);
    }
    s << batchStep("1.14.0530.01", {plain({alterColumn("schdml", col("xmnr", "varchar(2000)"))})});
    s << procedureStep("1.14.0601.01", "sp_jxsjxcrb");
    {
        // The cp column added in this step is the source from which 1.14.0616.01 fills pp, so it
        // has to exist before that step. New columns are added only when missing, whereas the
        // changes to dwdh and czdh are applied without a test.
        QVector<Piece> p = {addMissing("khda", col("khxb", "char(2)")), addMissing("khda", col("khsr", "char(8)"))};
        p << addMissing("khda", col("khsfzh", "varchar(30)"));
        p += addMissing("khda", "varchar(100)", {"lxrdz", "lxrdw", "lxrdwdz", "lxrhy"});
        p << addMissing("khda", col("qq", "varchar(20)")) << addMissing("khda", col("wxh", "varchar(40)"));
        p += addMissing("khda", "varchar(20)", {"sfgzwx", "sfhy", "hykh"});
        p << addMissing("khda", col("kpjg", "numeric(18,2)")) << addMissing("khda", col("cp", "varchar(40)"))
          << plain({alterColumn("khda", col("dwdh", "varchar(20)")), alterColumn("khda", col("czdh", "varchar(20)"))});
        p += addMissing("schdml", "numeric(18,2)", {"xscb", "shcb", "esccb"});
        s << batchStep("1.14.0602.01", p);
    }
    s << batchStep("1.14.0603.01",
                   {plain({dealerParameterWhenMissing("QKTSJBC", "1", "潜客相同手机号是否允许保存(0:不允许;1:允许)")})});
    {
        // These rows go into xtgn, not into xtgn_jxs as the menu helpers' rows do. Existence is
        // tested on gnpx, which is why it is bound first and last; a row holding 0214 under any
        // gndm prevents the insert.
        QVector<Op> ops;
        const char* const rows[][4] = {{"0214", "B0214", "经营月报", "JYYB"}, {"0215", "B0215", "销售日管控", "RGKB"}};
        for (const auto& r : rows)
            ops << data(QStringLiteral("insert into xtgn (gnpx, gndm, gnmc, sfcd, pyjc) select ?, ?, ?, '1', ? "
                                       "where not exists (select 1 from xtgn where gnpx = ?)"),
                        {u(r[0]), u(r[1]), u(r[2]), u(r[3]), u(r[0])});
        s << batchStep("1.14.0604.01", {plain(ops)});
    }
    s << batchStep("1.14.0605.01", {addMissing("jxsrknr", col("fl", "varchar(100)"))});
    // The view has one line per jxs_gkjdnr row: a visit with three follow-ups appears three times
    // and one with none does not appear. Columns are named one by one, so those added to the two
    // tables in 1.14.0607.01 are not part of it.
    s << batchStep(
        "1.14.0606.01",
        {plain({createView(
            "v_gkjdgj",
            QStringLiteral("select n.jxsh, n.zyh, n.bh, n.fs, n.gjnr, n.gjr, n.gjsj, n.khlb, n.qrr, n.qrsj, n.memo, "
                           "n.gjmd, n.mddc, n.jhap, n.qrmemo, n.zbdx, n.zbyy, n.wjm, g.khdw, g.lxdh, g.lxr, g.zhjg, "
                           "g.czy, g.fgsh, k.jxsjc, g.cx, g.xh, g.ys, g.jqrq from jxs_gkjd g inner join jxs_gkjdnr n "
                           "on n.jxsh = g.jxsh and n.zyh = g.zyh inner join jxsk k on k.jxsh = g.jxsh"))})});
    s << batchStep("1.14.0607.01", {addMissing("jxs_gkjd", col("lxdh2", "varchar(50)")),
                                    addMissing("jxs_gkjd", col("lxdh3", "varchar(50)")),
                                    addMissing("jxs_gkjdnr", col("ygcx", "varchar(100)"))});
    s << procedureStep("1.14.0608.01", "wx_gkjdgj");
    {
        // The new function has the code B010) and its actions B010)01 to B010)05, which the
        // pattern B0106% does not match. The rename of B0106 must precede the move to B0100, since
        // afterwards no row has the old code. The move keeps everything from the sixth character
        // on: B0106 becomes B0100 and B010601 becomes B010001.
        QVector<Op> ops = menuWithActions("B010)", "网络客流", "WLKL", {"检索", "新建", "打开", "导出", "删除"});
        ops << data(QStringLiteral("update xtgn_jxs set gnmc = ? where gndm = 'B0101'"), {u("到店客流")})
            << data(QStringLiteral("update xtgn_jxs set gnmc = ? where gndm = 'B0106'"), {u("来电客流")})
            << data(QStringLiteral("update xtgn_jxs set gndm = 'B0100' || substr(gndm, 6) where gndm like 'B0106%'"));
        s << batchStep("1.14.0608.02", {plain(ops)});
    }
    s << batchStep("1.14.0608.03", {createMissing(onlineTraffic())});
    s << procedureStep("1.14.0608.04", "sp_getddh");
    s << batchStep("1.14.0610.01", addMissing("esc_jxs_gkjd_sg", "varchar(20)", {"jqr", "xsgw", "sgy"}));
    s << batchStep(
        "1.14.0611.01",
        {addMissing("jxsrkml", col("zjjhlsh", "int")), addMissing("zjjh", col("lsh", "identity", true)),
         plain({dealerParameterWhenMissing("XSHTXCHCX", "0", "合同选车是否允许换车型(0:不允许;1:允许)")})});
    s << batchStep("1.14.0611.02", {plain({alterColumn("jxs_tccl", col("ns", "varchar(100)")),
                                           alterColumn("jxs_tccl", col("pzlx", "varchar(100)"))})});
    s << procedureStep("1.14.0611.03", "sp_jxsjxcrb");
    // The address is bound at every site, but the case expression stores it only where the site
    // test holds; elsewhere the dealers get an empty value. The column sffprq is added here, ahead
    // of the triggers on the same table in the next two steps.
    s << batchStep(
        "1.14.0612.01",
        {addMissing("jxsrknr", col("sffprq", "varchar(8)")),
         plain({parameterWhenMissing("DK", "80", "系统升级端口号"),
                dealerParameterWhenMissing("ZBIPDX",
                                           QStringLiteral("case when ") + u(kSiteTest) +
                                               QStringLiteral(" then ? else '' end"),
                                           {headOfficeAddress()}, "集团总部服务器电信IP")})});
    // Step 1.14.0615.04 installs this trigger again from the same script name, and 1.14.0707.01
    // does so for up_jxsrknr, so an edit to either script concerns both of its steps.
    s << batchStep("1.14.0613.01", {plain({triggerScript("ins_jxsrknr", "jxsrknr", "steps/ins_jxsrknr")})});
    s << batchStep("1.14.0614.01", {plain({triggerScript("up_jxsrknr", "jxsrknr", "steps/up_jxsrknr")})});
    {
        QVector<Piece> p;
        // The seven tables get the same type, which is also that of pp in ppcx, so a value fits
        // wherever it is copied.
        for (const char* t : {"pzjg", "jxsrknr", "jxs_clkc", "xsht", "khda", "clmxzk", "jxs_gkjd"})
            p << addMissing(t, col("pp", "varchar(40)"));
        p << addMissing("khhf", col("fgsh", "varchar(10)")) << addMissing("sjhf", col("fgsh", "varchar(10)"));
        s << batchStep("1.14.0615.01", p);
    }
    // The outer join keeps stock whose wlh is not in pzjg, with cpms null. Only cpms is taken from
    // pzjg, because both tables have a pp column since 1.14.0615.01 and k.* already delivers one.
    s << batchStep("1.14.0615.02",
                   {plain({createView("view_clkc", QStringLiteral("select k.*, pzjg.cpms from jxs_clkc k left outer "
                                                                  "join pzjg on k.wlh = pzjg.wlh"))})});
    s << procedureStep("1.14.0615.03", "wx_htjc");
    s << batchStep("1.14.0615.04", {plain({triggerScript("ins_jxsrknr", "jxsrknr", "steps/ins_jxsrknr")})});
    // Rows without either value stay as they are (a database that passes the step adding the make on
    // the way here has none yet).
    s << batchStep("1.14.0616.01",
                   {plain({data(QStringLiteral("update khda set pp = cp where cp is not null or pp is not null"))})});
    // The branch is matched on dealer and branch code together, since the same branch code can
    // occur under two dealers. Operators without a matching branch stay in the view with fgsjc and
    // fgsmc null.
    s << batchStep(
        "1.14.0623.01",
        {plain({createView("V_Getfgsjc",
                           QStringLiteral("select c.czydm, c.jxsh, c.czymc, c.czymm, c.rq1, c.rq2, c.czyzw, c.zt, "
                                          "c.czyqx, c.dlzt, c.fgsh, c.yhje, c.yyhje, f.fgsjc, f.fgsmc from czy_jxs c "
                                          "left outer join jxs_fgs f on f.jxsh = c.jxsh and f.fgsh = c.fgsh"))})});
    s << batchStep("1.14.0624.01", {addMissing("jxs_gkjd", col("xstj", "varchar(200)")),
                                    addMissing("wlklb", col("xstj", "varchar(200)"))});
    return s;
}

QVector<Step> stepsJulyToAugust() {
    QVector<Step> s;
    s << batchStep("1.14.0701.01", {addMissing("klb", col("xb", "varchar(10)"))});
    s << procedureStep("1.14.0702.01", "wx_esc_gkjdgj");
    // The brand table is made anew, empty, whenever this step runs.
    s << batchStep("1.14.0702.02", {plain({dropTableIfExists("ppcx"), brandsOfModels()})});
    s << batchStep("1.14.0703.01", {addMissing("esc_jxs_gkjd_sg", col("plbz", "varchar(50)"))});
    s << batchStep("1.14.0703.02", {addMissing("esc_jxs_gkjd_sg", col("scj", "int"))});
    // escqr and esc_clmxzk_cr are installed here and again in 1.14.0704.06 and 1.14.0704.07. The
    // used-car columns arrive in between, so the later forms can count on them while these cannot.
    s << procedureStep("1.14.0703.03", "escqr");
    s << procedureStep("1.14.0703.04", "esc_clmxzk_cr");
    {
        // Two tables times fourteen columns give 28 separate pieces, each with its own test, so a
        // table that already has some of the columns receives just the others.
        QVector<Piece> p;
        for (const char* t : {"esc_clkc", "esc_clmxzk"})
            for (const auto& c : kUsedCarStockColumns)
                p << addMissing(t, col(c[0], c[1]));
        s << batchStep("1.14.0704.01", p);
    }
    s << batchStep("1.14.0704.02", {addMissing("jxs_gkjd", col("cx2", "varchar(100)"))});
    s << batchStep("1.14.0704.03", {createMissing(customerOpinions())});
    s << procedureStep("1.14.0704.04", "sp_getzyh");
    s << batchStep("1.14.0704.05", {plain({menuWhenMissing("B0115", "客户意见", "B0115", "1", "KHYJ")})});
    s << procedureStep("1.14.0704.06", "escqr");
    s << procedureStep("1.14.0704.07", "esc_clmxzk_cr");
    s << batchStep("1.14.0704.08", addMissing("esc_jy", "varchar(200)", {"url1", "url2", "url3", "url4", "url5", "url6"}));
    s << batchStep("1.14.0706.01", {createMissing(dealPictures())});
    s << batchStep("1.14.0706.02", {plain({menuWhenMissing("B0116", "交车回访", "B0116", "1", "JCHF")}),
                                    addMissing("sjhf", col("xchfrq", "varchar(8)"))});
    // Return visits per vehicle and number: the key is rebuilt over the vehicle and the number, which
    // every row takes as "1".
    s << batchStep("1.14.0706.03", {addMissing("sjhf", col("bh", "varchar(50)", true, "'1'"))});
    // An empty column list leaves the table without a primary key. That frees bh for the update in
    // the next step before it becomes part of the new key.
    s << batchStep("1.14.0706.04", {plain({replacePrimaryKey("sjhf", {})})});
    // Touches no key column: the key changes around it build the table anew once.
    s << batchStep("1.14.0706.05", {plain({independentOfKeys(
                                        data(QStringLiteral("update sjhf set bh = '1' where bh is null or bh <> '1'")))})});
    // With bh at '1' in every row, this key can be built only if no dph occurs twice. From then on
    // a second visit for the same vehicle needs a different bh.
    s << batchStep("1.14.0706.06", {plain({replacePrimaryKey("sjhf", {"dph", "bh"})})});
    s << batchStep("1.14.0707.01", {plain({triggerScript("up_jxsrknr", "jxsrknr", "steps/up_jxsrknr")})});
    // Step 1.14.0615.01 already adds this column, so a database that came through it finds the
    // column present and is left as it is.
    s << batchStep("1.14.0708.01", {addMissing("sjhf", col("fgsh", "varchar(10)"))});
    // Questionnaires per dealer: the rows there are the site's own dealer's (the lowest dealer code of
    // the database; the upgrade runs before any operator has logged in).
    s << batchStep("1.14.0709.01", {addMissing("wjwh", col("jxsh", "varchar(10)"))});
    // Rows that have a dealer keep it. With the codes 'D02', 'D01' and an empty one in jxsk, the
    // others get 'D01', since empty codes are skipped. If there is no dealer at all, the outer
    // coalesce gives empty text instead of null, so the next step can still make the column
    // required.
    s << batchStep("1.14.0709.02",
                   {plain({data(QStringLiteral("update wjwh set jxsh = coalesce((select min(jxsh) from jxsk where "
                                               "coalesce(jxsh, '') <> ''), '') where coalesce(jxsh, '') = ''"))})});
    s << batchStep("1.14.0709.03", {plain({alterColumn("wjwh", col("jxsh", "varchar(10)", true))})});
    // The last value of the guard is the state wanted: true runs the piece when a key named
    // pk_wjwh exists, so a table without it passes through unchanged.
    s << batchStep("1.14.0709.04", {Piece{Guard{CheckKind::PrimaryKey, u("pk_wjwh"), QString(), true},
                                          {replacePrimaryKey("wjwh", {})}}});
    s << batchStep("1.14.0709.05", {plain({replacePrimaryKey("wjwh", {"wjlx", "bh", "jxsh"})})});
    s << batchStep("1.14.0710.01", {addMissing("xsht", col("spfkfs", "varchar(20)"))});
    // Contracts with spfhj null, zero or negative keep spfkfs unset. The value written is the same
    // text that the next step stores as the dealers' default.
    s << batchStep("1.14.0710.02",
                   {plain({data(QStringLiteral("update xsht set spfkfs = ? where spfhj > 0"), {u("代收")})})});
    s << batchStep("1.14.0710.03",
                   {plain({dealerParameterWhenMissing("SPFKFS", "代收", "合同上牌默认付款方式(自付,代收)")})});
    // The expression has no placeholders, so no values are passed. Both results are quoted
    // literals, and the comparison with the site name runs in the database, not here.
    s << batchStep("1.14.0711.01",
                   {plain({dealerParameterWhenMissing(
                       "ESCRK", QStringLiteral("case when ") + u(kSiteTest) + QStringLiteral(" then '1' else '0' end"),
                       {}, "二手车是否需要入库操作(1:需要0:不需要)")})});
    s << procedureStep("1.14.0712.01", "wx_jxskcjc");
    s << batchStep("1.14.0718.01", {createMissing(priceAdjustments())});
    s << batchStep("1.14.0719.01", {addMissing("xsht", col("dszzrxed", "varchar(20)")),
                                    addMissing("bxdl", col("dszzrxed", "varchar(20)"))});
    // The row stays in the catalogue and only its flag changes. menuWhenMissing would not set it
    // back, as it leaves existing codes alone.
    s << batchStep("1.14.0720.01", {plain({data(QStringLiteral("update xtgn_jxs set sfcd = '0' where gndm = 'R0203'"))})});
    s << batchStep("1.14.0721.01", {createMissing(invoiceChanges())});
    s << batchStep("1.14.0722.01", {plain(menuWithActions("B0315", "发票修改", "FPXG", {"审核", "删除", "导出"}))});
    s << procedureStep("1.14.0723.01", "wx_zscl");
    s << procedureStep("1.14.0724.01", "p_xxcl_jxs");
    s << procedureStep("1.14.0725.01", "wx_htjc");
    // The invoice date and number from the vehicle's archive row (the archive is keyed by the vehicle),
    // read in one look-up.
    s << batchStep(
        "1.14.0726.01",
        {plain({data(QStringLiteral(
                    "update clmxzk set (fprq, fph) = (select a.kprq, a.kpdj from khda a where a.dph = clmxzk.dph) "
                    "where exists (select 1 from khda a where a.dph = clmxzk.dph)")),
                dealerParameterWhenMissing("ZHCLKCS", "1", "装潢库存数位零是否允许建销售单(1:允许0:不允许)")})});
    // The stock's location widens: its bound default goes, the view that reads it goes and comes back.
    s << batchStep("1.14.0727.01", {plain({dropDefault("jxs_clkc", "kw")})});
    // Runs only when the view exists. It has to be gone before 1.14.0729.01 changes kw, and it is
    // absent until 1.14.0730.01 creates it again, so these steps must stay together and in this
    // order.
    s << batchStep("1.14.0728.01",
                   {Piece{Guard{CheckKind::View, u("view_ckpdi"), QString(), true}, {dropViewIfExists("view_ckpdi")}}});
    // ykw and xkw are widened together with kw in the stock, so that a location of up to 20
    // characters fits in all three. The default of kw was dropped two steps earlier and is not set
    // again here.
    s << batchStep("1.14.0729.01",
                   {addMissing("ykjl", col("yck", "varchar(20)")), addMissing("ykjl", col("xck", "varchar(20)")),
                    plain({alterColumn("ykjl", col("ykw", "varchar(20)")), alterColumn("ykjl", col("xkw", "varchar(20)")),
                           alterColumn("jxs_clkc", col("kw", "varchar(20)"))})});
    s << batchStep("1.14.0730.01", {plain({handoverView()})});
    s << batchStep("1.14.0801.01", {addMissing("khda", col("hyqk", "varchar(10)")),
                                    plain({alterColumn("sjhf", col("yhmc", "varchar(40)"))})});
    s << procedureStep("1.14.0801.02", "wx_htjc");
    // The guard asks for the opposite of the one on pk_wjwh: false runs the piece when no key
    // named PK_hfwj exists. The test goes by name, so a key of that name over other columns is
    // left as it is.
    s << batchStep("1.14.0802.01", {Piece{Guard{CheckKind::PrimaryKey, u("PK_hfwj"), QString(), false},
                                          {replacePrimaryKey("hfwj", {"dph", "hflx", "wjlx", "bh"})}}});
    s << batchStep("1.14.0804.01", {addMissing("xsht", col("tskp", "varchar(20)"))});
    s << procedureStep("1.14.0805.01", "wx_htkp");
    s << procedureStep("1.14.0806.01", "wx_xshtzf");
    s << procedureStep("1.14.0807.01", "esc_sgc");
    s << batchStep("1.14.0808.01", {addMissing("khhf", col("bmyyy", "varchar(100)"))});
    {
        // The six actions get the codes B020601 to B020606 in the order given, below the
        // function's own row B0206.
        QVector<Piece> p{plain(menuWithActions("B0206", "延保处理", "YBCL", {"新建", "修改", "删除", "导出", "收款", "撤销"}))};
        // What the steps written so far leave to the current schema's layer.
        p += currentSchemaLayerOfEarlyTables();
        // The layer stands last so that it meets the tables as all earlier steps and the
        // early-table pieces have left them. A step added later has to be numbered above
        // 1.14.0809.01 and build on that result.
        p << plain(currentSchemaLayer());
        s << batchStep("1.14.0809.01", p);
    }
    return s;
}

} // namespace

// The order of the two lists matters: the July steps change tables and columns that the May and
// June steps add, such as sjhf.fgsh and the handling of jxsrknr, and their versions continue from
// 1.14.0624.01 to 1.14.0701.01.
QVector<Step> stepsThrough1408() {
    return stepsMayToJune() + stepsJulyToAugust();
}

} // namespace tarvik::schema
