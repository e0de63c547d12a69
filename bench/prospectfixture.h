#pragma once

#include "appserver/appserver.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace tarvik {

class Database;

// Creates `table`, shaped like the dealer's prospect list (below), with `rows` rows.
void createProspectTable(Database& db, const QString& table, int rows);

// A fresh SQLite database holding `table`, shaped like the dealer's prospect list (30 columns, key
// zyh + jxsh) and filled with `rows` rows of realistic width: Chinese names, addresses and remarks,
// phone numbers, dates and amounts, its write-ahead log checkpointed into the file and emptied
// before anything reads it; and an in-process server on it. Keys run K240000000,
// K240000001, ... so that "order by zyh" is insertion order.
struct ProspectServer {
    ProspectServer(const QString& table, int rows, bool withSchema);

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<AppServer> server;
};

// A field of /proc/self/status in kB ("VmRSS:", "VmHWM:"); 0 when it cannot be read.
long procStatusKb(const char* key);
// Starts a new peak (VmHWM) from the current resident size; false when the kernel cannot.
bool resetPeakRss();

} // namespace tarvik
