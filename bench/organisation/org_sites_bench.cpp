// The question board over 50,000 questions of the month through the socket server (the list's
// statement and its "全部" page filter), and the on-site evaluation export of 5,000 rows to a workbook
// (texts trimmed and on one line, the dealer number as text).
#include "appserver/appserver.h"
#include "appserver/backend/sqlite/sqlitedatabase.h"
#include "bench/loopbackserver.h"
#include "organisation/sitesql.h"
#include "organisation/xckh.h"
#include "platform/data/clientdataset.h"
#include "platform/remote/appserverconnection.h"
#include "platform/remote/socketconnection.h"
#include "platform/ui/datagrid.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tarvik;

namespace {

// Keep this a multiple of 50: the row check subtracts kQuestions / 50, while the fill marks
// questions 0, 50, 100 and so on. With 50001 questions 1001 would be marked, but only 1000
// subtracted.
constexpr int kQuestions = 50000;
constexpr int kEvaluations = 5000;

struct BoardServer {
    // The folder is declared first and so removed last, after the socket server and the
    // application server working on its file are gone.
    QTemporaryDir dir;
    std::unique_ptr<AppServer> server;
    std::unique_ptr<LoopbackServer> net;

    BoardServer() {
        const QString path = dir.filePath(QStringLiteral("boards.db"));
        AppServer::initDatabase(path);
        {
            // This connection and its transaction end with the block, before the application
            // server opens the database.
            SqliteDatabase db(path);
            Transaction txn(db, true);
            auto st = db.prepare(QString::fromUtf8(
                "insert into zxjd_jxs (jxsh, jxsmc, fgsh, czymc, wt, twsj, zt, jd, jdr, jdsj) "
                "values (?1, '经销商', '', '管理员', ?2, ?3, ?4, ?5, '技术支持', ?3)"));
            for (int i = 0; i < kQuestions; ++i) {
                st->reset();
                // The questions are spread over 400 dealers, 100000 to 100399, with 125 each.
                st->bind(1, QStringLiteral("1%1").arg(i % 400, 5, 10, QLatin1Char('0')));
                st->bind(2, QString::fromUtf8("第%1个问题：合同打印时怎样去掉空白页？").arg(i));
                // December 1 to 28, then again from 1, so the whole fill lies in the month asked
                // for.
                st->bind(3, QStringLiteral("202612%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')));
                // Every fiftieth question gets -1, the state that the page filter removes; the
                // others get 0 or 1 in turn. Question 50 gets -1, question 51 gets 1.
                st->bind(4, i % 50 == 0 ? QStringLiteral("-1") : QString::number(i % 2));
                // Odd questions have an answer, which matches their state 1. Those with state 0 or
                // -1 have even numbers and a null answer.
                st->bind(5, i % 2 ? QString::fromUtf8("在打印中心选择紧凑版式即可。") : QString());
                while (st->step()) {
                }
            }
            txn.commit();
        }
        server = std::make_unique<AppServer>(path);
        server->setLoginRequired(false); // the benchmark measures the list, not the login
        net = std::make_unique<LoopbackServer>(*server);
    }
};

// Filled on the first call, ahead of the timed loop, and kept for later calls of the benchmark.
BoardServer& boardServer() {
    static BoardServer f;
    return f;
}

void BM_Socket_QuestionBoard(benchmark::State& state) {
    auto conn = boardServer().net->connect();
    conn->open();
    int rows = 0;
    for (auto _ : state) {
        ClientDataSet cds;
        cds.SetRemoteServer(conn.get());
        cds.SetProviderName(QStringLiteral("dsp_zxdy"));
        cds.SetCommandText(SiteSql("questions"));
        cds.ParamByName(QStringLiteral("ksrq")).value = QStringLiteral("20261201");
        cds.ParamByName(QStringLiteral("jsrq")).value = QStringLiteral("20261231");
        cds.Open();
        // The filter is set after opening and works on the dataset, so all 50000 questions still
        // cross the socket; the measured time covers both the transfer and the filtering.
        cds.SetFilter(QStringLiteral("zt<>'-1'"));
        cds.SetFiltered(true);
        rows = cds.RecordCount();
    }
    // 50000 less the 1000 marked with -1 leaves 49000 rows.
    if (rows != kQuestions - kQuestions / 50) state.SkipWithError("wrong row count");
    state.counters["rows"] = rows;
}
BENCHMARK(BM_Socket_QuestionBoard)->Unit(benchmark::kMillisecond)->UseRealTime();

// The list's evaluations as its grid shows them.
ClientDataSet& evaluations() {
    // Built once and kept until the program ends, as the grid goes on reading from it.
    static ClientDataSet* ds = [] {
        auto* d = new ClientDataSet(QStringLiteral("cds_xcglkhml"));
        for (const char* f : {"swdb", "fwzh", "fwzjc", "nf", "jd", "rq", "kprq", "kpysx", "zt"})
            d->AddFieldDef(QString::fromLatin1(f), FieldType::String, 20);
        d->AddFieldDef(QStringLiteral("zf"), FieldType::Bcd, 18);
        for (const char* f : {"shrq", "shrmc"})
            d->AddFieldDef(QString::fromLatin1(f), FieldType::String, 10);
        d->AddFieldDef(QStringLiteral("memo"), FieldType::String, 200);
        d->CreateDataSet();
        DataPacket p = d->Data();
        for (int r = 0; r < kEvaluations; ++r) {
            // The 13 values follow the order of the field definitions above. Row 305 gets dealer
            // 100005 and the name ending in 5; scores run from 60 to 99. The memo holds a line
            // break and trailing spaces, so each row gives the export some text to tidy.
            p.rows.append({QString::fromUtf8("华东%1区").arg(r % 9),
                           QStringLiteral("%1").arg(100000 + r % 300),
                           QString::fromUtf8("远澜汽车%1").arg(r % 300), QStringLiteral("2026"),
                           QStringLiteral("0%1").arg(1 + r % 4), QStringLiteral("20261206"),
                           QStringLiteral("20261205"), QString::fromUtf8("服务经理"), QString::number(r % 4),
                           60.0 + r % 40, QStringLiteral("20261208"), QString::fromUtf8("王审核"),
                           QString::fromUtf8("展厅整洁，\r\n车间需加强  ")});
        }
        d->LoadFromPacket(p);
        return d;
    }();
    return *ds;
}

void BM_OnSiteExport(benchmark::State& state) {
    // The grid and its columns are set up once before the loop, so only the writing of the
    // workbook is measured.
    DataGrid grid;
    grid.setDataSet(&evaluations());
    grid.setColumns({{"swdb", "区域经理"},
                     {"fwzh", "经销商号"},
                     {"fwzjc", "经销商简称"},
                     {"nf", "年份"},
                     {"jd", "季度"},
                     {"rq", "上报日期"},
                     {"kprq", "考评日期"},
                     {"kpysx", "考评员属性"},
                     {"zt", "状态"},
                     {"zf", "考评总分"},
                     {"shrq", "审核日期"},
                     {"shrmc", "审核人"},
                     {"memo", "备注"}});
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("考评.xls"));
    for (auto _ : state)
        if (!WriteEvaluationWorkbook(grid, file)) state.SkipWithError("not written");
    state.counters["rows"] = kEvaluations;
    // The size of the last workbook, in thousands of bytes, read while the temporary folder still
    // exists.
    state.counters["KB"] = QFile(file).size() / 1e3;
}
BENCHMARK(BM_OnSiteExport)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which picks its platform while being constructed; the grid
    // then needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
