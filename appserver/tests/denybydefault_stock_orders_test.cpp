// Deny by default for the rows behind the stock's, the orders' and the decorations' procedures and
// saves: a plain statement or change log on them needs the right of the action that writes them (the
// administrator, who holds every right, makes it), a column no action writes is refused to everyone,
// and the transfer's acceptance moves only a vehicle of the sending dealer's stock. On the demo
// installation, through the socket server, on both backends.
#include "appserver/appserver.h"
#include "platform/data/errors.h"
#include "testing/deltabuilders.h"
#include "testing/refusal.h"
#include "testing/testparams.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {
namespace denybydefault {

QString S(const char* s) {
    return QString::fromUtf8(s);
}

const QString kRefused = S("对不起，您没有该功能的操作权限：");

// The rows the cases write, all of the demo dealer 100001 but the transfer's receiver.
const char* const kRows =
    "insert into jxs_clkc (jxsh, fgsh, dph, zt) values ('100001', '', 'TV0000000000000001', '0');"
    "insert into clmxzk (jxsh, dph, zt, bsxh) values ('100001', 'TV0000000000000001', '1', 'B1');"
    "insert into jxsrkml (jxsh, zyh, zt) values ('100001', 'T000000001', '0');"
    "insert into dbml (zyh, jxsh, yjxsh, zt, sqr, cls) values ('T000000002', '200001', '100001', '0', '甲', "
    "1);"
    "insert into dbnr (zyh, dph, zt) values ('T000000002', 'TV0000000000000002', '0');"
    "insert into dhjhml (zyh, jxsh, jhlx, zt, memo) values ('T000000005', '100001', '正常订货', '0', '甲');"
    "insert into dhjhnr (zyh, wlh, dj) values ('T000000005', 'W1', 1);"
    "insert into xshtzh (jxsh, htbh, xsdh, zsdm, dph, mc, dj, zt) values ('100001', 'TH00000001', 'XS1', "
    "'Z1', 'TV0000000000000001', '贴膜', 600, '1');";

// The rights of the plan editor's save and of the plans' deletion.
const QStringList kPlanSaves = {S("B020102"), S("B020103"), S("B020104"), S("B020202"), S("B020203"),
                                S("B020204"), S("B020302"), S("B020303"), S("B020304")};
const QStringList kPlanDeletes = {S("B020105"), S("B020205"), S("B020305")};

class DenyByDefaultTest : public ::testing::TestWithParam<TestBackend> {
  protected:
    DenyByDefaultTest() : ts(TestData::Demo, GetParam()) {
        ts.server().setLoginRequired(true);
        ts.exec(S(kRows));
    }

    std::unique_ptr<SocketConnection> connect(const QString& op, const QString& password) {
        auto c = ts.connectSocket();
        EXPECT_EQ(TestServer::logIn(*c, op, password, S("100001")), S("0")) << op.toStdString();
        return c;
    }
    // An operator of 100001 holding every right but those given (under a code no demo operator's
    // rights are kept for).
    std::unique_ptr<SocketConnection> allBut(const QStringList& without) {
        static int serial = 0;
        const QString code = QStringLiteral("95%1").arg(++serial, 4, 10, QLatin1Char('0'));
        const QString name = QStringLiteral("拒绝%1").arg(serial);
        ts.addOperatorWithEveryRightBut(code, name, S("张伟"), without);
        return connect(name, S("123456"));
    }
    static QString run(AppServerConnection& c, const QString& sql) {
        return tarvik::testing::refusal([&] { c.execute(S("dsp_tmp"), sql, {}); });
    }
    // Deletes the rows a select reads through a change log, as a list form's 删除 does.
    static QString deleteByChangeLog(AppServerConnection& c, const QString& table, const QString& select) {
        return tarvik::testing::refusal([&] {
            const DataPacket rows = c.getRecords(S("dsp_tmp"), select, {});
            DeltaPacket d{.fields = rows.fields, .tableName = table};
            for (const Row& r : rows.rows)
                d.changes << tarvik::testing::deleteRow(r);
            const ApplyResult res = c.applyUpdates(S("dsp_tmp"), select, d, 0);
            if (res.errorCount > 0) throw ServerError(res.errors.value(0).message);
        });
    }

