#pragma once

// What the benchmarks that measure against another program share: a timer of the loop's timed parts
// into figures(), running a program for its output, and a scratch PostgreSQL database.

#include "appserver/backend/postgres/pgdatabase.h"
#include "bench/benchfigures.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QUrl>
#include <benchmark/benchmark.h>
#include <optional>
#include <string>

namespace tarvik::bench {

// Times the loop's timed parts into figures()[name], as milliseconds per iteration.
class Figure {
  public:
    Figure(benchmark::State& state, std::string name) : state_(state), name_(std::move(name)) {}
    ~Figure() {
        if (state_.iterations() > 0) figures()[name_] = double(ns_) / 1e6 / double(state_.iterations());
    }
    void start() { clock_.start(); }
    void stop() { ns_ += clock_.nsecsElapsed(); }

  private:
    benchmark::State& state_;
    std::string name_;
    QElapsedTimer clock_;
    qint64 ns_ = 0;
};

// The output of a program (its standard input read from inputFile when given), none when it failed.
inline std::optional<QByteArray> runProgram(const QString& program, const QStringList& args,
                                            const QString& inputFile = QString()) {
    QProcess p;
    if (!inputFile.isEmpty()) p.setStandardInputFile(inputFile);
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return p.readAllStandardOutput();
}

// A fresh PostgreSQL database made from the server that adminUrl names (a connection URL to a
// database we may create databases from), dropped again at the end.
struct PgScratch {
    QString admin, url, name;
    PgScratch(const QString& adminUrl, const QString& databaseName) : admin(adminUrl), name(databaseName) {
        PgDatabase a(admin);
        a.exec(QStringLiteral("drop database if exists %1 with (force)").arg(name));
        a.exec(QStringLiteral("create database %1").arg(name));
        QUrl u(admin);
        u.setPath(QLatin1Char('/') + name);
        url = u.toString();
    }
    ~PgScratch() {
        try {
            PgDatabase a(admin);
            a.exec(QStringLiteral("drop database if exists %1 with (force)").arg(name));
        } catch (...) {
        }
    }
    PgScratch(const PgScratch&) = delete;
    PgScratch& operator=(const PgScratch&) = delete;
};

} // namespace tarvik::bench
