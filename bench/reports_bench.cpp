// The daily stock-sales report over a large dealer: 100k new-car contracts invoiced over two years,
// 20k stock vehicles with their daily snapshots of November 2026, 20k stock-in lines, a price list of
// 10 series. The report for November by day and series through the socket server (sp_jxsjxcrb), and
// the daily report's workbook of that month for the 10 series filled from its template; the sales order
// statistics' summary tabs over a year of invoicing days and the first detail list (a month and a year).
#include "appserver/appserver.h"
#include "appserver/backend/sqlite/sqlitedatabase.h"
#include "bench/loopbackserver.h"
#include "buildpaths.h"
#include "platform/data/clientdataset.h"
#include "platform/remote/socketconnection.h"
#include "reports/stocksalesbooks.h"
#include "reports/xsddtjsql.h"

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tarvik;

namespace {

// Measures report queries through a socket, and the writing of a workbook from a fetched report,
// over one generated SQLite database. ReportServer fills that database and fixture() keeps the
// single instance, which main builds before the benchmarks start. The November report goes through
// openNovember, which both daily report benchmarks share, while the order statistics build their
// SQL and take parameters from orderFilter. The expected row counts rest on what fill writes, so
// the two have to change together.
constexpr int kContracts = 100000;
constexpr int kStock = 20000;
constexpr int kSeries = 10;

// Contracts, stock, snapshots and the price list all take their series name from here, so their
// rows join on equal text: 3 gives 远澜S3.
QString seriesName(int i) {
    return QString::fromUtf8("远澜S%1").arg(i);
}

// fill is static because it is handed to the base constructor, which runs before the derived
// object exists.
struct ReportServer : FilledServer {
    ReportServer() : FilledServer(QStringLiteral("reports.db"), fill) {}

    // Prepares, binds and runs one statement. List positions start at 0 and parameters at 1, so
    // values[0] goes to ?1. It prepares anew on each call, which is why the large loops below keep
    // their own prepared statements.
    static void run(SqliteDatabase& db, const QString& sql, const QVariantList& values) {
        auto st = db.prepare(sql);
        for (qsizetype i = 0; i < values.size(); ++i)
            st->bind(int(i) + 1, values[i]);
        while (st->step()) {
        }
    }

