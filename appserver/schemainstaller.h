#pragma once

#include <QString>
#include <QStringList>

namespace tarvik {

class Database;

// Runs the schema scripts of appserver/schema: every "*.sql" file in name order, except the demo
// scripts ("demo*.sql"); a file named "name.<dialect>.sql" runs only on that dialect ("sqlite",
// "postgres"). The scripts are compiled into the server; a build without them reads the source folder.
class SchemaInstaller {
  public:
    // Folder the scripts are read from (":/appserver/schema" when compiled in).
    static QString scriptDir();
    // Overrides the folder (tests); empty restores the default.
    static void setScriptDir(const QString& dir);

    static QStringList schemaScripts(const QString& dialect);
    static QStringList demoScripts(const QString& dialect);
    // The scripts of a store's folder ("hotline"): its schema, or with demo its demo scripts.
    static QStringList folderScripts(const QString& folder, const QString& dialect, bool demo);
    // Runs scripts in order inside the caller's transaction, each translated for the dialect.
    // Throws DatabaseError naming the file.
    static void runFiles(Database& db, const QStringList& files);

    // A script written for SQLite in the form the dialect runs: on "postgres", the types blob and
    // datetime become bytea and timestamp, and "integer primary key autoincrement" an identity
    // column. Text in quotes is left alone. Other dialects get the script unchanged.
    static QString translate(const QString& sql, const QString& dialect);

    // Builds the current schema in one transaction: the base scripts, then every schema step in
    // the upgrade's order. Answers how many scripts ran. Throws DatabaseError naming the file or step.
    static int installSchema(Database& db);
    // The base scripts only, then the steps up to and including `through` (none when empty, all for
    // "*"): a database as an older installation left it (tests of the upgrade).
    static int installBase(Database& db, const QString& through = QString());
    // The base's views and triggers that reach the after-sales store (folder "connection"): on SQLite
    // made on every connection, on PostgreSQL run as they are. Part of installBase.
    static void installConnectionObjects(Database& db);
    // Brings a store that an earlier release made (an after-sales or hotline store; its tables reached
    // as `storeName`.table) to the form of its folder's scripts: the tables it lacks are made, the
    // columns its tables lack are added. What the store holds besides stays, for the systems that
    // share it. Inside the caller's transaction.
    static void forwardStore(Database& db, const QString& folder, const QString& storeName);
    // The server's own tables (number reservation) in an open database.
    static void installServerTables(Database& db);
    // Creates the server's number reservation table (sys_docno) when it is missing.
    static void ensureDocumentNumberTable(Database& db);
    // Runs the demo scripts in one transaction; 0 when there are none.
    static int installDemo(Database& db);

  private:
    static int run(Database& db, const QStringList& files);
};

} // namespace tarvik
