// Upgrading a filled dealer database from "1.14.0101.01" to the current version on SQLite: 100k
// contracts and 200k prospects, every step from there on run by the login's upgrade itself (the
// client's driver and its checks, through a connection to a server in this process; each statement
// step its own transaction, the batch steps after them one group in one). Reports the peak memory of
// the process as a counter. The references are a copy of that database's file and the upgrade's two
// row-rewriting statements run alone; the ratios, wall and processor time, are printed at the end,
// with the settings the server's connection and the statements' own connection write with. The
// upgrade is timed from the client's first call to the answer of its last, on a server already
// started, as the statements are timed on a connection already open up to their commit; the
// figure with the server's start and stop, as it was timed before, is printed beside it. Each of
// the five repetitions runs the upgrade and the two statements one right after the other (see
// BM_UpgradeAgainstRowRewritesSqlite).
#include "appserver/appserver.h"
#include "appserver/backend/database.h"
#include "appserver/schema/schemaops.h"
#include "appserver/schemainstaller.h"
#include "bench/benchfigures.h"
#include "platform/data/clientdataset.h"
#include "platform/data/errors.h"
#include "platform/remote/appserverconnection.h"
#include "schemaupgrade/updb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>
#include <string>

using namespace tarvik;

namespace {

constexpr const char* kFrom = "1.14.0101.01";

// Peak resident memory of the process in MiB (Linux).
double peakMiB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// "journal wal, synchronous 2, cache -2000, page 4096, mmap 0, temp store 0": what decides how a
// connection writes and reads its pages, from the answer to each pragma.
template <class Pragma> std::string connectionSettings(Pragma pragma) {
    std::string out;
    for (const char* name : {"journal_mode", "synchronous", "cache_size", "page_size", "mmap_size", "temp_store"}) {
        if (!out.empty()) out += ", ";
        out += name;
        out += ' ';
        out += pragma(name);
    }
    return out;
}

std::string& serverSettings() {
    static std::string s;
    return s;
}

std::string& referenceSettings() {
    static std::string s;
    return s;
}

// A database at version `at` (kFrom unless given): the base with the steps written up to there, and
// the rows.
std::unique_ptr<Database> filledDatabase(const QString& path, const QString& at = QString::fromLatin1(kFrom)) {
    AppServer::initDatabase(path, false);
    auto db = AppServer::connectDatabase(path);
    QString through;
    for (const schema::Step& s : schema::steps())
        if (s.version <= at) through = s.version;
    SchemaInstaller::installBase(*db, through);
    Transaction txn(*db, true);
    db->exec(QStringLiteral("update cssz set mc = ? where bh = 'DB'"), {at});
    db->exec(QStringLiteral("insert into jxsk (jxsh, jxsjc) values ('A01', 'bench')"));
    db->exec(QStringLiteral(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 100000) "
        "insert into xsht (htbh, jxsh, dph, gkjdh, qyrq, zt, spfhj, yhmc) select printf('H%09d', i), 'A01', "
        "printf('V%016d', i), printf('G%09d', i), '20240315', '2', i % 3, 'customer' from n"));
    db->exec(QStringLiteral(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 200000) "
        "insert into jxs_gkjd (jxsh, zyh, khdw, jqrq, zhjg) select 'A01', printf('G%09d', i), 'prospect', "
        "'20240301', '待定' from n"));
    db->exec(QStringLiteral(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 100000) "
        "insert into khda (dph, jxsh, kprq, kpdj) select printf('V%016d', i), 'A01', '20240320', "
        "printf('F%06d', i) from n"));
    db->exec(QStringLiteral("insert into clmxzk (dph, jxsh) select dph, jxsh from khda"));
    db->exec(QStringLiteral("insert into sjhf (dph, jxsh) select dph, jxsh from khda"));
    txn.commit();
    return db;
}

// Wall and processor time of a stretch of the run.
struct Span {
    qint64 ns = 0;
    double cpuMs = 0;
};

