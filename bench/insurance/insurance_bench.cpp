// Insurance agency and accessory stock: the policy list's search over 100k policies through the socket
// server and in process (what the socket adds), and a 10k-row accessory stock sheet read and stored in
// one transaction in process.
#include "appserver/appserver.h"
#include "appserver/backend/sqlite/sqlitedatabase.h"
#include "appserver/clock.h"
#include "bench/loopbackserver.h"
#include "insurance/bxsql.h"
#include "insurance/kccx.h"
#include "platform/data/clientdataset.h"
#include "platform/office/spreadsheet.h"
#include "platform/remote/appserverconnection.h"
#include "platform/remote/socketconnection.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tarvik;

namespace {

// Both the fill and the final row check in openPolicyList use this number.
constexpr int kPolicies = 100000;

// A dealer database holding kPolicies policies of one month.
struct PolicyServer {
    // Members are destroyed in reverse order: the socket server goes before the application server
    // it refers to, and the folder with the database file goes last. Keep this order of
    // declaration.
    QTemporaryDir dir;
    std::unique_ptr<AppServer> server;
    std::unique_ptr<LoopbackServer> net;

    PolicyServer() {
        const QString path = dir.filePath(QStringLiteral("policies.db"));
        AppServer::initDatabase(path);
        {
            // The block ends the statement, the transaction and this connection before the
            // application server opens the same file.
            SqliteDatabase db(path);
            // One transaction covers all the inserts; otherwise SQLite would commit each of the
            // 100000 on its own, and the fill would take far longer.
            Transaction txn(db, true);
            auto st = db.prepare(QString::fromUtf8(
                "insert into bxdl (jxsh, fgsh, bdhm, htbh, jdrq, zt, tbr, sbr, cbgs, tbrq, jbrq, lxdh, dph, xsy, hj, ss) "
                "values ('100001', '', ?1, '', '20261201', '0', ?2, ?2, '远澜示范财产保险', ?3, '20271201', "
                "'13900000000', ?4, '张伟', 5000, 4800)"));
            for (int i = 0; i < kPolicies; ++i) {
                st->reset();
                st->bind(1, QStringLiteral("BD%1").arg(i, 10, 10, QLatin1Char('0')));
                st->bind(2, QString::fromUtf8("投保人%1").arg(i % 997));
                st->bind(3, QStringLiteral("202612%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')));
                // The day runs from 01 to 28 and wraps: policy 27 gets 20261228, policy 28 gets
                // 20261201. So every policy lies between the d1 and d2 of the search.
                st->bind(4, QStringLiteral("LVIN%1").arg(i, 13, 10, QLatin1Char('0')));
                while (st->step()) {
                }
            }
            // Other connections see the rows only once they are committed, so this must come
            // before the server reads them.
            txn.commit();
        }
        server = std::make_unique<AppServer>(path);
        server->setLoginRequired(false); // the benchmark measures the list, not the login
        net = std::make_unique<LoopbackServer>(*server);
    }
};

// Filled on the first call, which both list benchmarks make before their timed loop. A run that
// selects only the stock import never pays for it.
PolicyServer& policyServer() {
    static PolicyServer f;
    return f;
}

// The list's search over the month, as the form composes it, into a dataset over the connection.
void openPolicyList(benchmark::State& state, AppServerConnection* conn) {
    // More conditions are appended with "and", so the text from BxSql must end inside a where
    // clause. Some 3570 policies share each day, and bdhm settles their order.
    const QString sql =
        BxSql("policies") + QStringLiteral(" and tbrq between :d1 and :d2 order by tbrq, bdhm");
    // Declared outside the loop so that the check after it can look at the count of the last
    // opening without adding to the measured time.
    int rows = 0;
    for (auto _ : state) {
        ClientDataSet cds;
        cds.SetRemoteServer(conn);
        cds.SetProviderName(QStringLiteral("dsp_bxdl"));
        cds.SetCommandText(sql);
        cds.ParamByName(QStringLiteral("jxsh")).value = QStringLiteral("100001");
        cds.ParamByName(QStringLiteral("d1")).value = QStringLiteral("20261201");
        cds.ParamByName(QStringLiteral("d2")).value = QStringLiteral("20261231");
        cds.Open();
        rows = cds.RecordCount();
    }
    if (rows != kPolicies) state.SkipWithError("wrong row count");
    state.counters["rows"] = rows;
}

void BM_Socket_PolicyList(benchmark::State& state) {
    // The connection is made and opened before the loop, so connecting is not part of the measured
    // time.
    auto conn = policyServer().net->connect();
    conn->open();
    openPolicyList(state, conn.get());
}
BENCHMARK(BM_Socket_PolicyList)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same without the socket: what the server's stepping and the dataset cost alone.
void BM_InProcess_PolicyList(benchmark::State& state) {
    // Names the same server object as LoopbackServer::connect and uses the same database, so the
    // two list benchmarks differ only in the way the data travels.
    InProcessConnection conn(policyServer().server.get(), QString::fromLatin1(kMainServerObject));
    openPolicyList(state, &conn);
}
BENCHMARK(BM_InProcess_PolicyList)->Unit(benchmark::kMillisecond)->UseRealTime();

// Writes a heading into row 0 and the stock into rows 1 to rows, columns 1 to 10, leaving column 0
// empty; answers the path of the saved workbook.
QString stockSheet(const QString& dir, int rows) {
    Workbook wb;
    Sheet& sheet = wb.addSheet(QStringLiteral("sheet1"));
    sheet.setValue(0, 1, QString::fromUtf8("分厂"));
    for (int r = 1; r <= rows; ++r) {
        sheet.setValue(r, 1, r % 2 ? QStringLiteral("01") : QStringLiteral("02"));
        sheet.setValue(r, 2, QString::fromUtf8(r % 3 ? "精品" : "养护品"));
        // The code is different in every row, JP000001 for the first, while the other columns
        // repeat in short cycles.
        sheet.setValue(r, 3, QStringLiteral("JP%1").arg(r, 6, 10, QLatin1Char('0')));
        sheet.setValue(r, 4, QString::fromUtf8("精品%1").arg(r % 97));
        // Quantities run from 0 to 39, so every fortieth row has a stock of zero.
        sheet.setValue(r, 5, double(r % 40));
        sheet.setValue(r, 6, QString::fromUtf8("个"));
        sheet.setValue(r, 7, 100.0 + r % 300);
        sheet.setValue(r, 8, QString::fromUtf8("远澜S5"));
        sheet.setValue(r, 9, QStringLiteral("A-%1").arg(r % 90));
        sheet.setValue(r, 10, QString::fromUtf8("远澜配件"));
    }
    const QString path = dir + QStringLiteral("/stock.xlsx");
    wb.save(path);
    return path;
}

void BM_StockImport(benchmark::State& state) {
    const int rows = int(state.range(0));
    for (auto _ : state) {
        // Making the database, the server and the sheet is kept out of the measured time. Each
        // pass gets a new folder, so no import meets rows stored by an earlier one.
        state.PauseTiming();
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("dealer.db"));
        AppServer::initDatabase(db);
        AppServer server(db);
        server.setLoginRequired(false); // the benchmark measures the import, not the login
        InProcessConnection conn(&server, QString::fromLatin1(kAfterSalesServerObject));
        const QString path = stockSheet(dir.path(), rows);
        state.ResumeTiming();
        QVector<StockSheetRow> sheetRows;
        QString error;
        // Times the reading alone, in whole milliseconds; what remains of the total is mostly the
        // storing.
        QElapsedTimer reading;
        reading.start();
        if (!ReadStockSheet(path, &sheetRows, &error)) state.SkipWithError("sheet not read");
        state.counters["read_ms"] = double(reading.elapsed());
        // Only the answer "1" counts as stored; anything else marks the benchmark as failed.
        if (ReplaceStationStock(&conn, QStringLiteral("100001"), sheetRows) != QLatin1String("1"))
            state.SkipWithError("import refused");
        state.PauseTiming();
        ClientDataSet check;
        check.SetRemoteServer(&conn);
        check.SetProviderName(QStringLiteral("tmp_dsp"));
        // Counts the rows in the table itself instead of relying on the import's answer. The
        // station number must be the one passed to ReplaceStationStock.
        check.SetCommandText(QStringLiteral("select count(*) as n from t_pj_kc where fwzh = '100001'"));
        check.Open();
        if (check.FieldByName(QStringLiteral("n")).AsInteger() != rows) state.SkipWithError("rows missing");
        // The timer must be running when the pass ends, because the next pass, or the end of the
        // loop, stops it again.
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StockImport)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // Qt reads this variable while QApplication is constructed, so it has to be set first. It lets
    // the program run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Code that asks Clock for the time gets the same instant in every run.
    Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(9, 30, 15)));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
