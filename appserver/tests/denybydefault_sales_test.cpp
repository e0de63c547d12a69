// The writes of the contracts, used cars, care, prospects and devices that the server holds to their
// declarations, tried through the socket as a script of a logged-in operator would: each is refused to
// the operator named and leaves the data as it was, and goes through for one holding its right (or,
// where no client makes the write, is refused to the administrator too). On the demo installation.
#include "appserver/appserver.h"
#include "platform/data/errors.h"
#include "testing/refusal.h"
#include "testing/testparams.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace tarvik;

namespace {
namespace denybydefaultsales {

QString S(const char* s) {
    return QString::fromUtf8(s);
}

const QString kRefused = S("对不起，您没有该功能的操作权限");

// Who tries a write: 张伟 (销售顾问, who holds the contract's and the finance steps' rights, 上牌 among
// them, but no deletion), an operator of the dealer holding no right at all, or one holding every
// right but those a case names (the editor's save rights among them).
enum class Who { ZhangWei, NoRights, AllBut, Administrator };

struct Case {
    const char* what;
    // Brings the demo's rows to what the write needs (run on the server before anyone tries it).
    const char* setup;
    const char* write;
    // What the write changes, read on the server.
    const char* read;
    Who refusedTo;
    QStringList without; // the rights left out for Who::AllBut
    // Who then makes the write, or nobody (no line permits it: the administrator is refused too).
    std::optional<Who> allowedTo;
};

// The used-car sale of 2026120901 (周先生, not confirmed) moved to the car of 2026120907, as 换车 and
// 保存 of the sale contract send it.
const char* const kChangeOfCar =
    "exec sp_esc_xs_bc '{\"jxsh\":\"100001\",\"from\":\"\",\"zyh\":\"2026120907\",\"dph\":\"LSYUC85A1TK000907\","
    "\"action\":\"save\",\"release\":\"2026120901\",\"row\":{\"kh_mc1\":\"周先生\",\"xsy1\":\"张伟\"}}'";

const QStringList kPaymentProcessing = {S("B0401"), S("B0402"), S("B0303"), S("B0305"), S("R0103")};

const Case kCases[] = {
    {"退车退款 of a returned vehicle (its procedure)", "update xsht set zt = '5' where htbh = '2612000001'",
     "exec wx_htsk_tk '100001', '2612000001', 'T261200901', '20261220120000', '退车', '', '测试'",
     "select count(*) || ':' || min(x.zt) from htsk h, xsht x where h.htbh = '2612000001' and "
     "h.fklb = '退车-退款' and x.htbh = '2612000001'",
     Who::NoRights, {}, Who::Administrator},
    {"保险返利 of payment processing (its procedure)", "update bxdl set bh = 9001 where bdhm = 'BD2612000001'",
     "exec wx_htsk_bxfh '100001', '9001', '2612', '测试', '20261220120000'",
     "select count(*) from htsk where fklb = '保险返还'", Who::NoRights, {}, Who::Administrator},
    {"介绍费 of payment processing (its procedure)",
     "update khda set jsfy = 500, jsr = '钱' where dph = 'LYLS5CA26TK000101'",
     "exec wx_htsk_jsf '100001', 'LYLS5CA26TK000101', '2612', '测试', '20261220120000'",
     "select count(*) from htsk where fklb = '转介绍费支出'", Who::NoRights, {}, Who::Administrator},
    {"删除 of a fleet application (its procedure)", "", "exec wx_deldkhsq '100001', 'D261200001'",
     "select count(*) from dkhsqbg where zyh = 'D261200001'", Who::NoRights, {}, Who::Administrator},
    {"a settled contract deleted by a statement", "", "delete from xsht where htbh = '2612000001'",
     "select count(*) from xsht where htbh = '2612000001'", Who::ZhangWei, {}, std::nullopt},
    {"his own discount request approved by a statement", "",
     "update yhsh set zt = '1', shr = '李娜', spje = 99999 where htbh = '2612000003' and bh = 1",
     "select zt || ':' || coalesce(shr, '') from yhsh where htbh = '2612000003' and bh = 1", Who::ZhangWei, {},
     std::nullopt},
    {"a used stock car deleted by a statement", "", "delete from esc_clkc where dph = 'LSYUC85A1TK000907'",
     "select count(*) from esc_clkc where dph = 'LSYUC85A1TK000907'", Who::ZhangWei, {}, std::nullopt},
    {"a quote deleted by a statement, leaving its lines",
     "insert into gkbjml (zyh, jxsh, khdw, bjrq, xsy) values ('BJ26120099', '100001', '测试', '20261220', '张伟')",
     "delete from gkbjml where zyh = 'BJ26120099'", "select count(*) from gkbjml where zyh = 'BJ26120099'",
     Who::ZhangWei, {}, std::nullopt},
    {"a customer archive deleted by a statement", "", "delete from khda where dph = 'LYLS5CA26TK000101'",
     "select count(*) from khda where dph = 'LYLS5CA26TK000101'", Who::ZhangWei, {}, std::nullopt},
    {"the price of an approved decoration line", "",
     "update xshtzh set dj = 1 where htbh = '2612000001' and zsdm = 'JP-C001'",
     "select dj from xshtzh where htbh = '2612000001' and zsdm = 'JP-C001'", Who::ZhangWei, {}, std::nullopt},
    {"the new amount of an approved invoice change", "",
     "update fpxg set kpje_new = 1 where htbh = '2612000001' and bh = 1",
     "select kpje_new from fpxg where htbh = '2612000001' and bh = 1", Who::ZhangWei, {}, std::nullopt},
    {"上牌's plate number by the editor's save rights", "",
     "update xsht set cph = '浙A·T0001' where htbh = '2612000003'",
     "select coalesce(cph, '') from xsht where htbh = '2612000003'", Who::AllBut, {S("B010617")}, Who::ZhangWei},
    {"上牌's date by the editor's save rights", "", "update xsht set sprq = '20261220' where htbh = '2612000003'",
     "select coalesce(sprq, '') from xsht where htbh = '2612000003'", Who::AllBut, {S("B010617")}, Who::ZhangWei},
    {"上牌's clerk by the editor's save rights", "", "update xsht set spr = '张伟' where htbh = '2612000003'",
     "select coalesce(spr, '') from xsht where htbh = '2612000003'", Who::AllBut, {S("B010617")}, Who::ZhangWei},
    {"上牌's actual fees by the editor's save rights", "", "update xsht set sjspf = 1 where htbh = '2612000003'",
     "select coalesce(sjspf, 0) from xsht where htbh = '2612000003'", Who::AllBut,
     QStringList{S("B010617")} + kPaymentProcessing, Who::Administrator},
    {"换车 of a used-car sale by the sale's save rights", "", kChangeOfCar,
     "select coalesce(kh_mc1, '') || ':' || coalesce(zt1, '') from esc_jy where zyh = '2026120901'", Who::AllBut,
     {S("B090405")}, Who::Administrator},
};

class DenyByDefaultSales : public ::testing::TestWithParam<TestBackend> {
  protected:
    DenyByDefaultSales() : ts(TestData::Demo, GetParam()) { ts.server().setLoginRequired(true); }

