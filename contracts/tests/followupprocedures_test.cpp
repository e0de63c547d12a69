// The server operations of a contract's follow-up steps, on every backend.
#include "appserver/schema/tests/queryrows.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"
#include "testing/testparams.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {

// Each test runs once per backend, with a new server each time, so no rows carry over. Statements
// go through a connection as a client's would, while ts.exec prepares rows directly.
class FollowUpProcedures : public ::testing::TestWithParam<TestBackend> {
  protected:
    void SetUp() override {
        // H001 belongs to dealer A01 and H002 to B02, so naming H002 on behalf of A01 tests the
        // ownership rule.
        ts.exec(S("insert into xsht (htbh, jxsh, zt, yhmc) values ('H001', 'A01', '1', '客户甲'), "
                  "('H002', 'B02', '1', '客户乙')"));
    }
    void call(const QString& text) { conn->execute(S("dsp_tmp"), text, {}); }
    TestServer ts{GetParam()};
    // The connection is declared after the server it comes from, so it is built later and
    // destroyed earlier.
    std::unique_ptr<InProcessConnection> conn = ts.connect();
};

TEST_P(FollowUpProcedures, TheAccessorySaleIsHandedToTheAfterSalesStoreOnce) {
    // The second press repeats the first exactly and must neither fail nor add a second row.
    for (int press = 0; press < 2; ++press)
        call(S("exec psCreateXSD_SH2WX 'A01', 'F1', 'H001'"));
    EXPECT_EQ(queryRows(ts, S("select fwzh, pjshbz, fc, xshtbh, xsdh from t_xs")), S("A01|0|F1|H001|XSH001"));
    // Another dealer's contract is not this dealer's to hand over.
    try {
        call(S("exec psCreateXSD_SH2WX 'A01', '', 'H002'"));
        // Without this line the test would pass if nothing were thrown. The error is caught by
        // hand because its message is checked too.
        ADD_FAILURE() << "another dealer's contract was taken";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(S("销售合同不存在！"))) << e.message().toStdString();
    }
    EXPECT_EQ(queryRows(ts, S("select count(*) from t_xs")), "1");
}

TEST_P(FollowUpProcedures, DiscountRequestsAreNumberedPerContractAndDecidedOnceWithTheContract) {
    // The same request is sent twice. Both are kept, numbered 1 and 2 within the contract.
    for (int i = 0; i < 2; ++i)
        call(S("exec wx_yhsh_sq 'A01', 'H001', '车辆优惠', 500, '张伟', '20261215', '说明', '销售经理', 1"));
    EXPECT_EQ(queryRows(ts, S("select bh, jxsh, je, zt, shzw, shjb from yhsh order by bh")),
              S("1|A01|500|0|销售经理|1,2|A01|500|0|销售经理|1"));
    // Request 2 asked for 500 and is granted 450. The request and the contract must both show the
    // granted amount and the person who decided.
    call(S("exec wx_yhsh_sp 'A01', 'H001', 2, 450, '同意', '1', '李娜', '20261216101010'"));
    EXPECT_EQ(queryRows(ts, S("select zt, shjg, spje, shr, shsj from yhsh where bh = 2")),
              S("1|1|450|李娜|20261216101010"));
    EXPECT_EQ(queryRows(ts, S("select yhr, yhje from xsht where htbh = 'H001'")), S("李娜|450"));
    // The three refusals are a second decision on request 2, a decision by dealer B02 on a
    // contract of A01, and a request by A01 on a contract of B02.
    for (const char* refused : {"exec wx_yhsh_sp 'A01', 'H001', 2, 1, '', '1', '王芳', '20261216101011'",
                                "exec wx_yhsh_sp 'B02', 'H001', 1, 1, '', '1', '王芳', '20261216101011'",
                                "exec wx_yhsh_sq 'A01', 'H002', '车辆优惠', 1, '', '', '', '', 1"}) {
        EXPECT_THROW(call(S(refused)), Error) << refused;
    }
    EXPECT_EQ(queryRows(ts, S("select yhr, yhje from xsht where htbh = 'H001'")), S("李娜|450"));
    EXPECT_EQ(queryRows(ts, S("select count(*) from yhsh")), "2");
}

