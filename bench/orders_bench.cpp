// The order list over the socket server: the search of the order list (every column of the dealer's
// orders of a year, newest first) opened into a dataset for 20k orders, and the dispatch statistics
// ("按发车") grouped over 200k order lines of the same year.
#include "appserver/appserver.h"
#include "appserver/backend/sqlite/sqlitedatabase.h"
#include "bench/loopbackserver.h"
#include "platform/data/clientdataset.h"
#include "platform/remote/socketconnection.h"

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tarvik;

namespace {

constexpr int kOrders = 20000;
// Gives 20000 * 10 = 200000 order lines for the statistics to group.
constexpr int kLinesPerOrder = 10;

// The base class makes the database, calls fill within one transaction and only then starts the
// servers on it.
struct OrderServer : FilledServer {
    OrderServer() : FilledServer(QStringLiteral("orders.db"), fill) {}

    static void fill(SqliteDatabase& db) {
        auto order = db.prepare(QString::fromUtf8(
            "insert into ddml (xszyh, zyh, jxsh, ddh, dhlx, dhsj, dhr, dhs, dhje, zt, sdcs, jhdd, shrxm, "
            "shrlxdh, dj, xsgsdm, fxc, swdb, khyd, dhz, sls, slje, ghs, fhs, dhbz) values (?1, '2026100001', "
            "'100001', ?2, ?3, ?4, '管理员', 10, 1250000, ?5, '杭州市', '浙江省杭州市西湖区示范路88号', "
            "'李娜', '13800000002', 'A', 'X01', '华东大区', '杭州办事处', ?6, '第一周', 8, 1000000, 6, 6, "
            "'演示数据：周发车计划')"));
        auto line = db.prepare(QString::fromUtf8(
            "insert into ddnr (xszyh, wlh, cx, xh, pzlx, ys, ns, cpms, xzj, dj, dhs, sls, ghs, fhs) values "
            "(?1, ?2, ?3, ?4, '豪华型', ?5, '黑色', ?6, ?7, 125000, 1, 1, 1, ?8)"));
        static const char* series[] = {"远澜S5", "远澜E3", "远澜S7", "远澜E5"};
        static const char* colours[] = {"珍珠白", "曜石黑", "星河灰", "烈焰红"};
        const QDate start(2026, 1, 1);
        for (int i = 0; i < kOrders; ++i) {
            // Nine padded digits keep text order equal to number order: without them B9 would sort
            // after B10, and "order by xszyh desc" would mix up the list. The order's lines are
            // bound to the same key.
            const QString xszyh = QStringLiteral("B%1").arg(i, 9, 10, QLatin1Char('0'));
            // The last day reached is 26 December, so every order lies within the year that both
            // benchmarks ask for.
            const QDate day = start.addDays(i % 360);
            order->reset();
            order->bind(1, xszyh);
            order->bind(2, QStringLiteral("M%1").arg(i, 9, 10, QLatin1Char('0')));
            order->bind(3, i % 5 == 0 ? QStringLiteral("特殊订货") : QStringLiteral("正常订货"));
            order->bind(4, day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("093000"));
            // Eleven states in turn: order 9 gets 9, order 10 gets A and order 11 starts again at
            // 0. The index stops at 10, the last character of the text.
            order->bind(5, QString(QLatin1Char("0123456789A"[i % 11])));
            order->bind(6, day.toString(QStringLiteral("yyyyMM")));
            while (order->step()) {
            }
            for (int k = 0; k < kLinesPerOrder; ++k) {
                const int c = (i + k) % 40;
                line->reset();
                line->bind(1, xszyh);
                line->bind(2, QStringLiteral("YL%1TAT26HHX").arg(c, 2, 10, QLatin1Char('0')));
                // The series changes with every c and the colour with every fourth: c = 6 gives
                // 远澜S7 in 曜石黑. That makes 16 pairs, so many orders share the same texts and the
                // grouping has lines to add up.
                line->bind(3, QString::fromUtf8(series[c % 4]));
                line->bind(4, QString::fromUtf8(series[c % 4]) + QString::fromUtf8(" 1.5T 自动豪华型"));
                line->bind(5, QString::fromUtf8(colours[(c / 4) % 4]));
                line->bind(6, QString::fromUtf8(series[c % 4]) + QString::fromUtf8(" 1.5T 自动豪华型 ") +
                                  QString::fromUtf8(colours[(c / 4) % 4]));
                line->bind(7, k % 3 == 0 ? QString::fromUtf8("全景天窗") : QString());
                // Every second line gets 1, the rest 0, so fhs sums to less than the other
                // quantities, which are 1 on every line.
                line->bind(8, k % 2);
                while (line->step()) {
                }
            }
        }
    }
};

// One filled database serves both benchmarks, however often the library calls them to settle the
// number of passes.
OrderServer& fixture() {
    static OrderServer f;
    return f;
}

void BM_Socket_OrderListOpen(benchmark::State& state) {
    auto conn = fixture().socket();
    // Opened before the loop, so that connecting is not measured. Each pass then uses a new
    // dataset, whose making and clearing are part of the time.
    conn->open();
    for (auto _ : state) {
        ClientDataSet cds;
        cds.SetRemoteServer(conn.get());
        cds.SetProviderName(QStringLiteral("dsp_ddcl"));
        // Only the day part of dhsj is compared: 20261226093000 counts as 20261226, so the time of
        // day cannot push an order past :d2.
        cds.SetCommandText(
            QStringLiteral("select * from ddml where jxsh = :jxsh and substr(dhsj, 1, 8) >= :d1 and "
                           "substr(dhsj, 1, 8) <= :d2 order by xszyh desc"));
        cds.ParamByName(QStringLiteral("jxsh")).value = QStringLiteral("100001");
        cds.ParamByName(QStringLiteral("d1")).value = QStringLiteral("20260101");
        cds.ParamByName(QStringLiteral("d2")).value = QStringLiteral("20261231");
        cds.Open();
        // Every filled order belongs to this dealer and year, so any other count means that the
        // list is incomplete.
        if (cds.RecordCount() != kOrders) state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * kOrders);
}
BENCHMARK(BM_Socket_OrderListOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Socket_DispatchStatistics(benchmark::State& state) {
    auto conn = fixture().socket();
    conn->open();
    for (auto _ : state) {
        ClientDataSet cds;
        cds.SetRemoteServer(conn.get());
        cds.SetProviderName(QStringLiteral("dsp_pub"));
        // A null quantity is added as 0. Without coalesce, a group holding nothing but nulls would
        // get a null sum instead of 0.
        cds.SetCommandText(QStringLiteral(
            "select ns, cpms, xh, pzlx, ys, xzj, abs, sum(coalesce(dhs, 0)) as dhs, sum(coalesce(sls, 0)) as "
            "sls, "
            "sum(coalesce(ghs, 0)) as ghs, sum(coalesce(fhs, 0)) as fhs from view_ddtj_01 where jxsh = :jxsh "
            "and substr(dhsj, 1, 8) >= :d1 and substr(dhsj, 1, 8) <= :d2 group by ns, cpms, xh, pzlx, ys, "
            "xzj, "
            "abs order by xh, ys, pzlx"));
        cds.ParamByName(QStringLiteral("jxsh")).value = QStringLiteral("100001");
        cds.ParamByName(QStringLiteral("d1")).value = QStringLiteral("20260101");
        cds.ParamByName(QStringLiteral("d2")).value = QStringLiteral("20261231");
        cds.Open();
        // The number of groups follows from the mix of filled texts and from the view, so only an
        // empty answer is taken as a failure.
        if (cds.RecordCount() == 0) state.SkipWithError("no groups");
    }
    // Counts the 200000 lines that were filled, not the far fewer groups that come back.
    state.SetItemsProcessed(state.iterations() * kOrders * kLinesPerOrder);
}
BENCHMARK(BM_Socket_DispatchStatistics)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The 220000 rows are written here, ahead of the first benchmark.
    fixture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
