// The vehicle query and the rebate import at the sizes a large dealer reaches: the query's search
// with "全部" over 100k vehicle records of the dealer through the socket server (the list and its
// count of all matching records; then the same from the form, until its grid and footer painted),
// and a 10k-line rebate workbook imported through the in-process server (every line checked, then
// written in one server call).
#include "appserver/appserver.h"
#include "appserver/backend/sqlite/sqlitedatabase.h"
#include "bench/loopbackserver.h"
#include "core/datam.h"
#include "core/pub.h"
#include "platform/data/clientdataset.h"
#include "platform/office/spreadsheet.h"
#include "platform/remote/appserverconnection.h"
#include "platform/ui/dialogs.h"
#include "platform/data/querybuilder.h"
#include "stock/clcx.h"
#include "stock/clcxrules.h"
#include "stock/clcxsql.h"
#include "stock/flimport.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tarvik;

namespace {

constexpr int kRecords = 100000;

// Answers every box with OK.
class QuietDialogs : public DialogService {
  public:
    MsgButton messageBox(const MessageRequest&) override { return mbOk; }
    QStringList openFiles(const FileDialogRequest&) override { return {}; }
    QString saveFile(const FileDialogRequest&) override { return {}; }
    QString chooseDirectory(const QString&, const QString&) override { return {}; }
    int execModal(QDialog&) override { return 0; }
};

// A dealer database with kRecords vehicle records of dealer "100001" in every state (and 1,000 of
// another dealer), as wide as the records the receiving makes.
void fillRecords(const QString& path) {
    SqliteDatabase db(path);
    Transaction txn(db, true);
    auto st = db.prepare(QString::fromUtf8(
        "insert into clmxzk (jxsh, dph, zt, jxsysrq, jxsjc, wlh, cx, xh, ys, pzlx, ns, scrq, fdjh, hgzh, pch, kw, "
        "xszyh, zzxsrq, ydh, xsj, jj, pp, fgsh, sfxyc, yjxsh, memo) values (?1, ?2, ?3, ?4, '远澜示范店', ?5, ?6, "
        "?7, ?8, '豪华型', '黑色', '20250215', ?9, ?10, 'P2503001', ?11, '2025030001', ?12, 'YD25030801', 135800, "
        "121000, '远澜', '', '否', '买断', '演示数据：到店后检查漆面')"));
    static const char* series[] = {"远澜S5", "远澜E3", "远澜S7", "远澜E5"};
    static const char* colours[] = {"珍珠白", "曜石黑", "星河灰", "烈焰红"};
    const QDate start(2022, 1, 1);
    for (int i = 0; i < kRecords + 1000; ++i) {
        st->reset();
        st->bind(1, i < kRecords ? QStringLiteral("100001") : QStringLiteral("100002"));
        st->bind(2, QStringLiteral("LYL%1").arg(i, 14, 10, QLatin1Char('0')));
        st->bind(3, QString::number(1 + i % 9));
        st->bind(4, start.addDays(i % 1400).toString(QStringLiteral("yyyyMMdd")));
        st->bind(5, QStringLiteral("YL%1TAT26HHX").arg(i % 40, 2, 10, QLatin1Char('0')));
        st->bind(6, QString::fromUtf8(series[i % 4]));
        st->bind(7, QString::fromUtf8(series[i % 4]) + QString::fromUtf8(" 1.5T 自动豪华型"));
        st->bind(8, QString::fromUtf8(colours[(i / 4) % 4]));
        st->bind(9, QStringLiteral("E15T%1").arg(i, 8, 10, QLatin1Char('0')));
        st->bind(10, QStringLiteral("WCA%1").arg(i, 9, 10, QLatin1Char('0')));
        st->bind(11, QStringLiteral("A-%1").arg(i % 60, 2, 10, QLatin1Char('0')));
        st->bind(12, i % 9 == 7 ? start.addDays(i % 1400 + 30).toString(QStringLiteral("yyyyMMdd")) : QString());
        st->step();
    }
    txn.commit();
}

// The database of fillRecords behind a socket server.
struct VehicleServer {
    VehicleServer() {
        const QString path = dir.filePath(QStringLiteral("vehicles.db"));
        AppServer::initDatabase(path, true);
        fillRecords(path);
        server = std::make_unique<AppServer>(path);
        server->setLoginRequired(false);
        net = std::make_unique<LoopbackServer>(*server);
    }
    QTemporaryDir dir;
    std::unique_ptr<AppServer> server;
    std::unique_ptr<LoopbackServer> net;
};

// The query's two statements as its search sends them ("全部": no row limit, no condition), each on
// a dataset of the socket connection.
void BM_VehicleQueryAllOverTheSocket(benchmark::State& state) {
    VehicleServer vehicles;
    LoopbackServer& net = *vehicles.net;
    auto conn = net.connect();
    conn->open();
    const Params dealer{{QStringLiteral("jxsh"), QStringLiteral("100001")}};
    QueryBuilder list(VehicleQuerySql("clcx_list"), dealer), count(VehicleQuerySql("clcx_count"), dealer);
    AddVehicleRecordFilter(list, VehicleRecordFilter{}, true);
    AddVehicleRecordFilter(count, VehicleRecordFilter{}, true);
    list.orderBy(QStringLiteral("dph"));
    int rows = 0, counted = 0;
    for (auto _ : state) {
        ClientDataSet records, total;
        for (ClientDataSet* ds : {&records, &total}) {
            ds->SetRemoteServer(conn.get());
            ds->SetProviderName(QStringLiteral("dsp_pub"));
        }
        list.applyTo(records);
        records.Open();
        count.applyTo(total);
        total.Open();
        rows = records.RecordCount();
        counted = total.FieldByName(QStringLiteral("num")).AsInteger();
    }
    if (rows != kRecords || counted != kRecords) state.SkipWithError("not every record came");
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_VehicleQueryAllOverTheSocket)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The same search as the operator runs it: the query form, shown, with "全部" in 检索条数 and 检索
// pressed, until its grid has painted the first rows (the data module on socket connections).
void BM_VehicleQueryFormAllOverTheSocket(benchmark::State& state) {
    QuietDialogs dialogs;
    SetDialogService(&dialogs);
    VehicleServer vehicles;
    LoopbackServer& net = *vehicles.net;
    ResetPubState();
    Tdm module(QStringList{}, [&net](const QString&, const QString& object) {
        auto c = std::make_unique<SocketConnection>(object);
        c->setAddress(QStringLiteral("127.0.0.1"));
        c->setPort(net.port());
        return std::unique_ptr<AppServerConnection>(std::move(c));
    });
    DealerCode = QStringLiteral("100001");
    OperatorName = QString::fromUtf8("管理员");
    Tclcxf form;
    form.resize(1366, 768);
    form.show();
    QApplication::processEvents();
    form.jls_edt->setCurrentText(QString::fromUtf8("全部"));
    int rows = 0;
    for (auto _ : state) {
        form.search_spbClick();
        QApplication::processEvents();
        rows = dm->cds_clcx->RecordCount();
    }
    if (rows != kRecords) state.SkipWithError("not every record came");
    state.SetItemsProcessed(state.iterations() * kRecords);
    SetDialogService(nullptr);
}
BENCHMARK(BM_VehicleQueryFormAllOverTheSocket)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_RebateImport(benchmark::State& state) {
    const int lines = int(state.range(0));
    QuietDialogs dialogs;
    SetDialogService(&dialogs);
    QTemporaryDir files;
    const QString workbook = files.filePath(QStringLiteral("rebates.xls"));
    {
        Workbook book;
        Sheet& sheet = book.addSheet(QStringLiteral("Sheet1"));
        for (int c = 0; c < 5; ++c) sheet.setValue(0, c, RebateImportHeadings()[c]);
        for (int r = 1; r <= lines; ++r) {
            sheet.setValue(r, 0, QStringLiteral("LYL%1").arg(r, 14, 10, QLatin1Char('0')));
            sheet.setValue(r, 1, QString::fromUtf8(r % 2 ? "厂家政策返利" : "季度销量返利"));
            sheet.setValue(r, 2, QStringLiteral("2026-12-%1").arg(1 + r % 28));
            sheet.setValue(r, 3, 500 + r % 1000);
            sheet.setValue(r, 4, QString::fromUtf8("批量导入"));
        }
        book.save(workbook);
    }
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rebates.db"));
        AppServer::initDatabase(path, true, true);
        AppServer server(path);
        server.setLoginRequired(false);
        ResetPubState();
        Tdm module(QStringList{}, [&server](const QString&, const QString& object) {
            return std::unique_ptr<AppServerConnection>(std::make_unique<InProcessConnection>(&server, object));
        });
        DealerCode = QStringLiteral("100001");
        OperatorName = QString::fromUtf8("管理员");
        state.ResumeTiming();
        if (!ImportRebates(workbook)) state.SkipWithError("the import was refused");
    }
    state.SetItemsProcessed(state.iterations() * lines);
    SetDialogService(nullptr);
}
BENCHMARK(BM_RebateImport)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
