// The handover text message and the quick showroom visit.
#include "appserver/schema/tests/proceduretest.h"

using namespace tarvik;

namespace {

// Both procedures work on the rows of dealer A01 seeded here. The visit's date, time and number
// rest on the fixed clock, 2024-05-17 09:30:15, while the message takes its time from the call.
class CustomerContact : public ProcedureTest {
  protected:
    // The message text is stored for the empty fgsh, the sending account for the dealer alone. A
    // call with another fgsh therefore still finds ACC1 but no text.
    void SetUp() override {
        given(
            "insert into jxs_cssz (jxsh, fgsh, bh, mc, memo) values ('A01', '', 'JCDXNR', '1', '感谢您提车');"
            "insert into dxk (fwzh, zh) values ('A01', 'ACC1');");
    }
};

// The sending time is the handover time plus the minutes given, so 23:45 plus 30 becomes 00:15 of
// the next day. Ten digits or a leading 0 queue nothing and raise no error; trailing blanks are
// cut before the number is judged. With fgsh F1 the greeting goes out with an empty text.
TEST_P(CustomerContact, TheHandoverMessageIsQueuedForAMobileOnly) {
    const struct {
        const char* call;
        const char* queued; // yjfssj, lxdh, fsxx
    } cases[] = {
        {"exec sp_jcdx 'A01', '', '王先生', '13800000000', '2024-05-17 23:45', 30",
         "ACC1|202405180015|13800000000|尊敬的王先生：感谢您提车。|交车短信|后台服务器"},
        {"exec sp_jcdx 'A01', '', '王先生', '1380000000', '2024-05-17 10:00', 0", ""},
        {"exec sp_jcdx 'A01', '', '王先生', '03800000000', '2024-05-17 10:00', 0", ""},
        {"exec sp_jcdx 'A01', 'F1', '李女士', '13900000000  ', '2024-05-17 10:00', 5",
         "ACC1|202405171005|13900000000|尊敬的李女士：。|交车短信|后台服务器"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // Emptied per case, so that an expected empty answer means this call queued nothing.
        given("delete from dxjl");
        call(c.call);
        EXPECT_EQ(rows("select zh, yjfssj, rtrim(lxdh), fsxx, lx, czy from dxjl"), U(c.queued));
    }
    // A time that cannot be read is refused with a message, unlike an unusable number, which is
    // passed over silently.
    EXPECT_TRUE(
        refusal("exec sp_jcdx 'A01', '', '王', '13800000000', 'gestern', 0").contains(U("交车时间无效")));
}

TEST_P(CustomerContact, AQueuedMessageIsNumberedAfterTheHighestRecord) {
    // The message records are told apart by their number, however the message came to be recorded.
    given("delete from dxjl; insert into dxjl (bh, lxdh) values (41, '13700000000')");
    call("exec sp_jcdx 'A01', '', '王先生', '13800000000', '2024-05-17 10:00', 0");
    call("exec sp_jcdx 'A01', '', '李女士', '13900000000', '2024-05-17 10:00', 0");
    EXPECT_EQ(rows("select bh, rtrim(lxdh) from dxjl order by bh"),
              U("41|13700000000,42|13800000000,43|13900000000"));
}

// Visit numbers are year and month plus four digits and continue from the highest one: after
// 2024050003 come 2024050004 and 2024050005. The same number is written to pch.
TEST_P(CustomerContact, AQuickVisitIsNumberedAndReceivedByTheStaffMember) {
    given("insert into zyxx (fwzh, zydm, fgsh, zygh, zymc) values ('A01', 'Z1', '', '007', '周七');"
          "insert into klb (zyh, jxsh) values ('2024050003', 'A01');");
    EXPECT_EQ(answer("exec sp_klxj 'A01', '007', '管理员'"), U("result\n1"));
    // No staff member has the number 999: the visit is recorded all the same and answers 1, only
    // jdr stays empty.
    EXPECT_EQ(answer("exec sp_klxj 'A01', '999', '管理员'"), U("result\n1"));
    EXPECT_EQ(rows("select zyh, pch, rq, sj, lb, czymc, pcczymc, czsj, coalesce(jdr, ''), lffs from klb "
                   "where zyh > '2024050003' order by zyh"),
              U("2024050004|2024050004|20240517|093015|首次来店|管理员|管理员|20240517093015|周七|来店,"
                "2024050005|2024050005|20240517|093015|首次来店|管理员|管理员|20240517093015||来店"));
    EXPECT_TRUE(rows("select UpdateRQ from klb where zyh = '2024050004'").startsWith(U(kTestStamp)));
}

TARVIK_ON_EVERY_BACKEND(CustomerContact);

} // namespace
