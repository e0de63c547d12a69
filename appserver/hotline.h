#pragma once

// The hotline store: the hotline server's tickets (`gd`), their call records (`dhjl`) and the ticket
// categories (`gdlbk`), in a database of their own beside the dealer database: a schema of the same
// PostgreSQL database, or an SQLite file beside the dealer file. The hotline server object's
// statements and saves reach this store only (see ObjectStore): its sessions, logged in as an
// operator of a dealer, read these three tables and write nothing but a reply to one of the dealer's
// tickets or the taking back of a reply (checkWrite). `--init` makes the store with the dealer
// database; an installation whose hotline server keeps a store already keeps it.
//
// Settings (environment of the server):
//   TARVIK_HOTLINE_SCHEMA  the store's PostgreSQL schema ("hotline" when unset)
//   TARVIK_HOTLINE_DB      the SQLite store's file (default: the dealer file's path + ".hotline")

#include "appserver/serverobject.h"

#include <QString>
#include <memory>

namespace tarvik::hotline {

inline constexpr const char* kNameSetting = "TARVIK_HOTLINE_SCHEMA";
inline constexpr const char* kFileSetting = "TARVIK_HOTLINE_DB";

// The store's schema name, in lower case. Throws DatabaseError for a setting that is no plain identifier.
QString storeName();
// The SQLite store of a dealer database file.
QString sqliteFileFor(const QString& dealerFile);
// The store's file while a dealer database is built under a temporary name: beside it.
inline QString sqliteFileWhileBuilding(const QString& buildingFile) {
    return buildingFile + QStringLiteral(".hotline");
}

// A connection to the store: an SQLite file, or the store's schema of a PostgreSQL database (URL).
// With create a missing file or schema is made. Throws DatabaseError when the store is missing.
std::unique_ptr<Database> connectSqlite(const QString& file, bool create = false);
std::unique_ptr<Database> connectPostgres(const QString& url, const QString& password, bool create = false);
// The store of a dealer database (file path or URL).
std::unique_ptr<Database> connect(const QString& dealerDatabase, const QString& password = QString());

// Makes the store's tables on a connection to it; a store that has them already (an earlier
// release's) takes the tables and columns it lacks (SchemaInstaller::forwardStore). With withDemo adds
// the demo tickets to a store without tickets. One transaction.
void install(Database& store, bool withDemo);
// Adds the demo tickets to the store of a dealer database that has none.
void installDemo(const QString& dealerDatabase, const QString& password = QString());

// The hotline server object's store for a dealer database. Its connections open on first use, so a
// dealer database without a store (an older installation) starts; the object's calls then fail.
std::shared_ptr<ObjectStore> makeStore(const QString& dealerDatabase, const QString& password = QString());

} // namespace tarvik::hotline
