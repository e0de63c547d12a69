// The thank-you text message to a newly registered prospect, queued for later sending.
#include "appserver/schema/tests/proceduretest.h"

using namespace tarvik;

namespace {

class ThankYouMessage : public ProcedureTest {
  protected:
    void SetUp() override {
        given("insert into jxs_cssz (jxsh, fgsh, bh, mc, memo) values ('A01', '', 'DXNR', '1', '感谢光临'),"
              " ('A01', 'F1', 'DXNR', '1', '欢迎再来');"
              "insert into dxk (fwzh, zh) values ('A01', 'ACC1');");
    }
};

TEST_P(ThankYouMessage, QueuedForAMobileOnlyAtTheDelayedTime) {
    const struct {
        const char* call;
        const char* queued; // zh, jxsh, fgsh, yjfssj, lxdh, fsxx, lx, czy
    } cases[] = {
        {"exec sp_hydx 'A01', '', '王先生', '13800000000', '张三', '13911111111', '2024-05-17 23:45:10', 30",
         "ACC1|A01||202405180015|13800000000|尊敬的王先生：感谢光临。销售员：张三；销售员手机：13911111111|"
         "致谢短信|后台服务器"},
        {"exec sp_hydx 'A01', 'F1', '李女士', '13900000000 ', '赵六', '', '2024-05-17 10:00', 0",
         "ACC1|A01|F1|202405171000|13900000000|尊敬的李女士：欢迎再来。销售员：赵六；销售员手机：|"
         "致谢短信|后台服务器"},
        // No greeting for the outlet: the text goes without one; no account: none is written.
        {"exec sp_hydx 'B02', 'F9', '钱先生', '13700000000', '孙七', '1', '2024-12-31 23:59', 1",
         "|B02|F9|202501010000|13700000000|尊敬的钱先生：。销售员：孙七；销售员手机：1|致谢短信|后台服务器"},
        // Ten digits, a leading "0", none at all: nothing is queued.
        {"exec sp_hydx 'A01', '', '王先生', '1380000000', '张三', '', '2024-05-17 10:00', 0", ""},
        {"exec sp_hydx 'A01', '', '王先生', '03800000000', '张三', '', '2024-05-17 10:00', 0", ""},
        {"exec sp_hydx 'A01', '', '王先生', '', '张三', '', '2024-05-17 10:00', 0", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        given("delete from dxjl");
        call(c.call);
        EXPECT_EQ(
            rows("select coalesce(zh, ''), jxsh, coalesce(fgsh, ''), yjfssj, rtrim(lxdh), fsxx, lx, czy "
                 "from dxjl"),
            U(c.queued));
    }
}

TEST_P(ThankYouMessage, ABadTimeOrDelayIsRefusedAndQueuesNothing) {
    EXPECT_TRUE(refusal("exec sp_hydx 'A01', '', '王', '13800000000', '张三', '', 'gestern', 0")
                    .contains(U("接洽时间无效")));
    EXPECT_TRUE(refusal("exec sp_hydx 'A01', '', '王', '13800000000', '张三', '', '2024-05-17 10:00', 'x'")
                    .contains(U("短信延时分钟数无效")));
    EXPECT_EQ(rows("select count(*) from dxjl"), U("0"));
}

TARVIK_ON_EVERY_BACKEND(ThankYouMessage);

} // namespace
