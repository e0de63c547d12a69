// Used cars: the acquisition list and the buyer prospect list over 100k rows through the socket
// server, with the statements the forms compose, and a 9,999-row acquisition sheet imported (read,
// every row numbered and VIN-checked on the server, written in one transaction).
#include "appserver/appserver.h"
#include "appserver/backend/sqlite/sqlitedatabase.h"
#include "appserver/clock.h"
#include "bench/loopbackserver.h"
#include "core/pub.h"
#include "platform/data/clientdataset.h"
#include "platform/data/querybuilder.h"
#include "platform/office/spreadsheet.h"
#include "platform/remote/appserverconnection.h"
#include "usedcars/escdeallist.h"
#include "usedcars/esccg.h"
#include "usedcars/escsql.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tarvik;

namespace {

// Both list benchmarks compare their row count with this number, so their filters must let through
// every row the fixture writes.
constexpr int kRows = 100000;

// A dealer database with `rows` deals and `rows` buyer prospects of December.
struct UsedCarServer {
    // Members are destroyed in reverse order: the socket server goes before the AppServer it
    // refers to, and the directory with the database file goes last. Keep this order when adding
    // members.
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<AppServer> server;
    std::unique_ptr<LoopbackServer> net;

    // The schema is created first, then the rows are written over a connection of their own, and
    // only then do the servers start on the file. The inner block closes the filling connection
    // before the AppServer is constructed.
    explicit UsedCarServer(int rows) {
        path = dir.filePath(QStringLiteral("usedcars.db"));
        AppServer::initDatabase(path);
        {
            SqliteDatabase db(path);
            // One transaction holds all the inserts; otherwise SQLite would commit each of the 2 *
            // `rows` statements separately. It is declared after `db`, so it ends before the
            // connection closes.
            Transaction txn(db, true);
            auto deal = db.prepare(QString::fromUtf8(
                "insert into esc_jy (jxsh, zyh, zyh1, zt, dph, cm, cp, cx, cllb, cph, gcrq, xslc, xjsj, xjrmc, xsymc, "
                "kh_mc, kh_lxr, kh_lxdh, kh_xb, kh_address, sglx, ks, bj) values ('100001', ?1, '000000', ?2, ?3, "
                "'远澜S5', '远澜', '远澜S5 1.5T', '小轿车', ?4, '20200101', 50000, ?5, '管理员', '张伟', ?6, ?6, "
                "'13900000001', '男', '浙江省杭州市西湖区', '置换-新车', '2020款', 60000)"));
            auto buyer = db.prepare(QString::fromUtf8(
                "insert into esc_jxs_gkjd (jxsh, zyh, zhjg, czy, khlb, jqrq, jqsj, khdw, lxr, lxdh, xh, ys, gcyq, "
                "xcgjrq, fgsh) values ('100001', ?1, '待定', '张伟', 'A级', ?2, '100000', ?3, ?3, '13912000001', "
                "'远澜S5 1.5T', '白色', '近期', ?2, '')"));
            for (int i = 0; i < rows; ++i) {
                // Days run from 20261201 to 20261217 and start again: i = 16 gives the 17th, i =
                // 17 the 1st. All lie inside the month the lists search, and none is later than
                // the clock fixed in main.
                const QString day = QStringLiteral("202612%1").arg(1 + i % 17, 2, 10, QLatin1Char('0'));
                // A statement that has been stepped must be reset before SQLite accepts new
                // bindings for it.
                deal->reset();
                deal->bind(1, QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0')));
                deal->bind(2, QString::number(i % 7));
                // Six letters and eleven digits make the 17 characters of a VIN, different for
                // each row.
                deal->bind(3, QStringLiteral("LBENCH%1").arg(i, 11, 10, QLatin1Char('0')));
                // The remainder keeps the plate at five digits. Row 99999 therefore gets 00000
                // again, the plate of row 0, so plates are not a unique key here.
                deal->bind(4, QStringLiteral("浙A%1").arg(i % 99999, 5, 10, QLatin1Char('0')));
                deal->bind(5, day + QStringLiteral("100000"));
                deal->bind(6, QString::fromUtf8("客户%1").arg(i % 997));
                while (deal->step()) {
                }
                buyer->reset();
                buyer->bind(1, QStringLiteral("G%1").arg(i, 9, 10, QLatin1Char('0')));
                // ?2 stands twice in the statement, so this one binding fills both jqrq and
                // xcgjrq; ?3 likewise fills khdw and lxr.
                buyer->bind(2, day);
                buyer->bind(3, QString::fromUtf8("客户%1").arg(i % 997));
                while (buyer->step()) {
                }
            }
            txn.commit();
        }
        server = std::make_unique<AppServer>(path);
        server->setLoginRequired(false); // the benchmarks measure the lists, not the login
        // Takes a reference to the AppServer, so it can only be made once that exists.
        net = std::make_unique<LoopbackServer>(*server);
    }
};

// Built on the first call and shared by both list benchmarks, so the 200,000 rows are written
// once. The callers reach it before their timed loop, which keeps the filling out of the figures.
UsedCarServer& usedCarServer() {
    static UsedCarServer f(kRows);
    return f;
}

// The connection is opened and the query composed before the loop, so an iteration is just the
// list's opening and the transfer of its rows. The count checked afterwards is that of the last
// iteration.
void BM_Socket_AcquisitionList(benchmark::State& state) {
    auto conn = usedCarServer().net->connect();
    conn->open();
    // The acquisition list's search over the month, as its search panel composes it.
    DealSearchPanel panel;
    panel.setDates(QStringLiteral("20261201"), QStringLiteral("20261231"));
    const QueryBuilder q = panel.dealQuery();
    int rows = 0;
    for (auto _ : state)
        rows = OpenListOver(conn.get(), q);
    if (rows != kRows) state.SkipWithError("wrong row count");
    state.counters["rows"] = rows;
}
// Wall time is what counts here: by default the library goes by the processor time of the
// benchmark's own thread, which leaves out time spent waiting on the socket.
BENCHMARK(BM_Socket_AcquisitionList)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Socket_BuyerList(benchmark::State& state) {
    auto conn = usedCarServer().net->connect();
    conn->open();
    // The buyer list's search over the month (the administrator sees every salesperson's).
    QueryBuilder q(EscSql("buyers"));
    q.dateRange(QStringLiteral("jqrq"), QStringLiteral("20261201"), QStringLiteral("20261231"));
    // rtrim makes a code stored with trailing blanks equal to the bare one. The fixture writes the
    // same dealer into each row, so the condition costs time but removes nothing.
    q.where(QStringLiteral("rtrim(jxsh) = :jxsh"), {{QStringLiteral("jxsh"), QStringLiteral("100001")}});
    q.orderBy(QStringLiteral("zyh"));
    int rows = 0;
    for (auto _ : state)
        rows = OpenListOver(conn.get(), q);
    if (rows != kRows) state.SkipWithError("wrong row count");
    state.counters["rows"] = rows;
}
BENCHMARK(BM_Socket_BuyerList)->Unit(benchmark::kMillisecond)->UseRealTime();

// Row 0 holds the headings c1 to c55 and the data starts at row 1, so `rows` deals fill rows 1 to
// `rows`. Column numbers count from 0 and must match the places where DealSheetDocument looks for
// its values.
QString dealSheet(const QString& dir, int rows) {
    Workbook wb;
    Sheet& sheet = wb.addSheet(QStringLiteral("Sheet1"));
    for (int c = 0; c < 55; ++c)
        sheet.setValue(0, c, QStringLiteral("c%1").arg(c + 1));
    for (int r = 1; r <= rows; ++r) {
        sheet.setValue(r, 0, QString::fromUtf8("导入客户%1").arg(r));
        sheet.setValue(r, 2, QString::fromUtf8("男"));
        sheet.setValue(r, 5, QStringLiteral("139%1").arg(r, 8, 10, QLatin1Char('0')));
        sheet.setValue(r, 8, QString::fromUtf8("置换-新车"));
        sheet.setValue(r, 9, QString::fromUtf8("张伟"));
        sheet.setValue(r, 11, 50000 + r);
        sheet.setValue(r, 16, QString::fromUtf8("远澜S5"));
        // Seven letters and ten digits again give 17 characters. The prefix differs from the
        // fixture's LBENCH, so no imported car coincides with one already in the database.
        sheet.setValue(r, 17, QStringLiteral("LIMPORT%1").arg(r, 10, 10, QLatin1Char('0')));
        sheet.setValue(r, 20, QStringLiteral("浙A%1").arg(r, 5, 10, QLatin1Char('0')));
        // Written with dashes, unlike the compact dates in the database. The day stays between 01
        // and 28.
        sheet.setValue(r, 24, QStringLiteral("2020-06-%1").arg(1 + r % 28, 2, 10, QLatin1Char('0')));
        sheet.setValue(r, 29, QStringLiteral("1.5T"));
        sheet.setValue(r, 37, 30000 + r);
    }
    const QString path = dir + QStringLiteral("/deals.xlsx");
    wb.save(path);
    return path;
}

// Each iteration gets a fresh database with 1,000 deals, since a second import into the same one
// would meet the cars of the first. Building it and writing the sheet happen with the timer
// paused; loading the workbook, turning it into a document and the server's call are timed.
void BM_Socket_DealImport(benchmark::State& state) {
    const int rows = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        UsedCarServer f(1000);
        auto conn = f.net->connect();
        const QString path = dealSheet(f.dir.path(), rows);
        state.ResumeTiming();
        Workbook book;
        book.load(path);
        int read = 0;
        // `read` receives the number of rows taken from the sheet, which is checked below
        // separately from the number the server returns.
        const QString doc = DealSheetDocument(book.sheets.first(), QStringLiteral("100001"), QStringLiteral("管理员"), &read);
        ClientDataSet q;
        q.SetRemoteServer(conn.get());
        q.SetProviderName(QStringLiteral("dsp_tmp"));
        q.SetCommandText(QStringLiteral("exec sp_esc_cg_import :doc"));
        q.ParamByName(QStringLiteral("doc")).value = doc;
        // The import answers with a result set of one record per imported row, which is why Open
        // is used and RecordCount can be compared with `rows`.
        q.Open();
        state.PauseTiming();
        if (read != rows || q.RecordCount() != rows) state.SkipWithError("not every row imported");
        state.ResumeTiming();
    }
}
// 9,999 rows: a dealer's deal numbers of one month have four digits.
BENCHMARK(BM_Socket_DealImport)->Arg(9999)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin when the application object is constructed, so this has to come
    // first. With it the search panel can be created on a machine without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(9, 30, 15)));
    // The same dealer code as in the fixture's rows and in the import call; the three have to
    // change together.
    DealerCode = QStringLiteral("100001");
    ServerDateCompact = QStringLiteral("20261217"); // the search panels preset their dates without a server
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