    TestServer ts;
};
TARVIK_ON_EVERY_BACKEND(DenyByDefaultTest);

// Each write tried by 张伟 or by an operator holding every right but the write's, then by the
// administrator: refused first, naming the write's rights, and nothing changes; made by the
// administrator, unless no action writes it (no rights), when he is refused too.
TEST_P(DenyByDefaultTest, TheRowsBehindTheProceduresAreWrittenOnlyWithTheirActionsRights) {
    struct Case {
        const char* what;
        bool zhangWei;      // tried by 张伟 rather than by an operator holding all but the rights
        QString write;      // a statement, or "table|select" deleted through a change log
        QStringList rights; // the rights that permit it; none: no action writes it
        const char* check;  // what it would change
        const char* before;
        const char* after; // once the administrator made it
    };
    const Case cases[] = {
        {"库存管理·删除 by 张伟",
         true,
         S("delete from jxs_clkc where dph = 'TV0000000000000001'"),
         {S("B050310")},
         "select count(*) from jxs_clkc where dph = 'TV0000000000000001'",
         "1",
         "0"},
        {"a vehicle record's state",
         false,
         S("update clmxzk set zt = '9' where dph = 'TV0000000000000001'"),
         {},
         "select zt from clmxzk where dph = 'TV0000000000000001'",
         "1",
         "1"},
        {"a vehicle record's column of 库存管理·修改",
         false,
         S("update clmxzk set bsxh = 'B2' where dph = 'TV0000000000000001'"),
         {S("B050312")},
         "select bsxh from clmxzk where dph = 'TV0000000000000001'",
         "B1",
         "B2"},
        {"车辆入库·删除",
         false,
         S("delete from jxsrkml where zyh = 'T000000001'"),
         {S("B050104")},
         "select count(*) from jxsrkml where zyh = 'T000000001'",
         "1",
         "0"},
        {"调拨处理·新建",
         false,
         S("insert into dbml (zyh, jxsh, yjxsh, zt) values ('T000000004', '200001', '100001', '0')"),
         {S("B050802")},
         "select count(*) from dbml where zyh = 'T000000004'",
         "0",
         "1"},
        {"调拨处理·打开 (审核)",
         false,
         S("update dbml set sqr = '乙' where zyh = 'T000000002'"),
         {S("B050803")},
         "select sqr from dbml where zyh = 'T000000002'",
         "甲",
         "乙"},
        {"调拨处理·删除's lines",
         false,
         S("delete from dbnr where zyh = 'T000000002'"),
         {S("B050802"), S("B050803"), S("B050804")},
         "select count(*) from dbnr where zyh = 'T000000002'",
         "1",
         "0"},
        {"调拨处理·删除 by change log",
         false,
         S("dbml|select * from dbml where zyh = 'T000000002'"),
         {S("B050804")},
         "select count(*) from dbml where zyh = 'T000000002'",
         "1",
         "0"},
        {"an order plan's save", false, S("update dhjhml set memo = '乙' where zyh = 'T000000005'"),
         kPlanSaves, "select memo from dhjhml where zyh = 'T000000005'", "甲", "乙"},
        {"an order plan's lines", false, S("update dhjhnr set dj = 2 where zyh = 'T000000005'"), kPlanSaves,
         "select dj from dhjhnr where zyh = 'T000000005'", "1", "2"},
        {"an order plan's lines deleted", false, S("dhjhnr|select * from dhjhnr where zyh = 'T000000005'"),
         kPlanSaves + kPlanDeletes, "select count(*) from dhjhnr where zyh = 'T000000005'", "1", "0"},
        {"订货计划·删除", false, S("delete from dhjhml where zyh = 'T000000005'"), kPlanDeletes,
         "select count(*) from dhjhml where zyh = 'T000000005'", "1", "0"},
        {"an approved centre decoration's price",
         true,
         S("update xshtzh set dj = 1 where jxsh = '100001' and htbh = 'TH00000001'"),
         {},
         "select dj from xshtzh where htbh = 'TH00000001'",
         "600",
         "600"},
    };
    const auto attempt = [](AppServerConnection& c, const QString& write) {
        const qsizetype bar = write.indexOf(QLatin1Char('|'));
        return bar < 0 ? run(c, write) : deleteByChangeLog(c, write.left(bar), write.mid(bar + 1));
    };
    auto admin = connect(S("管理员"), S("admin"));
    auto zhangWei = connect(S("张伟"), S("123456"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString check = S(c.check);
        std::unique_ptr<SocketConnection> other = c.zhangWei ? nullptr : allBut(c.rights);
        const QString why = attempt(c.zhangWei ? *zhangWei : *other, c.write);
        EXPECT_TRUE(why.startsWith(kRefused)) << why.toStdString();
        for (const QString& right : c.rights)
            EXPECT_TRUE(why.contains(QStringLiteral("（%1）").arg(right))) << why.toStdString();
        EXPECT_EQ(ts.rows(check), S(c.before));
        const QString byAdmin = attempt(*admin, c.write);
        if (c.rights.isEmpty())
            EXPECT_TRUE(byAdmin.startsWith(kRefused)) << byAdmin.toStdString();
        else
            EXPECT_EQ(byAdmin, QString());
        EXPECT_EQ(ts.rows(check), S(c.after));
    }
}

// The transfer's acceptance (wx_dbys, 调拨处理·打开's form) needs its right, and moves only a vehicle
// of the sending dealer's stock into the receiving dealer's, on a transfer addressed to the session's
// dealer: a transfer of 100001's own naming 200001's vehicle, or one addressed to 200001, moves
// nothing, in the procedure's words; 200001's shipped transfer to 100001 is accepted.
TEST_P(DenyByDefaultTest, ATransferIsAcceptedOnlyForTheSessionsDealerWithTheSendersVehicle) {
    ts.exec(S("insert into jxs_clkc (jxsh, fgsh, dph, zt, kw) values ('200001', 'F1', 'TV0000000000000009', "
              "'0', 'K9');"
              "insert into clmxzk (jxsh, dph, kw) values ('200001', 'TV0000000000000009', 'K9');"
              "insert into dbml (zyh, jxsh, yjxsh, zt, cls, yss) values ('T000000006', '100001', '100001', "
              "'2', 1, 0);"
              "insert into dbnr (zyh, dph, zt) values ('T000000006', 'TV0000000000000009', '0');"
              "insert into dbml (zyh, jxsh, yjxsh, zt, cls, yss) values ('T000000007', '200001', '100001', "
              "'2', 1, 0);"
              "insert into dbnr (zyh, dph, zt) values ('T000000007', 'TV0000000000000009', '0');"
              "insert into dbml (zyh, jxsh, yjxsh, zt, cls, yss) values ('T000000008', '100001', '200001', "
              "'2', 1, 0);"
              "insert into dbnr (zyh, dph, zt) values ('T000000008', 'TV0000000000000009', '0');"));
    const auto accept = [](AppServerConnection& c, const char* zyh) {
        return run(
            c, S("exec wx_dbys '%1', 'TV0000000000000009', '20261220100000', '验收人', 'N1'").arg(S(zyh)));
    };
    const QString vehicle = S("select jxsh, kw from jxs_clkc where dph = 'TV0000000000000009'");
    const QString record = S("select jxsh, kw from clmxzk where dph = 'TV0000000000000009'");
    const QString lines =
        S("select zyh, coalesce(zt, '') from dbnr where dph = 'TV0000000000000009' order by zyh");

    auto withoutRight = allBut({S("B050803")});
    const QString why = accept(*withoutRight, "T000000008");
    EXPECT_TRUE(why.startsWith(kRefused) && why.contains(S("（B050803）"))) << why.toStdString();

    auto admin = connect(S("管理员"), S("admin"));
    struct Case {
        const char* zyh;
        const char* refusal;
    } refused[] = {
        {"T000000006", "车辆TV0000000000000009不是调出经销商100001的库存车辆，不能验收。"},
        {"T000000007", "调拨单T000000007不是调往本经销商的调拨单。"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.zyh);
        EXPECT_EQ(accept(*admin, c.zyh), S(c.refusal));
        EXPECT_EQ(ts.rows(vehicle), S("200001|K9"));
        EXPECT_EQ(ts.rows(record), S("200001|K9"));
        EXPECT_EQ(ts.rows(lines), S("T000000006|0,T000000007|0,T000000008|0"));
    }
    EXPECT_EQ(accept(*admin, "T000000008"), QString());
    EXPECT_EQ(ts.rows(vehicle), S("100001|N1"));
    EXPECT_EQ(ts.rows(record), S("100001|N1"));
    EXPECT_EQ(ts.rows(lines), S("T000000006|0,T000000007|0,T000000008|1"));
    EXPECT_EQ(ts.rows(S("select zt from dbml where zyh = 'T000000008'")), S("3"));
}

} // namespace denybydefault
} // namespace
