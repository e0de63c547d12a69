#pragma once

// The dealer schema as data: the base scripts of this folder create everything that no schema step
// creates; the steps, in the order the client upgrades through them, are typed operations that the
// server renders for its dialect. A new database is the base plus every step; an older one is brought
// forward by the client's upgrade, which asks the server to run the steps it lacks. Both paths run the
// same operations, so an installed and an upgraded database cannot drift apart.

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>
#include <functional>

namespace tarvik {

class Database;

namespace schema {

// A column as a step declares it. Types are written in the common dialect ("varchar(20)", "float",
// "numeric(18,2)", "char(8)", "int"; "identity" for a numbered key column); defaultSql is an SQL constant ("'否'", "0"), empty for none.
struct Column {
    QString name;
    QString type;
    bool notNull = false;
    QString defaultSql;
};

enum class OpKind {
    CreateTable,         // table, columns, key (may be empty)
    DropTableIfExists,   // table
    AddColumn,           // table, columns[0]
    AlterColumn,         // table, columns[0]: new type and nullability; the default is kept
    SetDefault,          // table, columns[0].name, columns[0].defaultSql
    DropDefault,         // table, columns[0].name
    ReplacePrimaryKey,   // table, key (empty drops it)
    CreateView,          // name, sql (a select); replaces a view of that name
    DropViewIfExists,    // name
    CreateTrigger,       // name, table, sqlite / postgres: the whole definition per dialect; replaces
    DropTriggerIfExists, // name, table
    InstallRoutine,      // name, routineKind ("P" procedure, "FN" function), form: the step that defines it
    DropRoutine,         // name
    Data,                // sql with positional "?" values
    Sql,                 // sqlite / postgres: dialect text run as a script (empty: nothing on that dialect)
    Script, // name: a script of this folder ("steps/x" runs steps/x.sql or steps/x.<dialect>.sql),
            // or every script of a subfolder ("layer/") in name order
    ForwardStore, // the after-sales store brought to the form of aftersales/ (SchemaInstaller::forwardStore)
};

struct Op {
    OpKind kind = OpKind::Sql;
    QString table;
    QString name;
    QVector<Column> columns;
    QStringList key;
    QString sql;
    QVariantList values;
    QString sqlite;
    QString postgres;
    QString routineKind;
    QString form;
    // A view or trigger that reaches the after-sales store: SQLite makes it on every connection (see
    // SqliteDatabase::putConnectionObject).
    bool reachesStore = false;
    // A data statement that reads and writes no key column and cannot break a key: a change of its
    // table's key held back may be made after it (see runStepFolding).
    bool independentOfKeys = false;
};

// A guard of a piece of a batch step: the piece runs only when the check gives the wanted answer.
// DropDefaults is no guard: the piece is the drop of the default of column `column` of table `name`,
// which the client composes itself (BuildDropDefaults) so that a later piece can change the column.
enum class CheckKind { None, Table, View, Column, Procedure, Function, PrimaryKey, DropDefaults };
struct Guard {
    CheckKind check = CheckKind::None;
    QString name;   // table, view, procedure, function or constraint
    QString column; // for Column
    bool wantExists = false;
};

struct Piece {
    Guard guard;
    QVector<Op> ops;
};

// One step of the upgrade list. Statement steps run all their pieces, a guarded piece only when the
// server finds its guard true (a text that tests the catalogue itself); batch steps let the client
// decide which guarded pieces to run. `stores` is the version the step records (normally its own).
struct Step {
    QString version;
    QString stores;
    bool batch = false;
    QVector<Piece> pieces;
};

// Builders for step tables.
// The piece of a batch step that drops the default of a column (see CheckKind::DropDefaults).
Piece dropDefaultsPiece(const char* table, const char* column);
Column col(const char* name, const char* type, bool notNull = false, const char* defaultSql = nullptr);
Op createTable(const char* table, QVector<Column> columns, QStringList key = {});
Op dropTableIfExists(const char* table);
Op addColumn(const char* table, Column c);
QVector<Op> addColumns(const char* table, QVector<Column> cs);
Op alterColumn(const char* table, Column c);
Op setDefault(const char* table, const char* column, const char* defaultSql);
Op dropDefault(const char* table, const char* column);
Op replacePrimaryKey(const char* table, QStringList key);
Op createView(const char* name, const QString& select);
Op dropViewIfExists(const char* name);
Op createTrigger(const char* name, const char* table, const QString& sqlite, const QString& postgres);
Op dropTriggerIfExists(const char* name, const char* table);
Op procedure(const char* name, const char* form);
Op function(const char* name, const char* form);
Op dropRoutine(const char* name);
Op data(const QString& sql, QVariantList values = {});
Op dialectSql(const QString& sqlite, const QString& postgres);
// A script of this folder (see OpKind::Script). A trigger made by a script names the trigger it
// replaces with createTrigger's name and table and an empty text: use triggerScript.
Op script(const char* path);
Op triggerScript(const char* name, const char* table, const char* path);
// The after-sales store's tables and columns that its scripts have and an installed store lacks.
Op forwardAfterSalesStore();
// The view or trigger op, marked as reaching the after-sales store.
Op reachingStore(Op op);
// The data op, marked as independent of its table's key (see Op::independentOfKeys).
Op independentOfKeys(Op op);
// A step of plain statements; each op stands as its own piece.
Step statements(const char* version, QVector<Op> ops);
// The same, for the step that records another version than the one it is tested under.
Step statementsStoring(const char* version, const char* stores, QVector<Op> ops);

// Every step the server knows, in the client's list order.
const QVector<Step>& steps();
// Null when the server has no step of that version.
const Step* findStep(const QString& version);
// True while a ScopedSteps replaces the step list.
bool stepsReplaced();
// Replaces the step list while it lives (tests of the upgrade machinery).
class ScopedSteps {
  public:
    explicit ScopedSteps(QVector<Step> steps);
    ~ScopedSteps();
    ScopedSteps(const ScopedSteps&) = delete;
    ScopedSteps& operator=(const ScopedSteps&) = delete;

