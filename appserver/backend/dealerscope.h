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
// The session's dealer is a setting of the connection (Database::setSessionDealer), empty for work
// of no login (the server's own, a server that asks for none): that work is not held to a dealer.
// SQLite: TEMP triggers that every connection makes for itself, a table's when a statement that
// writes the table is first prepared once a dealer was set on the connection (and again after the
// schema changed), calling sys_dealer_check(). PostgreSQL: a trigger
// sys_dealer_scope on every such table, made by ensureDealerScope(), which reads the session setting
// tarvik.dealer.

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

namespace tarvik {

class Database;

struct DealerScopedTable {
    QString table;
    QStringList columns; // the dealer columns, lower case
};

// The dealer columns of a table that has these columns (any case); empty: the table is no dealer's.
QStringList dealerColumnsOf(const QString& table, const QStringList& columns);
// The tables of the dealer schema (not the stores') that have dealer columns, from db's catalogue.
QVector<DealerScopedTable> dealerScopedTables(Database& db);
// The refusal of a row of the dealer columns' values for the session's dealer; empty when the row may
// be written (no dealer given, a row of no dealer, or one of that dealer).
QString dealerScopeRefusal(const QString& table, const QVariantList& values, const QString& dealer);

// Makes the PostgreSQL trigger function and a trigger on every scoped table that lacks it (or names
// other columns than it should now): for a new database, after the schema steps and when the server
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
