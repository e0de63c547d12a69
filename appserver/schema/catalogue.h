#pragma once

// The register of named objects (sys_objects: procedures, functions, keys and defaults) and the
// catalogue as text, for comparing two databases.
#include <QString>
#include <QStringList>

namespace tarvik {

class Database;

namespace schema {

struct Op;

// Named procedures, functions and constraints that the catalogue cannot list on every backend.
void registerObject(Database& db, const QString& name, const QString& xtype, const QString& parent,
                    const QString& column, const QString& form);
void unregisterObject(Database& db, const QString& name, const QString& xtype);
// Records the primary keys (PK_<table>) and defaults (DF_<table>_<column>) of every table.
void registerConstraints(Database& db);
// The registered key and defaults of a table made (OpKind::CreateTable).
void recordCreatedTable(Database& db, const Op& op);
// The registered defaults and keys after an op of a table's columns.
void recordColumnChange(Database& db, const Op& op);

// While it lives, inside the caller's transaction, SQLite finds the register's entries by name through
// an index of their own names without regard to case, as the register's statements compare them: for
// the many entries a new database's steps write one by one. The index is dropped again as it ends, so
// the schema keeps the form an upgraded database has.
class RegisterIndexWhileBuilding {
  public:
    explicit RegisterIndexWhileBuilding(Database& db);
    ~RegisterIndexWhileBuilding();
    RegisterIndexWhileBuilding(const RegisterIndexWhileBuilding&) = delete;
    RegisterIndexWhileBuilding& operator=(const RegisterIndexWhileBuilding&) = delete;

  private:
    Database* db_ = nullptr; // while the index stands
};

// The catalogue as lines of text (tables with their columns, types, nullability, keys and defaults;
// views; triggers; registered objects; the after-sales store's tables), for comparing two databases.
QStringList catalogue(Database& db);

} // namespace schema
} // namespace tarvik
