/*
 * Draws document numbers through the sp_getddh and sp_getzyh procedures on an in-process
 * connection and checks the exact text that comes back. The tests fill small tables with numbers
 * already in use, then call the procedures as exec statements, mostly through one helper that
 * reduces the one-cell answer to a string. A drawn number stays reserved on the server even when
 * no row is saved with it, so the order of the calls within a test decides the expected values.
 */
#include "platform/data/errors.h"
#include "testing/testparams.h"
#include "platform/text/utf8.h"

#include <QThread>
#include <gtest/gtest.h>
#include <set>

using namespace tarvik;

namespace {

using tarvik::S;

// A packet that is not exactly one row by one field gives a marker text, so the caller's
// comparison fails and shows it; a ServerError passes through to the caller.
QString draw(InProcessConnection& conn, const QString& call, const Params& params = {}) {
    DataPacket p = conn.getRecords(S("dsp_tmp"), call, params);
    if (p.rows.size() != 1 || p.fields.size() != 1) return S("<bad packet>");
    return p.rows[0][0].toString();
}

} // namespace

class Procedures : public ::testing::TestWithParam<TestBackend> {};
TARVIK_ON_EVERY_BACKEND(Procedures);

TEST_P(Procedures, GetDdh) {
    TestServer ts(GetParam());
    // Saved numbers carry a leading letter that the drawn number lacks: K240500007 leads to
    // 240500008. K240400099 has the higher serial but belongs to 2404, so it must not affect 2405.
    ts.exec(S("create table klb (zyh varchar(10), jxsh varchar(10));"
              "insert into klb values ('K240500007', 'A01');"
              "insert into klb values ('K240500011', 'B02');"
              "insert into klb values ('K240400099', 'A01');"
              "create table rkml (rkdh varchar(10), jxsh varchar(10));"
              "insert into rkml values ('R240500007', 'A01');"
              "insert into rkml values ('R240500011', 'B02');"));
    // Rows run in order against one server. For klb, 2405 and A01 they draw 8, 9 and 10, the last
    // with the kind in capitals and padded with spaces, which must reach the same count.
    const struct {
        const char* kind;
        const char* yymm;
        const char* dealer;
        const char* expected;
    } cases[] = {
        {"klb", "2405", "A01", "240500008"}, // per dealer: continues its own highest
        {"klb", "2405", "B02", "240500012"},
        {"klb", "2405", "C03", "240500001"},      // none yet for this dealer
        {"klb", "2406", "A01", "240600001"},      // none yet this month
        {"rkml", "2405", "A01", "240500012"},     // all dealers count
        {"jxs_gkjd", "2405", "A01", "240500001"}, // known kind, table missing
        {"nosuch", "2405", "A01", "240500001"},   // unknown kind
        {"nosuch", "2405", "A01", "240500001"},   // unknown kinds reserve nothing
        {"klb", "2405", "A01", "240500009"},      // reserved: the next caller gets the next one
        {"KLB  ", "2405", "A01", "240500010"},
    };
    auto conn = ts.connect();
    for (const auto& c : cases)
        EXPECT_EQ(draw(*conn, S("exec sp_getddh :k, :rq, :jxsh"),
                       {{S("k"), S(c.kind)}, {S("rq"), S(c.yymm)}, {S("jxsh"), S(c.dealer)}}),
                  S(c.expected))
            << c.kind << " " << c.dealer;

    // A saved number above the reservation wins.
    ts.exec(S("insert into klb values ('K240500050', 'A01')"));
    // The last reservation was 10 and the highest saved serial is now 50, so the draw continues
    // from 50.
    EXPECT_EQ(draw(*conn, S("exec sp_getddh 'klb', '2405', 'A01'")), S("240500051"));
    DataPacket p = conn->getRecords(S("dsp_tmp"), S("exec sp_getddh 'klb', '2405', 'A01'"), {});
    EXPECT_EQ(p.fields[0].name, S("ddh"));
}