template <class F> Span timed(F&& f) {
    QElapsedTimer clock;
    clock.start();
    const double cpu = bench::processCpuSeconds();
    f();
    return {clock.nsecsElapsed(), (bench::processCpuSeconds() - cpu) * 1e3};
}

// The login's upgrade: the client's own driver on a scratch dataset, through a connection to a server
// in this process. `upgrading`: from the client's first call to the answer of its last, whose commit
// has reached the disk, as each reference is timed from its open connection to its commit;
// `withServer` also holds the server's start and its stop after the upgrade (its connections closed,
// the log written into the file and removed), as the upgrade was timed before.
bool upgrade(const QString& path, Span& upgrading, Span& withServer) {
    bool ok = false;
    withServer = timed([&] {
        AppServer server(path);
        InProcessConnection conn(&server, QString::fromLatin1(kMainServerObject));
        ClientDataSet scratch;
        scratch.SetProviderName(QStringLiteral("dsp_tmp"));
        scratch.SetRemoteServer(&conn);
        upgrading = timed([&] {
            UpgradeDatabaseFrom(QString::fromLatin1(kFrom), scratch);
            ok = UpgradeOk;
        });
    });
    return ok;
}

// The filled database as the login's upgrade has it when it reaches `through`: the server's own
// upgrade calls from kFrom, each statement step alone and the batch steps after them as one group, as
// the client sends them. A column that a step adds to a large table is written into its definition,
// so the rows written before it do not hold it until a statement rewrites them.
bool upgradeThrough(const QString& path, const QString& through) {
    AppServer server(path);
    InProcessConnection conn(&server, QString::fromLatin1(kMainServerObject));
    ClientDataSet t;
    t.SetProviderName(QStringLiteral("dsp_tmp"));
    t.SetRemoteServer(&conn);
    const auto call = [&](const QString& sql, const char* param = nullptr, const QString& value = QString()) {
        t.Close();
        t.SetCommandText(sql);
        if (param) t.ParamByName(QString::fromLatin1(param)).value = value;
        t.Execute();
    };
    try {
        t.SetCommandText(QStringLiteral("exec sys_upgrade_begin"));
        t.Open();
        t.Close();
        QStringList group;
        for (const QString& version : UpgradeVersions()) {
            if (version <= QLatin1String(kFrom) || version > through) continue;
            if (IsBatchStep(version))
                group << version;
            else
                call(QStringLiteral("exec sys_upgrade_step :version, '*'"), "version", version);
        }
        if (!group.isEmpty()) call(QStringLiteral("exec sys_upgrade_steps :versions"), "versions", group.join(QLatin1Char(' ')));
        call(QStringLiteral("exec sys_upgrade_end"));
    } catch (const Error&) {
        return false;
    }
    return true;
}

// The upgrade's two statements that rewrite rows by the hundred thousand (every contract with a
// plate fee gets the way that fee is paid; every stock row its invoice from the archive), taken from
// their steps: the least the upgrade can take on this database, whatever the rest costs.
QVector<schema::Op> rowRewriteStatements() {
    QVector<schema::Op> statements;
    for (const char* version : {"1.14.0710.02", "1.14.0726.01"}) {
        const schema::Step* step = schema::findStep(QString::fromLatin1(version));
        // The step's first data statement (0726.01 adds a dealer parameter after it).
        const auto first = [&]() -> const schema::Op* {
            for (const schema::Piece& piece : step ? step->pieces : QVector<schema::Piece>())
                for (const schema::Op& op : piece.ops)
                    if (op.kind == schema::OpKind::Data) return &op;
            return nullptr;
        }();
        if (first) statements << *first;
    }
    return statements;
}

const QString kBeforeRewrites = QStringLiteral("1.14.0710.01");

// The rows the two statements run on, at the version before the first of them. `asUpgraded`: stored
// as the upgrade finds them there (filled at kFrom and brought on by the upgrade's calls, see
// upgradeThrough); otherwise as a database made at that version and filled stores them, every column
// of the version in every row (the reference before).
bool rowsForRewrites(const QString& path, bool asUpgraded) {
    if (!asUpgraded) {
        filledDatabase(path, kBeforeRewrites).reset();
        return true;
    }
    filledDatabase(path).reset();
    return upgradeThrough(path, kBeforeRewrites);
}

