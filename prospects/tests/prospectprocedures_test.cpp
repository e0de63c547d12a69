// The prospect procedures and the follow-up view, on every backend: a follow-up moving its prospect
// on, the thank-you message queue, and the new prospect under the pending-prospect limit (also with
// two workstations at the limit at once over the socket server).
#include "appserver/procedures/prospects.h"
#include "platform/data/errors.h"
#include "testing/testparams.h"
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tarvik;

namespace {

using tarvik::S;

// Dealer A01 with prospect G240500001 (pending, level A级, one follow-up so far) and the level
// table: A级 has 3 days for A01 and 9 days for another dealer, F级 exists only for another dealer.
class ProspectProcedures : public ::testing::TestWithParam<TestBackend> {
  protected:
    // The other dealer's A级 row comes first and has the lower id, so a lookup that forgot the
    // dealer could pick up 9 days instead of 3. F级 has no row for A01, which makes the fallback to
    // another dealer's row observable.
    void SetUp() override {
        ts.exec(S("delete from b_khlb;"
                  "insert into jxsk (jxsh, jxsjc) values ('A01', '一店');"
                  "insert into b_khlb (jxsh, lb, ms, ts, id) values ('B02', 'A级', '15天成交', 9, 1);"
                  "insert into b_khlb (jxsh, lb, ms, ts, id) values ('A01', 'A级', '15天成交', 3, 2);"
                  "insert into b_khlb (jxsh, lb, ms, ts, id) values ('B02', 'F级', '战败', 30, 3);"
                  "insert into jxs_gkjd (jxsh, zyh, khdw, czy, zhjg, khlb, gjcs, jqrq) values "
                  "('A01', 'G240500001', '王先生', '张三', '待定', 'A级', 1, '20240510');"));
    }
    // Runs one follow-up over a connection of its own. bh is the follow-up's number, with 0
    // meaning none given; flag "1" adds a follow-up and "2" changes an existing one. The contact
    // time is fixed on 16 May, a day before the server's clock, so a due date counted from the
    // wrong day would show: 16 plus 3 is the 19th, 17 plus 3 the 20th.
    void followUp(int bh, const char* level, const char* flag, const char* reason = "",
                  const char* plan = "下周再约") {
        auto conn = ts.connect();
        conn->execute(
            S("dsp_tmp"),
            S("exec wx_gkjdgj :jxsh, :zyh, :bh, :fs, :gjnr, :gjr, :gjsj, :khlb, :memo, :flag, :gjmd, "
              ":mddc, :jhap, :zbdx, :zbyy, :ygcx"),
            {{S("jxsh"), S("A01")},
             {S("zyh"), S("G240500001")},
             {S("bh"), bh},
             {S("fs"), S("去电")},
             {S("gjnr"), S("电话回访")},
             {S("gjr"), S("张三")},
             {S("gjsj"), S("20240516101500")},
             {S("khlb"), S(level)},
             {S("memo"), S("")},
             {S("flag"), S(flag)},
             {S("gjmd"), S("提升等级")},
             {S("mddc"), S("基本达成")},
             {S("jhap"), S(plan)},
             {S("zbdx"), S("")},
             {S("zbyy"), S(reason)},
             {S("ygcx"), S("竞品")}});
    }
    // Packs the prospect's state into one string: level, last contact, reason, follow-up count,
    // due date, outcome, remarks and update time. Nullable columns go through coalesce because one
    // null would turn the whole concatenation null. A missing due date shows as "-", which keeps
    // it apart from an empty one.
    QString prospect() {
        return ts
            .scalar(S("select rtrim(khlb) || '|' || zhgjsj || '|' || coalesce(zbyy, '') || '|' || gjcs || "
                      "'|' || coalesce(xcgjrq, '-') || '|' || zhjg || '|' || coalesce(bz, '') || '|' || "
                      "cast(UpdateRQ as varchar(30)) from jxs_gkjd where zyh = 'G240500001'"))
            .toString();
    }
    TestServer ts{GetParam()};
};

TARVIK_ON_EVERY_BACKEND(ProspectProcedures);

TEST_P(ProspectProcedures, NewFollowUpCountsAndSetsTheDueDateFromTheDealersLevelDays) {
    followUp(2, "A级", "1");
    EXPECT_EQ(prospect(), S("A级|20240516101500||2|20240520|待定||2024-05-17 09:30:15"))
        << "today 2024-05-17 plus the dealer's 3 days, not the other dealer's 9";
    EXPECT_EQ(ts.scalar(S("select rtrim(fs) || '|' || gjnr || '|' || rtrim(gjr) || '|' || gjsj || '|' || "
                          "rtrim(khlb) || '|' || gjmd || '|' || mddc || '|' || jhap || '|' || ygcx "
                          "from jxs_gkjdnr where zyh = 'G240500001' and bh = 2"))
                  .toString(),
              S("去电|电话回访|张三|20240516101500|A级|提升等级|基本达成|下周再约|竞品"));

    // A changed follow-up moves the prospect on but does not count again.
    ts.clock().set(QDateTime(QDate(2024, 5, 18), QTime(8, 0)));
    // The same number with flag "2" rewrites the stored row. The count stays at 2, while the due
    // date is worked out again from the new day: 18 May plus 3 days gives 20240521.
    followUp(2, "A级", "2");
    EXPECT_EQ(prospect(), S("A级|20240516101500||2|20240521|待定||2024-05-18 08:00:00"));
    EXPECT_EQ(ts.scalar(S("select count(*) from jxs_gkjdnr")).toInt(), 1);
}

TEST_P(ProspectProcedures, DefeatedLevelMarksTheProspectInBothModesAndALevelWithoutDaysLeavesNoDueDate) {
    // N级 has no row in the level table for any dealer, so there are no days to add and the due
    // date becomes null, shown as "-". The follow-up still counts, from 1 to 2.
    followUp(1, "N级", "1");
    EXPECT_EQ(prospect(), S("N级|20240516101500||2|-|待定||2024-05-17 09:30:15"));
    // Changing that follow-up to F级 sets the outcome and stores the reason without counting again.
    // 17 May plus 30 days is 16 June.
    followUp(1, "F级", "2", "价格");
    EXPECT_EQ(prospect(), S("F级|20240516101500|价格|2|20240616|已战败||2024-05-17 09:30:15"))
        << "F级 takes the other dealer's 30 days when the dealer has no row of its own";
    // The outcome is put back to pending so that the next check proves a new follow-up sets it as
    // well, instead of finding the value left by the change.
    ts.exec(S("update jxs_gkjd set zhjg = '待定'"));
    followUp(2, "F级", "1", "外观");
    EXPECT_EQ(prospect(), S("F级|20240516101500|外观|3|20240616|已战败||2024-05-17 09:30:15"));
}

TEST_P(ProspectProcedures, SiteVarnholtCopiesThePlanIntoTheRemarks) {
    ts.exec(S("insert into cssz (bh, mc) values ('01', 'Varnholt')"));
    followUp(2, "A级", "1", "", "周六试驾");
    // The remarks are the seventh field of the packed string, index 6. The other tests expect this
    // field empty, so the copy depends on the site's name in cssz.
    EXPECT_EQ(prospect().section(QLatin1Char('|'), 6, 6), S("周六试驾"));
}

// Two workstations that read the same highest number both keep their follow-ups.
TEST_P(ProspectProcedures, ANumberTakenMeanwhileGivesTheNextOne) {
    // The number was taken by another workstation meanwhile: the follow-up takes the next one.
    ts.exec(S("insert into jxs_gkjdnr (jxsh, zyh, bh) values ('A01', 'G240500001', 1)"));
    // Number 1 is asked for but already held by the bare row, which has no text and so lists as
    // "1:". The follow-up is stored as 2, and the other workstation's row is left as it was.
    followUp(1, "A级", "1");
    EXPECT_EQ(ts.rows(S("select bh, gjnr from jxs_gkjdnr where zyh = 'G240500001' order by bh"), S(":")),
              S("1:,2:电话回访"));
    // Without a number it takes the next one too.
    followUp(0, "A级", "1");
    EXPECT_EQ(ts.scalar(S("select max(bh) from jxs_gkjdnr where zyh = 'G240500001'")).toInt(), 3);
    // The bare row was inserted directly and did not count. The prospect started at 1 and two
    // follow-ups went through the procedure, which gives 3.
    EXPECT_EQ(ts.scalar(S("select gjcs from jxs_gkjd where zyh = 'G240500001'")).toInt(), 3);
}

TEST_P(ProspectProcedures, AFailedFollowUpWritesNothing) {
    ts.exec(S("insert into jxs_gkjdnr (jxsh, zyh, bh) values ('A01', 'G240500001', 1)"));
    // A follow-up of a prospect that does not exist is refused rather than left without its prospect.
    ts.exec(S("delete from jxs_gkjd"));
    EXPECT_THROW(followUp(2, "A级", "1"), ServerError);
    // The one row left is the one inserted by hand. A second would mean that the follow-up was
    // written before the missing prospect was noticed and then not rolled back.
    EXPECT_EQ(ts.scalar(S("select count(*) from jxs_gkjdnr")).toInt(), 1);
    // Editing a follow-up that is gone is a failure, not a success.
    ts.exec(S("insert into jxs_gkjd (jxsh, zyh, zhjg) values ('A01', 'G240500001', '待定')"));
    // A change must find its exact number. Unlike a new follow-up, it does not move on to another
    // one when number 7 is not there.
    EXPECT_THROW(followUp(7, "A级", "2"), ServerError);
}

TEST_P(ProspectProcedures, ThankYouMessageIsQueuedOnlyForMobileNumbers) {
    // The dealer has two message texts, one without a branch and one for branch F1. The cases
    // below use both, so the branch passed in must decide which text is sent.
    ts.exec(
        S("insert into dxk (fwzh, zh) values ('A01', 'ZH01');"
          "insert into jxs_cssz (jxsh, fgsh, bh, mc, memo) values ('A01', null, 'DXNR', '', '感谢光临');"
          "insert into jxs_cssz (jxsh, fgsh, bh, mc, memo) values ('A01', 'F1', 'DXNR', '', '分店感谢');"));
    // The delay is in minutes and is added to the time of reception: 23:45 plus 30 gives 00:15 on
    // the following day. The refused numbers are one with ten digits, one with eleven digits but a
    // leading 0, and an empty one.
    struct Case {
        const char* mobile;
        const char* received;
        int delay;
        const char* branch;
        const char* queued; // empty: nothing queued
    } cases[] = {
        {"13800000001", "2024-05-17 10:00", 30, "",
         "13800000001|202405171030|尊敬的王先生：感谢光临。销售员：张三；销售员手机：13900000000"},
        {"13800000002", "2024-05-17 23:45", 30, "F1",
         "13800000002|202405180015|尊敬的王先生：分店感谢。销售员：张三；销售员手机：13900000000"},
        {"1380000000", "2024-05-17 10:00", 30, "", ""},
        {"03800000000", "2024-05-17 10:00", 30, "", ""},
        {"", "2024-05-17 10:00", 30, "", ""},
    };
    auto conn = ts.connect();
    for (const Case& c : cases) {
        // The queue is emptied for each case, so the single value read below can come only from
        // this call, and an empty result means that nothing was queued.
        ts.exec(S("delete from dxjl"));
        conn->execute(S("dsp_tmp"), S("exec sp_hydx :jxsh, :fgsh, :khmc, :khsj, :xsy, :xsysj, :jqsj, :sjjg"),
                      {{S("jxsh"), S("A01")},
                       {S("fgsh"), S(c.branch)},
                       {S("khmc"), S("王先生")},
                       {S("khsj"), S(c.mobile)},
                       {S("xsy"), S("张三")},
                       {S("xsysj"), S("13900000000")},
                       {S("jqsj"), S(c.received)},
                       {S("sjjg"), c.delay}});
        const QString row = ts.scalar(S("select lxdh || '|' || yjfssj || '|' || fsxx || '|' || rtrim(zh) || "
                                        "'|' || czy || '|' || lx || "
                                        "'|' || yhmc || '|' || jxsh || '|' || coalesce(fgsh, '') from dxjl"))
                                .toString();
        // An empty expected text starts with its terminating zero, which makes the first character
        // false and selects the check for an empty queue.
        if (!*c.queued) {
            EXPECT_TRUE(row.isEmpty()) << c.mobile;
            continue;
        }
        EXPECT_EQ(row, S(c.queued) + S("|ZH01|后台服务器|致谢短信|王先生|A01|") + S(c.branch)) << c.mobile;
    }
}

// The new-prospect insert under the limit of pending prospects per salesperson.
class NewProspectLimit : public ::testing::TestWithParam<TestBackend> {
  protected:
    void SetUp() override {
        // The limit is 2, and of the four rows only G240500001 counts towards it. The others
        // differ in one point each: a lost outcome, another dealer, another salesperson. A count
        // that ignored one of these conditions would reach the limit too early.
        ts.exec(
            S("delete from cssz where bh = 'K1';"
              "insert into cssz (bh, mc) values ('K1', '2');"
              "insert into jxs_gkjd (jxsh, zyh, czy, zhjg) values ('A01', 'G240500001', '张三', '待定');"
              "insert into jxs_gkjd (jxsh, zyh, czy, zhjg) values ('A01', 'G240500002', '张三', '已战败');"
              "insert into jxs_gkjd (jxsh, zyh, czy, zhjg) values ('B02', 'G240500003', '张三', '待定');"
              "insert into jxs_gkjd (jxsh, zyh, czy, zhjg) values ('A01', 'G240500004', '李四', '待定');"));
    }
    static QString call(AppServerConnection& conn, const QString& number, const QString& result = S("待定")) {
        return call(conn, {{S("jxsh"), S("A01")},
                           {S("zyh"), number},
                           {S("czy"), S("张三")},
                           {S("zhjg"), result},
                           {S("khdw"), S("新客户")},
                           {S("gjcs"), 0},
                           {S("bz"), QVariant()}});
    }
    // Sends the row as alternating names and values, so two columns become ":n0, :v0, :n1, :v1".
    // The column names travel as parameters too, which is why the procedure has to check them
    // itself. A server error is returned as its message, so callers compare the result with
    // "saved" or with the expected refusal; other exceptions pass through and fail the test.
    static QString call(AppServerConnection& conn, const QList<QPair<QString, QVariant>>& row) {
        QStringList marks;
        Params params;
        for (int i = 0; i < row.size(); ++i) {
            params.append({QStringLiteral("n%1").arg(i), row[i].first});
            params.append({QStringLiteral("v%1").arg(i), row[i].second});
            marks << QStringLiteral(":n%1, :v%1").arg(i);
        }
        try {
            conn.execute(S("dsp_tmp"), S("exec gkjd_xjbc ") + marks.join(S(", ")), params);
            return S("saved");
        } catch (const ServerError& e) {
            return e.message();
        }
    }
    // Counts by the same three conditions as the limit: dealer, salesperson and pending outcome.
    int held() {
        return ts
            .scalar(S("select count(*) from jxs_gkjd where jxsh = 'A01' and czy = '张三' and zhjg = '待定'"))
            .toInt();
    }
    TestServer ts{GetParam()};
};

TARVIK_ON_EVERY_BACKEND(NewProspectLimit);

TEST_P(NewProspectLimit, ASalespersonAtTheLimitMayTakeOneMoreAndNoFurther) {
    auto conn = ts.connect();
    EXPECT_EQ(call(*conn, S("G240500005")), S("saved")) << "one pending of the dealer's own: under the limit";
    EXPECT_EQ(call(*conn, S("G240500006")), S("saved")) << "two pending: equal to the limit passes";
    // The count before the insert is what is compared with the limit: 1 and 2 pass, 3 is refused.
    // A limit of 2 therefore lets a salesperson hold 3.
    EXPECT_EQ(call(*conn, S("G240500007")), HoldingLimitMessage(S("2")));
    EXPECT_EQ(held(), 3);
    // The refused number can be used again at once, because the refusal left no row behind.
    EXPECT_EQ(call(*conn, S("G240500007"), S("已成交")), S("saved")) << "only pending prospects are limited";
    EXPECT_EQ(ts.scalar(S("select khdw || '|' || gjcs || '|' || coalesce(bz, '-') from jxs_gkjd where zyh = "
                          "'G240500005'"))
                  .toString(),
              S("新客户|0|-"));
}

TEST_P(NewProspectLimit, WithoutALimitSettingEveryProspectIsTakenAndBadColumnsAreRefused) {
    ts.exec(S("delete from cssz where bh = 'K1'"));
    auto conn = ts.connect();
    for (const char* number : {"G240500005", "G240500006", "G240500007"})
        EXPECT_EQ(call(*conn, S(number)), S("saved"));
    EXPECT_EQ(call(*conn, {{S("jxsh"), S("A01")}, {S("zyh"), S("G240500008")}, {S("nosuch"), S("x")}}),
              S("潜在客户没有字段 nosuch。"));
    // A column name that contains a statement is handled like any other unknown name and comes
    // back whole in the message. The count that follows needs the table to be still there.
    EXPECT_EQ(call(*conn, {{S("jxsh"), S("A01")}, {S("zyh; drop table jxs_gkjd"), S("x")}}),
              S("潜在客户没有字段 zyh; drop table jxs_gkjd。"));
    // Four rows from the setup and three saved here make 7, so neither of the refused rows was
    // written.
    EXPECT_EQ(ts.scalar(S("select count(*) from jxs_gkjd")).toInt(), 7);
}

TEST_P(NewProspectLimit, TwoWorkstationsAtTheLimitOverTheSocketServerOnlyOnePasses) {
    // A second pending row brings the salesperson to exactly 2, the last count that still passes.
    // One more insert is allowed, and the two workstations compete for it.
    ts.exec(S("insert into jxs_gkjd (jxsh, zyh, czy, zhjg) values ('A01', 'G240500005', '张三', '待定')"));
    ASSERT_EQ(held(), 2);
    for (int round = 0; round < 5; ++round) {
        auto first = ts.connectSocket();
        auto second = ts.connectSocket();
        // Serves as a starting gate: each thread raises it and then spins until both have arrived,
        // so that the two calls overlap as closely as possible. Five rounds give a bad
        // interleaving more chances to show up.
        std::atomic<int> ready{0};
        QString a, b;
        const QString na = QStringLiteral("G2405%1A").arg(round, 3, 10, QLatin1Char('0'));
        // The two numbers differ in their last letter, G2405000A and G2405000B in round 0, so a
        // refusal comes from the limit and not from a duplicate number.
        const QString nb = QStringLiteral("G2405%1B").arg(round, 3, 10, QLatin1Char('0'));
        auto run = [&ready](AppServerConnection& conn, const QString& number, QString& out) {
            ++ready;
            while (ready < 2)
                std::this_thread::yield();
            out = call(conn, number);
        };
        // Each thread has its own connection and its own result string. Both are joined before the
        // strings are read and before the referenced locals go out of scope.
        std::thread ta([&] { run(*first, na, a); });
        std::thread tb([&] { run(*second, nb, b); });
        ta.join();
        tb.join();
        // Either thread may win, so the check counts the successes. If both calls counted the
        // pending rows before either had inserted, both would be saved and held() would be 4.
        EXPECT_EQ(int(a == S("saved")) + int(b == S("saved")), 1)
            << a.toStdString() << " / " << b.toStdString();
        EXPECT_TRUE(a == HoldingLimitMessage(S("2")) || b == HoldingLimitMessage(S("2")));
        EXPECT_EQ(held(), 3);
        // Each underscore matches one character, so the pattern covers the numbers of this test
        // and not the seeded ones, which end in a digit. rtrim drops padding that would keep the
        // final letter from matching. Afterwards held() is back at 2 for the next round.
        ts.exec(S("delete from jxs_gkjd where rtrim(zyh) like 'G2405___A' or rtrim(zyh) like 'G2405___B'"));
    }
}

// The follow-up view: each follow-up with its prospect and dealer; a follow-up without either is not in it.
TEST_P(ProspectProcedures, FollowUpViewJoinsProspectAndDealer) {
    // Only the first of the three follow-ups has both partners. The second names a prospect that
    // does not exist; the third has its prospect, but dealer C03 is not in jxsk. An outer join on
    // either side would raise the count above 1.
    ts.exec(
        S("update jxs_gkjd set lxdh = '13800000001', lxr = '王', fgsh = 'F1', cx = 'S5', xh = 'S5 1.5T', "
          "ys = '白';"
          "insert into jxs_gkjdnr (jxsh, zyh, bh, gjsj, gjr) values ('A01', 'G240500001', 1, "
          "'20240515090000', '张三');"
          "insert into jxs_gkjdnr (jxsh, zyh, bh, gjsj) values ('A01', 'G249999999', 1, '20240515090000');"
          "insert into jxs_gkjd (jxsh, zyh, zhjg) values ('C03', 'G240500009', '待定');"
          "insert into jxs_gkjdnr (jxsh, zyh, bh, gjsj) values ('C03', 'G240500009', 1, '20240515090000');"));
    EXPECT_EQ(ts.scalar(S("select count(*) from v_gkjdgj")).toInt(), 1);
    EXPECT_EQ(
        ts.scalar(S("select rtrim(zyh) || '|' || bh || '|' || rtrim(gjr) || '|' || khdw || '|' || lxdh || "
                    "'|' || rtrim(lxr) || '|' || zhjg || '|' || rtrim(czy) || '|' || rtrim(fgsh) || '|' || "
                    "jxsjc || '|' || cx || '|' || rtrim(xh) || '|' || ys || '|' || jqrq from v_gkjdgj"))
            .toString(),
        S("G240500001|1|张三|王先生|13800000001|王|待定|张三|F1|一店|S5|S5 1.5T|白|20240510"));
}

} // namespace
