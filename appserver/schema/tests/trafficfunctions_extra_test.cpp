// The head office's daily counting functions: deliveries, prospects and closing rate of one dealer
// or of all dealers, for a day or a month; called as procedures and from SQL text.
#include "appserver/schema/tests/proceduretest.h"
#include "platform/remote/socketconnection.h"

using namespace tarvik;

namespace {

class TrafficFunctions : public ProcedureTest {
  protected:
    void SetUp() override {
        // A01: 7 prospects and 3 deliveries on the 3rd, 2 deliveries without prospects on the 4th;
        // A02: 1 prospect and 1 delivery on the 3rd, one prospect in April.
        QString sql;
        for (int i = 1; i <= 7; ++i)
            sql += U("insert into jxs_gkjd (jxsh, zyh, jqrq) values ('A01', 'G%1', '20240503');").arg(i);
        sql += U("insert into jxs_gkjd (jxsh, zyh, jqrq) values ('A02', 'G8', '20240503'), "
                 "('A02', 'G9', '20240403');"
                 "insert into khda (dph, jxsh, jdrq) values ('V1', 'A01', '20240503'), "
                 "('V2', 'A01', '20240503'), ('V3', 'A01', '20240503'), ('V4', 'A01', '20240504'), "
                 "('V5', 'A01', '20240504'), ('V6', 'A02', '20240503');");
        ts.exec(sql);
    }
};

TEST_P(TrafficFunctions, CountsOfADayAndOfAMonth) {
    const struct {
        const char* call;
        int value;
    } cases[] = {
        {"exec f_klhz_xl 'A01', '2024', '05', '3'", 3},
        {"exec f_klhz_xl 'A01', '2024', '05', '03'", 3},
        {"exec f_klhz_xl 'A01 ', '2024', '05', '4'", 2},
        {"exec f_klhz_xl '', '2024', '05', '3'", 4},
        {"exec f_klhz_xl '  ', '2024', '05', '3'", 4},
        {"exec f_klhz_xl_hj 'A01', '2024', '05'", 5},
        {"exec f_klhz_xl_hj '', '2024', '05'", 6},
        {"exec f_klhz_xl_hj 'A01', '2024', '04'", 0},
        {"exec f_klhz_lcs 'A01', '2024', '05', '3'", 7},
        {"exec f_klhz_lcs '', '2024', '05', '3'", 8},
        {"exec f_klhz_lcs 'A02', '2024', '04', '3'", 1},
        {"exec f_klhz_lcs_hj 'A02', '2024', '05'", 1},
        {"exec f_klhz_lcs_hj '', '2024', '04'", 1},
        // Closing rate: 3 × 100 / 7 cut to 42; no prospects on the 4th gives 0.
        {"exec f_klhz_cjl 'A01', '2024', '05', '3'", 42},
        {"exec f_klhz_cjl 'A01', '2024', '05', '4'", 0},
        {"exec f_klhz_cjl '', '2024', '05', '3'", 50},
        {"exec f_klhz_cjl_hj 'A01', '2024', '05'", 71},
        {"exec f_klhz_cjl_hj 'A02', '2024', '04'", 0},
        {"exec f_klhz_cjl_hj '', '2024', '06'", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const QString a = answer(c.call);
        EXPECT_EQ(a.section(QLatin1Char('\n'), 1), QString::number(c.value));
        EXPECT_EQ(a.section(QLatin1Char('\n'), 0, 0), U(c.call).section(QLatin1Char(' '), 1, 1));
    }
}

TEST_P(TrafficFunctions, AYearMonthOrDayThatIsNoneIsRefused) {
    for (const char* c :
         {"exec f_klhz_xl 'A01', '24', '05', '3'", "exec f_klhz_xl_hj 'A01', '2024', '5'",
          "exec f_klhz_cjl 'A01', '2024', '05', 'x'", "exec f_klhz_lcs 'A01', '2024', '05', '-1'"}) {
        SCOPED_TRACE(c);
        EXPECT_EQ(refusal(c), U("统计年月或天数无效"));
    }
}

// What a report written against the database sees: the functions in its own statements, sent through
// the socket server with bound values.
TEST_P(TrafficFunctions, CallableFromStatementsThroughTheSocket) {
    auto sock = ts.connectSocket();
    const auto value = [&](const char* function, const char* dealer, const QVariant& day) {
        Params p{{U("jxsh"), U(dealer)}, {U("nd"), U("2024")}, {U("yf"), U("05")}};
        QString sql = U("select %1(:jxsh, :nd, :yf").arg(U(function));
        if (day.isValid()) {
            p << Param{U("day"), day};
            sql += U(", :day");
        }
        const DataPacket r = sock->getRecords(U("dsp_tmp"), sql + U(") as v"), p);
        return r.rows.size() == 1 && r.rows[0].size() == 1 ? r.rows[0][0].toInt() : -1;
    };
    const struct {
        const char* function;
        const char* dealer;
        QVariant day;
        int value;
    } cases[] = {
        {"f_klhz_xl", "A01", 3, 3},
        {"f_klhz_xl", "A01", U("03"), 3},
        {"f_klhz_xl", "", 3, 4},
        {"f_klhz_xl", "A03", 3, 0},
        {"f_klhz_xl_hj", "A01", {}, 5},
        {"f_klhz_xl_hj", "", {}, 6},
        {"f_klhz_lcs", "A01", 3, 7},
        {"f_klhz_lcs", " ", 3, 8},
        {"f_klhz_lcs", "A01", 4, 0},
        {"f_klhz_lcs_hj", "A02", {}, 1},
        {"f_klhz_lcs_hj", "", {}, 8},
        // 3 × 100 / 7 cut to 42; the day without prospects gives 0; all dealers 4 × 100 / 8.
        {"f_klhz_cjl", "A01", 3, 42},
        {"f_klhz_cjl", "A01", 4, 0},
        {"f_klhz_cjl", "", U("3"), 50},
        {"f_klhz_cjl", "A03", 3, 0},
        {"f_klhz_cjl_hj", "A01", {}, 71},
        {"f_klhz_cjl_hj", "", {}, 75},
        {"f_klhz_cjl_hj", "A03", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " '" + c.dealer + "' " + c.day.toString().toStdString());
        EXPECT_EQ(value(c.function, c.dealer, c.day), c.value);
    }

    // As the monthly reports use them: each row counts its own dealer, the day written as a number.
    const DataPacket perDealer =
        sock->getRecords(U("dsp_tmp"),
                         U("select rtrim(jxsh) as jxsh, f_klhz_lcs(jxsh, '2024', '05', 3) as lcs, "
                           "f_klhz_cjl(jxsh, '2024', '05', 3) as cjl, f_klhz_xl_hj(jxsh, '2024', '05') as hj "
                           "from (select distinct jxsh from jxs_gkjd) d order by 1"),
                         {});
    EXPECT_EQ(answerText(perDealer), U("jxsh|lcs|cjl|hj\nA01|7|42|5\nA02|1|100|1"));

    // A year, month or day that is none fails the statement with the function's message.
    for (const char* sql :
         {"select f_klhz_xl('A01', '24', '05', '3')", "select f_klhz_cjl_hj('A01', '2024', '5')",
          "select f_klhz_lcs('A01', '2024', '05', 'x')"}) {
        SCOPED_TRACE(sql);
        try {
            sock->getRecords(U("dsp_tmp"), U(sql), {});
            ADD_FAILURE() << "no refusal";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), U("统计年月或天数无效"));
        }
    }
    // The connection goes on after a refusal.
    EXPECT_EQ(value("f_klhz_xl_hj", "A02", {}), 1);
}

TARVIK_ON_EVERY_BACKEND(TrafficFunctions);

} // namespace