// The statements run alone straight on SQLite in one transaction, timed from the open connection to
// the commit. The empty text when they ran, SQLite's message otherwise.
std::string rowRewrites(const QString& path, const QVector<schema::Op>& statements, Span& span) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    referenceSettings() = connectionSettings([&](const char* name) {
        std::string value;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, (std::string("pragma main.") + name).c_str(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            value = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        return value;
    });
    bool ok = false;
    span = timed([&] {
        ok = sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr) == SQLITE_OK;
        for (const schema::Op& op : statements) {
            sqlite3_stmt* st = nullptr;
            ok = ok && sqlite3_prepare_v2(db, op.sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK;
            for (int i = 0; ok && i < op.values.size(); ++i) {
                const QByteArray text = op.values[i].toString().toUtf8();
                ok = sqlite3_bind_text(st, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
            }
            ok = ok && sqlite3_step(st) == SQLITE_DONE;
            sqlite3_finalize(st);
        }
        ok = ok && sqlite3_exec(db, "commit", nullptr, nullptr, nullptr) == SQLITE_OK;
    });
    const std::string error = ok ? std::string() : std::string(sqlite3_errmsg(db));
    sqlite3_close(db);
    return error;
}

// Each repetition fills a database for the upgrade and brings another to 1.14.0710.01 for the two
// statements, both before either is timed, then runs the upgrade and the statements one right after
// the other, each first in turn: the repetition's ratio compares two runs of the same moment, where
// on a shared machine runs seconds apart differ by half. The ratios beside the aim are the medians of
// the repetitions' own ratios.
void BM_UpgradeAgainstRowRewritesSqlite(benchmark::State& state) {
    const QVector<schema::Op> statements = rowRewriteStatements();
    if (statements.size() != 2) return state.SkipWithError("the steps' row statements were not found");
    int n = 0;
    for (auto _ : state) {
        ++n;
        QTemporaryDir dir;
        const QString upgraded = dir.filePath(QStringLiteral("dealer.db"));
        const QString rewritten = dir.filePath(QStringLiteral("rewrites.db"));
        {
            auto db = filledDatabase(upgraded);
            // A connection as the server's pool opens it; its steps commit at "normal" (2 is "full")
            // and the upgrade's end at the connection's own level.
            serverSettings() = connectionSettings([&](const char* name) {
                return db->scalar(QStringLiteral("pragma main.%1").arg(QLatin1String(name))).toString().toStdString();
            });
        }
        // Each filling's connection, the last one on its file, has closed: its log went into the file
        // and is gone, so that the upgrade and the statements start a log of their own.
        if (!rowsForRewrites(rewritten, true)) return state.SkipWithError("the upgrade to 1.14.0710.01 failed");
        Span upgrading, withServer, rewriting;
        bool ok = false;
        std::string error;
        const auto runUpgrade = [&] { ok = upgrade(upgraded, upgrading, withServer); };
        const auto runRewrites = [&] { error = rowRewrites(rewritten, statements, rewriting); };
        if (n % 2) {
            runUpgrade();
            runRewrites();
        } else {
            runRewrites();
            runUpgrade();
        }
        const QString reached = AppServer::connectDatabase(upgraded)
                                    ->scalar(QStringLiteral("select mc from cssz where bh = 'DB'"))
                                    .toString();
        if (!ok || reached != QLatin1String(schema::kCurrentVersion))
            return state.SkipWithError("the upgrade did not reach the current version");
        if (!error.empty()) return state.SkipWithError(error.c_str());
        bench::figures()["upgrade"] = double(upgrading.ns) / 1e6;
        bench::figures()["upgrade cpu"] = upgrading.cpuMs;
        bench::figures()["upgrade with the server's start and stop"] = double(withServer.ns) / 1e6;
        bench::figures()["upgrade with the server's start and stop cpu"] = withServer.cpuMs;
        bench::figures()["row rewrites"] = double(rewriting.ns) / 1e6;
        bench::figures()["row rewrites cpu"] = rewriting.cpuMs;
        bench::figures()["upgrade against row rewrites"] = double(upgrading.ns) / double(rewriting.ns);
        bench::figures()["upgrade against row rewrites cpu"] = upgrading.cpuMs / rewriting.cpuMs;
    }
    state.counters["peak_MiB"] = peakMiB();
}

// The two statements on rows written at 1.14.0710.01 with every column of that version, as the
// reference was before.
void BM_RowRewritesFilledSqlite(benchmark::State& state) {
    const QVector<schema::Op> statements = rowRewriteStatements();
    if (statements.size() != 2) return state.SkipWithError("the steps' row statements were not found");
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("dealer.db"));
        rowsForRewrites(path, false);
        state.ResumeTiming();
        Span span;
        const std::string error = rowRewrites(path, statements, span);
        if (!error.empty()) return state.SkipWithError(error.c_str());
        bench::figures()["row rewrites on rows written at 0710.01"] = double(span.ns) / 1e6;
        bench::figures()["row rewrites on rows written at 0710.01 cpu"] = span.cpuMs;
    }
}

