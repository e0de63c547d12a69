// The staff's salaries are read only by an operator holding the right of a form that shows them, in
// every statement shape and on every path a client has; the verdicts kept by rights tag keep an
// operator with the right and one without apart.
#include "appserver/appserver.h"
#include "appserver/readrights.h"
#include "appserver/sessionrules.h"
#include "platform/text/utf8.h"
#include "testing/refusal.h"
#include "testing/testparams.h"

#include <gtest/gtest.h>

using namespace tarvik;
using namespace tarvik::testing;

namespace readrights_test {

using tarvik::S;

class ReadRightsTest : public ::testing::TestWithParam<TestBackend> {
  protected:
    ReadRightsTest() : ts(TestData::Demo, GetParam()) {
        ts.server().setLoginRequired(true);
        // A salary month of the demo dealer; 王敏 holds what 张伟 holds and the staff form's 薪资, 赵强
        // the salary sheet's search alone.
        ts.exec(
            S("insert into zyxzb (yd, jxsh, zydm, zymc, jbgz, jj) values ('202612', '100001', 'S0001', "
              "'刘洋', 6800, 1200);"
              "insert into czy_jxs (czydm, jxsh, fgsh, czymc, czymm, czyzw, zt) select '800009', jxsh, fgsh, "
              "'王敏', czymm, czyzw, zt from czy_jxs where jxsh = '100001' and czymc = '张伟';"
              "insert into czygn_jxs (bmdm, czydm, gndm) select bmdm, '800009', gndm from czygn_jxs where "
              "bmdm = '100001' and czydm = '800001';"
              "insert into czygn_jxs (bmdm, czydm, gndm) values ('100001', '800009', 'B070103');"
              "insert into czy_jxs (czydm, jxsh, fgsh, czymc, czymm, czyzw, zt) select '800010', jxsh, fgsh, "
              "'赵强', czymm, czyzw, zt from czy_jxs where jxsh = '100001' and czymc = '张伟';"
              "insert into czygn_jxs (bmdm, czydm, gndm) values ('100001', '800010', 'B070901')"));
    }
    std::unique_ptr<SocketConnection> as(const char* op, const char* password = "123456") {
        auto c = ts.connectSocket();
        EXPECT_EQ(TestServer::logIn(*c, S(op), S(password), S("100001")), S("0")) << op;
        return c;
    }
    // What reading the statement came to: the refusal, or the rows' first values.
    static QString read(AppServerConnection& c, const QString& sql) {
        QString first;
        const QString why = refusal([&] {
            const DataPacket p = c.getRecords(S("dsp_x"), sql, {});
            for (const Row& r : p.rows)
                first += r.value(0).toString().trimmed() + QLatin1Char(' ');
        });
        return why.isEmpty() ? (S("rows: ") + first).trimmed() : why;
    }
    TestServer ts;
};
TARVIK_ON_EVERY_BACKEND(ReadRightsTest);

const char* const kRefusal = "对不起，您没有该功能的操作权限：薪资（B070103）、职员薪金（B0709）";

// Every shape of a read of the salaries, by 张伟 (no right of the forms that show them).
TEST_P(ReadRightsTest, AnOperatorWithoutTheRightReadsTheSalariesInNoStatementShape) {
    auto zhang = as("张伟");
    const int months = ts.scalar(S("select count(*) from zyxzb")).toInt();
    const char* const statements[] = {
        "select * from zyxzb",
        "select jbgz from ZYXZB where jxsh = '100001'",
        "select count(*) from zyxzb",
        "select zymc from zyxx where exists (select 1 from zyxzb s where s.zydm = zyxx.zydm and s.jbgz > "
        "5000)",
        "select x.zymc from zyxx x join zyxzb s on s.zydm = x.zydm",
        "select zymc from zyxzb natural join zyxx",
        "with s as (select jbgz from zyxzb) select max(jbgz) from s",
        "select zymc from zyxx union select zymc from zyxzb",
        "select 1 where (select sum(jbgz) from zyxzb) > 0",
        "select zymc from zyxx where zydm in (select zydm from main.zyxzb)",
        "exec UP_GetRecordByPage 'zyxzb', 'zydm', 1, 10, '*', '', ''",
    };
    for (const char* sql : statements) {
        const QString sqlText = GetParam() == TestBackend::Postgres
                                    ? QString::fromUtf8(sql).replace(S("main."), QString())
                                    : QString::fromUtf8(sql);
        EXPECT_EQ(read(*zhang, sqlText), S(kRefusal)) << sql;
    }
    // The statement methods and a write that reads the salaries in its condition, too.
    QVariantList args{
        S("update jxs_gkjd set khdw = khdw where zyh in (select zydm from zyxzb where jbgz > 5000)"),
        QVariantList{}};
    EXPECT_EQ(zhang->call(S("ExcSql"), args).toString(), S(kRefusal));
    EXPECT_EQ(refusal([&] {
                  zhang->execute(
                      S("dsp_x"),
                      S("update jxs_gkjd set khdw = (select max(zymc) from zyxzb) where zyh = 'none'"), {});
              }),
              S(kRefusal));
    EXPECT_EQ(ts.scalar(S("select count(*) from zyxzb")).toInt(), months);
    // Everything else he read before he reads still.
    EXPECT_EQ(read(*zhang, S("select zymc from zyxx where zydm = '__none__'")), S("rows:"));
}

// The holders of a right of the forms that show the salaries, and the administrator, read them as
// before; one text judged for one operator is judged again for the next of other rights.
TEST_P(ReadRightsTest, TheHoldersOfTheRightReadTheSalariesAndTheVerdictsStayApart) {
    ts.server().setMaxDatabaseConnections(1); // one connection: statements kept prepared serve all
    auto zhang = as("张伟");
    auto wang = as("王敏");
    auto zhao = as("赵强");
    auto admin = as("管理员", "admin");
    const QString sql = S("select zymc from zyxzb where zydm = 'S0001'");
    const struct {
        AppServerConnection* who;
        const char* name;
        const char* expected;
    } turns[] = {
        {zhang.get(), "张伟", kRefusal},       {wang.get(), "王敏", "rows: 刘洋"},
        {zhang.get(), "张伟", kRefusal},       {zhao.get(), "赵强", "rows: 刘洋"},
        {admin.get(), "管理员", "rows: 刘洋"}, {zhang.get(), "张伟", kRefusal},
    };
    for (const auto& t : turns)
        EXPECT_EQ(read(*t.who, sql), S(t.expected)) << t.name;
    // The tags tell them apart.
    SessionOperator without, with;
    with.rights.insert(S("B070103"));
    EXPECT_NE(ReadRights::declared().tagOf(without), ReadRights::declared().tagOf(with));
}

} // namespace readrights_test
