// The writes of the reports, the organisation, the core's administration, the dealer link and the
// schema upgrade, and the server's own tables and procedures, sent as a script of a logged-in
// operator would over the socket: what no form makes is refused to everyone, the administrator too;
// what a form makes under a right is refused to the salesperson 张伟 and to an operator holding no
// rights at all, and leaves the rows as they were; what a path of the forms reaches with no right
// stays open to both. On SQLite and PostgreSQL, on the demo installation.
#include "appserver/appserver.h"
#include "platform/data/errors.h"
#include "testing/refusal.h"
#include "testing/testparams.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {
namespace denybydefault_orgreports {

QString S(const char* s) {
    return QString::fromUtf8(s);
}

const QString kRefused = QStringLiteral("对不起，您没有该功能的操作权限：");

struct Case {
    const char* what;
    const char* sql;
    const char* reading; // what the write would change, read back
    // The refusal's words after its beginning (the write no line permits, or the actions whose right
    // it needs); empty: the write goes through.
    const char* refusedAs;
};

class DenyByDefaultOrgReports : public ::testing::TestWithParam<TestBackend> {
  protected:
    DenyByDefaultOrgReports() : ts(TestData::Demo, GetParam()) {
        ts.server().setLoginRequired(true);
        // An operator of the demo dealer, 张伟's copy with his password, who holds no right at all.
        ts.exec(S("insert into czy_jxs (czydm, jxsh, fgsh, czymc, czymm, rq1, mmxgrq, czyzw, czyqx, zt, yhje, "
                  "yyhje) select '790001', jxsh, fgsh, '无权限', czymm, rq1, mmxgrq, czyzw, czyqx, zt, yhje, "
                  "yyhje from czy_jxs where jxsh = '100001' and czymc = '张伟'"));
        // The rows the cases would change.
        ts.exec(S("insert into shszb (px, shjb, nr, shzw, shjs, lb, memo) values (1, 1, '优惠审批', '销售经理', "
                  "'02', '销售', '原样')"));
        ts.exec(S("insert into jxs_yjjl (xsgsdm, jxsh, khyd, yjjlf, yjjlbl) values ('X99', '100001', '209901', 1, "
                  "0.1)"));
    }

    std::unique_ptr<SocketConnection> connect(const char* op, const char* password) {
        auto c = ts.connectSocket();
        EXPECT_EQ(TestServer::logIn(*c, S(op), S(password), S("100001")), S("0")) << op;
        return c;
    }
    // The server's refusal, empty when it ran; a database's error is named as such.
    static QString run(AppServerConnection& c, const QString& sql) {
        try {
            return tarvik::testing::refusal([&] { c.execute(S("dsp_tmp"), sql, {}); });
        } catch (const Error& e) {
            return S("(database) ") + e.message();
        }
    }
    QString rows(const char* sql) { return ts.rows(S(sql), S(","), S(";")); }
    // The case's write by the operator of c: refused in the case's words with the rows it would change
    // as they were, or gone through.
    void expectCase(AppServerConnection& c, const Case& k);