    static void fill(SqliteDatabase& db) {
        run(db, QString::fromUtf8("insert into jxsk (jxsh, jxsjc) values ('100001', '远澜示范店')"), {});
        auto price = db.prepare(QStringLiteral("insert into pzjg (wlh, jxsh, cx, xh, ys, zt) values (?1, '100001', ?2, "
                                               "?3, ?4, '1')"));
        // 10 series with 4 models and 3 colours each make 120 price rows, from W000 to W932.
        for (int s = 0; s < kSeries; ++s)
            for (int m = 0; m < 4; ++m)
                for (int c = 0; c < 3; ++c) {
                    price->reset();
                    price->bind(1, QStringLiteral("W%1%2%3").arg(s).arg(m).arg(c));
                    price->bind(2, seriesName(s));
                    price->bind(3, QStringLiteral("M%1-%2").arg(s).arg(m));
                    price->bind(4, QStringLiteral("C%1").arg(c));
                    while (price->step()) {
                    }
                }
        auto contract = db.prepare(QString::fromUtf8(
            "insert into xsht (htbh, jxsh, dph, cx, xh, clys, ywlx, zt, kprq, ygck, jj, xstj, xslx, gcyt) values "
            "(?1, '100001', ?2, ?3, ?4, ?5, '新车销售', '4', ?6, 139800, 125000, '外销', '展厅', '家用')"));
        const QDate first(2025, 1, 1);
        // Series, model and colour come from i % 10, i % 4 and i % 3, which repeat together after
        // 60 rows. Contracts therefore use 60 of the 120 price rows: an even series has models 0
        // and 2, an odd one 1 and 3.
        for (int i = 0; i < kContracts; ++i) {
            const int s = i % kSeries;
            contract->reset();
            contract->bind(1, QStringLiteral("H%1").arg(i, 9, 10, QLatin1Char('0')));
            // Contract vehicles begin with V and stock vehicles with S, so the two sets never
            // share a dph.
            contract->bind(2, QStringLiteral("V%1").arg(i, 9, 10, QLatin1Char('0')));
            contract->bind(3, seriesName(s));
            contract->bind(4, QStringLiteral("M%1-%2").arg(s).arg(i % 4));
            contract->bind(5, QStringLiteral("C%1").arg(i % 3));
            // 730 days cover 2025 and 2026. As 730 is a multiple of 10, all contracts of one day
            // belong to one series: day offset 14 has series 4 alone. The first 720 days get 137
            // contracts, the last ten 136.
            contract->bind(6, first.addDays(i % 730).toString(QStringLiteral("yyyyMMdd")));
            while (contract->step()) {
            }
        }
        // The single head R1 to which all 20,000 stock-in lines below belong.
        run(db, QStringLiteral("insert into jxsrkml (zyh, jxsh) values ('R1', '100001')"), {});
        auto stock = db.prepare(QStringLiteral(
            "insert into jxs_clkc (dph, jxsh, cx, xh, ys, zt, jj, ysrksj) values (?1, '100001', ?2, ?3, ?4, ?5, 125000, ?6)"));
        auto line = db.prepare(QStringLiteral(
            "insert into jxsrknr (zyh, jxsh, dph, cx, xh, clys, kdrq, jj) values ('R1', '100001', ?1, ?2, ?3, ?4, ?5, "
            "125000)"));
        auto day = db.prepare(QStringLiteral(
            "insert into jxs_clkc_day (dph, jxsh, cx, xh, ys, zt, rq, sl, jj, rkrq, htzt) values (?1, '100001', ?2, "
            "?3, ?4, ?5, ?6, 1, 125000, ?7, '0')"));
        for (int i = 0; i < kStock; ++i) {
            const int s = i % kSeries;
            const QString vin = QStringLiteral("S%1").arg(i, 9, 10, QLatin1Char('0'));
            // Stock-in dates run from 20260601 to 20261028, so each vehicle is in stock before the
            // first snapshot of November.
            const QString in = QDate(2026, 6, 1).addDays(i % 150).toString(QStringLiteral("yyyyMMdd"));
            stock->reset();
            stock->bind(1, vin);
            stock->bind(2, seriesName(s));
            stock->bind(3, QStringLiteral("M%1-%2").arg(s).arg(i % 4));
            stock->bind(4, QStringLiteral("C%1").arg(i % 3));
            // i % 10 is also the series number, so state 3 falls on all 2,000 vehicles of series 0
            // and on no others. The snapshots below repeat this test and must keep agreeing with
            // it.
            stock->bind(5, i % 10 == 0 ? QStringLiteral("3") : QStringLiteral("0"));
            stock->bind(6, in + QStringLiteral("090000"));
            while (stock->step()) {
            }
            line->reset();
            line->bind(1, vin);
            line->bind(2, seriesName(s));
            line->bind(3, QStringLiteral("M%1-%2").arg(s).arg(i % 4));
            line->bind(4, QStringLiteral("C%1").arg(i % 3));
            line->bind(5, in);
            while (line->step()) {
            }
            // One snapshot per vehicle and day of November, 600,000 rows in all and by far the
            // largest part of the fill.
            for (int d = 1; d <= 30; ++d) {
                day->reset();
                day->bind(1, vin);
                day->bind(2, seriesName(s));
                day->bind(3, QStringLiteral("M%1-%2").arg(s).arg(i % 4));
                day->bind(4, QStringLiteral("C%1").arg(i % 3));
                day->bind(5, i % 10 == 0 ? QStringLiteral("3") : QStringLiteral("0"));
                day->bind(6, QDate(2026, 11, d).toString(QStringLiteral("yyyyMMdd")));
                day->bind(7, in);
                while (day->step()) {
                }
            }
        }
    }
};

// One instance for the whole run, as filling is far too slow to repeat for each benchmark.
ReportServer& fixture() {
    static ReportServer f;
    return f;
}

// Opens the report into cds. The arguments stand in the command text itself, and the two dates
// must match the days for which fill writes snapshots.
void openNovember(ClientDataSet& cds, SocketConnection* conn) {
    cds.SetRemoteServer(conn);
    cds.SetProviderName(QStringLiteral("dsp_pub"));
    cds.SetCommandText(QStringLiteral("exec sp_jxsjxcrb '20261101', '20261130', '100001', '', '', '', '', 'cx', '1'"));
    cds.Open();
}

void BM_Socket_DailyReportMonthByDay(benchmark::State& state) {
    auto conn = fixture().socket();
    conn->open();
    for (auto _ : state) {
        // A new dataset in each pass, so that opening it fetches the report again.
        ClientDataSet cds;
        openNovember(cds, conn.get());
        // 30 days times 10 series gives 300 rows, one for each pair, even though a given day has
        // contracts of a single series.
        if (cds.RecordCount() != 30 * kSeries) state.SkipWithError("wrong row count");
    }
}
BENCHMARK(BM_Socket_DailyReportMonthByDay)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DailyWorkbookTenSeries(benchmark::State& state) {
    auto conn = fixture().socket();
    conn->open();
    ClientDataSet rows;
    // Fetched once before the loop, so the timing covers the writing of the workbook and not the
    // query.
    openNovember(rows, conn.get());
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("book.xls"));
    const QString templ = QStringLiteral(TARVIK_RESOURCES) + QString::fromUtf8("/excel/销售日报_模板.xls");
    for (auto _ : state) {
        QString error;
        // The result is compared with the number of series, 10; with any other result the
        // benchmark reports the text left in error. Each pass writes to the same target path.
        if (WriteDailyStockSalesBook(rows, QStringLiteral("202611"), QStringLiteral("30"), templ, target, &error) !=
            kSeries)
            state.SkipWithError(error.toUtf8().constData());
    }
}
BENCHMARK(BM_DailyWorkbookTenSeries)->Unit(benchmark::kMillisecond)->UseRealTime();

