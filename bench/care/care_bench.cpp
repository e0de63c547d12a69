// Customer care: the archive list's search and the due return visits over 100k archives through the
// socket server, and a 10k-line archive import (half overwriting the dealer's archives, half new).
#include "appserver/appserver.h"
#include "appserver/backend/sqlite/sqlitedatabase.h"
#include "appserver/clock.h"
#include "bench/loopbackserver.h"
#include "care/caresql.h"
#include "care/khdarules.h"
#include "care/visitrules.h"
#include "core/keyedimport.h"
#include "platform/data/clientdataset.h"
#include "platform/office/spreadsheet.h"
#include "platform/remote/appserverconnection.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tarvik;

namespace {

// Measures the customer care lists and the archive import against a server reached over a loopback
// socket. ArchiveServer fills a temporary SQLite file and serves it. The two list benchmarks share
// one such server of kArchives rows and only read, while each pass of the import builds its own,
// because an import changes the stored rows. The lists check their row count against what the
// filling must yield; the import checks the last line of its result workbook.
constexpr int kArchives = 100000;

// Pads i to 13 digits, so a key has 17 characters: vin(7) is LVIN0000000000007. The filling and
// archiveSheet() must both use it, as an odd line overwrites an archive only when the keys match.
QString vin(int i) {
    return QStringLiteral("LVIN%1").arg(i, 13, 10, QLatin1Char('0'));
}

// A dealer database holding `archives` archives of December (delivered on the 1st to the 10th, due
// for a visit) and a 3-day visit of every fourth.
struct ArchiveServer {
    // Members are destroyed in reverse order: net goes before the server it was given, and dir,
    // which deletes the folder holding the database, goes last.
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<AppServer> server;
    std::unique_ptr<LoopbackServer> net;