    TestServer ts;
};


void DenyByDefaultOrgReports::expectCase(AppServerConnection& c, const Case& k) {
    SCOPED_TRACE(k.what);
    const QString before = rows(k.reading);
    const QString why = run(c, S(k.sql));
    if (*k.refusedAs == '\0') {
        EXPECT_EQ(why, QString()) << k.sql;
        return;
    }
    EXPECT_EQ(why, kRefused + S(k.refusedAs)) << k.sql;
    EXPECT_EQ(rows(k.reading), before) << k.sql;
}

// Writes no form makes: the server's own tables and procedures, the schema upgrade after the
// login. Refused to the administrator as well.
const Case kNoForm[] = {
    {"the day's prospect indicators, written by SP_jxstjzb", "delete from jxstjzb",
     "select count(*) from jxstjzb", "删除 jxstjzb"},
    {"the manufacturer's awards", "delete from jxs_yjjl where xsgsdm = 'X99'",
     "select count(*) from jxs_yjjl where xsgsdm = 'X99'", "删除 jxs_yjjl"},
    {"the daily KPI snapshot", "exec sp_jxjdgk", "select count(*) from b_jxjdgk", "执行 sp_jxjdgk"},
    {"the month's stock flow", "exec jxsjxc_sp", "select count(*) from jxsjxc", "执行 jxsjxc_sp"},
    {"a schema step after the login", "exec sys_upgrade_begin", "select count(*) from t_bbh",
     "执行 sys_upgrade_begin"},
    {"the function catalogue of the upgrade", "delete from xtgn_jxs where gndm = 'S0212'",
     "select count(*) from xtgn_jxs where gndm = 'S0212'", "删除 xtgn_jxs"},
};

// Writes a form makes under a right neither 张伟 nor the operator without rights holds, one of each
// folder.
const Case kHeldByARight[] = {
    {"a base list of 基础信息设置 (core)", "update b_khlb set ms = '改' where jxsh = '100001'",
     "select count(*) from b_khlb where ms = '改'", "基础信息设置（S0100）"},
    {"an approval step (core)", "delete from shszb where memo = '原样'",
     "select count(*) from shszb where memo = '原样'", "审核流程设置（S0211）"},
    {"the dealer's profile (organisation)", "update jxsk set bz = '改' where jxsh = '100001'",
     "select count(*) from jxsk where bz = '改'", "单位概况（S0101）"},
    {"a new outlet (organisation)", "exec sp_newfgs_d '{}'", "select count(*) from jxs_fgs", "销售网点（S0209）"},
    {"the monthly report's rows (reports)", "delete from jyyb where jxsh = '100001'",
     "select count(*) from jyyb where jxsh = '100001'", "经营月报（R0210）"},
    {"a row of the monthly report, which its procedure writes (reports)",
     "insert into jyyb (jxsh, yf, xmbh) values ('100001', '209901', 'X')",
     "select count(*) from jyyb where yf = '209901'", "经营月报（R0210）"},
    {"the monthly report's budgets (reports)", "update jyyb set byys = 1 where jxsh = '100001'",
     "select count(*) from jyyb where byys = 1", "经营月报（R0210）"},
    {"the sales control sheet (reports)", "exec SP_xsrgk '100001', '202612'",
     "select count(*) from xsrgk where jxsh = '100001'", "销售日管控（R0294）"},
    {"the used-car profit accounts (reports)", "update escywmlhs set dyz = 0 where jxsh = '100001'",
     "select count(*) from escywmlhs where dyz = 0", "二手车业务毛利核算（B0314）"},
    // The forms the function tree opens, whose buttons check no right: their entries' rights.
    {"a question of 在线答疑 (organisation)",
     "insert into zxjd_jxs (jxsh, czymc, wt, zt) values ('100001', '无权限', '问', '0')",
     "select count(*) from zxjd_jxs where wt = '问'", "在线答疑（S0311）"},
    {"a suggestion of 系统改进建议 (organisation)",
     "insert into xtgj_jxs (jxsh, czy, gjnr, zt) values ('100001', '无权限', '建议', '0')",
     "select count(*) from xtgj_jxs where gjnr = '建议'", "系统改进建议（S0312）"},
    {"a rectification notice (organisation)", "update jxszgml set zt = '2' where jxsh = '100001'",
     "select count(*) from jxszgml where zt = '2'", "FED·整改通知（B1131）"},
    {"a staff change application (organisation)", "delete from zysqd where fwzh = '100001' and zt = '1'",
     "select count(*) from zysqd", "人员变更申请（B1132）"},
    {"a letter's number, drawn by the letters' saves (organisation)", "exec sp_getzyh 'hjxx', '202612'",
     "select count(*) from jxsk", "函件信息·新建（B070601）、函件信息·打开（B070602）"},
};

// Writes no line permits on a table forms write otherwise: a column no form changes, a delete no form
// makes. Refused to everyone, whatever rights he holds.
const Case kNoLineForTheWrite[] = {
    {"a notice's own columns", "update tzggnr set fwzh = '200001' where bh = 'TZ00000001'",
     "select count(*) from tzggnr where fwzh = '200001'", "修改 tzggnr.fwzh"},
    {"an outlet deleted", "delete from jxs_fgs where jxsh = '100001'", "select count(*) from jxs_fgs", "删除 jxs_fgs"},
};

// Writes a path of the forms reaches with no right: open to the operator without rights.
const Case kOpen[] = {
    {"a notice's receipt", "update tzggnr set hzzt = '1', ckrmc = '无权限' where bh = 'TZ00000001' and fwzh = '100001'",
     "select count(*) from tzggnr where ckrmc = '无权限'", ""},
    {"a showroom visit's number, whose visits the main window's counter saves with no right",
     "exec sp_getddh 'klb', '2612', '100001'", "select count(*) from jxsk", ""},
};

TEST_P(DenyByDefaultOrgReports, WhatNoFormWritesIsRefusedToEveryoneAndChangesNothing) {
    for (const auto& [op, password] : {std::pair{"管理员", "admin"}, {"张伟", "123456"}, {"无权限", "123456"}}) {
        SCOPED_TRACE(op);
        auto c = connect(op, password);
        for (const Case& k : kNoForm)
            expectCase(*c, k);
        for (const Case& k : kNoLineForTheWrite)
            expectCase(*c, k);
    }
}

TEST_P(DenyByDefaultOrgReports, AFormsWriteIsRefusedWithoutItsRightAndChangesNothing) {
    for (const char* op : {"张伟", "无权限"}) {
        SCOPED_TRACE(op);
        auto c = connect(op, "123456");
        for (const Case& k : kHeldByARight)
            expectCase(*c, k);
    }
    // The administrator holds every right: the same writes go through.
    auto admin = connect("管理员", "admin");
    for (const Case& k : kHeldByARight) {
        if (QByteArray(k.sql).startsWith("exec")) continue; // their arguments are a script's, not a form's
        SCOPED_TRACE(k.what);
        EXPECT_EQ(run(*admin, S(k.sql)), QString()) << k.sql;
    }
}

TEST_P(DenyByDefaultOrgReports, WhatAPathReachesWithoutARightStaysOpen) {
    auto c = connect("无权限", "123456");
    for (const Case& k : kOpen)
        expectCase(*c, k);
    EXPECT_EQ(rows("select hzzt from tzggnr where bh = 'TZ00000001' and fwzh = '100001'"), S("1"));
}

TARVIK_ON_EVERY_BACKEND(DenyByDefaultOrgReports);

} // namespace denybydefault_orgreports
} // namespace