// The filled database's file copied, as a backup before the upgrade would.
void BM_CopyFilledSqlite(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dealer.db"));
    filledDatabase(path)->exec(QStringLiteral("pragma wal_checkpoint(truncate)"));
    qint64 ns = 0;
    int n = 0;
    for (auto _ : state) {
        const QString copy = dir.filePath(QStringLiteral("copy%1.db").arg(++n));
        QElapsedTimer clock;
        clock.start();
        if (!QFile::copy(path, copy)) state.SkipWithError("the copy failed");
        ns += clock.nsecsElapsed();
        state.PauseTiming();
        QFile::remove(copy);
        state.ResumeTiming();
    }
    bench::figures()["copy"] = double(ns) / 1e6 / double(state.iterations());
}

} // namespace

BENCHMARK(BM_UpgradeAgainstRowRewritesSqlite)->Unit(benchmark::kSecond)->Iterations(5);
BENCHMARK(BM_RowRewritesFilledSqlite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CopyFilledSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    bench::printRatio("upgrade against a copy of the database", "upgrade", "copy");
    bench::printRatio("its two row-rewriting statements alone, straight on SQLite, against the copy", "row rewrites",
                      "copy");
    bench::printFigure("upgrade", "upgrade");
    bench::printFigure("its two row-rewriting statements alone", "row rewrites");
    bench::printRepetitionRatio("upgrade against those two statements alone", "upgrade against row rewrites", 1.3);
    bench::printRepetitionRatio("the same, processor time", "upgrade against row rewrites cpu");
    bench::printRatio("  the same as the ratio of the two medians, as it was computed before", "upgrade",
                      "row rewrites");
    bench::printRatio("  the same, processor time", "upgrade cpu", "row rewrites cpu");
    bench::printRatio("  the upgrade with the server's start and stop (as timed before)", "upgrade with the server's start and stop",
                      "row rewrites");
    bench::printRatio("  the same, processor time", "upgrade with the server's start and stop cpu", "row rewrites cpu");
    bench::printRatio("  against the two statements on rows written at 1.14.0710.01 (the reference before)", "upgrade",
                      "row rewrites on rows written at 0710.01");
    bench::printRatio("  the same, processor time", "upgrade cpu", "row rewrites on rows written at 0710.01 cpu");
    if (!serverSettings().empty()) std::printf("  the server's connection: %s\n", serverSettings().c_str());
    if (!referenceSettings().empty()) std::printf("  the statements' own connection: %s\n", referenceSettings().c_str());
    bench::printRepetitions("upgrade against row rewrites", "upgrade against row rewrites", "x");
    bench::printRepetitions("upgrade against row rewrites cpu", "upgrade against row rewrites cpu", "x");
    bench::printRepetitions("upgrade", "upgrade", " ms");
    bench::printRepetitions("row rewrites", "row rewrites", " ms");
    benchmark::Shutdown();
    return 0;
}
