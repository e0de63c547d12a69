// The stock list over the socket server: the detail search of the stock list (every column of the
// dealer's stock rows, ordered by receiving time) opened into a dataset with the stock-age and
// interest-cost fields computed per row, for 10k and 100k stock rows; beside it the warehouse shares
// statistic over the same stock. STOCK_BENCH_INDEX=1 adds an index on (jxsh, ysrksj) to compare.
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

// Also the largest row limit of the list benchmark and the total behind the warehouse percentages,
// so these follow when it changes.
constexpr int kRows = 100000;

// A dealer database with the full schema and kRows stock rows of dealer "100001" (plus 1,000 of
// another dealer), realistic in width: series, models, colours, Chinese remarks, stamps and prices.
struct StockServer : FilledServer {
    // fill is static because it is handed to the base constructor, when no StockServer object is
    // complete yet.
    StockServer() : FilledServer(QStringLiteral("stock.db"), fill) {}

    static void fill(SqliteDatabase& db) {
        // Prepared once and rebound for each row; columns that don't vary are literals in the
        // statement.
        auto st = db.prepare(QString::fromUtf8(
            "insert into jxs_clkc (jxsh, fgsh, xszyh, ydh, wlh, pp, cx, xh, ys, dph, fdjh, bsxh, hgzh, "
            "pch, kw, "
            "ysrksj, zt, ysr, bz, sfxyc, jj, xsj, pzlx, xzj, ns, scrq) values (?1, ?2, '2026120001', "
            "'YD26120501', ?3, '远澜', ?4, ?5, ?6, ?7, ?8, 'N2600101', ?9, 'P2612001', ?10, ?11, ?12, "
            "'李娜', '演示数据：到店后检查漆面，随车工具齐全', '否', ?13, ?14, '豪华型', 'A01,B02', "
            "'黑色', "
            "'20261025')"));
        static const char* series[] = {"远澜S5", "远澜E3", "远澜S7", "远澜E5"};
        static const char* colours[] = {"珍珠白", "曜石黑", "星河灰", "烈焰红"};
        const QDate start(2025, 1, 1);
        // The last 1000 rows go to dealer 100002, which gives the jxsh condition of both queries
        // something to exclude.
        for (int i = 0; i < kRows + 1000; ++i) {
            st->reset();
            st->bind(1, i < kRows ? QStringLiteral("100001") : QStringLiteral("100002"));
            st->bind(2, i % 5 == 0 ? QStringLiteral("10000101") : QString());
            st->bind(3, QStringLiteral("YL%1TAT26HHX").arg(i % 40, 2, 10, QLatin1Char('0')));
            st->bind(4, QString::fromUtf8(series[i % 4]));
            st->bind(5, QString::fromUtf8(series[i % 4]) + QString::fromUtf8(" 1.5T 自动豪华型"));
            // Dividing by 4 first moves the colour on only after all four series have passed, so
            // all 16 pairs occur. With i % 4 each series would have a single colour.
            st->bind(6, QString::fromUtf8(colours[(i / 4) % 4]));
            st->bind(7, QStringLiteral("LYL%1").arg(i, 14, 10, QLatin1Char('0')));
            st->bind(8, QStringLiteral("E15T%1").arg(i, 8, 10, QLatin1Char('0')));
            st->bind(9, QStringLiteral("WCA%1").arg(i, 9, 10, QLatin1Char('0')));
            st->bind(10, QStringLiteral("A-%1").arg(i % 60, 2, 10, QLatin1Char('0')));
            // Dates run from 20250101 to 20261201 and then repeat. The fixed-width stamp, such as
            // 20250101101500, sorts as text in time order.
            st->bind(11,
                     start.addDays(i % 700).toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("101500"));
            st->bind(12, QString::number(i % 10 == 0 ? 1 : 0));
            st->bind(13, 125000.0 + (i % 50) * 500);
            st->bind(14, 139800.0 + (i % 50) * 500);
            while (st->step()) {
            }
        }
        // Only the variable's presence counts, so even a value of 0 adds the index. It is built
        // once, after all rows are in.
        if (qEnvironmentVariableIsSet("STOCK_BENCH_INDEX"))
            db.execScript(QStringLiteral("create index ix_bench_clkc on jxs_clkc (jxsh, ysrksj)"));
    }
};

