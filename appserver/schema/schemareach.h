#pragma once

// What a statement of a step reaches on SQLite: the names it holds, and for a table the views,
// triggers and tables whose text names it, directly or through one another. The step runner holds
// a table's column changes back until a statement reaches that table.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace tarvik {

class Database;

namespace schema {

// The names of a statement's text, lowercased, sorted and each once: every run of letters, digits,
// "_" and "$" that is no number (words of the language, quoted names and the words of texts alike,
// which only ever reaches more).
using Names = QStringList;
Names namesIn(const QString& text);
bool hasName(const Names& names, const QString& name);
// Whether the names read the catalogue itself (its tables, views and pragmas).
bool readsCatalogue(const Names& names);
// The same, or create, change or drop objects.
bool readsOrChangesCatalogue(const Names& names);
// Whether the names may make a view or a trigger, or rename an object.
bool makesViewsOrTriggers(const Names& names);

// The database's views, triggers and tables by the names their text holds.
class ReachIndex {
  public:
    explicit ReachIndex(Database& db) : db_(db) {}

    // The names (lowercased) that reach `table`: the table itself, every view whose text names one of
    // them, every table with a trigger whose text names one of them, every table whose definition
    // names one of them (a reference).
    QSet<QString> reaching(const QString& table);
    // A view or trigger made since the index was read (`owner`: the view, or the trigger's table).
    void addObject(const QString& owner, const Names& names);
    // The trigger of that name and the triggers a rule is split into ("name_column"), made since the
    // index was read.
    void addTriggers(const QString& name);
    // Objects were made that the index cannot follow: it is read again when next asked.
    void forget() { loaded_ = false; }
    bool loaded() const { return loaded_; }

  private:
    void load();
    void index(const QString& owner, const Names& names);

    Database& db_;
    bool loaded_ = false;
    // A name, lowercased -> the owners whose text holds it.
    QHash<QString, QStringList> namedBy_;
};

} // namespace schema
} // namespace tarvik
