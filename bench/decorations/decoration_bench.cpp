// Decoration: importing a 10k-row catalogue workbook (half the codes already the dealer's own and
// overwritten, half new) through the in-process server, and the parts stock search of the service
// station over 50k parts with every row ("全部") through the socket server.
#include "appserver/appserver.h"
#include "appserver/backend/sqlite/sqlitedatabase.h"
#include "appserver/clock.h"
#include "bench/loopbackserver.h"
#include "decorations/zhclkcgl.h"
#include "decorations/zscl.h"
#include "decorations/zssql.h"
#include "platform/data/clientdataset.h"
#include "platform/office/spreadsheet.h"
#include "platform/remote/appserverconnection.h"
#include "platform/remote/socketconnection.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tarvik;

namespace {

// Times two decoration tasks on temporary databases filled directly through SQLite before a server
// opens them. The import writes a workbook, seeds half of its codes and runs ImportCatalogue over
// an in-process connection, then counts the dealer's rows. The stock search shares one filled
// database and loopback server between its runs and opens a new dataset over the socket in each
// pass. Both check their row counts, so a run that loses rows is reported as an error and not as a
// fast result.
constexpr int kParts = 50000;

// Writes the header to row 0 and the data to rows 1 to rows, and returns the path of the saved
// file. Columns 1, 7 and 10 (二网编号, 规格, 备注) have a title but no values.
QString catalogueFile(const QString& dir, int rows) {
    Workbook wb;
    Sheet& sheet = wb.addSheet(QStringLiteral("sheet1"));
    const char* titles[] = {"编号", "二网编号", "适用车型", "名称", "进价", "销售价", "单位", "规格", "工时数", "供应商", "备注",
                            "所属(本店,中心)"};
    for (int c = 0; c < 12; ++c)
        sheet.setValue(0, c, QString::fromUtf8(titles[c]));
    for (int r = 1; r <= rows; ++r) {
        // The code is padded to eight digits, as in ZH00000001. The seeding in BM_CatalogueImport
        // must build it the same way, or no imported row would meet an existing one.
        sheet.setValue(r, 0, QStringLiteral("ZH%1").arg(r, 8, 10, QLatin1Char('0')));
        sheet.setValue(r, 2, QString::fromUtf8("远澜S5"));
        // Names repeat every 97 rows, so only the code tells the rows apart.
        sheet.setValue(r, 3, QString::fromUtf8("装潢材料%1").arg(r % 97));
        sheet.setValue(r, 4, double(100 + r % 50));
        sheet.setValue(r, 5, double(300 + r % 50));
        sheet.setValue(r, 6, QString::fromUtf8("套"));
        sheet.setValue(r, 8, 1.5);
        sheet.setValue(r, 9, QString::fromUtf8("晶膜科技"));
        sheet.setValue(r, 11, QString::fromUtf8("本店"));
    }
    const QString path = dir + QStringLiteral("/catalogue.xlsx");
    wb.save(path);
    return path;
}

void BM_CatalogueImport(benchmark::State& state) {
    const int rows = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        // A new directory for each pass gives the import a database without the rows of an earlier
        // pass.
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("dealer.db"));
        AppServer::initDatabase(db);
        {
            SqliteDatabase lite(db);
            Transaction txn(lite, true);
            auto st = lite.prepare(QStringLiteral(
                "insert into b_zscl (jxsh, zsdm, mc, xsj, clss) values ('100001', ?1, 'old', 1, 'x')"));
            // Only odd numbers are seeded: for 10,000 rows that is 1, 3, up to 9999, so 5,000
            // codes exist beforehand and 5,000 are new.
            for (int r = 1; r <= rows; r += 2) {
                // SQLite refuses new bindings on a statement that has been stepped and not reset.
                st->reset();
                st->bind(1, QStringLiteral("ZH%1").arg(r, 8, 10, QLatin1Char('0')));
                while (st->step()) {
                }
            }
            // The commit and the end of this block come before the server is created, so it finds
            // the seeded rows in the file and this connection closed.
            txn.commit();
        }
        AppServer server(db);
        server.setLoginRequired(false); // the benchmark measures the import, not the login
        InProcessConnection conn(&server, QString::fromLatin1(kMainServerObject));
        const QString path = catalogueFile(dir.path(), rows);
        ClientDataSet catalogue(QStringLiteral("cds_zscl")), scratch(QStringLiteral("cds_tmp"));
        // The import is handed both datasets, so each needs its connection and provider
        // beforehand.
        for (ClientDataSet* ds : {&catalogue, &scratch}) {
            ds->SetRemoteServer(&conn);
            ds->SetProviderName(QStringLiteral("dsp_tmp"));
        }
        state.ResumeTiming();
        ImportCatalogue({path, QStringLiteral("100001"), true}, catalogue, scratch);
        state.PauseTiming();
        // The import has used this dataset, so it is closed before it gets the text of the count.
        scratch.Close();
        scratch.SetCommandText(QStringLiteral("select count(*) as n from b_zscl where jxsh = '100001'"));
        scratch.Open();
        // The 5,000 seeded codes must be overwritten and not added again: 5,000 + 5,000 new gives
        // 10,000, while duplicates would give 15,000.
        if (scratch.FieldByName(QStringLiteral("n")).AsInteger() != rows) state.SkipWithError("rows missing");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CatalogueImport)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A dealer database whose after-sales store holds kParts parts of the station, most of them in the
