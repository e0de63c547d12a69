// Schema steps 1.14.0101.01 to 1.14.0302.02. The steps up to 1.14.0106.01 are plain statements; from
// 1.14.0106.02 on each step is a batch whose guarded pieces the client leaves out when their object is
// there already. Objects whose form in force a later step brings (the receiving-line triggers, the
// handover and follow-up views, the daily snapshot and its report) get that form from the layer.
#include "appserver/schema/stepdata.h"

namespace tarvik::schema {

using namespace pieces;

namespace {

// The step is built by batchStep, guards included, and afterwards loses only its batch flag. That
// lets the steps before 1.14.0106.02, which are not batches, carry the same guarded pieces
// (addMissing) as the later ones.
Step checkedStatements(const char* version, QVector<Piece> pieces) {
    Step st = batchStep(version, std::move(pieces));
    st.batch = false;
    return st;
}

// With make, the script of steps/ that makes the routine where the server does not bring it itself.
Piece unlessRoutine(CheckKind kind, Op install, const char* make = nullptr) {
    // The guard looks for a routine under the name the install op itself carries, so test and
    // install cannot drift apart. The empty string fills the column slot, which a routine has no
    // use for. The final false asks for absence; the khlx piece of 1.14.0118.01 passes true to ask
    // for presence.
    Piece p{Guard{kind, install.name, QString(), false}, {install}};
    // The script goes in front of the install op because it has to have made the routine before
    // that op is reached. Both sit under the one guard, so where the routine exists neither runs.
    if (make) p.ops.prepend(script(make));
    return p;
}

// A dealer menu row inserted only when its code is absent.
Op menuUnlessPresent(const char* gndm, const char* gnmc, const char* qxdm, const char* sfcd,
                     const char* gnpy) {
    // The values follow the select list, not the parameter list: sfcd and gnpy come before qxdm.
    // gndm is bound twice, first as the new code and last for the test. A row that already has the
    // code is left as it is, even if its caption or right differs.
    return data(
        QStringLiteral("insert into xtgn_jxs (gndm, gnmc, memo, sfcd, gnpy, qxdm) select ?, ?, null, ?, ?, ? "
                       "where not exists (select 1 from xtgn_jxs where gndm = ?)"),
        {u(gndm), u(gnmc), u(sfcd), u(gnpy), u(qxdm), u(gndm)});
}

// Action rows of one dealer function: codes `base` followed by 01, 02, ..., right codes `rights`
// followed by the same numbers.
QVector<Op> actions(const char* base, const char* rights, std::initializer_list<const char*> captions,
                    int first = 1, bool onlyWhenMissing = false) {
    // Codes and rights are numbered in step, starting at `first`. For example, base B0704, rights
    // B0904 and first 10 with two captions give B070410 with right B090410 and B070411 with right
    // B090411. The position of a caption decides its code, so inserting one in the middle
    // renumbers those behind it.
    QVector<Op> out;
    int n = first;
    for (const char* c : captions) {
        // The number is padded to two digits, so 1 becomes 01 and a prefix test such as 'B0701%'
        // finds a function together with its actions. Past 99 the code would grow a digit and the
        // fixed length would be lost.
        const QString nn = QStringLiteral("%1").arg(n++, 2, 10, QLatin1Char('0'));
        // The bytes are held in named arrays because both insert helpers take const char*; the
        // pointers stay valid until the end of the loop pass.
        const QByteArray code = (u(base) + nn).toUtf8(), right = (u(rights) + nn).toUtf8();
        // With the flag set, each row is tested by its own code, so a partly filled function gets
        // just the rows it lacks. Without it the inserts are unconditional and the codes must
        // still be free.
        out << (onlyWhenMissing ? menuUnlessPresent(code.constData(), c, right.constData(), "", "")
                                : menu(code.constData(), c, right.constData(), "", ""));
    }
    return out;
}

// A head-office catalogue row; `onlyWhenMissing` tests its sort key.
Op headOfficeMenu(const char* gnpx, const char* gndm, const char* gnmc, const char* sfcd, const char* pyjc,
                  bool onlyWhenMissing) {
    // Five placeholders stand in the select list, memo being a literal null, and the values have
    // to keep this order.
    QString sql =
        QStringLiteral("insert into xtgn (gnpx, gndm, gnmc, memo, sfcd, pyjc) select ?, ?, ?, null, ?, ?");
    QVariantList values{u(gnpx), u(gndm), u(gnmc), u(sfcd), u(pyjc)};
    // The test and its extra value are added together, since the number of values must match the
    // placeholders. It looks at gnpx alone: a row under the same sort key but with another gndm
    // also prevents the insert.
    if (onlyWhenMissing) {
        sql += QStringLiteral(" where not exists (select 1 from xtgn where gnpx = ?)");
        values << u(gnpx);
    }
    return data(sql, values);
}

// Rows are appended to the caller's list, so they can join other rows in a single piece. The sort
// key is the parent plus a two-digit number and the code is G before that key: parent 2006 with
// first 9 gives 200609 with code G200609, then 200610 and 200611.
void headOfficeActions(const char* parent, std::initializer_list<const char*> captions, int first,
                       bool onlyWhenMissing, QVector<Op>& out) {
    int n = first;
    for (const char* c : captions) {
        const QString px = u(parent) + QStringLiteral("%1").arg(n++, 2, 10, QLatin1Char('0'));
        const QByteArray gnpx = px.toUtf8(), gndm = (QStringLiteral("G") + px).toUtf8();
        out << headOfficeMenu(gnpx.constData(), gndm.constData(), c, "", "", onlyWhenMissing);
    }
}

// ---- tables ----

QVector<Column> snapshotKey() {
    // All six columns belong to the primary key and so must have a value. Four of them default to
    // an empty string, so an insert may leave them out; jxsh and rq have no default and the writer
    // must supply them.
    return {col("jxsh", "varchar(10)", true),      col("fgsh", "varchar(10)", true, "''"),
            col("cx", "varchar(100)", true, "''"), col("xh", "varchar(100)", true, "''"),
            col("ys", "varchar(100)", true, "''"), col("rq", "char(8)", true)};
}

// The table is dropped and made anew, so the snapshot rows collected so far are lost. Step
// 1.14.0103.01 asks for the form without state and 1.14.0110.01 for the one with it.
QVector<Op> dailySnapshot(bool withState) {
    QVector<Column> c = snapshotKey();
    QStringList key = {"jxsh", "fgsh", "cx", "xh", "ys", "rq"};
    if (withState) {
        // As part of the key, zt allows several rows for the same dealer, outlet, vehicle
        // description and day, one for each state. It has no default, so anything that writes to
        // the table in this form must name it.
        c << col("zt", "varchar(10)", true);
        key << "zt";
    }
    c << col("sl", "integer");
    if (withState) c << col("jj", "numeric(18,2)");
    return {dropTableIfExists("jxs_clkc_day"), createTable("jxs_clkc_day", c, key)};
}

// The amounts and the approval columns that both forms of the market-activity applications end with.
QVector<Column> activityTail() {
    // The amounts default to 0, which keeps sums free of nulls when an insert omits them. A new
    // application starts with zt '1' unless the insert says otherwise. A change here reaches the
    // tables of both 1.14.0108.04 and 1.14.0112.01.
    QVector<Column> c = typed("numeric(18,2)",
                              {"ysjehj", "yszje", "spje", "jsje", "jezb1", "jezb2", "jezb3", "fwfl", "fwf",
                               "yssl", "ysse", "jssl", "jsse"},
                              "0");
    c << col("sqrq", "char(8)") << col("czymc", "varchar(20)") << col("url", "varchar(100)")
      << col("url1", "varchar(100)") << col("url2", "varchar(100)") << col("zt", "char(1)", true, "'1'")
      << col("shjg", "char(1)");
    // Five rounds of approval get three columns each: shr1, shsj1 and shyj1 up to shr5, shsj5 and
    // shyj5, fifteen in all. They are nullable, so a round that has not taken place stays null.
    for (int i = 1; i <= 5; ++i) {
        const QString n = QString::number(i);
        c << Column{QStringLiteral("shr") + n, QStringLiteral("varchar(20)")}
          << Column{QStringLiteral("shsj") + n, QStringLiteral("varchar(20)")}
          << Column{QStringLiteral("shyj") + n, QStringLiteral("varchar(400)")};
    }
    c << col("memo", "varchar(400)");
    return c;
}

// This form lasts only from 1.14.0108.04 to 1.14.0112.01, which drops the table and creates the
// second form. Columns meant to stay therefore belong in the second form or in a step after it.
Op activitiesFirstForm() {
    QVector<Column> c = {col("jxsh", "varchar(50)", true, "''"),
                         col("zyh", "varchar(50)", true),
                         col("hdzt", "varchar(50)"),
                         col("ksrq", "char(8)"),
                         col("jsrq", "char(8)"),
                         col("zjcch", "varchar(20)"),
                         col("yslb", "varchar(20)"),
                         col("fylx", "varchar(50)"),
                         col("gglx", "varchar(50)"),
                         col("ggmc", "varchar(50)")};
    return createTable("schdml", c + activityTail(), {"jxsh", "zyh"});
}

// Unlike in the first form, jxsh has no default, so every insert must name the dealer. Later steps
// build on this table: 1.14.0114.06 adds zzsl and bhscb, 1.14.0117.01 the project and reviewer
// columns, and 1.14.0209.01 widens wlnr from 200 to 1000 characters.
Op activitiesSecondForm() {
    QVector<Column> c = {col("jxsh", "varchar(50)", true),
                         col("zyh", "varchar(50)", true),
                         col("bm", "varchar(40)"),
                         col("hdzt", "varchar(50)"),
                         col("ksrq", "char(8)"),
                         col("jsrq", "char(8)"),
                         col("zjcch", "varchar(20)"),
                         col("zjczc", "varchar(20)"),
                         col("cs", "numeric(18,2)", false, "0"),
                         col("hdrs", "integer"),
                         col("hdzs", "varchar(40)"),
                         col("hdyc", "varchar(40)"),
                         col("hdcdxq", "varchar(100)"),
                         col("hdyq", "varchar(100)"),
                         col("gg", "varchar(50)"),
                         col("sl", "numeric(18,2)", false, "0"),
                         col("wlnr", "varchar(200)"),
                         col("gysxz", "varchar(200)"),
                         col("ysdw", "varchar(100)"),
                         col("gysmc", "varchar(100)"),
                         col("zfdw", "varchar(100)"),
                         col("zjczcdx", "varchar(20)"),
                         col("xmfl", "varchar(20)"),
                         col("xmlx", "varchar(50)"),
                         col("ggklj", "numeric(18,2)", false, "0"),
                         col("ggzk", "numeric(18,0)", false, "0"),
                         col("ggsj", "numeric(18,2)", false, "0"),
                         col("yslb", "varchar(20)"),
                         col("fylx", "varchar(50)"),
                         col("gglx", "varchar(50)"),
                         col("ggmc", "varchar(50)")};
    return createTable("schdml", c + activityTail(), {"jxsh", "zyh"});
}

// The first two key columns have the types of the schdml key, and bh tells the lines of one
// application apart, so its numbering can start again for each application. No foreign key is
// declared: deleting an application does not by itself remove its lines.
Op activityLines() {
    QVector<Column> c = {col("jxsh", "varchar(50)", true), col("zyh", "varchar(50)", true),
                         col("bh", "integer", true),       col("lb", "varchar(40)"),
                         col("mc", "varchar(100)"),        col("ms", "varchar(100)"),
                         col("gg", "varchar(50)")};
    c += typed("numeric(18,2)", {"cs", "dj", "sl", "ysje", "sjje"}, "0");
    c << col("sffwf", "varchar(20)") << col("memo", "varchar(200)");
    return createTable("schdnr", c, {"jxsh", "zyh", "bh"});
}

// One decoration code can appear once per vehicle and dealer; a second unit has to raise sl
// instead of adding a row. The amounts have no default and stay null when an insert omits them.
// The clss column follows in 1.14.0221.01.
Op stockDecorations() {
    QVector<Column> c = {col("dph", "varchar(20)", true),  col("zsdm", "varchar(20)", true),
                         col("jxsh", "varchar(10)", true), col("fgsh", "varchar(10)"),
                         col("mc", "varchar(40)", true),   col("gg", "varchar(50)")};
    c += typed("numeric(18,2)", {"dj", "sl", "zkj", "xsj", "gss", "zdxsj"});
    c << col("lb", "varchar(50)") << col("zslb", "varchar(20)") << col("gysmc", "varchar(40)")
      << col("memo", "varchar(600)");
    return createTable("kcclzs", c, {"dph", "zsdm", "jxsh"});
}

// The key is xsdh, htbh and zsdm, so dph and jxsh must be filled but do not tell rows apart. The
// amounts are float, whereas kcclzs keeps its own as numeric(18,2), so values copied from here to
// there are rounded to two decimals.
Op contractDecorations() {
    return createTable("xshtzh",
                       {col("xsdh", "varchar(40)", true),
                        col("htbh", "char(10)", true),
                        col("zsdm", "varchar(20)", true),
                        col("dph", "char(20)", true),
                        col("jxsh", "char(10)", true),
                        col("mc", "varchar(40)", true),
                        col("dj", "float"),
                        col("sl", "float"),
                        col("zkj", "float"),
                        col("fgsh", "char(10)"),
                        col("xsj", "float"),
                        col("lb", "varchar(50)"),
                        col("memo", "varchar(600)"),
                        col("gss", "float"),
                        col("zslb", "varchar(20)"),
                        col("gg", "varchar(50)"),
                        col("gysmc", "varchar(40)"),
                        col("zdxsj", "float"),
                        col("clss", "varchar(40)"),
                        col("xssj", "char(14)"),
                        col("jssj", "char(14)"),
                        col("dzdh", "varchar(40)"),
                        col("sfck", "varchar(20)")},
                       {"xsdh", "htbh", "zsdm"});
}

// cx, xh and ys are key columns and therefore cannot be null; an empty string stands for a limit
// that does not name them. The copy in 1.14.0301.04 relies on these defaults for xh and ys.
Op discountLimits() {
    return createTable("yhje",
                       {col("jxsh", "varchar(10)", true), col("zw", "varchar(20)", true),
                        col("cx", "varchar(100)", true, "''"), col("xh", "varchar(100)", true, "''"),
                        col("ys", "varchar(100)", true, "''"), col("je", "float", false, "0"),
                        col("bfb", "float", false, "0")},
                       {"jxsh", "zw", "cx", "xh", "ys"});
}

// ---- steps with more to them ----

QVector<Op> keyWithDealer(const char* table) {
    // Rows without a dealer would stop the key; they keep an empty one.
    return {data(QStringLiteral("update %1 set jxsh = '' where jxsh is null").arg(u(table))),
            alterColumn(table, col("jxsh", "varchar(10)", true)), replacePrimaryKey(table, {"zyh", "jxsh"})};
}

// A column re-typed after the defaults that end with its name are gone, with a default of 0.
QVector<Piece> amountWithZeroDefault(const char* column) {
    // The order matters: a default still bound to the column can block the change of type, and the
    // new default can only go on afterwards. Setting a default affects later inserts only, so rows
    // whose amount is null keep their null.
    return {dropDefaultsPiece("xsht", column), plain({alterColumn("xsht", col(column, "numeric(18,2)"))}),
            plain({setDefault("xsht", column, "0")})};
}

// Both tables get the four columns with the same type and length, so a value can be copied from
// one to the other without being cut.
QVector<Piece> step0101() {
    QVector<Piece> p;
    for (const char* t : {"jxsrknr", "jxs_clkc"})
        p += addMissing(t, typed("varchar(50)", {"sch", "bsh", "jkgd", "jksjd"}));
    return p;
}

QVector<Piece> step0105() {
    QVector<Piece> p;
    // The nulls are filled first because the column becomes mandatory in the next statement, which
    // would fail on any row still without a value.
    p << plain({data(QStringLiteral("update htsk set skr = '' where skr is null")),
                alterColumn("htsk", col("skr", "varchar(100)", true))});
    p += amountWithZeroDefault("yfk");
    p += amountWithZeroDefault("qkje");
    // xsht first: its engine number joins the amounts above in one rebuild of the table on SQLite.
    QVector<Op> engines;
    // The type changes before the blanks go: in a fixed-length column the server would pad
    // trailing blanks back in. The replace removes every blank, inner ones too, so 'AB 12 3'
    // becomes 'AB123'. The like test limits the update to rows that contain a blank and leaves the
    // others untouched.
    for (const char* t : {"xsht", "jxs_clkc", "clmxzk", "khda", "jxs_tccl"})
        engines << alterColumn(t, col("fdjh", "varchar(21)"))
                << data(QStringLiteral("update ") + u(t) +
                        QStringLiteral(" set fdjh = replace(fdjh, ' ', '') where fdjh like '% %'"));
    p << plain(engines);
    return p;
}

QVector<Piece> step0107() {
    // These three columns are each tested on their own, while the two plain pieces further down
    // are not: they expect htxscl and xsht to lack all the columns they name.
    QVector<Piece> p = {addMissing("xsht", col("zhbt", "numeric(18,2)")),
                        addMissing("jxsrknr", col("xsj", "numeric(18,2)")),
                        addMissing("xscl", col("zc6", "numeric(18,2)"))};
    // xscl.zszsf stays: the sales strategies of the pricing forms read it.
    p << plain(addColumns(
        "htxscl", typed("numeric(18,2)", {"zc3", "zc4", "zc5", "zc6", "zcje3", "zcje4", "zcje5", "zcje6"})));
    p << plain(
        addColumns("xsht", typed("numeric(18,2)", {"jbfl3", "jbflje3", "jrfl3", "jrflje3", "zhfl3", "zhflje3",
                                                   "dkhfl3", "dkhflje3", "xsfl3", "xsflje3"})));
    return p;
}

QVector<Piece> step0109() {
    // Each of these five rows is tested by its sort key, so a group that exists keeps its caption.
    // The code cannot be derived from the key: 08 goes with B08, the others with a G code.
    QVector<Op> rows = {headOfficeMenu("2006", "G2006", "市场活动申请", "1", "SCHD", true),
                        headOfficeMenu("20", "G20", "销售管理", "1", "", true),
                        headOfficeMenu("21", "G21", "售后管理", "1", "", true),
                        headOfficeMenu("22", "G22", "其它管理", "1", "", true),
                        headOfficeMenu("08", "B08", "监控中心", "1", "JK", true)};
    // The eight actions are inserted without a test and take 200601 to 200608. Step 1.14.0117.01
    // continues at 200609, so a caption added here would collide with its numbers.
    headOfficeActions("2006", {"检索", "新建", "删除", "导出", "市场部", "完成", "结算", "撤销"}, 1, false,
                      rows);
    rows << alterColumn("htsk", col("fkfs", "varchar(20)"));
    return {plain(rows)};
}

QVector<Piece> step0114a() {
    // cm and pl get the same type here and in the loop below, so the trade, stock and archive
    // tables can pass them on unchanged.
    QVector<Piece> p =
        addMissing("esc_jy", {col("xslx", "varchar(100)"), col("cjj", "integer"), col("rzj", "integer"),
                              col("fy", "float"), col("cm", "varchar(20)"), col("pl", "varchar(20)")});
    for (const char* t : {"esc_clkc", "esc_clmxzk"})
        p += addMissing(t, typed("varchar(20)", {"cm", "pl"}));
    p += addMissing("esc_jxs_gkjd_sg",
                    {col("lffs", "varchar(10)"), col("xcgjrq", "char(8)"), col("khlb", "varchar(10)"),
                     col("dph", "char(17)"), col("ys", "varchar(50)"), col("ylqx", "varchar(20)")});
    p << addMissing("esc_jxs_gkjd", col("xcgjrq", "char(8)")) << addMissing("esc_clkc", col("pic", "blob"));
    return p;
}

// The rows are inserted without a test. They rely on 1.14.0114.03 having just deleted everything
// under B0701, B0702 and B0703; if the two steps changed places, the delete would remove the new
// tree. The codes lie under B07 but the rights under B09, which is why both prefixes are passed.
QVector<Op> usedCarTree() {
    QVector<Op> ops = {menu("B0701", "收购潜在客户", "B0901", "1", "ESC_QZKHSG")};
    ops += actions("B0701", "B0901", {"检索", "新建", "打开", "删除", "跟进", "短信", "审核"});
    ops << menu("B0702", "收购信息", "B0902", "1", "ESC_SG");
    ops += actions("B0702", "B0902",
                   {"检索", "新建", "打开", "确认", "删除", "作废", "导出", "打印", "审核", "撤销"});
    ops << menu("B0703", "销售潜在客户", "B0903", "1", "ESC_QZKHXS");
    ops +=
        actions("B0703", "B0903", {"检索", "新建", "打开", "删除", "跟进", "短信", "审核跟进", "审核客户"});
    // B0704 gets no function row here and is not among the prefixes cleared before. Its two
    // actions start at 10, giving B070410 and B070411, so numbers 01 to 09 are not touched.
    ops += actions("B0704", "B0904", {"审核", "撤销"}, 10);
    return ops;
}

// This goes on widening the table that 1.14.0106.02 and 1.14.0114.01 have already extended. All
// the columns are nullable, so existing rows need no values.
QVector<Piece> step0114e() {
    return addMissing("esc_jxs_gkjd_sg",
                      {col("cph", "varchar(10)"),   col("cp", "varchar(20)"),   col("cd", "varchar(20)"),
                       col("byqx", "varchar(20)"),  col("ck", "varchar(20)"),   col("bslx", "varchar(10)"),
                       col("cllb", "varchar(20)"),  col("cx", "varchar(100)"),  col("cjqk", "varchar(20)"),
                       col("gcrq", "char(8)"),      col("qtzz", "varchar(20)"), col("ks", "varchar(20)"),
                       col("fdjlx", "varchar(20)"), col("yyt", "varchar(20)"),  col("zscs", "integer"),
                       col("ll", "varchar(20)"),    col("xslc", "integer"),     col("fdjh", "varchar(20)"),
                       col("bj", "integer"),        col("ygj", "integer"),      col("xsz", "varchar(20)"),
                       col("ifsyx", "char(1)"),     col("ifjqx", "char(1)"),    col("fqfk", "char(1)"),
                       col("sfdy", "char(1)"),      col("qrr", "varchar(20)"),  col("qrsj", "char(14)")});
}

QVector<Piece> step0117() {
    // Three pairs of reviewer and time, xsshr, shshr and escshr each with its sj column, stand
    // beside the three manager actions added below.
    QVector<Piece> p = addMissing("schdml", {col("xmnr", "varchar(400)"), col("xmmd", "varchar(100)"),
                                             col("xmfw", "varchar(100)"), col("xsshr", "varchar(20)"),
                                             col("xsshsj", "varchar(14)"), col("shshr", "varchar(20)"),
                                             col("shshsj", "varchar(14)"), col("escshr", "varchar(20)"),
                                             col("escshsj", "varchar(14)")});
    // Numbering starts at 8 because 1.14.0108.01 used 01 to 07 for this function, so the managers
    // get B050508 to B050510. In the head-office catalogue the numbers run on from step
    // 1.14.0109.01 in the same way, as 200609 to 200611.
    QVector<Op> rows = actions("B0505", "B0505", {"销售经理", "售后经理", "二手车经理"}, 8, true);
    headOfficeActions("2006", {"广告", "活动", "物料"}, 9, true, rows);
    p << plain(rows);
    return p;
}

// The guarantee companies per dealer, in six steps.
QVector<Step> guaranteeCompaniesPerDealer() {
    // The order cannot change. jxsh is added nullable, filled with an empty string and only then
    // made mandatory, so that it can enter the key. The old key has to go before dealers can share
    // a dm. The last step copies the shared rows to each dealer with a number: with 3 companies
    // and 4 dealers, 12 rows join the 3 shared ones, which stay.
    return {
        batchStep("1.14.0222.01", {addMissing("b_dbgs", col("jxsh", "varchar(10)"))}),
        batchStep("1.14.0222.02", {plain({data(QStringLiteral("update b_dbgs set jxsh = ''"))})}),
        batchStep("1.14.0222.03", {plain({alterColumn("b_dbgs", col("jxsh", "varchar(10)", true))})}),
        batchStep("1.14.0222.04", {plain({replacePrimaryKey("b_dbgs", {})})}),
        batchStep("1.14.0222.05", {plain({replacePrimaryKey("b_dbgs", {"jxsh", "dm"})})}),
        batchStep("1.14.0222.06",
                  {plain({setDefault("b_dbgs", "jxsh", "''"),
                          // A dealer without a number would collide with the shared rows.
                          data(QStringLiteral("insert into b_dbgs (jxsh, dm, mc, flbl, flf, cp) select "
                                              "j.jxsh, b.dm, b.mc, b.flbl, b.flf, b.cp from b_dbgs b "
                                              "cross join jxsk j where b.jxsh = '' and j.jxsh <> ''"))})})};
}

// The discount limits take type and colour into their key; the rows go round through ayhje, which stays.
QVector<Step> discountLimitsByTypeAndColour() {
    // The copy must be complete before the next step drops yhje, since from then on ayhje is the
    // only place that holds the limits. The way back names neither xh nor ys, so a limit for a
    // dealer, position and cx returns with both empty. The first step needs the name ayhje to be
    // free.
    return {batchStep("1.14.0301.02",
                      {plain({dialectSql(QStringLiteral("create table ayhje as select * from yhje"),
                                         QStringLiteral("create table ayhje as select * from yhje"))})}),
            batchStep("1.14.0301.03", {plain({dropTableIfExists("yhje"), discountLimits()})}),
            batchStep("1.14.0301.04", {plain({data(QStringLiteral(
                                          "insert into yhje (jxsh, zw, cx, je, bfb) select jxsh, zw, cx, je, "
                                          "bfb from ayhje"))})})};
}

// The states are compared as text: '2', '3' and '4' pass, '0', '1' and everything from '5' up drop
// out, and so does a null. The inner join drops contracts whose dph has no stock row. The select
// list is fixed, so columns added to xsht later do not appear by themselves.
const char* const kHandoverView =
    "select x.htbh, x.jxsh, x.xh, x.wlh, x.cpms, x.clys, x.dph, x.fdjh, c.kw, c.rq1, c.rq2, x.zt, x.yhmc, "
    "x.lxr, x.lxrdh, x.sfzh, c.ysrksj, x.yhdk, x.fkfs, x.sp, x.cph, x.spr, x.sprq, x.fgsh, x.yhqr, x.yfk, "
    "x.ygzje, x.kprq, x.xsy from xsht x inner join jxs_clkc c on c.dph = x.dph where x.ywlx = '新车销售' and "
    "x.zt <> '0' and x.zt <> '1' and x.zt < '5'";

// One row per follow-up line: a customer without lines does not appear, nor does one whose dealer
// is missing from jxsk. Lines are matched on jxsh and zyh together, because zyh alone need not be
// unique across dealers.
const char* const kFollowUpView =
    "select n.jxsh, n.zyh, n.bh, n.fs, n.gjnr, n.gjr, n.gjsj, n.khlb, n.qrr, n.qrsj, n.memo, n.gjmd, n.mddc, "
    "n.jhap, n.qrmemo, n.zbdx, n.zbyy, n.wjm, g.khdw, g.lxdh, g.lxr, g.zhjg, g.czy, g.fgsh, k.jxsjc from "
    "jxs_gkjd g inner join jxs_gkjdnr n on n.jxsh = g.jxsh and n.zyh = g.zyh inner join jxsk k on k.jxsh = "
    "g.jxsh";

} // namespace

// The list has to stay in ascending version order, because steps build on what earlier ones left
// behind: 1.14.0112.01 replaces the table of 1.14.0108.04, and 1.14.0114.06 then extends the new
// one. A new step goes at the end.
QVector<Step> stepsThrough1403() {
    QVector<Step> s;
    // ---- statement steps ----
    // The receiving-line triggers take the new columns in the form that later steps give them.
    s << checkedStatements("1.14.0101.01", step0101());
    s << statements("1.14.0102.01",
                    addColumns("klb", {col("sflxx", "varchar(20)"), col("sfsj", "varchar(20)"),
                                       col("sfyy", "varchar(20)"), col("yybz", "varchar(50)"),
                                       col("yytcjdsj", "varchar(20)"), col("lybh", "varchar(20)"),
                                       col("gbr", "varchar(20)")}));
    // The snapshot table is rebuilt before wx_jxskcjc is installed, so the procedure meets the new
    // form. The same pairing returns in 1.14.0110.01 and 1.14.0110.02.
    s << checkedStatements(
        "1.14.0103.01",
        addMissing("xscl", typed("numeric(18,2)", {"zc5", "zszsf"})) +
            QVector<Piece>{plain(dailySnapshot(false)), plain({procedure("wx_jxskcjc", "1.14.0103.01")})});
    // With zyh and jxsh as the key, two dealers may each have a row numbered 0001 in klb or dhjl.
    // Code that looks a row up by zyh alone can then find more than one.
    s << checkedStatements("1.14.0104.01", {plain(keyWithDealer("klb")), plain(keyWithDealer("dhjl")),
                                            plain({procedure("sp_getddh", "1.14.0104.01")}),
                                            addMissing("xsht", col("qybtdf", "varchar(20)"))});
    s << checkedStatements("1.14.0105.01", step0105());
    s << statements("1.14.0106.01", {createView("view_ckpdi", u(kHandoverView))});
    // ---- batch steps ----
    s << batchStep("1.14.0106.02", {addMissing("esc_jxs_gkjdnr", col("ss", "varchar(10)")),
                                    addMissing("esc_jxs_gkjd_sg", col("gjcs", "integer")),
                                    addMissing("esc_jxs_gkjd_sg", col("zhjg", "varchar(20)"))});
    // The defaults on ss go first, so that the next step can set its own without meeting an older
    // one.
    s << batchStep("1.14.0106.03", {dropDefaultsPiece("esc_jxs_gkjdnr", "ss")});
    // The update has no condition, so any value that ss already held is reset to an empty string.
    // That leaves no null, the column can become mandatory, and 1.14.0106.05 can take it into the
    // key.
    s << batchStep("1.14.0106.04", {plain({setDefault("esc_jxs_gkjdnr", "ss", "''"),
                                           data(QStringLiteral("update esc_jxs_gkjdnr set ss = ''")),
                                           alterColumn("esc_jxs_gkjdnr", col("ss", "varchar(10)", true))})});
    s << batchStep("1.14.0106.05",
                   {plain({replacePrimaryKey("esc_jxs_gkjdnr", {"zyh", "jxsh", "bh", "ss"})})});
    s << batchStep("1.14.0106.06", {plain({procedure("wx_esc_gkjdgj", "1.14.0106.06")})});
    s << batchStep("1.14.0107.01", step0107());
    {
        QVector<Op> rows = {menu("B0505", "市场活动申请", "B0505", "1", "SCHD")};
        rows += actions("B0505", "B0505", {"检索", "新建", "删除", "导出", "部门经理", "总经理", "撤销"});
        s << batchStep("1.14.0108.01", {addMissing("clmxzk", col("fph", "varchar(40)")),
                                        addMissing("clmxzk", col("fprq", "varchar(8)")),
                                        addMissing("jxs_clkc", col("fprq", "varchar(8)")), plain(rows)});
    }
    s << batchStep("1.14.0108.02", {plain({procedure("sp_clxxgx", "1.14.0108.02")})});
    s << batchStep("1.14.0108.03", {addMissing("xsht", col("zhbtdf", "varchar(20)"))});
    // A schdml that is already there is kept in whatever form it has; 1.14.0112.01 brings every
    // database to the same form.
    s << batchStep("1.14.0108.04", {createMissing(activitiesFirstForm())});
    s << batchStep("1.14.0108.05", {createMissing(activityLines())});
    s << batchStep("1.14.0108.06", {plain({procedure("sp_getddh", "1.14.0108.06")})});
    s << batchStep("1.14.0109.01", step0109());
    s << batchStep("1.14.0110.01", {plain(dailySnapshot(true))});
    s << batchStep("1.14.0110.02", {plain({procedure("wx_jxskcjc", "1.14.0110.02")})});
    // An existing sp_jxsjxcrb is left alone here. Step 1.14.0208.01 installs the procedure without
    // a test, so the difference between databases ends there.
    s << batchStep("1.14.0110.03",
                   {unlessRoutine(CheckKind::Procedure, procedure("sp_jxsjxcrb", "1.14.0110.03"))});
    s << batchStep("1.14.0110.04",
                   {plain({menuUnlessPresent("R0306", "进销存日报", "R0306", "1", "JXRB"),
                           headOfficeMenu("0213", "B0213", "进销存日报", "1", "JXRB", true)})});
    s << batchStep("1.14.0111.01",
                   addMissing("xsht", {col("dkhbt", "numeric(18,2)"), col("dkhbtdf", "varchar(20)")}));
    // The second of the two steps finds the subsidy columns there and stores its version alone.
    s << batchStep("1.14.0111.02", addMissing("xsht", typed("numeric(18,2)", {"sjdkhbt", "sjzhbt"})));
    // Dropping the table discards the applications entered under the first form; nothing copies
    // them over. The lines in schdnr are not touched.
    s << batchStep("1.14.0112.01", {plain({dropTableIfExists("schdml"), activitiesSecondForm()})});
    s << batchStep("1.14.0112.02", addMissing("xsht", typed("numeric(18,2)", {"sjdkhbt", "sjzhbt"})));
    // All three columns form the key, so the table is a plain list of distinct combinations: a
    // repeated supplier under the same dealer and xmfl is refused.
    s << batchStep("1.14.0113.01", {createMissing(createTable("b_gggys",
                                                              {col("jxsh", "varchar(10)", true, "''"),
                                                               col("xmfl", "varchar(20)", true),
                                                               col("gys", "varchar(50)", true)},
                                                              {"jxsh", "xmfl", "gys"}))});
    s << batchStep("1.14.0113.02", {plain({headOfficeMenu("2007", "G2007", "广告预算", "1", "GGYS", true)})});
    s << batchStep("1.14.0114.01", step0114a());
    s << batchStep("1.14.0114.02",
                   {unlessRoutine(CheckKind::Procedure, procedure("esc_clmxzk_cr", "1.14.0114.02"))});
    // The patterns match a function and its actions alike, B0701 as well as B070101. The next step
    // rebuilds the first three groups; B0707 is not rebuilt there.
    s << batchStep(
        "1.14.0114.03",
        {plain({data(QStringLiteral("delete from xtgn_jxs where gndm like 'B0701%' or gndm like 'B0702%' or "
                                    "gndm like 'B0703%' or gndm like 'B0707%'"))})});
    s << batchStep("1.14.0114.04", {plain(usedCarTree())});
    s << batchStep("1.14.0114.05", step0114e());
    s << batchStep("1.14.0114.06",
                   addMissing("xsht", {col("sjbxyhje", "numeric(18,2)"), col("bxyhdf", "varchar(20)"),
                                       col("xsybxf", "numeric(18,2)")}) +
                       addMissing("schdml", typed("numeric(18,2)", {"zzsl", "bhscb"})));
    s << batchStep("1.14.0116.01", {plain({procedure("escqr", "1.14.0116.01")})});
    s << batchStep("1.14.0117.01", step0117());
    // This is all or nothing: as long as no row has the code BXFKFS, every dealer in jxsk gets one
    // with 自付 as its value; once such a row exists, nothing is inserted and values already set are
    // kept.
    s << batchStep(
        "1.14.0117.02",
        {plain({data(QStringLiteral("insert into jxs_cssz (jxsh, bh, mc, memo) select jxsh, 'BXFKFS', ?, ? "
                                    "from jxsk where not exists (select 1 from jxs_cssz where bh = "
                                    "'BXFKFS')"),
                     {u("自付"), u("合同保险默认付款方式(自付,代收)")})})});
    // The second piece is guarded the other way round: khlx is re-typed only where the column
    // exists, so a database without it passes the step instead of failing.
    s << batchStep("1.14.0118.01", {addMissing("esc_jy", col("xsfx", "varchar(20)")),
                                    Piece{Guard{CheckKind::Column, u("esc_jy"), u("khlx"), true},
                                          {alterColumn("esc_jy", col("khlx", "varchar(20)"))}}});
    s << batchStep("1.14.0119.01", {addMissing("xsht", col("zhlx", "varchar(40)"))});
    s << batchStep("1.14.0119.02", {plain({setDefault("jxsfl", "dph", "''")})});
    s << batchStep("1.14.0208.01", {plain({procedure("sp_jxsjxcrb", "1.14.0208.01")})});
    // The key puts gglx before ggfl, unlike the column order, so a lookup by dealer and gglx can
    // use its leading columns. Widening wlnr cuts no existing text.
    s << batchStep(
        "1.14.0209.01",
        {createMissing(createTable("b_ggfl",
                                   {col("jxsh", "varchar(10)", true, "''"), col("ggfl", "varchar(50)", true),
                                    col("gglx", "varchar(50)", true)},
                                   {"jxsh", "gglx", "ggfl"})),
         addMissing("czy_jxs", col("jsbh", "integer")), addMissing("czy_jxs", col("jsmc", "varchar(100)")),
         plain({alterColumn("schdml", col("wlnr", "varchar(1000)"))})});
    // The string functions and the page reader exist on every server this system runs on.
    s << batchStep("1.14.0210.01",
                   {unlessRoutine(CheckKind::Function, function("GetSplitOfIndex", "1.14.0210.01"),
                                  "steps/getsplitofindex")});
    s << batchStep("1.14.0210.02",
                   {unlessRoutine(CheckKind::Function, function("GetSplitLength", "1.14.0210.02"),
                                  "steps/getsplitlength")});
    // No script is passed, unlike for the two functions before it, so this piece holds the install
    // op alone.
    s << batchStep("1.14.0210.03",
                   {unlessRoutine(CheckKind::Procedure, procedure("SP_GetRecordByPage", "1.14.0210.03"))});
    // Without a guard this time: it also reaches databases where 1.14.0114.02 left an existing
    // procedure in place.
    s << batchStep("1.14.0210.04", {plain({procedure("esc_clmxzk_cr", "1.14.0210.04")})});
    s << batchStep("1.14.0211.01", {plain({alterColumn("clmxzk", col("memo", "varchar(400)"))})});
    s << batchStep("1.14.0212.01", {createMissing(stockDecorations())});
    s << batchStep("1.14.0213.01", {addMissing("xsht", col("jiajia", "numeric(18,2)"))});
    {
        QVector<Piece> p;
        // kcclzs comes from 1.14.0212.01, so this step has to follow it. The later table xshtzh
        // has clss from its creation and needs no entry here.
        for (const char* t : {"b_zscl", "xszs", "kcclzs", "t_jplbmx"})
            p << addMissing(t, col("clss", "varchar(40)"));
        p << plain({alterColumn("esc_clkc", col("kh_zyh", "varchar(10)"))});
        s << batchStep("1.14.0221.01", p);
    }
    s += guaranteeCompaniesPerDealer();
    // A step without pieces changes nothing in the database; it keeps the version in the chain, so
    // the steps around it still follow one another.
    s << batchStep("1.14.0223.01", {});
    s << batchStep("1.14.0224.01", {addMissing("xsht", col("dktx", "numeric(18,2)"))});
    s << batchStep("1.14.0224.02", {plain({procedure("sp_jjtz", "1.14.0224.02")})});
    s << batchStep("1.14.0224.03", {plain({procedure("SP_khdaXStoWX", "1.14.0224.03")})});
    s << batchStep("1.14.0225.01", {addMissing("xsht", col("sjdktx", "numeric(18,2)"))});
    {
        QVector<Piece> p = addMissing("xsht", {col("jpxsdh", "varchar(400)"), col("zjlshr", "varchar(20)"),
                                               col("zjlshsj", "char(14)"), col("scbshr", "varchar(20)"),
                                               col("scbshsj", "char(14)")});
        // The function row and its first two actions are each tested by code. Step 1.14.0228.02
        // continues at 3 with B020503 and B020504, so these two captions must keep their places.
        QVector<Op> rows = {menuUnlessPresent("B0205", "合同装潢", "B0205", "1", "XSHTZH")};
        rows += actions("B0205", "B0205", {"检索", "打开"}, 1, true);
        p << plain(rows);
        s << batchStep("1.14.0225.02", p);
    }
    s << batchStep("1.14.0225.03", {plain({procedure("sp_xscltz", "1.14.0225.03")})});
    // JSBH in T_JSQX is a plain integer, as it has to hold numbers that the identity column BH of
    // T_JS hands out. Both keys begin with the dealer. No foreign key ties the two, so whoever
    // deletes a role must also clear its rights.
    s << batchStep("1.14.0228.01",
                   {createMissing(contractDecorations()),
                    createMissing(createTable("T_JS",
                                              {col("JXSH", "varchar(10)", true), col("BH", "identity", true),
                                               col("MC", "varchar(100)"), col("MEMO", "varchar(255)")},
                                              {"JXSH", "BH"})),
                    createMissing(createTable("T_JSQX",
                                              {col("JXSH", "varchar(10)", true), col("JSBH", "integer", true),
                                               col("QXDM", "varchar(20)", true)},
                                              {"JXSH", "JSBH", "QXDM"}))});
    s << batchStep("1.14.0228.02", {plain(actions("B0205", "B0205", {"新增", "删除"}, 3, true))});
    s << batchStep("1.14.0301.01", {plain({createView("v_gkjdgj", u(kFollowUpView))})});
    // These three steps carry the versions 1.14.0301.02 to 1.14.0301.04 and so belong exactly
    // between the view before and the procedures after them.
    s += discountLimitsByTypeAndColour();
    s << batchStep("1.14.0302.01", {plain({procedure("wx_xshtzf", "1.14.0302.01")})});
    s << batchStep("1.14.0302.02", {plain({procedure("wx_xshtdel", "1.14.0302.02")})});
    return s;
}

} // namespace tarvik::schema
