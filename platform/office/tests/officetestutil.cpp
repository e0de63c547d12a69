/*
 * Runs outside programs for the office tests and supplies a small table to export. RunPythonJson
 * builds on RunTool, and a failed run ends in a null JSON document.
 */
#include "officetestutil.h"

#include <QDate>
#include <QDateTime>
#include <QProcess>
#include <QStandardPaths>

namespace tarvik::testing {

QString RunTool(const QString& program, const QStringList& args, bool* ok, int timeoutMs) {
    QProcess p;
    p.start(program, args);
    const bool done = p.waitForFinished(timeoutMs);
    const bool good = done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (ok) *ok = good;
    // A timeout, a failed start, a crash and a non-zero exit code all count as failure. Output
    // gathered so far is still returned, so callers must look at ok.
    if (!good) qWarning("%s failed: %s", qPrintable(program), p.readAllStandardError().constData());
    return QString::fromUtf8(p.readAllStandardOutput());
}

QJsonDocument RunPythonJson(const QString& script, const QStringList& args) {
    bool ok = false;
    const QString out =
        RunTool(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args, &ok);
    return ok ? QJsonDocument::fromJson(out.toUtf8()) : QJsonDocument();
}

bool HaveTool(const QString& program) {
    return !QStandardPaths::findExecutable(program).isEmpty();
}

MemoryTable SampleTable() {
    MemoryTable t;
    t.cols = {{QStringLiteral("xm"), QStringLiteral("客户姓名"), ColumnKind::Text},
              {QStringLiteral("sl"), QStringLiteral("数量"), ColumnKind::Integer},
              {QStringLiteral("je"), QStringLiteral("金额"), ColumnKind::Number, 2},
              {QStringLiteral("rq"), QStringLiteral("日期"), ColumnKind::Date},
              {QStringLiteral("clh"), QStringLiteral("车辆号"), ColumnKind::Text, -1, true}};
    // Cells follow the order of cols. The second row has a zero, a negative amount and a number
    // text whose leading zeros would be lost as a number; the third leaves date and vehicle number
    // empty.
    t.rows = {
        {QStringLiteral("张三"), 3, 125000.5, QDate(2024, 5, 17), QStringLiteral("LSVAB4187E2000123")},
        {QStringLiteral("Li Na"), 0, -12.25, QDate(2023, 12, 31), QStringLiteral("00012345678901234")},
        {QStringLiteral("王五（大客户）"), 1200, 0.0, QVariant(), QVariant()},
    };
    return t;
}

} // namespace tarvik::testing
