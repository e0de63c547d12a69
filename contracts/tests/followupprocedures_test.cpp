// The server operations of a contract's follow-up steps, on every backend.
#include "appserver/schema/tests/queryrows.h"
#include "platform/data/errors.h"
#include "platform/text/utf8.h"
#include "testing/testparams.h"

#include <gtest/gtest.h>

using namespace tarvik;

namespace {

class FollowUpProcedures : public ::testing::TestWithParam<TestBackend> {
  protected:
    void SetUp() override {
        ts.exec(S("insert into xsht (htbh, jxsh, zt, yhmc) values ('H001', 'A01', '1', '客户甲'), "
                  "('H002', 'B02', '1', '客户乙')"));
    }
    void call(const QString& text) { conn->execute(S("dsp_tmp"), text, {}); }
    TestServer ts{GetParam()};
    std::unique_ptr<InProcessConnection> conn = ts.connect();
};

TEST_P(FollowUpProcedures, TheAccessorySaleIsHandedToTheAfterSalesStoreOnce) {
    for (int press = 0; press < 2; ++press)
        call(S("exec psCreateXSD_SH2WX 'A01', 'F1', 'H001'"));
    EXPECT_EQ(queryRows(ts, S("select fwzh, pjshbz, fc, xshtbh, xsdh from t_xs")), S("A01|0|F1|H001|XSH001"));
    // Another dealer's contract is not this dealer's to hand over.
    try {
        call(S("exec psCreateXSD_SH2WX 'A01', '', 'H002'"));
        ADD_FAILURE() << "another dealer's contract was taken";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(S("销售合同不存在！"))) << e.message().toStdString();
    }
    EXPECT_EQ(queryRows(ts, S("select count(*) from t_xs")), "1");
}

TARVIK_ON_EVERY_BACKEND(FollowUpProcedures);

} // namespace
