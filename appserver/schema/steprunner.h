#pragma once

// Running a step's pieces: the guards answered, the ops applied in order, and on SQLite the changes of
// a table's columns held back so that the table is built anew once for them (see runStep,
// runStepFolding and runStepsThrough in schemaops.h).
#include "appserver/schema/schemaops.h"
#include "appserver/schema/schemareach.h"

namespace tarvik::schema {

// Runs ops in order. On SQLite the ops of a table's columns (add, alter, default, key) are held back
// and made by one rebuild of the table; ops of other tables' columns join them meanwhile. What is
// held is made before a guard that it could change and at the end, and before any other statement:
// on a run of many steps in one transaction (`followsReach`, runStepsThrough) only before a statement
// that reaches a held table (its text names the table, or a view, trigger or table that reaches it,
// see ReachIndex) or reads or changes the catalogue; what such a statement finds is what it would
// have found after each held op. There an update or delete of a held table that has no rows waits for
// the table to be built (it changes nothing whenever it runs, and then finds the held columns), and a
// table made by a step is held itself: made once, when first reached, with the changes of its
// columns that followed folded into its definition.
class OpRunner {
  public:
    explicit OpRunner(Database& db, bool followsReach = false)
        : db_(db), followsReach_(followsReach), reach_(db) {}

    // The step whose ops follow, named when one of them fails later, as its table is built.
    void beginStep(const QString& version) { step_ = version; }
    void add(const Op& op);
    // Whether what is held changes tables' keys and none of their columns.
    bool holdsOnlyKeyChanges() const;
    // Whether every op of a step could join what is held without making it: changes of a held
    // table's key and statements independent of keys, no piece guarded.
    bool canHoldOver(const Step& next) const;
    // Makes the held ops before a guard is answered that they could change: of the guard's table,
    // when they touch its column or the table itself or change its key; every key change before a
    // key's guard. Other guards (views, routines) read the catalogue as it stands.
    void flushFor(const Guard& g);
    // Makes every held op.
    void flush();
    // The step of the held ops whose making failed (empty when none did).
    const QString& failedStep() const { return failedStep_; }

  private:
    struct Held {
        QString table;           // as the first op names it
        QVector<Op> ops;         // in their order
        QVector<Op> after;       // statements that wait for the table to be built (see deferred)
        QSet<QString> reachedBy; // names whose statements reach the table
        QString step;            // of the last op
        // The table itself is held (the first op makes it): it is made once, with the ops of its
        // columns folded into its definition.
        bool created = false;
    };
    qsizetype heldIndex(const QString& table) const;
    // Holds the making of a table over the steps after it, when it is made under a name no object
    // has and without a numbered column. True when it does.
    bool holdCreation(const Op& op);
    static bool reaches(const Names& names, const Held& h);
    // The names that reach any held table (see reachCount_).
    Names reachingHeld(const Names& names) const;
    // A table held, names added to what reaches it, a table no longer held: kept in reachCount_.
    void hold(Held h);
    void addReach(Held& h, const QSet<QString>& names);
    Held release(qsizetype i);
    void flushAt(qsizetype i);
    // Makes the held changes of a table's columns and keeps its key changes held, for a statement that
    // no key concerns. False, with nothing made, when the table holds no key change or the other
    // changes touch a column of a held key.
    bool flushColumnsAt(qsizetype i);
    // Makes the held tables that the op reaches (naming `names`), before it runs.
    void flushReachedBy(const Op& op, const Names& names);
    // An update or delete of a held table that has no rows changes nothing whenever it runs: it is
    // run once the table is built, which gives it the held columns. True when the op waits so.
    bool deferred(const Op& op, Names names);
    // Follows a view or trigger the op made in the index and in what reaches the held tables.
    void followMade(const Op& op, bool followed, const Names& names);
    // A table made for the op being added, whose held changes added columns (and changed its key)
    // and nothing else: every row holds those columns' defaults, since no statement has written the
    // table after they were added.
    void noteAdded(const Held& h, const QVector<const Op*>& made);
    // Whether the op is an update of such a table whose condition, a plain one on the added columns
    // alone, holds for none of their defaults: it changes no row, and no trigger, and need not read
    // the table's rows to find that out. False whenever the condition is anything else.
    bool changesNoRow(const Op& op) const;

    Database& db_;
    // Reading what statements reach costs a reading of the whole schema: worth it over many steps.
    bool followsReach_;
    ReachIndex reach_;
    QVector<Held> held_;
    // How many held tables each name reaches: most statements reach none, which one look-up a name
    // tells.
    QHash<QString, int> reachCount_;
    QString step_, failedStep_;
    // The columns added to tables made for the op being added, by table in small letters (see
    // noteAdded).
    QHash<QString, QVector<Column>> addedForOp_;
};

} // namespace tarvik::schema
