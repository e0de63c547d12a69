// Opening a prospect list: through the in-process server connection versus the same select run
// straight on SQLite. The ratio is what our stack costs per row.
#include "appserver/appserver.h"
#include "appserver/backend/sqlite/sqlitedatabase.h"
#include "appserver/clock.h"
#include "platform/data/clientdataset.h"
#include "platform/remote/appserverconnection.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace tarvik;

namespace {

constexpr int kMaxRows = 100000;

const char* kCreate = "create table bench_gkjd (zyh varchar(10) not null, jxsh varchar(10) not null, fgsh "
                      "varchar(10), khdw varchar(100),"
                      " lxr varchar(20), lxdh varchar(20), sj varchar(20), xb char(2), dz varchar(200), cx "
                      "varchar(40), xh varchar(40),"
                      " ys varchar(20), khlb char(3), xxly varchar(40), zhjg varchar(20), xsy varchar(20), "
                      "jdrq char(8), zhgjsj char(14),"
                      " xcgjrq char(8), gjcs int, yjgmrq char(8), ysje numeric(18,2), bz varchar(200), czy "
                      "varchar(20), czsj char(14),"
                      " sfzh varchar(20), zy varchar(40), nl int, UpdateRQ datetime, jhap varchar(200), "
                      "primary key (zyh, jxsh))";

struct Fixture {
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<AppServer> server;

    Fixture() {
        path = dir.filePath(QStringLiteral("bench.db"));
        AppServer::initDatabase(path);
        SqliteDatabase db(path);
        db.execScript(QString::fromLatin1(kCreate));
        Transaction txn(db, true);
        auto st = db.prepare(QStringLiteral(
            "insert into bench_gkjd values (?1, 'A01', 'F01', ?2, ?3, ?4, ?4, '男', ?5, '朗逸', '1.6L "
            "自动舒适版', '珍珠白',"
            " 'A级', '展厅来店', '跟进中', ?6, '20240517', '20240517093015', '20240520', ?7, '20240601', ?8,"
            " '客户对价格比较敏感，希望有更多优惠', '管理员', '20240517093015', '110101199001011234', "
            "'工程师', ?9,"
            " '2024-05-17 09:30:15', '周末再次邀约到店试驾')"));
        static const char* surnames[] = {"张", "王", "李", "赵", "陈", "刘", "杨", "黄"};
        for (int i = 0; i < kMaxRows; ++i) {
            st->reset();
            st->bind(1, QStringLiteral("K24%1").arg(i, 7, 10, QLatin1Char('0')));
            const QString name =
                QString::fromUtf8(surnames[i % 8]) + QString::fromUtf8("先生%1").arg(i % 1000);
            st->bind(2, name + QString::fromUtf8("（个人）"));
            st->bind(3, name);
            st->bind(4, QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0')));
            st->bind(5, QString::fromUtf8("北京市朝阳区建国路%1号院%2号楼").arg(i % 300).arg(i % 20));
            st->bind(6, QString::fromUtf8(surnames[(i / 8) % 8]) + QString::fromUtf8("销售"));
            st->bind(7, i % 9);
            st->bind(8, 150000.0 + (i % 100) * 1000.5);
            st->bind(9, 20 + i % 40);
            while (st->step()) {
            }
        }
        txn.commit();
        server = std::make_unique<AppServer>(path);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

long procStatusKb(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLong();
    return 0;
}

QString selectText() {
    return QStringLiteral("select * from bench_gkjd order by zyh limit :n");
}

void BM_InProcessGetRecords(benchmark::State& state) {
    Fixture& f = fixture();
    InProcessConnection conn(f.server.get(), QString::fromLatin1(kMainServerObject));
    const Params params{{QStringLiteral("n"), qint64(state.range(0))}};
    for (auto _ : state) {
        DataPacket p = conn.getRecords(QStringLiteral("dsp_gkjd"), selectText(), params);
        benchmark::DoNotOptimize(p.rows.data());
        if (p.rows.size() != state.range(0)) state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_DirectSqlite(benchmark::State& state) {
    Fixture& f = fixture();
    sqlite3* db = nullptr;
    sqlite3_open_v2(f.path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const QByteArray sql = selectText().toUtf8();
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        sqlite3_bind_int64(st, sqlite3_bind_parameter_index(st, ":n"), state.range(0));
        const int n = sqlite3_column_count(st);
        qint64 rows = 0, bytes = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < n; ++i) {
                if (sqlite3_column_type(st, i) == SQLITE_TEXT)
                    bytes += sqlite3_column_bytes(st, i);
                else
                    bytes += sqlite3_column_int64(st, i);
            }
            ++rows;
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(bytes);
        if (rows != state.range(0)) state.SkipWithError("wrong row count");
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Memory of 100k rows held as a data packet. Run alone (--benchmark_filter) for a clean figure.
void BM_Hold100kRows(benchmark::State& state) {
    Fixture& f = fixture();
    InProcessConnection conn(f.server.get(), QString::fromLatin1(kMainServerObject));
    const Params params{{QStringLiteral("n"), qint64(kMaxRows)}};
    for (auto _ : state) {
        state.PauseTiming();
        const long before = procStatusKb("VmRSS:");
        state.ResumeTiming();
        DataPacket p = conn.getRecords(QStringLiteral("dsp_gkjd"), selectText(), params);
        state.PauseTiming();
        state.counters["held_MB"] = double(procStatusKb("VmRSS:") - before) / 1024.0;
        state.counters["peak_rss_MB"] = double(procStatusKb("VmHWM:")) / 1024.0;
        state.ResumeTiming();
    }
}

void BM_ClientDataSetOpen(benchmark::State& state) {
    Fixture& f = fixture();
    InProcessConnection conn(f.server.get(), QString::fromLatin1(kMainServerObject));
    ClientDataSet cds;
    cds.SetRemoteServer(&conn);
    cds.SetProviderName(QStringLiteral("dsp_gkjd"));
    cds.SetCommandText(selectText());
    cds.ParamByName(QStringLiteral("n")).value = qint64(state.range(0));
    for (auto _ : state) {
        cds.Open();
        if (cds.RecordCount() != state.range(0)) state.SkipWithError("wrong row count");
        cds.Close();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Memory of 100k rows held in an open dataset.
void BM_HoldInDataSet100kRows(benchmark::State& state) {
    Fixture& f = fixture();
    InProcessConnection conn(f.server.get(), QString::fromLatin1(kMainServerObject));
    ClientDataSet cds;
    cds.SetRemoteServer(&conn);
    cds.SetProviderName(QStringLiteral("dsp_gkjd"));
    cds.SetCommandText(selectText());
    cds.ParamByName(QStringLiteral("n")).value = qint64(kMaxRows);
    for (auto _ : state) {
        state.PauseTiming();
        const long before = procStatusKb("VmRSS:");
        state.ResumeTiming();
        cds.Open();
        state.PauseTiming();
        state.counters["held_MB"] = double(procStatusKb("VmRSS:") - before) / 1024.0;
        state.counters["peak_rss_MB"] = double(procStatusKb("VmHWM:")) / 1024.0;
        cds.Close();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_ClientDataSetOpen)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HoldInDataSet100kRows)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InProcessGetRecords)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectSqlite)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hold100kRows)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Clock::setFixed(QDateTime(QDate(2024, 5, 17), QTime(9, 30, 15)));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fixture().server.reset();
    return 0;
}
