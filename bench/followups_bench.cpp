// What follows the orders over the socket server: the entries of one current account of the
// dealer ("往来帐查询", 100k entries of a year read into a dataset) and the settlement list ("结算单",
// every column of 20k orders settled this year) as their forms ask for them.
#include "appserver/appserver.h"
#include "appserver/backend/sqlite/sqlitedatabase.h"
#include "bench/loopbackserver.h"
#include "platform/data/clientdataset.h"
#include "platform/remote/socketconnection.h"

#include <QCoreApplication>
#include <QDate>
#include <benchmark/benchmark.h>

using namespace tarvik;

namespace {

// The fill loop writes this many entries and BM_Socket_AccountEntries expects exactly as many
// back, so a change to the filled days or to the period asked for must keep every entry inside
// that period.
constexpr int kEntries = 100000;
constexpr int kOrders = 20000;

// The base constructor runs fill in its own transaction and opens the application server on the
// file afterwards. As fill is static, it can be passed on before this object is fully built, and
// it must not rely on any member.
struct FollowUpServer : FilledServer {
    FollowUpServer() : FilledServer(QStringLiteral("followups.db"), fill) {}

    static void fill(SqliteDatabase& db) {
        auto entry = db.prepare(QString::fromUtf8(
            "insert into wlz (jxsh, xsgsdm, bh, sj, pzh, zy, yf, ys, ye) values ('100001', ?1, ?2, ?3, ?4, "
            "'订单结算扣款', ?5, ?6, ?7)"));
        const QDate start(2026, 1, 1);
        // The running balance is carried from entry to entry: 50000, 30000, 10000, then 60000, so
        // every three entries add 10000.
        double balance = 0;
        for (int i = 0; i < kEntries; ++i) {
            const double in = i % 3 == 0 ? 50000 : 0, out = i % 3 == 0 ? 0 : 20000;
            balance += in - out;
            // The statement is prepared once and reused; all seven values are bound again on each
            // pass, so none is left over from the entry before.
            entry->reset();
            entry->bind(1, i % 10 == 0 ? QStringLiteral("X02") : QStringLiteral("X01"));
            // Zero-padding to ten digits makes the text order of bh the same as the number order,
            // which the benchmark's "order by bh" depends on.
            entry->bind(2, QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0')));
            // Days wrap after 360: entry 359 falls on 20261226 and entry 360 on 20260101 again.
            // All stay within 2026, but they do not rise with bh.
            entry->bind(3, start.addDays(i % 360).toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("093000"));
            entry->bind(4, QStringLiteral("PZ%1").arg(i, 8, 10, QLatin1Char('0')));
            entry->bind(5, in);
            entry->bind(6, out);
            entry->bind(7, balance);
            while (entry->step()) {
            }
        }
        auto order = db.prepare(QString::fromUtf8(
            "insert into ddml (xszyh, jxsh, ddh, dhlx, dhsj, dhr, dhs, dhje, zt, xsgsdm, khyd, sls, slje, ghs, flf, "
            "khzcf, wlyyf, xzf, shr, shsj, gzr, gzsj, syckje) values (?1, '100001', ?2, '正常订货', ?3, '管理员', 8, "
            "1000000, '8', 'X01', ?4, 8, 1000000, 8, 8000, 2000, 1200, 6000, '管理员', ?5, '管理员', ?5, 980000)"));
        for (int i = 0; i < kOrders; ++i) {
            // Only 340 days are used because the settlement comes 20 days later: the last order
            // day, 6 December, is settled on 26 December, still in the same year.
            const QDate day = start.addDays(i % 340);
            order->reset();
            order->bind(1, QStringLiteral("S%1").arg(i, 9, 10, QLatin1Char('0')));
            order->bind(2, QStringLiteral("M%1").arg(i, 9, 10, QLatin1Char('0')));
            order->bind(3, day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("093000"));
            order->bind(4, day.toString(QStringLiteral("yyyyMM")));
            order->bind(5, day.addDays(20).toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("150000"));
            while (order->step()) {
            }
        }
    }
};

// Built on the first call and kept until the program ends, so repeated runs of a benchmark share
// one filled database.
FollowUpServer& fixture() {
    static FollowUpServer f;
    return f;
}

void BM_Socket_AccountEntries(benchmark::State& state) {
    auto conn = fixture().socket();
    conn->open();
    for (auto _ : state) {
        ClientDataSet cds;
        cds.SetRemoteServer(conn.get());
        cds.SetProviderName(QStringLiteral("dsp_wlzcx"));
        // The inner select cuts sj to its first eight characters. Compared whole, an entry of
        // 20261231093000 would sort after :d2 and be lost; as 20261231 it stays in.
        cds.SetCommandText(QStringLiteral(
            "select * from (select substr(sj, 1, 8) as rq, pzh, zy, yf, ys, ye, bh, xsgsdm from wlz where jxsh = "
            ":jxsh) e where rq >= :d1 and rq <= :d2 order by bh"));
        cds.ParamByName(QStringLiteral("jxsh")).value = QStringLiteral("100001");
        cds.ParamByName(QStringLiteral("d1")).value = QStringLiteral("20260101");
        cds.ParamByName(QStringLiteral("d2")).value = QStringLiteral("20261231");
        cds.Open();
        if (cds.RecordCount() != kEntries) state.SkipWithError("wrong row count");
    }
    // Counts rows, not openings, so the reported rate is entries per second.
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_Socket_AccountEntries)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Socket_SettlementList(benchmark::State& state) {
    auto conn = fixture().socket();
    conn->open();
    for (auto _ : state) {
        ClientDataSet cds;
        cds.SetRemoteServer(conn.get());
        cds.SetProviderName(QStringLiteral("dsp_ddml"));
        // The earliest settlement is 20260121, so the lower bound alone lets through all kOrders
        // orders.
        cds.SetCommandText(
            QStringLiteral("select * from ddml where jxsh = :jxsh and substr(shsj, 1, 8) >= :d1 order by xszyh"));
        cds.ParamByName(QStringLiteral("jxsh")).value = QStringLiteral("100001");
        cds.ParamByName(QStringLiteral("d1")).value = QStringLiteral("20260101");
        cds.Open();
        if (cds.RecordCount() != kOrders) state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * kOrders);
}
BENCHMARK(BM_Socket_SettlementList)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Fills the database before any benchmark starts, whichever one is selected.
    fixture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
