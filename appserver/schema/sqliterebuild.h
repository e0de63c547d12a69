#pragma once

// SQLite's changes of a table's columns and key, which it makes only by building the table anew.
#include "appserver/schema/schemaops.h"

namespace tarvik::schema {

// The ops of one table's columns (add, alter, default, key), in their order, made by one rebuild of
// the table; the register is left to the caller (recordColumnChange).
void sqliteChangeTable(Database& db, const QString& table, const QVector<const Op*>& ops);
// A table made with the ops of its columns that follow it folded in (see OpRunner); `create` holds no
// numbered column.
void sqliteCreateChangedTable(Database& db, const Op& create, const QVector<const Op*>& ops);
// A numbered column added to a table (see OpKind::AddColumn with type "identity").
void sqliteAddNumberedKey(Database& db, const Op& op);

} // namespace tarvik::schema
