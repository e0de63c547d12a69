#pragma once

#include "platform/office/tableexport.h"

#include <QJsonDocument>
#include <QString>
#include <QStringList>

namespace tarvik::testing {

// Runs a program and answers its standard output (UTF-8); *ok false when it could not run or
// ended with a non-zero code.
QString RunTool(const QString& program, const QStringList& args, bool* ok = nullptr, int timeoutMs = 120000);
// Runs a Python script (python3 -c) with arguments; answers its output parsed as JSON.
QJsonDocument RunPythonJson(const QString& script, const QStringList& args);
bool HaveTool(const QString& program);

// A small table of the kinds of values the grid exports: Chinese and ASCII text, integers,
// amounts, dates, a long vehicle number kept as text, and empty cells.
MemoryTable SampleTable();

} // namespace tarvik::testing
