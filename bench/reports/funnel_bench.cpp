// The sales department's funnel reports on a large dealer database (200k prospects over 2026, 100k
// contracts, a year of showroom traffic) through the socket server: each tab of the prospect
// statistics over the whole year, the daily sales control rebuilt for a month (the server's sheet
// and counts, the counts written into the sheet and applied), the monthly business report generated
// for a month, and each tab of the target achievement over the year.
#include "appserver/appserver.h"
#include "appserver/backend/sqlite/sqlitedatabase.h"
#include "bench/loopbackserver.h"
#include "platform/data/clientdataset.h"
#include "platform/remote/appserverconnection.h"
#include "reports/funnelsql.h"
#include "reports/xslrtjsql.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tarvik;

namespace {

// Times report queries that a socket client sends to a server over one SQLite database of made-up
// rows. fill derives those rows from plain counters, so two runs measure the same data, and
// server() holds the one filled server the benchmarks share. Each benchmark connects before its
// loop, so the first call to server() pays for the filling outside the timing. The tab benchmarks
// pick a query by index and send kYear. The two monthly ones work on 202606, and the daily control
// benchmark writes its sheet back into the shared database.
constexpr int kProspects = 200000;
constexpr int kContracts = 100000;
constexpr int kVisitsPerDay = 30;

// Spreads a counter over 350 days, from 20260101 (i = 0) to 20261216 (i = 349), and then starts
// again: day(350) is 20260101. Offsets such as day(i + 10) wrap the same way, so the dates stay
// inside the year that kYear asks for.
QString day(int i) {
    const QDate d = QDate(2026, 1, 1).addDays(i % 350);
    return d.toString(QStringLiteral("yyyyMMdd"));
}

void fill(SqliteDatabase& db) {
    const char* people[] = {"张伟", "王芳", "刘洋", "李娜", "陈静", "赵磊"};
    const char* series[] = {"远澜S5", "远澜E3", "远澜X7"};
    const char* ways[] = {"来店", "来电", "网络", "活动"};
    // Indexed by i % 4 like ways, so a result goes with one way of contact: 已成交 with 来电, for
    // example. As i % 6 and i % 4 share their parity, the closed prospects fall to the second,
    // fourth and sixth of people, and the other three have none.
    const char* results[] = {"待定", "已成交", "已战败", ""};
    auto p = db.prepare(QString::fromUtf8(
        "insert into jxs_gkjd (jxsh, zyh, fgsh, czy, jqrq, jqsj, ldsj, cx, xh, gcyq, xxly, gcxz, zhjg, khlb, gzd, zy, ys, "
        "gcyt, clsyd, lffs, sj, gjcs, zhgjsj, qyrq) values ('100001', ?1, '', ?2, ?3, '1000', ?4, ?5, 'X', '短期', '路过', "
        "'首次购车', ?6, 'A级', '价格', 'IT', '白', '家用', '本地', ?7, ?8, ?9, ?10, ?11)"));
    for (int i = 0; i < kProspects; ++i) {
        p->reset();
        const QString d = day(i);
        // Pads the counter to nine digits, so 42 gives G000000042 and the keys stay distinct and
        // equally long.
        p->bind(1, QStringLiteral("G%1").arg(i, 9, 10, QLatin1Char('0')));
        p->bind(2, QString::fromUtf8(people[i % 6]));
        p->bind(3, d);
        // The arrival is fixed at 1000 in the statement, so a leaving time of 1000 to 1059 gives
        // stays of 0 to 59 minutes.
        p->bind(4, QStringLiteral("10%1").arg(i % 60, 2, 10, QLatin1Char('0')));
        p->bind(5, QString::fromUtf8(series[i % 3]));
        p->bind(6, QString::fromUtf8(results[i % 4]));
        p->bind(7, QString::fromUtf8(ways[i % 4]));
        p->bind(8, i % 3 == 0 ? QString::fromUtf8("是") : QString::fromUtf8("否"));
        p->bind(9, i % 5);
        p->bind(10, d + QStringLiteral("120000"));
        // Just the rows whose result is 已成交 (i % 4 == 1) get a signing date, ten days after the
        // visit. Keep this test in step with the order of results.
        p->bind(11, i % 4 == 1 ? day(i + 10) : QString());
        // Stepping until it returns false runs the insert to its end. The reset at the top of the
        // next pass makes the statement ready for new values.
        while (p->step()) {
        }
    }
    // The fixed amounts agree with each other: bxf 3000, ylf 950 and qtx 100 add up to the 4050 of
    // bxfhj. The names 甲保险 and 甲担保 must stay equal to those inserted into b_bxgs and b_dbgs below.
    auto c = db.prepare(QString::fromUtf8(
        "insert into xsht (htbh, jxsh, zt, qyrq, kprq, fph, xsy, cx, ywlx, xslx, ygck, jj, cbj, bxlr, zhlr, ajlr, splr, "
        "cbgs, bxf, ylf, qtx, spfwf, spsxf, pzfcb, zsfhj, zsfhjcb, gss, ajdw, dydbf, bxfhj, xsjlj, bxcb) values (?1, "
        "'100001', ?2, ?3, ?4, 'F1', ?5, ?6, '新车销售', '直销', 120000, 110000, 0, 500, 300, 200, 100, '甲保险', 3000, "
        "950, 100, 500, 100, 300, 2000, 1200, 100, '甲担保', 50000, 4050, 118000, 2500)"));
    for (int i = 0; i < kContracts; ++i) {
        c->reset();
        c->bind(1, QStringLiteral("H%1").arg(i, 9, 10, QLatin1Char('0')));
        // Runs through 1, 2, 3 and 4, so each state holds a quarter of the contracts.
        c->bind(2, QString::number(1 + i % 4));
        c->bind(3, day(i));
        c->bind(4, day(i + 3));
        c->bind(5, QString::fromUtf8(people[i % 6]));
        c->bind(6, QString::fromUtf8(series[i % 3]));
        while (c->step()) {
        }
    }
    auto k = db.prepare(QString::fromUtf8("insert into klb (zyh, jxsh, rq, lb, jdr, pcczymc) values (?1, '100001', ?2, ?3, ?4, ?4)"));
    // 365 days of 30 visits make 10,950 rows. Unlike day(), the integer division below reaches the
    // last day of the year: rows 0 to 29 fall on 20260101 and rows 10,920 to 10,949 on 20261231.
    for (int i = 0; i < 365 * kVisitsPerDay; ++i) {
        k->reset();
        k->bind(1, QStringLiteral("K%1").arg(i, 9, 10, QLatin1Char('0')));
        k->bind(2, QDate(2026, 1, 1).addDays(i / kVisitsPerDay).toString(QStringLiteral("yyyyMMdd")));
        // Ten of a day's 30 visits are repeat visits, the other twenty first ones.
        k->bind(3, i % 3 == 0 ? QString::fromUtf8("再次到店") : QString::fromUtf8("首次到店"));
        k->bind(4, QString::fromUtf8(people[i % 6]));
        while (k->step()) {
        }
    }
    db.exec(QString::fromUtf8("insert into b_bxgs (mc, syxfl, qtxfl, jqxfl) values ('甲保险', 10, 5, 4)"));
    db.exec(QString::fromUtf8("insert into b_dbgs (dm, jxsh, mc, flbl) values ('01', '100001', '甲担保', 1)"));
    // The target row is for 202606, the month that the daily control and the business report
    // benchmarks ask for.
    db.exec(QStringLiteral("insert into jxszb (jxsh, yd, xszb, lrzb, bxlrzb, zhlrzb, splrzb, ajlrzb) values "
                           "('100001', '202606', 900, 1, 1, 1, 1, 1)"));
}

FilledServer& server() {
    // A static local, because the library may call a benchmark function several times while it
    // looks for an iteration count; the 200,000 prospects are inserted once all the same.
    static FilledServer s(QStringLiteral("funnel.db"), fill);
    return s;
}

// One list serves both the prospect tabs and the achievement tabs. The dates enclose whatever fill
// writes, and n follows kProspects, so a larger fill raises it too.
const Params kYear{{QStringLiteral("jxsh"), QStringLiteral("100001")}, {QStringLiteral("d1"), QStringLiteral("20260101")},
                   {QStringLiteral("d2"), QStringLiteral("20261231")}, {QStringLiteral("cx"), QString()},
                   {QStringLiteral("czy"), QString()},                 {QStringLiteral("fgsh"), QString()},
                   {QStringLiteral("n"), kProspects},                  {QStringLiteral("zt"), QString()},
                   {QStringLiteral("yhmc"), QString()},                {QStringLiteral("lxrdh"), QString()},
                   {QStringLiteral("ywlx"), QString()},                {QStringLiteral("xsy"), QString()}};

const char* const kProspectTabs[] = {"qz_salespeople", "qz_by_cx", "qz_by_xh",  "qz_by_gcyq", "qz_by_xxly",
                                     "qz_by_gcxz",     "qz_by_zhjg", "qz_by_day", "qz_close_rate", "qz_by_khlb",
                                     "qz_by_gzd",      "qz_by_zy",  "qz_by_ys",  "qz_by_gcyt", "qz_by_clsyd",
                                     "qz_stay",        "qz_by_lffs"};

// The query text is built inside the loop and so is timed with the round trip. The row counter
// reports the last pass.
void BM_ProspectStatisticsTab(benchmark::State& state) {
    auto conn = server().net->connect();
    conn->open();
    const char* tab = kProspectTabs[state.range(0)];
    state.SetLabel(tab);
    int rows = 0;
    for (auto _ : state)
        rows = OpenListOver(conn.get(), QStringLiteral("dsp_pub"), FunnelSql(tab), kYear);
    state.counters["rows"] = rows;
}
// The range is inclusive and stands for the 17 entries of kProspectTabs. Change it with the array:
// too small leaves tabs unmeasured, too large reads past the end. Real time is used because the
// thread's processor time leaves out the wait for the server.
BENCHMARK(BM_ProspectStatisticsTab)->DenseRange(0, 16)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DailyControlRebuild(benchmark::State& state) {
    auto conn = server().net->connect();
    conn->open();
    const Params month{{QStringLiteral("jxsh"), QStringLiteral("100001")}, {QStringLiteral("yf"), QStringLiteral("202606")},
                       {QStringLiteral("p"), QStringLiteral("202605")}};
    for (auto _ : state) {
        // Runs first in each pass, since the sheet and the counts opened below are to be read
        // after the rebuild.
        OpenListOver(conn.get(), QStringLiteral("dsp_pub"), FunnelSql("control_rebuild"), month);
        ClientDataSet sheet;
        sheet.SetRemoteServer(conn.get());
        sheet.SetProviderName(QStringLiteral("dsp_pub"));
        sheet.SetCommandText(FunnelSql("control_sheet"));
        sheet.ParamByName(QStringLiteral("jxsh")).value = QStringLiteral("100001");
        sheet.ParamByName(QStringLiteral("yf")).value = QStringLiteral("202606");
        sheet.Open();
        ClientDataSet counts;
        counts.SetRemoteServer(conn.get());
        counts.SetProviderName(QStringLiteral("dsp_pub"));
        counts.SetCommandText(FunnelSql("control_counts"));
        for (const Param& p : month)
            counts.ParamByName(p.name).value = p.value;
        counts.Open();
        for (counts.First(); !counts.Eof(); counts.Next()) {
            // A count whose kpi_code has no row in the sheet is passed over. Locate also moves the
            // sheet to the row that the edit below changes.
            if (!sheet.Locate(QStringLiteral("kpi_code"), counts.FieldByName(QStringLiteral("kpi_code")).AsString(), loCaseInsensitive))
                continue;
            sheet.Edit();
            const double n = counts.FieldByName(QStringLiteral("num")).AsFloat();
            // The field name comes from the day digits: rq 20260615 gives "15" and so field rq15.
            // The day's field is overwritten, while hj grows by n, so passes repeat the same total
            // just when the rebuild has reset hj.
            sheet.FieldByName(QStringLiteral("rq") + counts.FieldByName(QStringLiteral("rq")).AsString().mid(6, 2)).SetValue(n);
            sheet.FieldByName(QStringLiteral("hj")).SetValue(sheet.FieldByName(QStringLiteral("hj")).AsFloat() + n);
            sheet.Post();
        }
        // The edits were local until here; this sends them all in one call, within the timed pass.
        if (sheet.ApplyUpdates(-1) > 0) state.SkipWithError("apply failed");
    }
}
BENCHMARK(BM_DailyControlRebuild)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MonthlyBusinessReport(benchmark::State& state) {
    auto conn = server().net->connect();
    conn->open();
    int rows = 0;
    for (auto _ : state)
        rows = OpenListOver(conn.get(), QStringLiteral("dsp_pub"), FunnelSql("jyyb_generate"),
                            {{QStringLiteral("jxsh"), QStringLiteral("100001")},
                             {QStringLiteral("yf"), QStringLiteral("202606")}});
    state.counters["rows"] = rows;
}
BENCHMARK(BM_MonthlyBusinessReport)->Unit(benchmark::kMillisecond)->UseRealTime();

const char* const kAchievementTabs[] = {"tc_month", "tc_xsy", "tc_cx",  "lr_month", "lr_xsy", "lr_cx",  "bx_month", "sp_month",
                                        "zh_month", "aj_month", "bx_xsy", "sp_xsy", "zh_xsy", "aj_xsy", "margins"};

void BM_TargetAchievementTab(benchmark::State& state) {
    auto conn = server().net->connect();
    conn->open();
    const char* tab = kAchievementTabs[state.range(0)];
    state.SetLabel(tab);
    int rows = 0;
    for (auto _ : state)
        rows = OpenListOver(conn.get(), QStringLiteral("dsp_pub"), AchievementSql(tab, false), kYear);
    state.counters["rows"] = rows;
}
// Inclusive again, for the 15 entries of kAchievementTabs, and to be changed together with them.
BENCHMARK(BM_TargetAchievementTab)->DenseRange(0, 14)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // Created before anything else because Qt's event handling relies on an application object.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