// Built on the first call and then shared by all benchmarks, which only read from it.
StockServer& fixture() {
    static StockServer f;
    return f;
}

// The list's dataset: the stock age and interest cost computed for each row it loads.
void prepare(ClientDataSet& cds, AppServerConnection& conn) {
    // The dataset is given the connection's address, so the connection must stay alive as long as
    // the dataset uses it.
    cds.SetRemoteServer(&conn);
    cds.SetProviderName(QStringLiteral("dsp_kcgl"));
    cds.AddCalcField(QStringLiteral("kl"), FieldType::Integer);
    cds.AddCalcField(QStringLiteral("lxcb"), FieldType::Float);
    // A fixed date keeps the computed ages the same on whatever day the benchmark runs: 16 to 715
    // days for the rows of fill.
    const QDate today(2026, 12, 17);
    // today is captured by value because the handler is called after prepare has returned.
    cds.OnCalcFields = [today](ClientDataSet& ds) {
        // The first eight characters are the date part: 20250101101500 gives 1 January 2025 and an
        // age of 715 days. A stamp that doesn't parse leaves the age null.
        const QDate d = QDate::fromString(ds.FieldByName(QStringLiteral("ysrksj")).AsString().left(8),
                                          QStringLiteral("yyyyMMdd"));
        ds.FieldByName(QStringLiteral("kl")).SetValue(d.isValid() ? QVariant(d.daysTo(today)) : QVariant());
        // Six percent of the row's jj, so 125000 gives 7500.
        ds.FieldByName(QStringLiteral("lxcb"))
            .SetValue(ds.FieldByName(QStringLiteral("jj")).AsFloat() * 6.0 / 100);
    };
}

void BM_Socket_StockListOpen(benchmark::State& state) {
    auto conn = fixture().socket();
    conn->open();
    const qint64 n = state.range(0);
    for (auto _ : state) {
        // A new dataset for each iteration makes every open load all its rows again.
        ClientDataSet cds;
        prepare(cds, *conn);
        cds.SetCommandText(
            QStringLiteral("select * from jxs_clkc where jxsh = :jxsh order by ysrksj limit :n"));
        cds.ParamByName(QStringLiteral("jxsh")).value = QStringLiteral("100001");
        cds.ParamByName(QStringLiteral("n")).value = n;
        cds.Open();
        if (cds.RecordCount() != n) state.SkipWithError("wrong row count");
        // Reading a computed field and passing it on keeps the compiler from discarding the
        // result.
        benchmark::DoNotOptimize(cds.FieldByName(QStringLiteral("kl")).Value());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
// Wall-clock time is used because waiting on the socket costs this thread hardly any CPU time.
BENCHMARK(BM_Socket_StockListOpen)->Arg(10000)->Arg(kRows)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Socket_WarehouseShares(benchmark::State& state) {
    auto conn = fixture().socket();
    conn->open();
    for (auto _ : state) {
        ClientDataSet cds;
        cds.SetRemoteServer(conn.get());
        cds.SetProviderName(QStringLiteral("dsp_kctj"));
        // The dealer's 100000 rows over 60 places give groups of 1667 or 1666, and both shares
        // round to 1.67. The rounded shares therefore add up to 100.2.
        cds.SetCommandText(
            QStringLiteral("select kw, count(*) as kwkcs, cast(round(cast(count(*) * 100.0 / :total as "
                           "numeric(18,6)), 2) as "
                           "numeric(18,2)) as kwbfb from jxs_clkc where jxsh = :jxsh group by kw"));
        cds.ParamByName(QStringLiteral("jxsh")).value = QStringLiteral("100001");
        cds.ParamByName(QStringLiteral("total")).value = double(kRows);
        cds.Open();
        // fill numbers the places with i % 60, so a change there must be matched here.
        if (cds.RecordCount() != 60) state.SkipWithError("wrong group count");
    }
}
BENCHMARK(BM_Socket_WarehouseShares)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Filling the database here keeps that work out of the first benchmark that asks for the
    // fixture.
    fixture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