TEST_P(Procedures, GetZyh) {
    TestServer ts(GetParam());
    // As text, 202405xx99 sorts above 2024050041, so taking the plain maximum would pick a value
    // with no serial to continue. In t_khyj the dealer stands in fwzh and the number in YJDH,
    // unlike the other tables.
    ts.exec(S("create table xsht (htbh varchar(10), jxsh varchar(10));"
              "insert into xsht values ('2024050041', 'A01');"
              "insert into xsht values ('2024050007', 'B02');"
              "insert into xsht values ('202405xx99', 'B02');"
              "create table zdscxxfk (bgh varchar(10), jxsh varchar(10));"
              "insert into zdscxxfk values ('2024050003', 'A01');"
              "insert into zdscxxfk values ('2024050009', 'B02');"
              "create table t_khyj (YJDH varchar(10), fwzh varchar(10));"
              "insert into t_khyj values ('2024050020', 'A01');"));
    const struct {
        const char* kind;
        const char* prefix;
        const char* dealer; // null: argument left out
        const char* expected;
    } cases[] = {
        {"xsht", "202405", nullptr, "2024050042"}, // all dealers count; a malformed number is passed over
        {"xsht", "202406", nullptr, "2024060001"},
        {"zdscxxfk", "202405", "A01", "2024050004"}, // the dealer's own only
        {"zdscxxfk", "202405", "B02", "2024050010"},
        {"zdscxxfk", "202405", "C03", "2024050001"},
        {"khyjgl", "202405", "A01", "2024050021"},
        {"khyjgl", "202405", "B02", "2024050001"},
        {"dhjl", "202405", "A01", "2024050001"}, // table missing
        {"nosuch", "202405", "A01", "2024050001"},
        {"xsht", "202405", "B02", "2024050043"}, // reserved
        {"xsht", "20240515", nullptr, "2024050044"}, // a date is cut to its month
        {"nosuch", "20240515", "A01", "2024050001"},
    };
    auto conn = ts.connect();
    for (const auto& c : cases) {
        Params params{{S("k"), S(c.kind)}, {S("rq"), S(c.prefix)}};
        QString call = S("exec sp_getzyh :k, :rq");
        // The placeholder and its parameter are added together, so the call has either two
        // arguments or three, with nothing left unbound.
        if (c.dealer) {
            call += S(", :jxsh");
            params.push_back({S("jxsh"), S(c.dealer)});
        }
        EXPECT_EQ(draw(*conn, call, params), S(c.expected)) << c.kind << " " << (c.dealer ? c.dealer : "");
    }
    DataPacket p = conn->getRecords(S("dsp_tmp"), S("exec sp_getzyh 'xsht', '202405'"), {});
    EXPECT_EQ(p.fields[0].name, S("zyh"));
    EXPECT_EQ(p.rows.size(), 1);
}

TEST_P(Procedures, SerialsRunOutWithAnError) {
    TestServer ts(GetParam());
    // The serial has four digits after the six of the month, so 9999 is the last one and the next
    // draw has to fail.
    ts.exec(S("create table xsht (htbh varchar(10));"
              "insert into xsht values ('2024059999');"));
    auto conn = ts.connect();
    EXPECT_THROW(draw(*conn, S("exec sp_getzyh 'xsht', '202405'")), ServerError);
}

TEST_P(Procedures, UnknownProcedureAndCallThroughExecute) {
    TestServer ts(GetParam());
    auto conn = ts.connect();
    EXPECT_THROW(conn->getRecords(S("dsp_tmp"), S("exec no_such_proc 1"), {}), ServerError);
    // A procedure run through execute returns -1 instead of its number but still reserves it:
    // 2024050001 is used up here, and the next draw gives 2024050002.
    EXPECT_EQ(conn->execute(S("dsp_tmp"), S("exec sp_getzyh 'xsht', '202405'"), {}), -1);
    EXPECT_EQ(draw(*conn, S("exec sp_getzyh 'xsht', '202405'")), S("2024050002"));
}

TEST_P(Procedures, ConcurrentCallersNeverShareANumber) {
    TestServer ts(GetParam());
    ts.exec(S("create table klb (zyh varchar(10), jxsh varchar(10))"));
    constexpr int kThreads = 6;
    constexpr int kEach = 25;
    // Both vectors get their full size before any thread starts, and each thread writes only to
    // its own slot, so no lock is needed.
    std::vector<std::vector<QString>> drawn(kThreads);
    std::vector<QString> failures(kThreads);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back(QThread::create([&, t] {
            try {
                InProcessConnection conn(&ts.server(), QString::fromLatin1(kMainServerObject));
                for (int i = 0; i < kEach; ++i) {
                    // Other threads can draw before the insert below has saved this number, so the
                    // table alone cannot keep two callers apart; the reservation must.
                    const QString ddh = draw(conn, S("exec sp_getddh 'klb', '2405', 'A01'"));
                    drawn[t].push_back(ddh);
                    // Saving the document as a workstation would.
                    conn.execute(S("dsp_tmp"), S("insert into klb values (:zyh, 'A01')"),
                                 {{S("zyh"), S("K") + ddh}});
                }
            } catch (const std::exception& e) {
                // An exception leaving the thread's function would end the whole process, so its
                // text is kept for the main thread to check.
                failures[t] = QString::fromUtf8(e.what());
            }
        }));
        threads.back()->start();
    }
    for (auto& th : threads)
        th->wait();
    std::set<QString> all;
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_TRUE(failures[t].isEmpty()) << failures[t].toStdString();
        all.insert(drawn[t].begin(), drawn[t].end());
    }
    // The set drops duplicates, so 6 × 25 draws must leave 150 entries. With the highest being
    // 240500150, the serials ran from 1 without a gap; the fixed width makes text order match
    // number order.
    EXPECT_EQ(all.size(), size_t(kThreads * kEach));
    EXPECT_EQ(*all.rbegin(), S("2405%1").arg(kThreads * kEach, 5, 10, QLatin1Char('0')));
}