    explicit ArchiveServer(int archives) {
        path = dir.filePath(QStringLiteral("archives.db"));
        AppServer::initDatabase(path);
        {
            // This block ends the filling connection before AppServer is given the file. The
            // single transaction spares SQLite a commit per insert, 125000 of them for 100000
            // archives.
            SqliteDatabase db(path);
            Transaction txn(db, true);
            auto st = db.prepare(QString::fromUtf8(
                "insert into khda (dph, jxsh, zt, hfzt, yhmc, dz, lxr, lxdh, xb, clyt, cx, xh, clys, fdjh, xsy, "
                "xsjg, xsrq, tcrq, kpdj, kprq, xxly, jdrq, memo) values (?1, '100001', '0', '0', ?2, "
                "'浙江省杭州市西湖区文一路100号', ?2, '13900000002', '女', '家用', '远澜S5', 'S5 1.5T 自动豪华型', "
                "'珍珠白', ?3, '王芳', 136800, ?4, ?5, '26120801', ?4, '朋友介绍', ?4, '演示数据')"));
            auto visit = db.prepare(QStringLiteral(
                "insert into khhf (jxsh, dph, hflx, hfrq, hfr) values ('100001', ?1, '售后3天', '20261215', '李娜')"));
            for (int i = 0; i < archives; ++i) {
                // The last digit of i picks the day: i = 0 gives 20261201 and i = 9 gives
                // 20261210, so all deliveries fall inside the range the list benchmark searches.
                const QString day = QStringLiteral("202612%1").arg(1 + i % 10, 2, 10, QLatin1Char('0'));
                // SQLite takes no new bindings on a statement that has been stepped until it is
                // reset.
                st->reset();
                st->bind(1, vin(i));
                st->bind(2, QString::fromUtf8("客户%1").arg(i % 997));
                st->bind(3, QStringLiteral("E%1").arg(i, 10, 10, QLatin1Char('0')));
                st->bind(4, day);
                st->bind(5, day + QStringLiteral("100000"));
                while (st->step()) {
                }
                // Archives 0, 4, 8 and so on get the visit. BM_Socket_DueVisits counts on this
                // quarter, so change the two together.
                if (i % 4 == 0) {
                    visit->reset();
                    visit->bind(1, vin(i));
                    while (visit->step()) {
                    }
                }
            }
            txn.commit();
        }
        server = std::make_unique<AppServer>(path);
        server->setLoginRequired(false); // the benchmarks measure the lists, not the login
        net = std::make_unique<LoopbackServer>(*server);
    }
};

// Filled at the first call and kept for later ones. Both callers reach it before their timing
// loop, so the filling stays out of the figures.
ArchiveServer& archiveServer() {
    static ArchiveServer f(kArchives);
    return f;
}

void BM_Socket_ArchiveList(benchmark::State& state) {
    auto conn = archiveServer().net->connect();
    conn->open();
    // The list's search over the month's purchases, as the form composes it.
    const QString sql = CareSql("archives") + QStringLiteral(" and xsrq between :gc1 and :gc2");
    int rows = 0;
    for (auto _ : state)
        rows = OpenListOver(conn.get(), QStringLiteral("dsp_khda"), sql,
                            {{QStringLiteral("jxsh"), QStringLiteral("100001")},
                             {QStringLiteral("gc1"), QStringLiteral("20261201")},
                             {QStringLiteral("gc2"), QStringLiteral("20261231")}});
    // All archives carry dealer 100001 and a December date, so the search must return every one; a
    // short list would give a time that can't be compared.
    if (rows != kArchives) state.SkipWithError("wrong row count");
    state.counters["rows"] = rows;
}
// The default processor time of the benchmark's thread would leave out the time it spends waiting
// for answers, hence wall-clock time.
BENCHMARK(BM_Socket_ArchiveList)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Socket_DueVisits(benchmark::State& state) {
    auto conn = archiveServer().net->connect();
    conn->open();
    // The 3-day visits due on 17 December: every archive without one of that kind.
    const QString sql = CareSql("due_visits") + QStringLiteral(" order by tcrq desc");
    int rows = 0;
    for (auto _ : state)
        rows = OpenListOver(conn.get(), QStringLiteral("dsp_khda"), sql,
                            {{QStringLiteral("jxsh"), QStringLiteral("100001")},
                             {QStringLiteral("due"), DueDeliveryDay(QStringLiteral("20261217"), 3)},
                             {QStringLiteral("hflx"), VisitKind(QStringLiteral("3"))}});
    // 100000 less 25000 leaves 75000. The division matches the number of visits only while
    // kArchives is a multiple of 4: of 10 archives 3 would get one (0, 4 and 8), but 10 / 4 is 2.
    if (rows != kArchives - kArchives / 4) state.SkipWithError("wrong row count");
    state.counters["rows"] = rows;
}
BENCHMARK(BM_Socket_DueVisits)->Unit(benchmark::kMillisecond)->UseRealTime();

// Titles take row 0 and line r takes row r, so the last line is at index rows. With 10000 lines
// against 10000 archives, the 5000 odd lines find stored keys and the 5000 even ones bring NVIN
// keys that the filling never makes.
QString archiveSheet(const QString& dir, int rows) {
    Workbook wb;
    Sheet& sheet = wb.addSheet(QStringLiteral("Sheet1"));
    const QStringList titles = ArchiveImportTitles();
    for (int c = 0; c < titles.size(); ++c)
        sheet.setValue(0, c, titles[c]);
    for (int r = 1; r <= rows; ++r) {
        // Odd lines name archives the dealer has (overwritten), even lines new ones.
        sheet.setValue(r, 0, r % 2 ? vin(r) : QStringLiteral("NVIN%1").arg(r, 13, 10, QLatin1Char('0')));
        sheet.setValue(r, 2, QString::fromUtf8("导入客户%1").arg(r));
        sheet.setValue(r, 3, QString::fromUtf8("浙江省杭州市拱墅区湖墅南路%1号").arg(r % 300));
        sheet.setValue(r, 8, QString::fromUtf8("联系人%1").arg(r % 97));
        sheet.setValue(r, 9, QStringLiteral("139%1").arg(r, 8, 10, QLatin1Char('0')));
        sheet.setValue(r, 18, 100000.0 + r);
        sheet.setValue(r, 20, QStringLiteral("2026-12-%1").arg(1 + r % 28, 2, 10, QLatin1Char('0')));
        sheet.setValue(r, 26, QString::fromUtf8("王芳"));
        sheet.setValue(r, 32, QString::fromUtf8("远澜S5"));
    }
    const QString path = dir + QStringLiteral("/archives.xlsx");
    wb.save(path);
    return path;
}

void BM_Socket_ArchiveImport(benchmark::State& state) {
    const int rows = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        ArchiveServer f(rows);
        auto conn = f.net->connect();
        const QString path = archiveSheet(f.dir.path(), rows);
        ClientDataSet list(QStringLiteral("cds_khda")), scratch(QStringLiteral("cds_tmp"));
        list.SetRemoteServer(conn.get());
        list.SetProviderName(QStringLiteral("dsp_khda"));
        scratch.SetRemoteServer(conn.get());
        scratch.SetProviderName(QStringLiteral("dsp_tmp"));
        state.ResumeTiming();
        const bool done = ImportKeyedRows(ArchiveImportLayout(QStringLiteral("20261218")),
                                          {.path = path, .overwrite = true, .dealerCode = QStringLiteral("100001"),
                                           .resultPath = f.dir.filePath(QStringLiteral("result.xlsx"))},
                                          list, scratch);
        state.PauseTiming();
        if (!done) state.SkipWithError("the import stopped");
        Workbook wb;
        wb.load(f.dir.filePath(QStringLiteral("result.xlsx")));
        // Row index rows is the last line, and archiveSheet() puts nothing in column 35, so text
        // there shows that the import got to the end. What the verdict says is not checked.
        if (wb.sheets.isEmpty() || wb.sheets[0].text(rows, 35).isEmpty()) state.SkipWithError("no verdict");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Socket_ArchiveImport)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which picks its platform plugin when constructed; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(9, 30, 15)));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