TEST_P(FollowUpProcedures, TwoClientsHandingOverOneVehicleOneSucceedsAndTheAfterSalesCopyReplacesTheOldRows) {
    // H001 has zt 3 and may be delivered, while H003 has zt 2 and may not. The t_clxx row is an
    // older after-sales record of the same vehicle, with customer K0.
    ts.exec(S("update xsht set zt = '3', dph = 'VIN00000000123456', kprq = '20261216' where htbh = 'H001';"
              "insert into jxs_clkc (dph, jxsh, zt) values ('VIN00000000123456', 'A01', '1');"
              "insert into xsht (htbh, jxsh, zt, dph) values ('H003', 'A01', '2', 'VIN2');"
              "insert into t_clxx (fwzh, fc, khh, CL_DM, dph, clzt) values ('S1', 'C1', 'K0', 'V0', "
              "'VIN00000000123456', '在用')"));
    auto second = ts.connect();
    call(S("exec wx_htjc 'VIN00000000123456', 'H001', '客户甲', '王芳', '20261218', '100000', '', '满意'"));
    // The second client sends the same call after the first has finished, so the refusal rests on
    // what is stored and not on timing.
    EXPECT_THROW(second->execute(S("dsp_tmp"),
                                 S("exec wx_htjc 'VIN00000000123456', 'H001', '客户甲', '王芳', '20261218', "
                                   "'100000', '', '满意'"),
                                 {}),
                 Error);
    EXPECT_THROW(call(S("exec wx_htjc 'VIN2', 'H003', '', '', '', '', '', ''")), Error) << "not checked yet";
    EXPECT_EQ(queryRows(ts, S("select count(*) from khda")), "1");

    call(S("exec wx_jc_towx 'S1', 'C1', 'VIN00000000123456', 'A01', '演示店', '20270318'"));
    // A single row with customer S1000001 in place of K0 shows that the old record was replaced.
    // The plate 123456 matches the last six characters of the vehicle number.
    EXPECT_EQ(queryRows(ts, S("select clzt, cph, xcbyrq, cast(xcbylc as integer), gcdw, sfbdxs, khh from t_clxx")),
              S("在用|123456|20270318|5000|演示店|1|S1000001"));
    EXPECT_EQ(queryRows(ts, S("select count(*), max(bz) from t_khxx")), S("1|销售系统转入"));
    // The delivery of VIN2 was refused above, so it has no archive record to hand over.
    EXPECT_THROW(call(S("exec wx_jc_towx 'S1', 'C1', 'VIN2', 'A01', '', ''")), Error) << "no archive";
}

TEST_P(FollowUpProcedures, AReturnAttachmentIsJudgedByNameContentAndSize) {
    // The length is given because the marker ends in a zero byte, where a constructor without a
    // length would stop after 6 bytes.
    const QByteArray rar("Rar!\x1a\x07\x00", 7);
    struct Case {
        const char* name;
        QByteArray content;
        const char* kind;
        const char* refusal; // null: accepted
    };
    // The limit lies at 504800 bytes: 7 + 504793 is accepted and one byte more is refused. The
    // picture has 2 + 504799 = 504801 bytes and is refused as well. Name and content must both
    // fit, so a rar file named .zip fails, and so does other content named .rar.
    const Case cases[] = {
        {"a.rar", rar + QByteArray(504800 - 7, 'x'), "rar", nullptr},
        {"a.rar", rar + QByteArray(504801 - 7, 'x'), "rar", "rar文件大于500K"},
        {"a.rar", QByteArray("PK\x03\x04"), "rar", "rar格式"},
        {"a.zip", rar, "rar", "rar格式"},
        {"a.JPEG", QByteArray("\xFF\xD8\xFF\xE0"), "picture", nullptr},
        {"a.bmp", QByteArray("BM") + QByteArray(504799, 'x'), "picture", "文件大于500K"},
        {"a.jpg", QByteArray("BM"), "picture", "JPG|JPEG|BMP"},
    };
    for (const Case& c : cases) {
        QString refused;
        try {
            // The content is passed as a parameter, since raw bytes, a zero among them, cannot be
            // written into the statement text.
            conn->execute(S("dsp_tmp"), S("exec wx_tcfjjc :name, :content, :kind"),
                          {{QStringLiteral("name"), QString::fromLatin1(c.name)},
                           {QStringLiteral("content"), c.content},
                           {QStringLiteral("kind"), QString::fromLatin1(c.kind)}});
        } catch (const Error& e) {
            // An empty text stands for an accepted file, so a refusal has to bring a message to be
            // noticed.
            refused = e.message();
        }
        if (c.refusal)
            EXPECT_TRUE(refused.contains(S(c.refusal))) << c.name << " " << refused.toStdString();
        else
            EXPECT_TRUE(refused.isEmpty()) << c.name << " " << refused.toStdString();
    }
}

TEST_P(FollowUpProcedures, AFleetApplicationIsDeletedWithItsLinesOnlyByItsDealerBeforeItsReview) {
    ts.exec(S("insert into dkhsqbg (zyh, jxsh, zt) values ('D1', 'A01', '1'), ('D2', 'A01', '2'), ('D3', 'B02', '1');"
              "insert into dkhsqnr (zyh, num) values ('D1', 1), ('D1', 2), ('D2', 1), ('D3', 1)"));
    call(S("exec wx_deldkhsq 'A01', 'D1'"));
    EXPECT_THROW(call(S("exec wx_deldkhsq 'A01', 'D2'")), Error) << "reviewed";
    EXPECT_THROW(call(S("exec wx_deldkhsq 'A01', 'D3'")), Error) << "another dealer's";
    EXPECT_EQ(queryRows(ts, S("select zyh from dkhsqbg order by zyh")), "D2,D3");
    // D1 had two lines and both are gone. The refused calls left the lines of D2 and D3 in place.
    EXPECT_EQ(queryRows(ts, S("select zyh from dkhsqnr order by zyh")), "D2,D3");
}

// The parameterised tests run through this instantiation, once for each backend.
TARVIK_ON_EVERY_BACKEND(FollowUpProcedures);

} // namespace