    std::unique_ptr<SocketConnection> connect(const QString& op) {
        auto c = ts.connectSocket();
        const QString password = op == S("管理员") ? S("admin") : S("123456");
        EXPECT_EQ(TestServer::logIn(*c, op, password, S("100001")), S("0")) << op.toStdString();
        return c;
    }
    std::unique_ptr<SocketConnection> as(Who who, const QStringList& without = {}) {
        static int serial = 0;
        switch (who) {
        case Who::ZhangWei:
            return connect(S("张伟"));
        case Who::Administrator:
            return connect(S("管理员"));
        case Who::AllBut: {
            const QString name = QStringLiteral("全权%1").arg(++serial);
            ts.addOperatorWithEveryRightBut(QStringLiteral("78%1").arg(serial, 4, 10, QLatin1Char('0')), name,
                                            S("张伟"), without);
            return connect(name);
        }
        case Who::NoRights:
            break;
        }
        // A copy of 张伟 (his password, outlet and position) given no right.
        const QString name = QStringLiteral("无权%1").arg(++serial);
        ts.db().exec(QStringLiteral("insert into czy_jxs (czydm, jxsh, fgsh, czymc, czymm, rq1, mmxgrq, czyzw, "
                                    "czyqx, zt, yhje, yyhje) select ?1, jxsh, fgsh, ?2, czymm, rq1, mmxgrq, czyzw, "
                                    "czyqx, zt, yhje, yyhje from czy_jxs where jxsh = '100001' and czymc = '张伟'"),
                     {QStringLiteral("79%1").arg(serial, 4, 10, QLatin1Char('0')), name});
        return connect(name);
    }
    // The server's refusal of the write, empty when it went through.
    static QString run(AppServerConnection& c, const QString& sql) {
        return tarvik::testing::refusal([&] { c.execute(S("dsp_tmp"), sql, {}); });
    }
    QString read(const char* sql) { return ts.scalar(S(sql)).toString(); }