  private:
    const QVector<Step>* previous_;
    QVector<Step> steps_;
};

// The version a complete schema records.
inline constexpr const char* kCurrentVersion = "1.14.0814.01";

// Runs one operation on the database, inside the caller's transaction (applyop.cpp; the steps are
// run by steprunner.cpp: both stand above the units of the schema they use, which include this one).
void apply(Database& db, const Op& op);
// Runs the selected pieces of a step (all of a statement step) and records its version.
// `selection` holds piece numbers (1-based) and default drops ("dropdefault:table.column").
void runStep(Database& db, const Step& step, const QStringList& selection, bool all);
// The same for the login's upgrade, which may run the steps after it in the same transaction: on
// SQLite a key change that the step leaves to one table is held over the following steps for as long
// as each only changes that table's key or runs data statements independent of keys, every piece
// unguarded; the table is then built anew once, and the last of those steps records its version (the
// client's calls for them find them done). Returns the steps run, the first one included.
QVector<const Step*> runStepFolding(Database& db, const Step& step, const QStringList& selection, bool all);
// Answers a guard from the catalogue, as the client's existence checks do.
bool guardHolds(Database& db, const Guard& guard);
// Runs the steps in order on a database at the base version, each guard answered here, up to and
// including `through` (every step when empty). Throws DatabaseError naming the failing step.
void runStepsThrough(Database& db, const QString& through = QString());
// The login's upgrade of a group of steps as one, in the caller's transaction: the steps of those
// versions in that order, each guard answered here as the step is reached (the client's checks count
// the same), a table's column changes held over the steps after theirs as in runStepsThrough, each
// step's version recorded. `due` is asked before each version, after the one before it recorded
// itself: false leaves it out, and it may throw to refuse it. A version without a step only records
// itself. Returns the versions run; throws DatabaseError naming the failing step.
QStringList runStepGroup(Database& db, const QStringList& versions, const std::function<bool(const QString&)>& due);

} // namespace schema
} // namespace tarvik