// The order statistics' filter with every box empty, over the invoicing days of a range.
Params orderFilter(const QString& from, const QString& to) {
    Params p;
    for (const char* name :
         {"zt", "yhmc", "lxrdh", "cx", "ywlx", "xsy", "xslx", "xstj", "fgsh", "cwzt", "dph"})
        p.append({QLatin1String(name), QString()});
    p.append({QStringLiteral("jxsh"), QStringLiteral("100001")});
    p.append({QStringLiteral("d1"), from});
    p.append({QStringLiteral("d2"), to});
    // The same range is given three times: as d1 and d2, as q1 and q2, and by month as m1 and m2.
    // The months are the first six characters, so "20250131" becomes "202501" and the arguments
    // must be in yyyyMMdd form.
    p.append({QStringLiteral("q1"), from});
    p.append({QStringLiteral("q2"), to});
    p.append({QStringLiteral("m1"), from.left(6)});
    p.append({QStringLiteral("m2"), to.left(6)});
    return p;
}

const char* const kOrderSummaries[] = {
    "by_day",    "by_month",          "by_salesperson", "by_source",    "by_status", "by_payment",
    "by_series", "by_model",          "by_ordering",    "by_insurance", "by_plates", "by_decoration",
    "by_loan",   "stock_sales_month", "by_insurer",     "by_guarantor", "by_bank",   "by_supplier"};

void BM_Socket_OrderSummaryTabYear(benchmark::State& state) {
    auto conn = fixture().socket();
    conn->open();
    const QString tab = QLatin1String(kOrderSummaries[state.range(0)]);
    state.SetLabel(tab.toStdString());
    // Not const, because OrderCountsByTypeSql receives its address. The list has to be complete
    // before that call and is sent as it stands afterwards.
    Params all = orderFilter(QStringLiteral("20250101"), QStringLiteral("20251231"));
    QString sql;
    // These two tabs have a builder of their own, with a flag that tells months from days. The
    // type passed to it, 展厅, is the xslx that fill gives each contract.
    if (tab == QLatin1String("by_day") || tab == QLatin1String("by_month"))
        sql = OrderCountsByTypeSql(tab == QLatin1String("by_month"), OrderDate::Invoicing,
                                   {QString::fromUtf8("展厅")}, &all);
    else
        sql = OrderSql(tab.toLatin1().constData(), OrderDate::Invoicing);
    // The SQL is ready before the loop, so the passes time just the request and its rows.
    for (auto _ : state)
        benchmark::DoNotOptimize(OpenListOver(conn.get(), QStringLiteral("dsp_httj"), sql, all));
}
// Inclusive, for the 18 entries of kOrderSummaries; adjust it whenever that array changes.
BENCHMARK(BM_Socket_OrderSummaryTabYear)->DenseRange(0, 17)->Unit(benchmark::kMillisecond)->UseRealTime();

// 销售明细1 of a month (about 4k contracts) and of a year (50k).
void BM_Socket_OrderSalesList(benchmark::State& state) {
    auto conn = fixture().socket();
    conn->open();
    const bool year = state.range(0) == 1;
    // With 137 contracts on each day of 2025, January holds 31 x 137 = 4,247 and the year 365 x
    // 137 = 50,005.
    const Params all = orderFilter(QStringLiteral("20250101"),
                                   year ? QStringLiteral("20251231") : QStringLiteral("20250131"));
    const QString sql = OrderSql("sales1", OrderDate::Invoicing);
    for (auto _ : state)
        if (OpenListOver(conn.get(), QStringLiteral("dsp_httj"), sql, all) == 0)
            state.SkipWithError("no rows");
}
BENCHMARK(BM_Socket_OrderSalesList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Fills the database before the first benchmark starts, whichever benchmarks the command line
    // selects.
    fixture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