    TestServer ts;
};
TARVIK_ON_EVERY_BACKEND(DenyByDefaultSales);

TEST_P(DenyByDefaultSales, EachWriteIsRefusedWithoutItsRightAndLeavesTheRowsAsTheyWere) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        if (*c.setup) ts.exec(S(c.setup));
        const QString before = read(c.read);
        const QString write = S(c.write);
        auto refused = as(c.refusedTo, c.without);
        const QString why = run(*refused, write);
        EXPECT_TRUE(why.startsWith(kRefused)) << why.toStdString();
        EXPECT_EQ(read(c.read), before);
        auto allowed = as(c.allowedTo.value_or(Who::Administrator));
        const QString after = run(*allowed, write);
        if (c.allowedTo) {
            EXPECT_EQ(after, QString());
            EXPECT_NE(read(c.read), before);
        } else {
            EXPECT_TRUE(after.startsWith(kRefused)) << after.toStdString();
            EXPECT_EQ(read(c.read), before);
        }
    }
}

// 退车退款 refunds a returned vehicle only: a delivered contract (state 4) or one refunded already (6)
// is refused by the refund's procedure itself, even to the administrator, and gets no receipt.
TEST_P(DenyByDefaultSales, OnlyAReturnedVehicleIsRefundedAndOnlyOnce) {
    const QString refunds = S("select count(*) from htsk where htbh = '2612000001' and fklb = '退车-退款'");
    const QString refund = S("exec wx_htsk_tk '100001', '2612000001', 'T2612%1', '20261220120000', '退车', '', '测试'");
    auto ad = as(Who::Administrator);
    EXPECT_EQ(read("select zt from xsht where htbh = '2612000001'"), S("4"));
    EXPECT_EQ(run(*ad, refund.arg(1)), S("该合同不是已退车状态，不能退车退款！"));
    EXPECT_EQ(ts.scalar(refunds).toInt(), 0);
    EXPECT_EQ(read("select zt from xsht where htbh = '2612000001'"), S("4"));
    ts.exec(S("update xsht set zt = '5' where htbh = '2612000001'"));
    EXPECT_EQ(run(*ad, refund.arg(2)), QString());
    EXPECT_EQ(ts.scalar(refunds).toInt(), 1);
    EXPECT_EQ(read("select zt from xsht where htbh = '2612000001'"), S("6"));
    EXPECT_EQ(run(*ad, refund.arg(3)), S("该合同不是已退车状态，不能退车退款！"));
    EXPECT_EQ(ts.scalar(refunds).toInt(), 1);
}

} // namespace denybydefaultsales
} // namespace
