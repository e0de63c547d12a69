#pragma once

// A table's columns: a step's column as each dialect declares it, and the columns as the catalogue
// holds them (name, type, nullability, default, place in the key).
#include "appserver/schema/schemaops.h"

namespace tarvik {

class SqliteDatabase;

namespace schema {

bool isSqlite(Database& db);
// Null on PostgreSQL.
SqliteDatabase* asSqlite(Database& db);

// The type as the dialect declares it.
QString typeFor(Database& db, const QString& type);
bool isIdentity(const Column& c);
// The column's definition in a create table or add column of the dialect.
QString columnSql(Database& db, const Column& c);

// The name a table's default of a column is registered under.
QString defaultName(const QString& table, const QString& column);

// A table's column as the catalogue holds it; pk is its place in the key (0: none).
struct TableColumn {
    QString name, type;
    bool notNull = false;
    QString dflt;
    int pk = 0;
};

QVector<TableColumn> tableColumns(Database& db, const QString& table);
// Whether two names of tables or columns are the same without regard to case, as QString::compare
// with Qt::CaseInsensitive answers: told at once where both are ASCII (the steps' names are), by
// Qt's case folding otherwise.
bool sameName(QStringView a, QStringView b);
// Types as SQLite reads them: without regard to case.
bool sameColumn(const TableColumn& x, const TableColumn& y);
// The statement that makes the table of a CreateTable op (the register left to the caller).
QString createTableSql(Database& db, const Op& op);
// True when `after` holds the columns of `before` as they stood, followed by `extra` more.
bool keepsColumns(const QVector<TableColumn>& before, const QVector<TableColumn>& after, qsizetype extra);

} // namespace schema
} // namespace tarvik
