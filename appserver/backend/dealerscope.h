#pragma once

// The rows a logged-in session writes are its own dealer's: the database itself refuses a write to a
// row of another dealer, whatever writes it (a client's statement, a change log, a procedure, a
// trigger of another table), so that no new procedure, view or trigger can forget it.
//
// A table's dealer column is jxsh; in a table without one, fwzh (the organisation's tables); the
// operator rights and the login record name the dealer bmdm. A transfer belongs to both dealers it
// names (jxsh and yjxsh), an outlet to itself and its dealer (jxsh and yjjxsh). A few tables stand
// outside (dealerColumnsOf): the group's briefing plans, key indicators and used-car deal photos.
// A row may be written when its dealer column names the session's dealer (blanks aside), or when it
// names none (a row of no dealer's own); an update must find and leave the row so.
//
// A table of lines without a dealer column of its own (an order plan's lines, a transfer's vehicles,
// a quote's items; dealerLineTables) belongs to its master row's dealers: a line is written when
// the master rows its link columns name are all of the session's dealer or of none, or when one of
// them is the session's dealer's (heads without a key may stand under one number for two dealers:
// the line is the own dealer's head's, and another's head under that number freezes nothing), and one that
// would name no master row at all (its links not all blank) is not inserted nor moved there, so that
// nobody places lines under a number another dealer's document will be given. Deleting a line
// whose master is gone is left open. In a table of lines of several kinds of document (the approval
// records, lb) only the lines of the declared kind are held so.
//
// The session's dealer is a setting of the connection (Database::setSessionDealer), empty for work
// of no login (the server's own, a server that asks for none): that work is not held to a dealer.
// SQLite: TEMP triggers that every connection makes for itself, a table's when a statement that
// writes the table is first prepared once a dealer was set on the connection (and again after the
// schema changed), calling sys_dealer_check() (a table of lines: for the master rows they find).
// PostgreSQL: a trigger sys_dealer_scope on every such table (of lines: calling
// sys_dealer_scope_line), made by ensureDealerScope(), which reads the session setting tarvik.dealer.

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

namespace tarvik {

class Database;

struct DealerScopedTable {
    QString table;
    QStringList columns; // the dealer columns, lower case: the table's own, or for lines the master's
    // Lines only: the master table, the line's columns that name its row and the master's they
    // match, in one order.
    QString master;
    QStringList links, masterLinks;
    // A table of lines of several kinds of document: the column that names the kind, and the kind
    // whose lines the master's are (empty: every line is).
    QString kindColumn, kind;
    bool isLines() const { return !master.isEmpty(); }
};

// The dealer columns of a table that has these columns (any case); empty: the table is no dealer's.
QStringList dealerColumnsOf(const QString& table, const QStringList& columns);

// A declared table of lines and how a line names its master row.
struct DealerLineTable {
    QString table, master;
    QStringList links, masterLinks;
    QString kindColumn, kind;
};
const QVector<DealerLineTable>& dealerLineTables();
// The scope of one table of db's dealer schema, its columns given (any case): its own dealer
// columns, else its master's when it is a declared table of lines whose master and columns db has;
// table empty: the table is no dealer's.
DealerScopedTable dealerScopeOf(Database& db, const QString& table, const QStringList& columns);
// The tables of the dealer schema (not the stores') that have dealer columns, and the tables of
// lines held through their master's, from db's catalogue.
QVector<DealerScopedTable> dealerScopedTables(Database& db);
// The refusal of a row of the dealer columns' values for the session's dealer; empty when the row may
// be written (no dealer given, a row of no dealer, or one of that dealer).
QString dealerScopeRefusal(const QString& table, const QVariantList& values, const QString& dealer);

// Makes the PostgreSQL trigger functions (sys_dealer_scope for rows, sys_dealer_scope_line for
// lines) and a trigger on every scoped table that lacks it (or names other columns or another
// function than it should now): for a new database, after the schema steps and when the server
// opens an older database. Nothing for SQLite, whose connections make theirs. Answers the triggers
// made.
int ensureDealerScope(Database& db);

// Lets the connection's writes reach every dealer's rows while it lives (with lift false, changes
// nothing): the server's own work inside a session's call. The session's dealer comes back after.
class DealerScopeLifted {
  public:
    explicit DealerScopeLifted(Database& db, bool lift = true);
    ~DealerScopeLifted();
    DealerScopeLifted(const DealerScopeLifted&) = delete;
    DealerScopeLifted& operator=(const DealerScopeLifted&) = delete;

  private:
    Database* db_ = nullptr;
    QString dealer_;
};

// The name of the SQLite triggers of a table and event ("insert", "update", "delete").
QString sqliteScopeTriggerName(const QString& table, const QString& event);
// Their "create temp trigger" texts for a table.
QStringList sqliteScopeTriggers(const DealerScopedTable& t);

} // namespace tarvik
