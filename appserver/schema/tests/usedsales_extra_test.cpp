// The used-car sale's save: numbering only a deal without a number, the states it starts from, one
// sale per car, and a change of car that releases the old deal only together with the new one.
#include "appserver/schema/tests/proceduretest.h"

using namespace tarvik;

namespace {

class UsedSales : public ProcedureTest {
  protected:
    void SetUp() override {
        given("insert into esc_jy (jxsh, zyh, zyh1, dph, zt1, xs, kh_mc1, xsy1, sglx) values"
              " ('A01', '2024050001', '000000', 'U1', '1', '1', '周先生', '张伟', '置换'),"
              " ('A01', '2024050002', '000000', 'U2', null, null, null, null, '寄售'),"
              " ('A01', '2024050003', '000000', 'U3', '2', '1', '钱女士', '王芳', null),"
              " ('A01', '2024050004', '000000', 'U4', '0', '1', '孙先生', '张伟', null);");
    }
    // The save's document: a deal (empty: a new one), its car, the action, the deal left, the row.
    static QByteArray save(const char* zyh, const char* dph, const char* action, const char* release,
                           const char* row) {
        return QStringLiteral("exec sp_esc_xs_bc '{\"jxsh\":\"A01\",\"zyh\":\"%1\",\"dph\":\"%2\",\"action\":\"%3\","
                              "\"release\":\"%4\",\"row\":{%5}}'")
            .arg(U(zyh), U(dph), U(action), U(release), U(row))
            .toUtf8();
    }
    QString deals() {
        return rows("select rtrim(zyh) || ':' || coalesce(rtrim(zt1), '') || ':' || coalesce(rtrim(xs), '') || ':' ||"
                    " coalesce(kh_mc1, '') || ':' || coalesce(sglx, '') from esc_jy order by zyh");
    }
};

TEST_P(UsedSales, ASaleIsSavedAndConfirmedFromTheStatesItStartsFrom) {
    const struct {
        const char* call;
        const char* refusal; // empty: saved
    } cases[] = {
        {"2024050002|U2|save", ""},              // a deal without a sale
        {"2024050001|U1|save", ""},              // an unconfirmed sale
        {"2024050001|U1|confirm", ""},           // confirmed from "1"
        {"2024050003|U3|save", "该销售单的状态已经改变"}, // confirmed meanwhile
        {"2024050003|U3|confirm", "该销售单的状态已经改变"},
        {"2024050002|U2|confirm", ""},           // now "1" from the first case
        {"2024050009|U9|save", "找不到二手车销售单"},
        {"2024050004|U4|save", "该销售单的状态已经改变"}, // voided
        {"2024050002||save", "请输入底盘号！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const QStringList p = U(c.call).split(QLatin1Char('|'));
        const QByteArray text = save(p[0].toUtf8().constData(), p[1].toUtf8().constData(),
                                     p[2].toUtf8().constData(), "", "\"memo1\":\"ok\"");
        EXPECT_TRUE(refusal(text.constData()).contains(U(c.refusal))) << refusal(text.constData()).toStdString();
    }
    EXPECT_EQ(rows("select rtrim(zyh) || ':' || zt1 || ':' || xs || ':' || coalesce(memo1, '') from esc_jy "
                   "where zyh in ('2024050001', '2024050002', '2024050003') order by zyh"),
              U("2024050001:2:1:ok,2024050002:2:1:ok,2024050003:2:1:"));
}

TEST_P(UsedSales, ADealWithoutANumberIsNumberedAndACarHeldByASaleIsRefused) {
    call(save("", "U7", "save", "", "\"kh_mc1\":\"吴先生\",\"zyh1\":\"000000\"").constData());
    EXPECT_EQ(rows("select rtrim(zyh) || ':' || zt1 || ':' || xs || ':' || kh_mc1 || ':' || zyh1 from esc_jy "
                   "where dph = 'U7'"),
              U("2024050005:1:1:吴先生:000000"));
    // The car of a voided sale is still held; so is one just sold.
    for (const char* dph : {"U4", "U7", "U1"})
        EXPECT_EQ(refusal(save("2024050002", dph, "save", "", "\"kh_mc1\":\"冯先生\"").constData()),
                  U("此车辆已有销售合同，不能重复销售！"))
            << dph;
    EXPECT_EQ(rows("select count(*) from esc_jy"), U("5"));
}

TEST_P(UsedSales, AChangeOfCarReleasesTheOldDealOnlyWithTheNewOneSaved) {
    // The sale of 2024050001 moves to the car of 2024050002.
    call(save("2024050002", "U2", "save", "2024050001",
              "\"kh_mc1\":\"周先生\",\"xsy1\":\"张伟\",\"sglx\":\"置换\"")
             .constData());
    EXPECT_EQ(deals(), U("2024050001::::,2024050002:1:1:周先生:置换,2024050003:2:1:钱女士:,2024050004:0:1:孙先生:"));
    // A new deal that cannot be written (a name wider than its column) leaves both as they were.
    given("update esc_jy set zt1 = '1', xs = '1', kh_mc1 = '周先生' where zyh = '2024050001';"
          "update esc_jy set zt1 = null, xs = null, kh_mc1 = null where zyh = '2024050002';");
    const QString before = deals();
    EXPECT_FALSE(refusal(save("2024050002", "U2", "save", "2024050001",
                              "\"kh_mc1\":\"一个远远超过二十个字符宽度的客户名称会被服务器拒绝写入数据库\"")
                             .constData())
                     .isEmpty());
    EXPECT_EQ(deals(), before);
    // The deal left must still stand unconfirmed.
    EXPECT_EQ(refusal(save("2024050002", "U2", "save", "2024050003", "").constData()),
              U("该销售单的状态已经改变，请重新检索。"));
    EXPECT_EQ(deals(), before);
}

TARVIK_ON_EVERY_BACKEND(UsedSales);

} // namespace