// decoration categories.
struct PartsServer {
    // Members are destroyed in reverse order: the loopback server goes before the AppServer it
    // refers to, and the directory with the database file goes last.
    QTemporaryDir dir;
    std::unique_ptr<AppServer> server;
    std::unique_ptr<LoopbackServer> net;

    PartsServer() {
        const QString path = dir.filePath(QStringLiteral("parts.db"));
        AppServer::initDatabase(path);
        {
            SqliteDatabase db(path);
            Transaction txn(db, true);
            auto st = db.prepare(QString::fromUtf8(
                "insert into t_pj_kc (fwzh, fc, cldl, clh, clmc, XH, sycx, sl, ckj, dwxsj, AZGS, zjycgrj, grpjj, "
                "zjghdw, hwh, CLZBM, TH, ABC, BYYYSL, cbdx, cbgx, CYBZ, BWXBZ, zjrkrq, zjckrq, dw) values "
                "('S001', ?1, ?2, ?3, ?4, '标准', '远澜S5', ?5, ?6, ?6, 0.5, ?7, ?7, '远澜配件', ?8, ?3, ?3, 'A', 3, "
                "5, 30, 1, 0, '20261201', '20261215', '个')"));
            static const char* kinds[] = {"装潢精品", "促销用品", "礼品", "机修配件"};
            // The columns vary with different periods. For example, i = 7 gives no fc (7 % 3 = 1),
            // the fourth kind (7 % 4 = 3), code ZP-000007-A, quantity 7, prices 107 and 57, and
            // shelf A-07.
            for (int i = 0; i < kParts; ++i) {
                st->reset();
                st->bind(1, i % 3 == 0 ? QStringLiteral("01") : QString());
                st->bind(2, QString::fromUtf8(kinds[i % 4]));
                st->bind(3, QStringLiteral("ZP-%1-A").arg(i, 6, 10, QLatin1Char('0')));
                st->bind(4, QString::fromUtf8("真皮方向盘套%1").arg(i % 211));
                st->bind(5, double(i % 40));
                st->bind(6, 100.0 + i % 300);
                st->bind(7, 50.0 + i % 200);
                st->bind(8, QStringLiteral("A-%1").arg(i % 90, 2, 10, QLatin1Char('0')));
                while (st->step()) {
                }
            }
            txn.commit();
        }
        server = std::make_unique<AppServer>(path);
        server->setLoginRequired(false); // the benchmark measures the search, not the login
        net = std::make_unique<LoopbackServer>(*server);
    }
};

void BM_Socket_PartsStockSearchAll(benchmark::State& state) {
    // Static, because the library may call this function several times while it settles the number
    // of iterations, and the 50,000 parts should be filled in only once.
    static PartsServer f;
    auto conn = f.net->connect();
    conn->open();
    // The search of "全部" factories and rows, as the form composes it.
    const QString sql = ZsSql("stock_parts") + QStringLiteral(" and ") + QString::fromUtf8(kDecorationCategories) +
                        QStringLiteral(" order by fc, cldl, clh");
    int rows = 0;
    for (auto _ : state) {
        ClientDataSet cds;
        cds.SetRemoteServer(conn.get());
        cds.SetProviderName(QStringLiteral("tmp_dsp"));
        cds.SetCommandText(sql);
        // Must equal the fwzh written into the parts, or the search would find nothing.
        cds.ParamByName(QStringLiteral("fwzh")).value = QStringLiteral("S001");
        cds.Open();
        rows = cds.RecordCount();
    }
    // Three of the four kinds match the category condition, so 50,000 * 3 / 4 = 37,500 rows are
    // expected. The check looks at the last pass.
    if (rows != kParts * 3 / 4) state.SkipWithError("wrong row count");
    state.counters["rows"] = rows;
}
// Wall time also counts the waiting on the socket, which the CPU time of this thread would leave
// out.
BENCHMARK(BM_Socket_PartsStockSearchAll)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Set before the benchmarks run, and so before either server is created. The day lies after
    // the December 2026 dates written into the parts.
    Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(9, 30, 15)));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
