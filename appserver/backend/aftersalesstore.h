#pragma once

// The after-sales system keeps its own store beside the dealer database: its vehicles (t_clxx), customers
// (t_khxx), sent text messages (T_DXZLK) and the rest of its tables. On PostgreSQL the store is a schema
// of the same database, found by the dealer schema's objects through the search path that every
// connection extends with it; on SQLite it is a database file of its own, attached to every connection
// under the same name. Unqualified names reach the store's tables either way.
//
// Settings (environment of the server):
//   TARVIK_AFTERSALES_SCHEMA  the store's name: the PostgreSQL schema, the SQLite attachment
//                             ("aftersales" when unset)
//   TARVIK_AFTERSALES_DB      the SQLite store's file (default: the dealer file's path + ".aftersales")

#include "appserver/backend/database.h"

#include <QString>

namespace tarvik::aftersales {

inline constexpr const char* kNameSetting = "TARVIK_AFTERSALES_SCHEMA";
inline constexpr const char* kFileSetting = "TARVIK_AFTERSALES_DB";

// The store's name, in lower case. Throws DatabaseError for a setting that is no plain identifier.
inline QString storeName() {
    const QString set = qEnvironmentVariable(kNameSetting).trimmed().toLower();
    if (set.isEmpty()) return QStringLiteral("aftersales");
    if (!isPlainIdentifier(set) || set == QLatin1String("main") || set == QLatin1String("temp"))
        throw DatabaseError(QStringLiteral("售后数据库名称无效：%1").arg(set));
    return set;
}

// The SQLite store of a dealer database file.
inline QString sqliteFileFor(const QString& dealerFile) {
    const QString set = qEnvironmentVariable(kFileSetting).trimmed();
    return set.isEmpty() ? dealerFile + QStringLiteral(".aftersales") : set;
}

// The store's file when a dealer database is built under a temporary name: always beside it, moved into
// place with it.
inline QString sqliteFileWhileBuilding(const QString& buildingFile) {
    return buildingFile + QStringLiteral(".aftersales");
}

} // namespace tarvik::aftersales
