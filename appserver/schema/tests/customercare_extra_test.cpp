// Customer care reminders: a day's occasions within the week ahead, once each, for the dealer's own
// archives; the hourly run over every dealer.
#include "appserver/procedures/customercare.h"
#include "appserver/schema/tests/proceduretest.h"

using namespace tarvik;

namespace {

// The server's day is 2024-05-17. Dealer A01: V1 born on 05-20 (within the week) and bought on
// 2023-05-25 (anniversary beyond the week), V2 bought on 2024-05-17 (today: no anniversary yet),
// insured until 05-23 and due for its quarterly inspection on 05-17; V3 born on 29 February, which
// falls on 28 February in 2025 (outside). Dealer B02: W1 born on 05-18.
class CareReminders : public ProcedureTest {
  protected:
    void SetUp() override {
        given("insert into jxsk (jxsh, jxsjc) values ('A01', 'A'), ('B02', 'B');"
              "insert into khda (dph, jxsh, fgsh, khdm, birthday, xsrq, lzrq, jbrq, JSTX) values"
              " ('V1', 'A01', '01', 'K1', '19900520', '20230525', '20230518', '', ''),"
              " ('V2', 'A01', '', 'K2', '', '20240517', '', '20240523', '20240517'),"
              " ('V3', 'A01', '', 'K3', '19920229', '', '', '20240524', 'bad'),"
              " ('W1', 'B02', '', 'K9', '19800518', '', '', '', '');");
    }
    QString reminders() {
        return rows("select rtrim(jxsh) || '/' || rtrim(dph) || '/' || TXLB || '/' || DQRQ || '/' || CQRQ || '/' || "
                    "TXZT from t_khgh order by jxsh, dph, TXLB");
    }
};

TEST_P(CareReminders, TheWeeksOccasionsOfTheDealersArchivesOnce) {
    call("exec khgh_sp 'A01', ''");
    EXPECT_EQ(reminders(), U("A01/V1/年审提醒/20240518/20240517/0,A01/V1/生日提醒/20240520/20240517/0,"
                             "A01/V2/保险到期/20240523/20240517/0,A01/V2/季审提醒/20240517/20240517/0"));
    EXPECT_EQ(rows("select fgsh from t_khgh where dph = 'V1' and TXLB = '生日提醒'"), U("01"));
    call("exec khgh_sp 'A01', ''");
    EXPECT_EQ(rows("select count(*) from t_khgh"), U("4"));
}

TEST_P(CareReminders, TheHourlyRunCoversEveryDealer) {
    EXPECT_EQ(RunDailyCareReminders(ts.db()), QString());
    EXPECT_EQ(rows("select count(*) from t_khgh where jxsh = 'A01'"), U("4"));
    EXPECT_EQ(rows("select rtrim(dph) || '/' || TXLB from t_khgh where jxsh = 'B02'"), U("W1/生日提醒"));
    EXPECT_EQ(RunDailyCareReminders(ts.db()), QString());
    EXPECT_EQ(rows("select count(*) from t_khgh"), U("5"));
}

TEST_P(CareReminders, ADealerIsNamed) {
    EXPECT_EQ(refusal("exec khgh_sp '', ''"), U("请指定经销商。"));
}

TARVIK_ON_EVERY_BACKEND(CareReminders);

} // namespace
